// The view-manager seam: the one place that knows about windows. A form reads
// and writes its controls, asks questions and picks files only through it.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "forms/layout.h"

namespace trolvane {

namespace publish {
class SecretStore;
struct Publishing;
}  // namespace publish

class PVDialog;

// Message box buttons and icon, by the code the forms pass.
enum MessageBoxCode {
    MB_OK_STOP = 16,
    MB_OKCANCEL_STOP = 17,
    MB_YESNO_STOP = 20,
    MB_OK_INFO = 64,
    MB_OKCANCEL_INFO = 65,
    MB_YESNOCANCEL_INFO = 67,
    MB_YESNO_INFO = 68,
};
// Answers of a message box.
enum MessageBoxAnswer { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct FileDialogRequest {
    bool save = false;
    std::string filter;            // "HTML Files|*.htm*|All Files|*.*||"
    std::string defaultExtension;  // "htm"
    std::string initialName = {};
    bool confirmOverwrite = false;
};

// A form's window. Controls are addressed by id; texts are the program's
// Windows-1252 bytes.
class View {
  public:
    virtual ~View() = default;

    virtual int runModal() = 0;  // until endModal; -1 when it cannot run
    virtual void endModal(int result) = 0;
    virtual bool show() = 0;   // modeless; false when it cannot be shown
    virtual void close() = 0;  // modeless close
    virtual void setTitle(const std::string& title) = 0;
    virtual std::string title() const = 0;

    virtual std::string text(int id) const = 0;
    virtual void setText(int id, const std::string& text) = 0;
    virtual bool checked(int id) const = 0;
    virtual void setChecked(int id, bool on) = 0;
    virtual void setItems(int id, const std::vector<std::string>& items) = 0;
    virtual std::vector<std::string> items(int id) const = 0;
    virtual int selectedIndex(int id) const = 0;  // -1 for none
    virtual void setSelectedIndex(int id, int index) = 0;
    virtual void setLimit(int id, int characters) = 0;
    virtual void setVisible(int id, bool visible) = 0;
    virtual void setEnabled(int id, bool enabled) = 0;
    // The selection in a text box, as offsets into text(id) with start <= end; both at the
    // cursor when nothing is selected.
    virtual std::pair<std::size_t, std::size_t> selection(int id) const = 0;
    // Puts the keyboard focus on a control; in a multi-line box the cursor goes to the start
    // of line `line` (counted from 0).
    virtual void focus(int id, std::size_t line = 0) = 0;
};

// What a job run by ViewManager::runJob says of its way, and the person's Stop. Used from the
// job's thread.
class JobProgress {
  public:
    virtual ~JobProgress() = default;
    // How far the job has come: `done` of `total` (0 of 0 while it cannot tell).
    virtual void report(const std::string& text, std::size_t done, std::size_t total) = 0;
    // Set once the person asked to stop.
    const std::atomic<bool>& stop() const { return m_stop; }

  protected:
    std::atomic<bool> m_stop = false;
};

class ViewManager {
  public:
    virtual ~ViewManager() = default;

    // Builds the form's window from its layout; nullptr when it cannot.
    virtual std::unique_ptr<View> createView(PVDialog& form, const FormLayout& layout,
                                             View* parent) = 0;
    virtual int messageBox(View* owner, const std::string& text, const std::string& caption,
                           int code) = 0;
    // The chosen file, or nothing when the person cancelled.
    virtual std::optional<std::string> fileDialog(View* owner,
                                                  const FileDialogRequest& request) = 0;
    // Shows the help file at a topic; false when there is no help to show.
    virtual bool showHelp(View* owner, const std::string& helpFile, int topic) = 0;
    // Opens `address` in the person's web browser; false when none could be started.
    virtual bool openAddress(const std::string& address) = 0;
    // Shows how far a long task has come, with a way to stop it; false once the person asked
    // to stop. endProgress takes the display away.
    virtual bool progress(View* owner, const std::string& caption, std::size_t done,
                          std::size_t total) = 0;
    virtual void endProgress(View* owner) = 0;
    // Runs `job` away from the windows, which go on being drawn meanwhile, with its progress
    // shown and a Stop that answers at once; returns when the job has ended. A question the
    // job asks through messageBox is shown over the progress.
    virtual void runJob(View* owner, const std::function<void(JobProgress&)>& job) = 0;
    // Where the publishing passwords are kept: the system keyring. This default keeps them
    // for the run only.
    virtual publish::SecretStore& secretStore();
    // Publishing's entry points; nullptr when they cannot be loaded (publishingProblem says
    // why).
    virtual const publish::Publishing* publishing() = 0;
    virtual std::string publishingProblem() const { return {}; }
    // Opens the product table editor on `tableFile` and waits until it closes; false when
    // there is none (no display).
    virtual bool editProducts(View* owner, const std::filesystem::path& tableFile) {
        (void)owner;
        (void)tableFile;
        return false;
    }
};

}  // namespace trolvane
