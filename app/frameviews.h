// The views of the main window (two tool bars, the status line, an empty right
// strip) and the About and Hints windows.
#pragma once

#include <functional>

#include "pvdialog.h"

namespace trolvane {

struct PVtoptoolbarData : PVData {};
struct PVstatuslineData : PVData {};
struct PVlefttoolbarData : PVData {};
struct PVrighttoolbarData : PVData {};
struct PVabouttrolvaneData : PVData {};
struct PVhintsData : PVData {};

class PVtoptoolbarDlg : public PVDialog {
  public:
    // `exitProgram` ends the message loop once the settings file is written.
    PVtoptoolbarDlg(FormContext& context, std::function<void()> exitProgram);

  protected:
    const FormLayout& layout() const override;

  private:
    void Cmidc_bitmap2();    // Exit
    void Cmidc_bitmap3();    // About
    void Cmidc_pvbitmap1();  // main help
    void Cmidc_pvbitmap2();  // Hints
    std::function<void()> exitProgram_;
};

class PVstatuslineDlg : public PVDialog {
  public:
    explicit PVstatuslineDlg(FormContext& context) : PVDialog(context, nullptr, 200) {}

  protected:
    const FormLayout& layout() const override;
};

class PVlefttoolbarDlg : public PVDialog {
  public:
    explicit PVlefttoolbarDlg(FormContext& context);

  protected:
    const FormLayout& layout() const override;

  private:
    void Cmidc_bitmap1();    // catalogue chooser
    void Cmidc_pvbitmap1();  // Listing Options
    void Cmidc_pvbitmap2();  // Create-CGI
};

class PVrighttoolbarDlg : public PVDialog {
  public:
    explicit PVrighttoolbarDlg(FormContext& context) : PVDialog(context, nullptr, 500) {}

  protected:
    const FormLayout& layout() const override;
};

class PVabouttrolvaneDlg : public PVDialog {
  public:
    PVabouttrolvaneDlg(FormContext& context, PVDialog* parent);

  protected:
    const FormLayout& layout() const override;
};

class PVhintsDlg : public PVDialog {
  public:
    PVhintsDlg(FormContext& context, PVDialog* parent);

  protected:
    const FormLayout& layout() const override;
};

// Status-line field that shows the hints.
inline constexpr int kHintField = 701;

}  // namespace trolvane
