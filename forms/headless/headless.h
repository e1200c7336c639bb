// The view manager without a display. Controls are plain values; a test (or a
// script) queues what to do inside each form when it runs and the answers to
// message boxes and file dialogs, and reads back what was shown.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "forms/pvdialog.h"
#include "forms/view.h"

namespace trolvane {

class HeadlessView;

class HeadlessViewManager : public ViewManager {
  public:
    using Step = std::function<void(HeadlessView&)>;

    struct Message {
        std::string text, caption;
        int code;
        int answer;
    };

    // Queues a step to take the next time the form `formId` runs modally. Steps
    // for one form run in order; a form still open after its steps is closed
    // with its title-bar close box.
    void whenOpened(int formId, Step step) { steps_[formId].push_back(std::move(step)); }
    // Queues the answer to the next message box; unanswered boxes take their
    // first button.
    void answerMessage(int answer) { messageAnswers_.push_back(answer); }
    // Queues the next file dialog's choice; nothing chosen means Cancel.
    void answerFile(std::optional<std::string> file) { fileAnswers_.push_back(std::move(file)); }
    // Makes the next view of `formId` fail to be built.
    void failNextView(int formId) { failing_.push_back(formId); }

    const std::vector<Message>& messages() const { return messages_; }
    const std::vector<FileDialogRequest>& fileRequests() const { return fileRequests_; }
    const std::vector<int>& helpTopics() const { return helpTopics_; }
    const std::vector<int>& formsRun() const { return formsRun_; }
    const std::vector<std::string>& addressesOpened() const { return addressesOpened_; }
    bool helpAvailable = true;
    // Progress shown: every (done, total) reported, and how often it was taken away.
    const std::vector<std::pair<std::size_t, std::size_t>>& progressShown() const {
        return progress_;
    }
    int progressEnded() const { return progressEnded_; }
    // The person asks to stop once `done` reaches this.
    std::optional<std::size_t> stopProgressAt;

    std::unique_ptr<View> createView(PVDialog& form, const FormLayout& layout,
                                     View* parent) override;
    int messageBox(View* owner, const std::string& text, const std::string& caption,
                   int code) override;
    std::optional<std::string> fileDialog(View* owner, const FileDialogRequest& request) override;
    bool showHelp(View* owner, const std::string& helpFile, int topic) override;
    bool openAddress(const std::string& address) override {
        addressesOpened_.push_back(address);
        return true;
    }
    bool progress(View* owner, const std::string& caption, std::size_t done,
                  std::size_t total) override;
    void endProgress(View*) override { ++progressEnded_; }

  private:
    friend class HeadlessView;
    std::optional<Step> nextStep(int formId);

    std::map<int, std::deque<Step>> steps_;
    std::deque<int> messageAnswers_;
    std::deque<std::optional<std::string>> fileAnswers_;
    std::vector<int> failing_;
    std::vector<Message> messages_;
    std::vector<FileDialogRequest> fileRequests_;
    std::vector<int> helpTopics_;
    std::vector<int> formsRun_;
    std::vector<std::string> addressesOpened_;
    std::vector<std::pair<std::size_t, std::size_t>> progress_;
    int progressEnded_ = 0;
};

class HeadlessView : public View {
  public:
    HeadlessView(HeadlessViewManager& manager, PVDialog& form, const FormLayout& layout);

    // What a person does.
    void click(int id);                          // a button
    void type(int id, const std::string& text);  // replaces the text, up to the limit
    void check(int id, bool on = true) { setChecked(id, on); }
    void choose(int id, int index) { setSelectedIndex(id, index); }
    void closeBox() { form_.EvClose(); }  // the title bar's close box
    // Puts the cursor of a text box at `start`, selecting up to `end`.
    void select(int id, std::size_t start, std::size_t end);
    void select(int id, std::size_t cursor) { select(id, cursor, cursor); }

    PVDialog& form() { return form_; }
    bool isOpen() const { return open_; }
    bool isVisible(int id) const { return control(id).visible; }
    bool isEnabled(int id) const { return control(id).enabled; }
    int limit(int id) const { return control(id).limit; }
    std::string hint(int id) const;

    int runModal() override;
    void endModal(int result) override;
    bool show() override;
    void close() override { open_ = false; }
    void setTitle(const std::string& title) override { title_ = title; }
    std::string title() const override { return title_; }
    std::string text(int id) const override { return control(id).text; }
    void setText(int id, const std::string& text) override { control(id).text = text; }
    bool checked(int id) const override { return control(id).checked; }
    void setChecked(int id, bool on) override;
    void setItems(int id, const std::vector<std::string>& items) override;
    std::vector<std::string> items(int id) const override { return control(id).items; }
    int selectedIndex(int id) const override { return control(id).selected; }
    void setSelectedIndex(int id, int index) override;
    void setLimit(int id, int characters) override { control(id).limit = characters; }
    void setVisible(int id, bool visible) override { control(id).visible = visible; }
    void setEnabled(int id, bool enabled) override { control(id).enabled = enabled; }
    std::pair<std::size_t, std::size_t> selection(int id) const override;

  private:
    struct Control {
        const ControlSpec* declared = nullptr;
        std::string text;
        bool checked = false;
        std::vector<std::string> items;
        int selected = -1;
        int limit = 80;
        bool visible = true;
        bool enabled = true;
        std::size_t selectionStart = 0, selectionEnd = 0;
    };
    Control& control(int id);
    const Control& control(int id) const;

    HeadlessViewManager& manager_;
    PVDialog& form_;
    const FormLayout& layout_;
    std::map<int, Control> controls_;
    std::string title_;
    bool open_ = true;
    std::optional<int> result_;
};

}  // namespace trolvane
