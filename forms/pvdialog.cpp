#include "forms/pvdialog.h"

#include <filesystem>
#include <system_error>

namespace trolvane {

PVDialog::PVDialog(FormContext& context, PVDialog* parent, int resourceId)
    : context_(context), parent_(parent), resourceId_(resourceId) {}

PVDialog::~PVDialog() = default;

std::string PVDialog::windowTitle() const {
    if (view_)
        return view_->title();
    return caption_.value_or(layout().caption);
}

int PVDialog::Execute() {
    modal_ = true;
    view_ = context_.views.createView(*this, layout(), parent_ ? parent_->view_.get() : nullptr);
    if (!view_)
        throw WindowException("Execute fail for window " + windowTitle());
    open_ = true;
    if (caption_)
        view_->setTitle(*caption_);
    SetupWindow();
    if (!open_)  // the form closed itself while it was being set up
        return closedWith_;
    const int result = view_->runModal();
    open_ = false;
    if (result == -1)
        throw WindowException("Execute fail for window " + windowTitle());
    return result;
}

bool PVDialog::Create() {
    modal_ = false;
    view_ = context_.views.createView(*this, layout(), parent_ ? parent_->view_.get() : nullptr);
    if (!view_)
        throw WindowException("Create fail for window " + windowTitle());
    open_ = true;
    if (caption_)
        view_->setTitle(*caption_);
    SetupWindow();
    if (!view_->show())
        throw WindowException("Create fail for window " + windowTitle());
    return true;
}

void PVDialog::CloseWindow(int result) {
    if (!CanClose())
        return;
    if (modal_)
        Destroy(result);
    else if (hasWindow()) {
        open_ = false;
        view_->close();
    }
}

void PVDialog::Destroy(int result) {
    if (!hasWindow())
        return;
    open_ = false;
    closedWith_ = result;
    if (modal_)
        view_->endModal(result);
    else
        view_->close();
}

void PVDialog::SetCaption(const char* title) {
    // A resource id in place of a text: a value that fits 16 bits, or one whose
    // low 16 bits are all ones.
    const auto value = reinterpret_cast<std::uintptr_t>(title);
    if (value <= 0xFFFF || (value & 0xFFFF) == 0xFFFF)
        return;
    caption_ = title;
    if (view_)
        view_->setTitle(title);
}

void PVDialog::SetDialogDataPtr(PVData* data) {
    data_.reset(data);
}

void PVDialog::SetupWindow() {}

void PVDialog::onCommand(int controlId, std::function<void()> handler) {
    commands_[controlId] = std::move(handler);
}

void PVDialog::command(int controlId) {
    if (auto it = commands_.find(controlId); it != commands_.end() && hasWindow())
        it->second();
}

int PVDialog::messageBox(const std::string& text, const std::string& caption, int code) {
    return context_.views.messageBox(view_.get(), text, caption, code);
}

std::optional<std::string> PVDialog::chooseFile(const FileDialogRequest& request) {
    auto chosen = context_.views.fileDialog(view_.get(), request);
    if (chosen) {
        const auto dir = std::filesystem::absolute(*chosen).parent_path();
        std::error_code ec;
        std::filesystem::current_path(dir, ec);
    }
    return chosen;
}

bool PVDialog::progress(const std::string& caption, std::size_t done, std::size_t total) {
    return context_.views.progress(view_.get(), caption, done, total);
}

void PVDialog::endProgress() {
    context_.views.endProgress(view_.get());
}

void PVDialog::help(int topic) {
    if (!context_.views.showHelp(view_.get(), context_.settings.helpFile, topic))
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
        if (e.empty())
            break;
        shown.push_back(e);
    }
    return boxText(shown);
}

std::string storeListBox(const std::string& boxText, EntryArray& entries, std::size_t width) {
    auto lines = boxLines(boxText, width);
    if (lines.size() > entries.size())
        lines.resize(entries.size());
    std::string listLine;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        entries[i] = lines[i];
        listLine += lines[i] + '|';
    }
    if (lines.size() < entries.size())
        entries[lines.size()].clear();
    return listLine + '\n';
}

}  // namespace trolvane
