// The views of the main window (two tool bars, the status line, an empty right
// strip) and the About and Hints windows.
#pragma once

#include <filesystem>
#include <functional>

#include "forms/pvdialog.h"

namespace trolvane {

class TopToolbar : public PVDialog {
  public:
    // The buttons, by their control ids.
    enum Command : int { kExit = 202, kAbout = 203, kHelp = 221, kHints = 222 };

    // `exitProgram` ends the message loop once the settings file is written.
    TopToolbar(FormContext& context, std::function<void()> exitProgram);

  protected:
    const FormLayout& layout() const override;

  private:
    void onExit();
    void onAbout();
    void onHelp();
    void onHints();
    std::function<void()> m_exitProgram;
};

class StatusLine : public PVDialog {
  public:
    explicit StatusLine(FormContext& context) : PVDialog(context, nullptr, 200) {}

  protected:
    const FormLayout& layout() const override;
};

class LeftToolbar : public PVDialog {
  public:
    // The buttons, by their control ids.
    enum Command : int {
        kCatalogues = 201,
        kListingOptions = 221,
        kCartScript = 222,
        kAdmin = 223,
        kPreview = 224,
        kPublish = 225
    };

    explicit LeftToolbar(FormContext& context);

    // Runs the preview of the shop in `folder` and shows the Preview window until Stop; `page`
    // is the page to open first (the catalogue when empty).
    void previewShop(const std::filesystem::path& folder, const std::filesystem::path& page);
    // The Admin button is offered only while the cart script records orders.
    void offerAdminWhenRecording();

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;

  private:
    void onCatalogues();
    void onListingOptions();
    void onCartScript();
    void onPreview();
    void onPublish();
    void onAdmin();
};

class RightStrip : public PVDialog {
  public:
    explicit RightStrip(FormContext& context) : PVDialog(context, nullptr, 500) {}

  protected:
    const FormLayout& layout() const override;
};

class AboutWindow : public PVDialog {
  public:
    // The buttons, by their control ids.
    enum Command : int { kClose = 201, kPicture = 202 };

    AboutWindow(FormContext& context, PVDialog* parent);

  protected:
    const FormLayout& layout() const override;
};

class HintsWindow : public PVDialog {
  public:
    // The buttons, by their control ids.
    enum Command : int {
        kClose = 201,
        kCataloguesPicture = 205,
        kListingOptionsPicture = 221,
        kCartScriptPicture = 222,
        kAdminPicture = 223,
        kPreviewPicture = 224
    };

    HintsWindow(FormContext& context, PVDialog* parent);

  protected:
    const FormLayout& layout() const override;
};

// Status-line field that shows the hints.
inline constexpr int kHintField = 701;

}  // namespace trolvane
