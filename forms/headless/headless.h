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
    // for one form run in order; a form still open after its steps ends as by
    // Cancel, without the question about typed input.
    void whenOpened(int formId, Step step) { m_steps[formId].push_back(std::move(step)); }
    // Queues the answer to the next message box; unanswered boxes take their
    // first button.
    void answerMessage(int answer) { m_messageAnswers.push_back(answer); }
    // Queues the next file dialog's choice; nothing chosen means Cancel.
    void answerFile(std::optional<std::string> file) { m_fileAnswers.push_back(std::move(file)); }
    // Makes the next view of `formId` fail to be built.
    void failNextView(int formId) { m_failing.push_back(formId); }

    const publish::Publishing* publishing() override;

    const std::vector<Message>& messages() const { return m_messages; }
    const std::vector<FileDialogRequest>& fileRequests() const { return m_fileRequests; }
    const std::vector<int>& helpTopics() const { return m_helpTopics; }
    const std::vector<int>& formsRun() const { return m_formsRun; }
    const std::vector<std::string>& addressesOpened() const { return m_addressesOpened; }
    bool helpAvailable = true;
    // Progress shown: every (done, total) reported, and how often it was taken away.
    const std::vector<std::pair<std::size_t, std::size_t>>& progressShown() const {
        return m_progress;
    }
    int progressEnded() const { return m_progressEnded; }
    // The person asks to stop once `done` reaches this.
    std::optional<std::size_t> stopProgressAt;

    std::unique_ptr<View> createView(PVDialog& form, const FormLayout& layout,
                                     View* parent) override;
    int messageBox(View* owner, const std::string& text, const std::string& caption,
                   int code) override;
    std::optional<std::string> fileDialog(View* owner, const FileDialogRequest& request) override;
    bool showHelp(View* owner, const std::string& helpFile, int topic) override;
    bool openAddress(const std::string& address) override {
        m_addressesOpened.push_back(address);
        return true;
    }
    bool progress(View* owner, const std::string& caption, std::size_t done,
                  std::size_t total) override;
    void endProgress(View*) override { ++m_progressEnded; }
    // Runs the job here and now; its progress is shown as by progress().
    void runJob(View* owner, const std::function<void(JobProgress&)>& job) override;
    // The product table editor is a Qt window: here its openings are only recorded.
    bool editProducts(View*, const std::filesystem::path& tableFile) override {
        m_productsEdited.push_back(tableFile);
        return true;
    }
    const std::vector<std::filesystem::path>& productsEdited() const { return m_productsEdited; }

  private:
    friend class HeadlessView;
    std::optional<Step> nextStep(int formId);

    std::map<int, std::deque<Step>> m_steps;
    std::deque<int> m_messageAnswers;
    std::deque<std::optional<std::string>> m_fileAnswers;
    std::vector<int> m_failing;
    std::vector<Message> m_messages;
    std::vector<FileDialogRequest> m_fileRequests;
    std::vector<std::filesystem::path> m_productsEdited;
    std::vector<int> m_helpTopics;
    std::vector<int> m_formsRun;
    std::vector<std::string> m_addressesOpened;
    std::vector<std::pair<std::size_t, std::size_t>> m_progress;
    int m_progressEnded = 0;
};

class HeadlessView : public View {
  public:
    HeadlessView(HeadlessViewManager& manager, PVDialog& form, const FormLayout& layout);

    // What a person does.
    void click(int id);                          // a button
    void type(int id, const std::string& text);  // replaces the text, up to the limit
    void check(int id, bool on = true) { setChecked(id, on); }
    void choose(int id, int index) { setSelectedIndex(id, index); }
    void closeBox() { m_form.EvClose(); }  // the title bar's close box
    // Puts the cursor of a text box at `start`, selecting up to `end`.
    void select(int id, std::size_t start, std::size_t end);
    void select(int id, std::size_t cursor) { select(id, cursor, cursor); }

    PVDialog& form() { return m_form; }
    bool isOpen() const { return m_open; }
    bool isVisible(int id) const { return control(id).visible; }
    bool isEnabled(int id) const { return control(id).enabled; }
    int limit(int id) const { return control(id).limit; }
    std::string hint(int id) const;

    int runModal() override;
    void endModal(int result) override;
    bool show() override;
    void close() override { m_open = false; }
    void setTitle(const std::string& title) override { m_title = title; }
    std::string title() const override { return m_title; }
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
    void focus(int id, std::size_t line = 0) override {
        control(id);
        m_focus = {id, line};
    }
    // The control that has the keyboard focus and the line of its cursor, once the form put
    // it somewhere.
    std::optional<std::pair<int, std::size_t>> focused() const { return m_focus; }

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

    HeadlessViewManager& m_manager;
    PVDialog& m_form;
    const FormLayout& m_layout;
    std::map<int, Control> m_controls;
    std::string m_title;
    bool m_open = true;
    std::optional<int> m_result;
    std::optional<std::pair<int, std::size_t>> m_focus;
};

}  // namespace trolvane
