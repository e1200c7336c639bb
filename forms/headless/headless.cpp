/*
 * Runs forms without a display, driven by queued steps and queued answers. The manager hands out
 * views and records what the forms ask for; a view keeps its controls as plain values and, when
 * run modally, takes steps from the manager by form id until the form closes or the queue is
 * empty. A step acts like a person through click, type and select, which reach the form's own
 * command handlers. Steps and answers must therefore be queued before the form that needs them
 * runs.
 */
#include "forms/headless/headless.h"

#include <algorithm>
#include <stdexcept>

#include "publish/publishing.h"

namespace trolvane {

std::unique_ptr<View> HeadlessViewManager::createView(PVDialog& form, const FormLayout& layout,
                                                      View*) {
    // One entry is used up per failure, so a form id queued twice fails for two views and the
    // third is built.
    if (auto it = std::find(m_failing.begin(), m_failing.end(), layout.id); it != m_failing.end()) {
        m_failing.erase(it);
        return nullptr;
    }
    return std::make_unique<HeadlessView>(*this, form, layout);
}

int HeadlessViewManager::messageBox(View*, const std::string& text, const std::string& caption,
                                    int code) {
    // A box with Yes takes Yes and the others take OK. A queued answer replaces this without a
    // check that the box has such a button.
    int answer = code == MB_YESNO_STOP || code == MB_YESNOCANCEL_INFO || code == MB_YESNO_INFO
                     ? IDYES
                     : IDOK;
    if (!m_messageAnswers.empty()) {
        answer = m_messageAnswers.front();
        m_messageAnswers.pop_front();
    }
    m_messages.push_back({text, caption, code, answer});
    return answer;
}

std::optional<std::string> HeadlessViewManager::fileDialog(View*,
                                                           const FileDialogRequest& request) {
    m_fileRequests.push_back(request);
    if (m_fileAnswers.empty())
        return std::nullopt;
    auto answer = m_fileAnswers.front();
    m_fileAnswers.pop_front();
    return answer;
}

bool HeadlessViewManager::showHelp(View*, const std::string&, int topic) {
    m_helpTopics.push_back(topic);
    return helpAvailable;
}

bool HeadlessViewManager::progress(View*, const std::string&, std::size_t done, std::size_t total) {
    m_progress.emplace_back(done, total);
    // With stopProgressAt at 3, a report of 2 goes on and a report of 3 or more asks to stop.
    return !stopProgressAt || done < *stopProgressAt;
}

void HeadlessViewManager::runJob(View* owner, const std::function<void(JobProgress&)>& job) {
    class Shown : public JobProgress {
      public:
        Shown(HeadlessViewManager& views, View* owner) : m_views(views), m_owner(owner) {}
        void report(const std::string& text, std::size_t done, std::size_t total) override {
            // The stop flag is set and not cleared here, so a later report cannot undo a stop. The
            // job itself has to notice it and return.
            if (!m_views.progress(m_owner, text, done, total))
                m_stop = true;
        }

      private:
        HeadlessViewManager& m_views;
        View* m_owner;
    } progress(*this, owner);
    job(progress);
    endProgress(owner);
}

const publish::Publishing* HeadlessViewManager::publishing() {
    return &publish::linkedPublishing();
}

std::optional<HeadlessViewManager::Step> HeadlessViewManager::nextStep(int formId) {
    auto it = m_steps.find(formId);
    if (it == m_steps.end() || it->second.empty())
        return std::nullopt;
    // The step leaves the queue before it runs, so a step that opens the same form again hands
    // that form the next step and not itself.
    Step step = std::move(it->second.front());
    it->second.pop_front();
    return step;
}

HeadlessView::HeadlessView(HeadlessViewManager& manager, PVDialog& form, const FormLayout& layout)
    : m_manager(manager), m_form(form), m_layout(layout), m_title(layout.caption) {
    for (const auto& declared : layout.controls) {
        Control c;
        // Points into the layout, which must outlive the view. The text starts empty; filling it
        // is up to the form's SetupWindow.
        c.declared = &declared;
        c.limit = declared.capacity;
        c.visible = declared.visible;
        c.enabled = declared.enabled;
        m_controls[declared.id] = c;
    }
}

HeadlessView::Control& HeadlessView::control(int id) {
    auto it = m_controls.find(id);
    // An unknown id throws instead of adding a blank control, so a wrong id in a test shows at
    // once.
    if (it == m_controls.end())
        throw std::out_of_range("form " + std::to_string(m_layout.id) + " has no control " +
                                std::to_string(id));
    return it->second;
}

const HeadlessView::Control& HeadlessView::control(int id) const {
    return const_cast<HeadlessView*>(this)->control(id);
}

std::string HeadlessView::hint(int id) const {
    return control(id).declared->hint;
}

void HeadlessView::click(int id) {
    const Control& c = control(id);
    if (!c.visible || !c.enabled)
        throw std::logic_error("control " + std::to_string(id) + " cannot be clicked");
    // The new state is set before the command is sent, so a handler that reads the box sees it as
    // already clicked. Setting a box through check() sends no command.
    if (c.declared->kind == ControlKind::Radio)
        setChecked(id, true);
    else if (c.declared->kind == ControlKind::CheckBox)
        setChecked(id, !c.checked);
    m_form.command(id);
}

void HeadlessView::select(int id, std::size_t start, std::size_t end) {
    Control& c = control(id);
    c.selectionStart = std::min(start, c.text.size());
    // The end never lies before the start: in a text of 5 characters, 9 to 4 becomes 5 to 5.
    c.selectionEnd = std::clamp(end, c.selectionStart, c.text.size());
}

std::pair<std::size_t, std::size_t> HeadlessView::selection(int id) const {
    const Control& c = control(id);
    // Clamped again because the text may have become shorter since select().
    const std::size_t start = std::min(c.selectionStart, c.text.size());
    return {start, std::clamp(c.selectionEnd, start, c.text.size())};
}

void HeadlessView::type(int id, const std::string& text) {
    Control& c = control(id);
    // The limit holds for typing alone; setText() stores text of any length.
    c.text = text.substr(0, static_cast<std::size_t>(std::max(c.limit, 0)));
}

void HeadlessView::setChecked(int id, bool on) {
    Control& c = control(id);
    c.checked = on;
    if (on && c.declared->kind == ControlKind::Radio)
        for (auto& [otherId, other] : m_controls)
            if (otherId != id && other.declared->kind == ControlKind::Radio &&
                other.declared->group == c.declared->group)
                other.checked = false;
}

void HeadlessView::setItems(int id, const std::vector<std::string>& items) {
    Control& c = control(id);
    c.items = items;
    c.selected = -1;
}

void HeadlessView::setSelectedIndex(int id, int index) {
    Control& c = control(id);
    // An index outside the list clears the selection but leaves the text as it was.
    c.selected = index >= 0 && index < static_cast<int>(c.items.size()) ? index : -1;
    if (c.selected >= 0)
        c.text = c.items[static_cast<std::size_t>(c.selected)];
}

int HeadlessView::runModal() {
    m_manager.m_formsRun.push_back(m_layout.id);
    // Steps left over when the form closes stay queued for its next run.
    while (m_open) {
        auto step = m_manager.nextStep(m_layout.id);
        if (!step)
            break;
        (*step)(*this);
    }
    if (m_open)  // the test is done with the form: it ends as a Cancel, asking nothing
        m_form.CmCancel();
    // The result is -1 when the form was closed without endModal().
    return m_result.value_or(-1);
}

void HeadlessView::endModal(int result) {
    m_result = result;
    m_open = false;
}

bool HeadlessView::show() {
    m_manager.m_formsRun.push_back(m_layout.id);
    return true;
}

}  // namespace trolvane
