// The form base. Every window of the program except the main frame is a
// PVDialog built from its layout by the view manager, run modal (Execute) or
// modeless (Create), and closed through CloseWindow or Destroy.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/product_list_checks.h"
#include "core/settings.h"
#include "core/shop.h"
#include "core/text_lines.h"
#include "forms/layout.h"
#include "forms/view.h"

namespace trolvane {

// Raised when a form's window cannot be built or run.
class WindowException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What every form works with: the windows and the settings.
struct FormContext {
    ViewManager& views;
    // The shop of the session: its folder and its settings, shared by every form.
    Shop& shop;
    // The folder in which the Product List form last saved "zqv1.tmp", for the page that
    // takes the list in; later file dialogs move the working directory, not this.
    std::optional<std::filesystem::path> productListFolder = {};
    // The products whose names that list shows changed, named when the page takes the list.
    std::vector<catalogue::ShownName> productListRenamed = {};
    // The folder in which the Own Template form last wrote "owntmplt.tmp".
    std::optional<std::filesystem::path> ownTemplateFolder = {};
    // Called after a button of any form changed the kept settings (a Save stored them), so
    // that they can be written to the settings file at once; nothing when left empty.
    std::function<void()> settingsStored = {};
};

// A numeric resource id passed where a text is expected, as SetCaption accepts.
inline const char* MakeIntResource(std::uintptr_t id) {
    return reinterpret_cast<const char*>(id);
}

// Close results.
inline constexpr int kClosedByForm = 0;
inline constexpr int kClosedByOk = 1;
inline constexpr int kClosedByCancel = 2;

class PVDialog {
  public:
    PVDialog(FormContext& context, PVDialog* parent, int resourceId);
    virtual ~PVDialog();
    PVDialog(const PVDialog&) = delete;
    PVDialog& operator=(const PVDialog&) = delete;

    int Execute();
    bool Create();
    void CloseWindow(int result = kClosedByForm);
    void Destroy(int result);
    void Destroy() { Destroy(kClosedByCancel); }
    virtual bool CanClose() { return true; }
    void SetCaption(const char* title);

    void CmOk() { CloseWindow(kClosedByOk); }
    void CmCancel() { Destroy(kClosedByCancel); }
    // The title bar's close box and Escape: as Cancel, once the person agreed to lose input
    // typed since the form was filled or last saved.
    void EvClose();
    // A Cancel or Close button: CloseWindow, once the person agreed to lose such input.
    void closeDiscardingInput(int result = kClosedByForm);

    // Called by the view manager when the button `controlId` is clicked.
    void command(int controlId);

    bool isModal() const { return m_modal; }
    bool hasWindow() const { return m_view != nullptr && m_open; }
    View& view() { return *m_view; }
    const FormLayout& formLayout() const { return layout(); }

  protected:
    virtual const FormLayout& layout() const = 0;
    // Fills the controls once the window exists; concrete forms call the base first.
    virtual void SetupWindow();
    // True when the input may be thrown away: unchanged since the form was filled or last
    // stored, or the person said so when asked. A form that asks its own question overrides it.
    virtual bool mayDiscardInput();
    // The input as it stands counts as kept: a Save that leaves the form open calls it.
    void inputKept();

    // Binds a button's control id to its handler.
    void onCommand(int controlId, std::function<void()> handler);

    FormContext& context() { return m_context; }
    Settings& settings() { return m_context.shop.settings; }
    // The folder the forms write their pages and hand-over files in: the working directory,
    // which choosing a file moves there. The forms hand it to the jobs.
    static std::filesystem::path workingFolder();
    // Makes `folder` the working folder, as choosing a file there does.
    static void moveWorkingFolder(const std::filesystem::path& folder);

    int messageBox(const std::string& text, const std::string& caption, int code);
    // A message a writer returned: anything with a text, a caption and a code.
    template <class Message>
    int messageBox(const Message& m) {
        return messageBox(m.text, m.caption, m.code);
    }
    // Asks for a file; choosing one makes its directory the working directory.
    std::optional<std::string> chooseFile(const FileDialogRequest& request);
    // The prices, charges or rates typed in a box, a line each: a decimal comma is taken as the
    // point (windowAmount), and the box then shows what is kept.
    std::string amountsIn(int box);
    // Opens the help file at a topic; a missing help file is reported.
    void help(int topic);
    // Shows how far a long task has come; false once the person asked to stop it.
    bool progress(const std::string& caption, std::size_t done, std::size_t total);
    void endProgress();
    // Runs `job` away from the window, its progress shown (see ViewManager::runJob).
    void runJob(const std::function<void(JobProgress&)>& job);

  private:
    std::string windowTitle() const;
    // What the person can change in the form's controls, as one text to compare.
    std::string inputState() const;

    FormContext& m_context;
    PVDialog* m_parent;
    int m_resourceId;
    bool m_modal = false;
    bool m_open = false;
    int m_closedWith = kClosedByCancel;
    std::unique_ptr<View> m_view;
    std::optional<std::string> m_caption;
    std::map<int, std::function<void()>> m_commands;
    std::string m_keptInput;
};

// The file an address names ("https://shop.example/cgi-bin/shop.cgi?x" gives "shop.cgi"): what
// a Save As dialog offers for the script a form names by its address.
std::string fileNameIn(std::string_view address);
// Entries shown in a multi-line box, each followed by a line break.
std::string boxText(const std::vector<std::string>& entries);
// A list array shown in a box: its entries up to the first empty one.
std::string entriesBoxText(const EntryArray& entries);
// The lines of a list box as list entries: at most ten, each cut to `width` - 1 characters.
std::vector<std::string> listBoxEntries(const std::string& boxText, std::size_t width = kNameWidth);

}  // namespace trolvane
