/*
 * Runs the life of a form's window: the view manager builds a view from the form's layout,
 * SetupWindow fills it, and it runs modal or modeless until a closing call ends it. A text
 * snapshot of the controls, taken after filling, later decides whether closing needs a question.
 * Button clicks arrive at command, which finds the handler by control id and reports settings it
 * changed. Dialogs, progress and jobs go to the view manager together with this form's view. Work
 * on the controls needs Execute or Create to have built that view first.
 */
#include "forms/pvdialog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace trolvane {

PVDialog::PVDialog(FormContext& context, PVDialog* parent, int resourceId)
    : m_context(context), m_parent(parent), m_resourceId(resourceId) {}

PVDialog::~PVDialog() = default;

std::string PVDialog::windowTitle() const {
    if (m_view)
        return m_view->title();
    return m_caption.value_or(layout().caption);
}

int PVDialog::Execute() {
    m_modal = true;
    m_view =
        m_context.views.createView(*this, layout(), m_parent ? m_parent->m_view.get() : nullptr);
    if (!m_view)
        throw WindowException("Execute fail for window " + windowTitle());
    // Set before SetupWindow, because Destroy does nothing without an open window and a form
    // closing itself during setup would otherwise go on to run.
    m_open = true;
    if (m_caption)
        m_view->setTitle(*m_caption);
    SetupWindow();
    if (!m_open)  // the form closed itself while it was being set up
        return m_closedWith;
    // Taken after SetupWindow, so that values the form filled in itself do not count as typed.
    inputKept();
    const int result = m_view->runModal();
    m_open = false;
    if (result == -1)
        throw WindowException("Execute fail for window " + windowTitle());
    return result;
}

bool PVDialog::Create() {
    m_modal = false;
    m_view =
        m_context.views.createView(*this, layout(), m_parent ? m_parent->m_view.get() : nullptr);
    if (!m_view)
        throw WindowException("Create fail for window " + windowTitle());
    m_open = true;
    if (m_caption)
        m_view->setTitle(*m_caption);
    SetupWindow();
    inputKept();
    if (!m_view->show())
        throw WindowException("Create fail for window " + windowTitle());
    return true;
}

void PVDialog::CloseWindow(int result) {
    if (!CanClose())
        return;
    // Only the modal path carries the result on; a modeless window drops it.
    if (m_modal)
        Destroy(result);
    else if (hasWindow()) {
        m_open = false;
        m_view->close();
    }
}

// Ends in Destroy, so CanClose is not asked here, whereas closeDiscardingInput ends in
// CloseWindow, where CanClose can still refuse.
void PVDialog::EvClose() {
    if (mayDiscardInput())
        CmCancel();
}

void PVDialog::closeDiscardingInput(int result) {
    if (mayDiscardInput())
        CloseWindow(result);
}

std::string fileNameIn(std::string_view address) {
    // The query is cut first, since a slash inside it would win the search below:
    // "shop.cgi?back=/a/b" would give "b".
    address = address.substr(0, address.find_first_of("?#"));
    const std::size_t slash = address.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? address : address.substr(slash + 1));
}

std::string PVDialog::amountsIn(int box) {
    const std::string typed = m_view->text(box);
    std::string kept;
    // The <= lets the empty piece after a final line break through: "5\n" has size 2 and its
    // second pass starts at 2, so the text keeps its number of lines.
    for (std::size_t start = 0; start <= typed.size();) {
        const std::size_t end = std::min(typed.find('\n', start), typed.size());
        kept += windowAmount(std::string_view(typed).substr(start, end - start));
        if (end < typed.size())
            kept += '\n';
        start = end + 1;
    }
    if (kept != typed)
        m_view->setText(box, kept);
    return kept;
}

std::string PVDialog::inputState() const {
    std::string state;
    for (const ControlSpec& c : layout().controls) {
        switch (c.kind) {
            case ControlKind::Text:
            case ControlKind::Password:
            case ControlKind::MultiLine:
            case ControlKind::Combo:
                state += m_view->text(c.id);
                break;
            case ControlKind::CheckBox:
            case ControlKind::Radio:
                state += m_view->checked(c.id) ? '1' : '0';
                break;
            case ControlKind::DropList:
                state += std::to_string(m_view->selectedIndex(c.id));
                break;
            default:
                continue;
        }
        // The separator keeps neighbouring boxes apart: "ab" and "c" would otherwise compare equal
        // to "a" and "bc".
        state += '\0';
    }
    return state;
}

void PVDialog::inputKept() {
    if (hasWindow())
        m_keptInput = inputState();
}

bool PVDialog::mayDiscardInput() {
    // States are compared, not edits, so text typed and then put back raises no question.
    if (!hasWindow() || inputState() == m_keptInput)
        return true;
    return messageBox("The changes typed in this window are not saved. Close it and lose them?",
                      "Unsaved changes", MB_YESNO_INFO) == IDYES;
}

void PVDialog::Destroy(int result) {
    if (!hasWindow())
        return;
    // Cleared before the view is told, so a closing call arriving meanwhile finds no open window
    // and returns.
    m_open = false;
    m_closedWith = result;
    if (m_modal)
        m_view->endModal(result);
    else
        m_view->close();
}

void PVDialog::SetCaption(const char* title) {
    // A resource id in place of a text: a value that fits 16 bits, or one whose
    // low 16 bits are all ones.
    const auto value = reinterpret_cast<std::uintptr_t>(title);
    // Null counts as 0 and is turned away here too; a caption set earlier then stays.
    if (value <= 0xFFFF || (value & 0xFFFF) == 0xFFFF)
        return;
    // Kept even without a window: Execute and Create apply it once the view exists.
    m_caption = title;
    if (m_view)
        m_view->setTitle(title);
}

void PVDialog::SetupWindow() {}

void PVDialog::onCommand(int controlId, std::function<void()> handler) {
    m_commands[controlId] = std::move(handler);
}

void PVDialog::command(int controlId) {
    auto it = m_commands.find(controlId);
    if (it == m_commands.end() || !hasWindow())
        return;
    if (!m_context.settingsStored) {
        it->second();
        return;
    }
    // The settings are compared as text around the handler, so a click that changes nothing
    // reports nothing. The form must outlive its handler, since its settings are read again
    // afterwards. When the handler runs another form whose button changed them, both forms report.
    const std::string before = persistedText(settings());
    it->second();
    if (persistedText(settings()) != before)
        m_context.settingsStored();
}

int PVDialog::messageBox(const std::string& text, const std::string& caption, int code) {
    return m_context.views.messageBox(m_view.get(), text, caption, code);
}

std::filesystem::path PVDialog::workingFolder() {
    std::error_code ec;
    // A failure is not reported: the path is then empty.
    return std::filesystem::current_path(ec);
}

void PVDialog::moveWorkingFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::current_path(folder, ec);
}

std::optional<std::string> PVDialog::chooseFile(const FileDialogRequest& request) {
    auto chosen = m_context.views.fileDialog(m_view.get(), request);
    // Made absolute first, against the folder still current, because a bare file name has no
    // parent path.
    if (chosen)
        moveWorkingFolder(std::filesystem::absolute(*chosen).parent_path());
    return chosen;
}

bool PVDialog::progress(const std::string& caption, std::size_t done, std::size_t total) {
    return m_context.views.progress(m_view.get(), caption, done, total);
}

void PVDialog::endProgress() {
    m_context.views.endProgress(m_view.get());
}

void PVDialog::runJob(const std::function<void(JobProgress&)>& job) {
    m_context.views.runJob(m_view.get(), job);
}

void PVDialog::help(int topic) {
    if (!m_context.views.showHelp(m_view.get(), settings().helpFile, topic))
        messageBox(
            "The help file could not be opened. The help for this window is not "
            "available.",
            "Help", MB_OK_STOP);
}

std::string boxText(const std::vector<std::string>& entries) {
    std::string text;
    for (const auto& e : entries) text += e + "\r\n";
    return text;
}

std::string entriesBoxText(const EntryArray& entries) {
    std::vector<std::string> shown;
    for (const auto& e : entries) {
        // A gap ends the list: "A", "", "B" shows only "A".
        if (e.empty())
            break;
        shown.push_back(e);
    }
    return boxText(shown);
}

std::vector<std::string> listBoxEntries(const std::string& boxText, std::size_t width) {
    auto lines = boxLines(boxText, width);
    // Surplus lines are dropped without a message; a shorter list is not padded.
    if (lines.size() > kListEntries)
        lines.resize(kListEntries);
    return lines;
}

}  // namespace trolvane
