/*
 * Builds a window of Qt widgets from a form's layout and lets the form read and change its
 * controls by number. The constructor makes the widgets and files them by id; after that the
 * form's calls look a widget up and act according to its Qt class, while clicks travel back to the
 * form through its command method. A modal form becomes a dialog with scrolling fields and a row
 * of buttons, any other form a bar laid out along one direction. Text is converted between the
 * program's byte strings and QString at this border.
 */
#include "forms/qt/qt_view.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QValidator>
#include <map>
#include <optional>

#include "forms/qt/form_window.h"
#include "forms/qt/qt_icons.h"
#include "forms/qt/qt_text.h"

namespace trolvane {

namespace {

// A window's title: its caption, or else its heading, so that windows can be told apart.
std::string windowTitle(const FormLayout& layout) {
    if (!layout.caption.empty())
        return layout.caption;
    for (const auto& c : layout.controls)
        if (c.kind == ControlKind::Heading)
            return c.label;
    return {};
}

// `label` with an access key: its first letter not taken yet by another button of the
// form, marked with "&" (a "&" of the label itself is doubled).
QString withAccessKey(const std::string& label, QString& taken) {
    QString text = toQt(label);
    // Doubled before the search, which passes over "&" because it is neither a letter nor a digit.
    text.replace('&', QStringLiteral("&&"));
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i].toLower();
        if (c.isLetterOrNumber() && !taken.contains(c)) {
            // Letters are compared and kept in lower case. With "Save" and then "Save As", the
            // first takes s and becomes "&Save"; the second finds s taken and becomes "S&ave As".
            // When no character is free, the label stays without a mark.
            taken += c;
            return text.left(i) + '&' + text.mid(i);
        }
    }
    return text;
}

// A button's text without its access-key mark, "&&" back to "&".
QString withoutAccessKey(const QString& text) {
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        // Skips the "&" and takes whatever follows it, so "S&ave && Close" gives "Save & Close".
        // An "&" at the very end has nothing to mark and is kept.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

// Lets a person type up to `limit` characters; a longer text put there by the
// program stays and may only shrink.
class TypedLimit : public QValidator {
  public:
    // The edit is also the validator's parent, so the validator is deleted with it and m_edit does
    // not dangle.
    TypedLimit(QLineEdit* edit, int limit) : QValidator(edit), m_edit(edit), m_limit(limit) {}
    State validate(QString& input, int&) const override {
        return input.size() <= m_limit || input.size() < m_edit->text().size() ? Acceptable
                                                                               : Invalid;
    }

  private:
    QLineEdit* m_edit;
    int m_limit;
};

// One form's window. The form and the layout are held by reference, so both must outlive the view.
// The view deletes the window, and the window deletes the controls, so the pointers in the maps
// are good only while the window exists.
class QtView : public View {
  public:
    QtView(PVDialog& form, const FormLayout& layout, QWidget* parent)
        : m_form(form), m_layout(layout) {
        m_window = new FormWindow(form, parent);
        // A form that is not modal is placed inside its parent as a plain widget instead of
        // opening as a dialog of its own.
        if (!form.isModal())
            m_window->setWindowFlags(Qt::Widget);
        m_window->setObjectName(QString::fromStdString(layout.viewName));
        m_window->setWindowTitle(toQt(windowTitle(layout)));
        build();
    }
    // A parent may have deleted the window already; the QPointer is then null and the delete does
    // nothing.
    ~QtView() override { delete m_window.data(); }

    QWidget* window() const { return m_window; }

    // Blocks until the dialog is done and returns the number given to endModal. The size is set
    // first, so that the dialog already opens at its fitted size.
    int runModal() override {
        m_window->setWindowModality(Qt::ApplicationModal);
        fitToScreen();
        const int result = m_window->exec();
        m_window->hide();
        return result;
    }
    void endModal(int result) override { m_window->done(result); }
    bool show() override {
        m_window->show();
        return true;
    }
    // The window is only hidden here; it is deleted with the view.
    void close() override {
        m_window->m_closing = true;
        m_window->hide();
    }
    void setTitle(const std::string& title) override { m_window->setWindowTitle(toQt(title)); }
    std::string title() const override { return fromQt(m_window->windowTitle()); }

    // The casts are tried in order, and QToolButton must come before its base class
    // QAbstractButton: tool buttons carry access-key marks that have to be taken out, while the
    // texts of check boxes and radio buttons are returned as they stand. An unknown id gives an
    // empty text.
    std::string text(int id) const override {
        QWidget* w = widget(id);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return fromQt(e->text());
        if (auto* e = qobject_cast<QPlainTextEdit*>(w))
            return fromQt(e->toPlainText());
        if (auto* c = qobject_cast<QComboBox*>(w))
            return fromQt(c->currentText());
        if (auto* b = qobject_cast<QToolButton*>(w))
            return fromQt(withoutAccessKey(b->text()));
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return fromQt(b->text());
        if (auto* l = qobject_cast<QLabel*>(w))
            return fromQt(l->text());
        return {};
    }
    void setText(int id, const std::string& text) override {
        QWidget* w = widget(id);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(toQt(text));
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            p->setPlainText(toQt(text).replace("\r\n", "\n"));
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setEditText(toQt(text));
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(toQt(text));
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(toQt(text));
    }
    bool checked(int id) const override {
        auto* b = qobject_cast<QAbstractButton*>(widget(id));
        return b && b->isChecked();
    }
    void setChecked(int id, bool on) override {
        if (auto* b = qobject_cast<QAbstractButton*>(widget(id)))
            b->setChecked(on);
    }
    void setItems(int id, const std::vector<std::string>& items) override {
        auto* c = qobject_cast<QComboBox*>(widget(id));
        if (!c)
            return;
        // clear() also empties the edit line, so what the user typed is saved here and put back at
        // the end.
        const QString shown = c->currentText();
        c->clear();
        for (const auto& item : items) c->addItem(toQt(item));
        // Adding the first item to an empty box selects it, which is undone here. With "Red" typed
        // and a new list of Red and Blue, the box still shows "Red" but selectedIndex gives -1; a
        // drop list ends up blank.
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->setEditText(shown);
    }
    std::vector<std::string> items(int id) const override {
        std::vector<std::string> result;
        if (auto* c = qobject_cast<QComboBox*>(widget(id)))
            for (int i = 0; i < c->count(); ++i) result.push_back(fromQt(c->itemText(i)));
        return result;
    }
    // Gives -1 both when nothing is chosen and when the id is not a combo box.
    int selectedIndex(int id) const override {
        auto* c = qobject_cast<QComboBox*>(widget(id));
        return c ? c->currentIndex() : -1;
    }
    void setSelectedIndex(int id, int index) override {
        if (auto* c = qobject_cast<QComboBox*>(widget(id)))
            c->setCurrentIndex(index);
    }
    void setLimit(int id, int characters) override {
        QWidget* w = widget(id);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setValidator(new TypedLimit(e, characters));
        else if (qobject_cast<QPlainTextEdit*>(w))
            m_limits[id] = characters;
    }
    // The id must be that of a control in the layout. The label set beside a field goes with it;
    // otherwise it would stay behind without its field.
    void setVisible(int id, bool visible) override {
        widget(id)->setVisible(visible);
        if (auto it = m_labels.find(id); it != m_labels.end())
            it->second->setVisible(visible);
    }
    void setEnabled(int id, bool enabled) override { widget(id)->setEnabled(enabled); }
    std::pair<std::size_t, std::size_t> selection(int id) const override {
        // Offsets count the program's bytes, one per character of the text.
        auto offsets = [](const QString& text, int start, int end) {
            // Converting the text up to each position and measuring the result gives byte offsets
            // that fit the string returned by text().
            return std::pair{fromQt(text.left(start)).size(), fromQt(text.left(end)).size()};
        };
        if (auto* p = qobject_cast<QPlainTextEdit*>(widget(id))) {
            const QTextCursor cursor = p->textCursor();
            return offsets(p->toPlainText(), cursor.selectionStart(), cursor.selectionEnd());
        }
        if (auto* e = qobject_cast<QLineEdit*>(widget(id))) {
            // Without a selection Qt reports a start of -1, so the cursor's position stands in;
            // the length is then 0 and both offsets are equal.
            const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
            return offsets(e->text(), start, start + e->selectionLength());
        }
        return {0, 0};
    }

    void focus(int id, std::size_t line) override {
        QWidget* w = widget(id);
        if (!w)
            return;
        if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            QTextCursor cursor(p->document()->findBlockByNumber(static_cast<int>(line)));
            if (cursor.isNull()) {
                cursor = p->textCursor();
                cursor.movePosition(QTextCursor::End);
            }
            p->setTextCursor(cursor);
            p->ensureCursorVisible();
        }
        w->setFocus(Qt::OtherFocusReason);
    }

  private:
    QWidget* widget(int id) const {
        auto it = m_widgets.find(id);
        return it == m_widgets.end() ? nullptr : it->second;
    }

    // Makes the widget for one control and connects it to the form. The widget has no parent until
    // a layout takes it. Connections use the window as their context, so they end when the window
    // is deleted.
    QWidget* makeControl(const ControlSpec& c) {
        const QString label = toQt(c.label);
        switch (c.kind) {
            case ControlKind::Heading: {
                auto* l = new QLabel(label);
                QFont f = l->font();
                // A font of 10 points becomes 16.
                f.setPointSizeF(f.pointSizeF() * 1.6);
                f.setBold(true);
                l->setFont(f);
                l->setAlignment(Qt::AlignCenter);
                l->setFrameStyle(QFrame::Panel | QFrame::Raised);
                return l;
            }
            case ControlKind::Label: {
                auto* l = new QLabel(label);
                l->setWordWrap(true);
                return l;
            }
            case ControlKind::Picture: {
                auto* l = new QLabel;
                // QIcon does not enlarge a picture, so those of kIconSide stay at 32 pixels; 48 is
                // an upper bound that only a larger program icon can reach.
                l->setPixmap(iconFor(c.icon).pixmap(48, 48));
                return l;
            }
            case ControlKind::Button: {
                auto* b = new QToolButton;
                // Letters go out in the order the buttons are made, so a button earlier in the
                // layout has the first choice.
                b->setText(withAccessKey(c.label, m_accessKeys));
                b->setIcon(iconFor(c.icon));
                b->setIconSize(QSize(kIconSide, kIconSide));
                b->setToolButtonStyle(c.icon == Icon::None ? Qt::ToolButtonTextOnly
                                                           : Qt::ToolButtonTextUnderIcon);
                b->setAutoRaise(false);
                b->setMinimumWidth(64);
                // A tool-bar button never holds the keyboard focus: a key typed after a form
                // closes must not press Exit.
                if (!m_form.isModal())
                    b->setFocusPolicy(Qt::NoFocus);
                const int id = c.id;
                QObject::connect(b, &QToolButton::clicked, m_window,
                                 [this, id] { m_form.command(id); });
                return b;
            }
            case ControlKind::Text:
            case ControlKind::Password: {
                auto* e = new QLineEdit;
                // For fields the capacity is a number of characters; for a status field below it
                // is a width in pixels.
                e->setValidator(new TypedLimit(e, c.capacity));
                if (c.kind == ControlKind::Password)
                    e->setEchoMode(QLineEdit::Password);
                return e;
            }
            case ControlKind::MultiLine: {
                auto* p = new QPlainTextEdit;
                p->setLineWrapMode(QPlainTextEdit::NoWrap);
                p->setTabChangesFocus(true);  // Tab moves on; it is never typed into a box
                p->setMinimumHeight(90);
                if (c.capacity > 16384) {  // a page editor
                    p->setMinimumSize(480, 320);
                    p->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
                }
                // Must be set before the first change of the text: the handler below would
                // otherwise find a limit of 0 and take back whatever is typed.
                m_limits[c.id] = c.capacity;
                const int id = c.id;
                QObject::connect(p, &QPlainTextEdit::textChanged, m_window, [this, p, id] {
                    const QString now = p->toPlainText();
                    QString& last = m_lastTexts[id];
                    // With a limit of 100 and 100 characters in the box, one more makes 101, which
                    // exceeds both the limit and the last text, so the last text returns. A text
                    // already over the limit can still be shortened, as each shorter version
                    // passes the second test.
                    if (now.size() > m_limits[id] && now.size() > last.size()) {
                        // setPlainText would emit textChanged and enter this handler again. It
                        // also moves the cursor to the start, hence the move to the end after it.
                        const QSignalBlocker block(p);
                        p->setPlainText(last);
                        p->moveCursor(QTextCursor::End);
                        return;
                    }
                    last = now;
                });
                return p;
            }
            case ControlKind::CheckBox: {
                // A form may act on a click, as it does for a radio button.
                auto* box = new QCheckBox(label);
                const int id = c.id;
                // The clicked signal comes from the user's click and not from setChecked, so a
                // form that sets its own boxes does not trigger its commands.
                QObject::connect(box, &QCheckBox::clicked, m_window,
                                 [this, id] { m_form.command(id); });
                return box;
            }
            case ControlKind::Radio: {
                // A radio button acts when clicked, as a button does.
                auto* r = new QRadioButton(label);
                const int id = c.id;
                QObject::connect(r, &QRadioButton::clicked, m_window,
                                 [this, id] { m_form.command(id); });
                return r;
            }
            case ControlKind::Combo:
            case ControlKind::DropList: {
                auto* box = new QComboBox;
                box->setEditable(c.kind == ControlKind::Combo);
                box->setMinimumContentsLength(20);
                // A drop list has no edit line, so it gets no limit.
                if (auto* e = box->lineEdit())
                    e->setValidator(new TypedLimit(e, c.capacity));
                return box;
            }
            case ControlKind::StatusField: {
                auto* l = new QLabel;
                l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                l->setMinimumWidth(c.capacity);
                return l;
            }
        }
        // A kind not handled above still yields a widget, because addControl uses the result
        // without a test.
        return new QWidget;
    }

    // Builds the window: headings on top, boxes with their labels in frames,
    // buttons in one row at the bottom. A docked view lines its controls up
    // along its bar instead.
    void build() {
        if (!m_form.isModal()) {
            buildBar();
            return;
        }
        // The fields scroll when the screen is too small for them; the buttons
        // stay in sight below.
        auto* outer = new QVBoxLayout(m_window);
        // Set for modal forms only; fitToScreen does nothing without it.
        m_content = new QWidget;
        m_content->setMinimumWidth(520);
        auto* body = new QVBoxLayout(m_content);
        body->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea;
        scroll->setWidget(m_content);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        outer->addWidget(scroll, 1);
        auto* buttons = new QHBoxLayout;

        QFormLayout* rows = nullptr;
        QHBoxLayout* columns = nullptr;
        std::string frameName;
        // Later rows go into the frame opened last. Clearing columns makes the next multi-line box
        // begin a row of its own in the new frame instead of joining the previous one.
        auto startFrame = [&](const std::string& name) {
            frameName = name;
            rows = new QFormLayout;
            columns = nullptr;
            if (name.empty()) {
                body->addLayout(rows);
            } else {
                auto* frame = new QGroupBox(toQt(name));
                auto* inner = new QVBoxLayout(frame);
                inner->addLayout(rows);
                body->addWidget(frame);
            }
        };
        // Opens the unnamed frame, so that rows is set before the first control arrives.
        startFrame({});

        for (const auto& c : m_layout.controls) {
            QWidget* w = addControl(c);
            // A button with a group is not moved to the bottom; it falls through and becomes a row
            // of its frame.
            if (c.kind == ControlKind::Button && c.group.empty()) {
                buttons->addWidget(w);
                continue;
            }
            if (c.kind == ControlKind::Heading) {
                // Index 0 puts it above the rows that were added to the body before it.
                body->insertWidget(0, w);
                continue;
            }
            // Only the current frame is compared. Groups in the order A, none, A make two frames
            // titled A, so the controls of a group must follow one another in the layout.
            if (c.group != frameName)
                startFrame(c.group);
            const bool labelled = c.kind == ControlKind::Text || c.kind == ControlKind::Password ||
                                  c.kind == ControlKind::Combo || c.kind == ControlKind::DropList;
            if (c.kind == ControlKind::MultiLine) {
                // Multi-line boxes of one frame stand side by side, labels on top.
                if (!columns) {
                    columns = new QHBoxLayout;
                    rows->addRow(columns);
                }
                auto* column = new QVBoxLayout;
                column->addWidget(addLabel(c));
                column->addWidget(w);
                columns->addLayout(column);
            } else if (labelled) {
                rows->addRow(addLabel(c), w);
            } else {
                // Check boxes and radio buttons carry their own text, so they and the remaining
                // kinds fill the whole row.
                rows->addRow(w);
            }
        }
        buttons->addStretch();
        outer->addLayout(buttons);
        // Comes last because it looks up the widgets by id and orders them with setTabOrder, which
        // needs them all in one window.
        bindKeys();
    }

    // Tab goes through the fields in the layout's order, then the buttons; F1 presses the
    // form's Help button; Escape its Cancel or Close button.
    void bindKeys() {
        std::vector<QWidget*> chain;
        // Two passes over the layout: the first collects the fields, the second the buttons. Kinds
        // that take no input are left out.
        for (bool buttons : {false, true})
            for (const auto& c : m_layout.controls)
                if ((c.kind == ControlKind::Button) == buttons && c.kind != ControlKind::Heading &&
                    c.kind != ControlKind::Label && c.kind != ControlKind::Picture &&
                    c.kind != ControlKind::StatusField)
                    chain.push_back(widget(c.id));
        // The order is set in pairs: for A, B and C first A to B, then B to C.
        for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
        for (const auto& c : m_layout.controls) {
            if (c.kind != ControlKind::Button)
                continue;
            const int id = c.id;
            // Labels are compared as the layout spells them, before any access key is added, so a
            // button with another wording gets no shortcut.
            if (c.label == "Help")
                QObject::connect(new QShortcut(QKeySequence::HelpContents, m_window),
                                 &QShortcut::activated, m_window,
                                 [this, id] { m_form.command(id); });
            // Cancel wins wherever it stands, while Close counts only if nothing was set before
            // it. Of Save and OK, the first in the layout is kept.
            if (c.label == "Cancel" || (c.label == "Close" && !m_window->m_escapeCommand))
                m_window->m_escapeCommand = id;
            if ((c.label == "Save" || c.label == "OK") && !m_window->m_defaultCommand)
                m_window->m_defaultCommand = id;
        }
    }

    // As large as the fields want, but no larger than the screen.
    void fitToScreen() {
        if (!m_content)
            return;
        // The size hint alone ignores the minimum width the fields are given.
        const QSize fields = m_content->sizeHint()
                                 .expandedTo(m_content->minimumSizeHint())
                                 .expandedTo(m_content->minimumSize());
        // Fields 520 wide and 400 high ask for 580 by 510. On a screen with 1000 by 500 available
        // the bound is 900 by 450, so the width stays 580, the height drops to 450 and the fields
        // scroll.
        const QSize wanted = fields + QSize(60, 110);
        QSize size = wanted;
        if (QScreen* screen = m_window->screen()) {
            const QSize room = screen->availableSize() * 9 / 10;
            size = wanted.boundedTo(room);
        }
        m_window->resize(size);
    }

    // Bars start out vertical; setOrientation turns them later. The keys of bindKeys are not set
    // up for a bar.
    void buildBar() {
        m_bar = new QBoxLayout(QBoxLayout::TopToBottom, m_window);
        m_bar->setContentsMargins(2, 2, 2, 2);
        for (const auto& c : m_layout.controls) {
            QWidget* w = addControl(c);
            // A status field of more than 200 pixels gets a stretch of 1 and takes the room left
            // along the bar; the others keep their own size.
            const bool wide = c.kind == ControlKind::StatusField && c.capacity > 200;
            m_bar->addWidget(w, wide ? 1 : 0);
        }
        m_bar->addStretch();
    }

    QWidget* addControl(const ControlSpec& c) {
        QWidget* w = makeControl(c);
        // Ids must be unique within a layout: a second control with the same id would replace the
        // first here, and the form could no longer reach the first.
        m_widgets[c.id] = w;
        w->setObjectName(QStringLiteral("control%1").arg(c.id));
        if (!c.hint.empty()) {
            w->setStatusTip(toQt(c.hint));
            w->setToolTip(toQt(c.hint));
        }
        w->setEnabled(c.enabled);
        hideUnlessVisible(w, c.visible);
        return w;
    }

    QLabel* addLabel(const ControlSpec& c) {
        auto* l = new QLabel(toQt(c.label));
        // Filed under the field's own id, which is how setVisible finds it.
        m_labels[c.id] = l;
        hideUnlessVisible(l, c.visible);
        return l;
    }

    // A new control has no parent yet: showing it would make it a window of its own until
    // the layout takes it. Controls show with their window unless hidden.
    static void hideUnlessVisible(QWidget* w, bool visible) {
        if (!visible)
            w->hide();
    }

  public:
    // Has no effect on a modal form, which has no bar.
    void setOrientation(Qt::Orientation orientation) {
        if (m_bar)
            m_bar->setDirection(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight
                                                              : QBoxLayout::TopToBottom);
    }

  private:
    PVDialog& m_form;
    const FormLayout& m_layout;
    // A QPointer because a parent may delete the window before the view goes.
    QPointer<FormWindow> m_window;
    std::map<int, QWidget*> m_widgets;
    std::map<int, QLabel*> m_labels;
    // Limits of the multi-line boxes only; single-line fields keep theirs in a TypedLimit.
    std::map<int, int> m_limits;
    QString m_accessKeys;  // the letters the form's buttons took
    // The last text accepted in each multi-line box, put back when an edit goes over the limit.
    std::map<int, QString> m_lastTexts;
    QBoxLayout* m_bar = nullptr;
    QWidget* m_content = nullptr;
};

}  // namespace

// The caller owns the view, and the window goes when the view does, even if it was given a parent.
std::unique_ptr<View> createQtView(PVDialog& form, const FormLayout& layout, QWidget* parent) {
    return std::make_unique<QtView>(form, layout, parent);
}

QWidget* qtViewWindow(View& view) {
    // The cast is not checked at run time, so the view must be one that createQtView made.
    return static_cast<QtView&>(view).window();
}

void setQtViewOrientation(View& view, Qt::Orientation orientation) {
    static_cast<QtView&>(view).setOrientation(orientation);
}

// Each view hands out letters for its own buttons only, so two bars in one window can both claim
// the same one. This pass starts afresh with one set of letters for all tool buttons below the
// window.
void giveUniqueAccessKeys(QWidget* window) {
    QString taken;
    for (QToolButton* b : window->findChildren<QToolButton*>()) {
        if (b->text().isEmpty())
            continue;
        // The old mark is taken out first; otherwise withAccessKey would double it and it would
        // show as a plain "&".
        b->setText(withAccessKey(fromQt(withoutAccessKey(b->text())), taken));
    }
}

}  // namespace trolvane
