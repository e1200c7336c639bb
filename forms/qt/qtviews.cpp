/*
 * Turns a form's layout into Qt widgets and carries text, choices and commands between them and
 * the form. QtView builds the window once, in its constructor, and files each control under its
 * id, through which the form then reads and changes it. Clicks go back as PVDialog::command, and
 * closing goes back as EvClose, so the form decides when its window ends. Modal forms become
 * dialogs with scrolling fields and a button row; other forms become bars for docking. Text
 * crosses the border through toQt and fromQt, and pictures come from iconFor. QtViewManager makes
 * the views and shows the shared dialogs.
 */
#include "forms/qt/qtviews.h"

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
#include <QTextBrowser>
#include <QToolButton>
#include <QValidator>
#include <map>
#include <optional>

#include "core/encoding.h"
#include "forms/pvdialog.h"

namespace trolvane {

// The program's strings hold one cp1252 byte per character, so they pass through UTF-8 on the way
// to Qt. Reading them as UTF-8 directly would spoil accented letters.
QString toQt(const std::string& bytes) {
    return QString::fromStdString(cp1252ToUtf8(bytes));
}
// The way back from toQt; what becomes of a character outside cp1252 is decided by utf8ToCp1252.
std::string fromQt(const QString& text) {
    return utf8ToCp1252(text.toStdString());
}

// Turns name and pattern pairs parted by "|" into Qt's form. "Pages|*.htm;*.html|All|*.*|" becomes
// "Pages (*.htm *.html);;All (*)". A last name without a pattern is dropped by the loop's
// condition.
QString qtFilter(const std::string& filterList) {
    QStringList parts = toQt(filterList).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // An empty name ends the list, so whatever follows a double "|" is ignored.
        if (parts[i].isEmpty())
            break;
        // "*.*" means every file, as on the platform these filters were written for; here it
        // would hide the files without an extension.
        QStringList patterns = parts[i + 1].split(';');
        for (QString& pattern : patterns)
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(' '));
    }
    return filters.join(QStringLiteral(";;"));
}

// Icons missing from the table, Icon::None among them, give nothing, and iconFor then returns an
// empty icon. Two icons may share one picture, as Exit and Close do.
std::optional<QStyle::StandardPixmap> standardPixmapFor(Icon icon) {
    static const std::map<Icon, QStyle::StandardPixmap> pixmaps = {
        {Icon::Exit, QStyle::SP_DialogCloseButton},
        {Icon::About, QStyle::SP_MessageBoxInformation},
        {Icon::Help, QStyle::SP_DialogHelpButton},
        {Icon::Hints, QStyle::SP_MessageBoxQuestion},
        {Icon::Catalogue, QStyle::SP_FileDialogContentsView},
        {Icon::Options, QStyle::SP_FileDialogDetailedView},
        {Icon::Script, QStyle::SP_ComputerIcon},
        {Icon::Admin, QStyle::SP_DriveNetIcon},
        {Icon::Save, QStyle::SP_DialogSaveButton},
        {Icon::Cancel, QStyle::SP_DialogCancelButton},
        {Icon::Open, QStyle::SP_DialogOpenButton},
        {Icon::New, QStyle::SP_FileIcon},
        {Icon::Close, QStyle::SP_DialogCloseButton},
        {Icon::Page, QStyle::SP_FileIcon},
        {Icon::Pages, QStyle::SP_DirIcon},
        {Icon::OwnPage, QStyle::SP_DirHomeIcon},
        {Icon::Preview, QStyle::SP_MediaPlay},
    };
    auto it = pixmaps.find(icon);
    if (it == pixmaps.end())
        return std::nullopt;
    return it->second;
}

namespace {

// Pictures are made at this size and tool buttons show them at this size, so they need no second
// scaling.
constexpr int kIconSide = 32;

// The name of the style's own 32-pixel picture of `pixmap`, where the style's icon has one.
const char* stylePictureFile(QStyle::StandardPixmap pixmap) {
    // A pixmap without an entry, such as SP_ComputerIcon or SP_DirHomeIcon, gives null, and
    // standardPicture then asks the style for it.
    static const std::map<QStyle::StandardPixmap, const char*> files = {
        {QStyle::SP_DialogCloseButton, "standardbutton-close"},
        {QStyle::SP_DialogHelpButton, "standardbutton-help"},
        {QStyle::SP_FileDialogContentsView, "filecontents"},
        {QStyle::SP_FileDialogDetailedView, "viewdetailed"},
        {QStyle::SP_DialogSaveButton, "standardbutton-save"},
        {QStyle::SP_DialogCancelButton, "standardbutton-cancel"},
        {QStyle::SP_DialogOpenButton, "standardbutton-open"},
        {QStyle::SP_FileIcon, "file"},
        {QStyle::SP_DirIcon, "dirclosed"},
        {QStyle::SP_MediaPlay, "media-play"},
    };
    auto it = files.find(pixmap);
    return it == files.end() ? nullptr : it->second;
}

QPixmap standardPicture(QStyle::StandardPixmap pixmap) {
    QPixmap picture;
    // Without an icon theme the style makes most standard icons of its own pictures at 16, 32
    // and 128 pixels, reading all three: the 32-pixel file alone is the same picture for a
    // quarter of the work.
    if (const char* file = stylePictureFile(pixmap); file && QIcon::themeName().isEmpty())
        picture.load(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-32.png")
                         .arg(QLatin1String(file)));
    // The picture is still null when the pixmap has no file name, when an icon theme is in use, or
    // when the file could not be loaded; the style then supplies it.
    if (picture.isNull())
        picture = QApplication::style()->standardIcon(pixmap).pixmap(kIconSide, kIconSide);
    // Every picture at one size, whatever sizes the style happens to have.
    if (picture.size() != QSize(kIconSide, kIconSide))
        picture =
            picture.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

}  // namespace

// Each picture is made once and kept in the pixmap cache: the frame's buttons and the window
// share it, and forms opened later find it there.
QIcon iconFor(Icon icon) {
    const std::optional<QStyle::StandardPixmap> pixmap = standardPixmapFor(icon);
    if (!pixmap)
        return QIcon();
    // The key is made from the standard pixmap, not from the Icon, so icons that share a picture
    // share the cache entry too.
    const QString key = QStringLiteral("trolvane-icon-%1").arg(*pixmap);
    QPixmap picture;
    // The cache may drop entries when it is full, so a miss can happen again later and the picture
    // is simply made anew.
    if (!QPixmapCache::find(key, &picture)) {
        picture = standardPicture(*pixmap);
        QPixmapCache::insert(key, picture);
    }
    return QIcon(picture);
}

namespace {

// A window's title: its caption, or else its heading, so that windows can be told apart.
std::string windowTitle(const FormLayout& layout) {
    // With neither a caption nor a heading the title stays empty. If there are several headings,
    // the first in the layout counts.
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
    // With "Save" and then "Script" on one form, the first becomes "&Save" and takes "s", and the
    // second becomes "S&cript". When every letter and digit of a label is taken, it is left
    // without a key.
    QString text = toQt(label);
    // Doubling comes before the search, so that the position found is valid in the final text and
    // the inserted "&" is not doubled itself.
    text.replace('&', QStringLiteral("&&"));
    for (int i = 0; i < text.size(); ++i) {
        // Keys are compared in lower case, because "S" and "s" are the same key press.
        const QChar c = text[i].toLower();
        if (c.isLetterOrNumber() && !taken.contains(c)) {
            taken += c;
            return text.left(i) + '&' + text.mid(i);
        }
    }
    return text;
}

// Lets a person type up to `limit` characters; a longer text put there by the
// program stays and may only shrink.
class TypedLimit : public QValidator {
  public:
    // The edit is also the validator's parent, so it deletes the validator, and m_edit stays valid
    // as long as that is needed.
    TypedLimit(QLineEdit* edit, int limit) : QValidator(edit), m_edit(edit), m_limit(limit) {}
    State validate(QString& input, int&) const override {
        // With a limit of 10 and 15 characters in the edit, an input of 14 is Acceptable and one
        // of 15 is Invalid; up to 10 anything is Acceptable.
        return input.size() <= m_limit || input.size() < m_edit->text().size() ? Acceptable : Invalid;
    }

  private:
    QLineEdit* m_edit;
    int m_limit;
};

// The window of a form. Status tips of its controls go on to the main window,
// which shows them in the status line; Qt does not pass them across windows.
class FormWindow : public QDialog {
  public:
    FormWindow(PVDialog& form, QWidget* parent) : QDialog(parent), m_form(form) {}

    // Escape does what the form's Cancel or Close button does, or else what the title bar's
    // close box does.
    void reject() override {
        // QDialog::reject is deliberately not called: the dialog ends when the form answers the
        // command with endModal, so the form can still refuse or ask first.
        if (m_escapeCommand)
            m_form.command(*m_escapeCommand);
        else
            m_form.EvClose();
    }

  protected:
    void closeEvent(QCloseEvent* event) override {
        // Ignoring the event keeps Qt from hiding the window by itself; the form is told and
        // closes it if it agrees.
        event->ignore();
        // When the form has already closed the view through QtView::close, it must not be told a
        // second time.
        if (!m_closing)
            m_form.EvClose();
    }
    // The tip is sent to the parent's window as a fresh event. If that window is another form, it
    // passes the tip on in the same way, until the main window is reached. Without a parent the
    // dialog handles the event itself.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::StatusTip && parentWidget()) {
            QStatusTipEvent copy(static_cast<QStatusTipEvent*>(e)->tip());
            QApplication::sendEvent(parentWidget()->window(), &copy);
            return true;
        }
        return QDialog::event(e);
    }

  public:
    // Set by QtView::close before it hides the window.
    bool m_closing = false;
    // The id of the button Escape stands for, found by bindKeys; empty when the form has neither a
    // Cancel nor a Close button.
    std::optional<int> m_escapeCommand;

  private:
    PVDialog& m_form;
};

// One form's window and the lookup from control ids to widgets. It keeps references to the form
// and the layout, so both have to outlive the view. A reading method called with an unknown id
// answers with an empty text, false, -1 or nothing.
class QtView : public View {
  public:
    QtView(PVDialog& form, const FormLayout& layout, QWidget* parent)
        : m_form(form), m_layout(layout) {
        m_window = new FormWindow(form, parent);
        // A form that is not modal is turned from a dialog into a plain child widget, so that it
        // can sit in a bar. This comes before build, which arranges the two sorts differently.
        if (!form.isModal())
            m_window->setWindowFlags(Qt::Widget);
        m_window->setObjectName(QString::fromStdString(layout.viewName));
        m_window->setWindowTitle(toQt(windowTitle(layout)));
        build();
    }
    // The parent window may have deleted this one already; the QPointer is then null and the
    // delete does nothing.
    ~QtView() override { delete m_window.data(); }

    QWidget* window() const { return m_window; }

    // Blocks in the dialog's own event loop until endModal, and returns the number given there.
    // The size is worked out at each run, since texts and visible fields may have changed since
    // the window was built.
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
    // The mark comes before hiding, so that a close event arriving from then on does not call
    // EvClose again.
    void close() override {
        m_window->m_closing = true;
        m_window->hide();
    }
    void setTitle(const std::string& title) override { m_window->setWindowTitle(toQt(title)); }
    std::string title() const override { return fromQt(m_window->windowTitle()); }

    std::string text(int id) const override {
        QWidget* w = widget(id);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return fromQt(e->text());
        if (auto* e = qobject_cast<QPlainTextEdit*>(w))
            return fromQt(e->toPlainText());
        if (auto* c = qobject_cast<QComboBox*>(w))
            return fromQt(c->currentText());
        // Tool buttons come before the general button case, since they are buttons too and their
        // text carries an access key. The pattern drops one "&" and keeps the character after it:
        // "S&cript" reads "Script" and "A&&B" reads "A&B".
        if (auto* b = qobject_cast<QToolButton*>(w))
            return fromQt(QString(b->text()).replace(QRegularExpression("&(.)"), "\\1"));
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return fromQt(b->text());
        if (auto* l = qobject_cast<QLabel*>(w))
            return fromQt(l->text());
        return {};
    }
    // Multi-line text goes in with plain line feeds, and text() hands it back that way. A DropList
    // ignores the call, because setEditText works on an editable box alone; its choice is made
    // with setSelectedIndex.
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
        // Clearing the box also empties its edit field, so what a person typed is saved first and
        // put back below.
        const QString shown = c->currentText();
        c->clear();
        for (const auto& item : items) c->addItem(toQt(item));
        // Adding the first item to an empty box selects it, which would look like a choice. A
        // DropList therefore has no selection after this call, and the form sets one afterwards if
        // it wants one.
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
    int selectedIndex(int id) const override {
        auto* c = qobject_cast<QComboBox*>(widget(id));
        return c ? c->currentIndex() : -1;
    }
    void setSelectedIndex(int id, int index) override {
        if (auto* c = qobject_cast<QComboBox*>(widget(id)))
            c->setCurrentIndex(index);
    }
    // Line edits get a new validator. Multi-line boxes have none: the handler made in makeControl
    // reads m_limits at each change, so storing the number is enough. Other kinds ignore the call.
    void setLimit(int id, int characters) override {
        QWidget* w = widget(id);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setValidator(new TypedLimit(e, characters));
        else if (qobject_cast<QPlainTextEdit*>(w))
            m_limits[id] = characters;
    }
    void setVisible(int id, bool visible) override {
        widget(id)->setVisible(visible);
        // Fields with a separate label have it hidden and shown along with them; other controls
        // have no entry here.
        if (auto it = m_labels.find(id); it != m_labels.end())
            it->second->setVisible(visible);
    }
    void setEnabled(int id, bool enabled) override { widget(id)->setEnabled(enabled); }
    std::pair<std::size_t, std::size_t> selection(int id) const override {
        // Offsets count the program's bytes, one per character of the text.
        auto offsets = [](const QString& text, int start, int end) {
            // Each offset is the length of the converted text before it. With "au" selected in
            // "Café au lait" the result is 5 and 7, since the accented letter is a single byte in
            // the program's text.
            return std::pair{fromQt(text.left(start)).size(), fromQt(text.left(end)).size()};
        };
        if (auto* p = qobject_cast<QPlainTextEdit*>(widget(id))) {
            const QTextCursor cursor = p->textCursor();
            return offsets(p->toPlainText(), cursor.selectionStart(), cursor.selectionEnd());
        }
        if (auto* e = qobject_cast<QLineEdit*>(widget(id))) {
            // selectionStart is -1 when nothing is selected, so the cursor's place is used and
            // both offsets are the same.
            const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
            return offsets(e->text(), start, start + e->selectionLength());
        }
        return {0, 0};
    }

  private:
    QWidget* widget(int id) const {
        auto it = m_widgets.find(id);
        return it == m_widgets.end() ? nullptr : it->second;
    }

    // The widget comes back without a parent; the layout it is added to provides one. Clicks are
    // connected with m_window as the context, so the connections end with the window. The meaning
    // of the capacity depends on the kind: a character limit for text, a width for a status field.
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
                // The 48 is an upper bound: the cached picture is 32 pixels a side, and QIcon does
                // not enlarge it.
                l->setPixmap(iconFor(c.icon).pixmap(48, 48));
                return l;
            }
            case ControlKind::Button: {
                auto* b = new QToolButton;
                // The letters taken are shared by all buttons of the form, so earlier buttons in
                // the layout have first choice.
                b->setText(withAccessKey(c.label, m_accessKeys));
                b->setIcon(iconFor(c.icon));
                b->setIconSize(QSize(kIconSide, kIconSide));
                b->setToolButtonStyle(c.icon == Icon::None ? Qt::ToolButtonTextOnly
                                                           : Qt::ToolButtonTextUnderIcon);
                b->setAutoRaise(false);
                b->setMinimumWidth(64);
                // The lambda copies the bare id and so does not depend on the control's
                // description.
                const int id = c.id;
                QObject::connect(b, &QToolButton::clicked, m_window,
                                 [this, id] { m_form.command(id); });
                return b;
            }
            case ControlKind::Text:
            case ControlKind::Password: {
                auto* e = new QLineEdit;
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
                m_limits[c.id] = c.capacity;
                const int id = c.id;
                // QPlainTextEdit takes no validator, so a change that is too long is undone after
                // it has happened, by putting the last accepted text back.
                QObject::connect(p, &QPlainTextEdit::textChanged, m_window, [this, p, id] {
                    const QString now = p->toPlainText();
                    QString& last = m_lastTexts[id];
                    // A text over the limit passes as long as it does not grow. With a limit of 80
                    // and 100 characters held, a change to 99 is kept and one to 101 brings the
                    // 100 back.
                    if (now.size() > m_limits[id] && now.size() > last.size()) {
                        // Without the block, putting the old text back would call this handler
                        // again from inside itself.
                        const QSignalBlocker block(p);
                        p->setPlainText(last);
                        p->moveCursor(QTextCursor::End);
                        return;
                    }
                    last = now;
                });
                return p;
            }
            case ControlKind::CheckBox:
                return new QCheckBox(label);
            case ControlKind::Radio: {
                // A radio button acts when clicked, as a button does.
                auto* r = new QRadioButton(label);
                const int id = c.id;
                // clicked comes from a person's action; setChecked does not send it, so the form
                // can set the button without triggering its own command.
                QObject::connect(r, &QRadioButton::clicked, m_window,
                                 [this, id] { m_form.command(id); });
                return r;
            }
            case ControlKind::Combo:
            case ControlKind::DropList: {
                auto* box = new QComboBox;
                box->setEditable(c.kind == ControlKind::Combo);
                box->setMinimumContentsLength(20);
                // A DropList is not editable and has no line edit, so it needs no limit.
                if (auto* e = box->lineEdit())
                    e->setValidator(new TypedLimit(e, c.capacity));
                return box;
            }
            case ControlKind::StatusField: {
                auto* l = new QLabel;
                l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                // Here the capacity is a width in pixels, not a number of characters.
                l->setMinimumWidth(c.capacity);
                return l;
            }
        }
        // A kind the switch does not name still gets an empty widget, so that addControl has
        // something to register and place.
        return new QWidget;
    }

    // Builds the window: headings on top, boxes with their labels in frames,
    // buttons in one row at the bottom. A docked view lines its controls up
    // along its bar instead.
    void build() {
        // A bar gets no scroll area and no bound keys, and m_content stays null, which fitToScreen
        // checks.
        if (!m_form.isModal()) {
            buildBar();
            return;
        }
        // The fields scroll when the screen is too small for them; the buttons
        // stay in sight below.
        auto* outer = new QVBoxLayout(m_window);
        m_content = new QWidget;
        m_content->setMinimumWidth(520);
        auto* body = new QVBoxLayout(m_content);
        body->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea;
        scroll->setWidget(m_content);
        // Lets the fields follow the window's width; a scroll bar appears once they no longer fit.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        outer->addWidget(scroll, 1);
        auto* buttons = new QHBoxLayout;

        QFormLayout* rows = nullptr;
        QHBoxLayout* columns = nullptr;
        std::string frameName;
        // Opens a new block of rows, inside a titled frame if it has a name. Resetting columns
        // matters: multi-line boxes of the new block would otherwise join the row of the block
        // before.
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
        // An unnamed block is open from the start, so rows is set before the first control needs
        // it.
        startFrame({});

        for (const auto& c : m_layout.controls) {
            QWidget* w = addControl(c);
            // A button that belongs to a group stays in its frame and gets a row of its own
            // further down.
            if (c.kind == ControlKind::Button && c.group.empty()) {
                buttons->addWidget(w);
                continue;
            }
            if (c.kind == ControlKind::Heading) {
                // Each heading goes in at the very top, so of two headings the later one in the
                // layout ends up above the earlier.
                body->insertWidget(0, w);
                continue;
            }
            // Only neighbours share a frame: the groups A, B, A in the layout give three frames,
            // two of them titled A.
            if (c.group != frameName)
                startFrame(c.group);
            const bool labelled = c.kind == ControlKind::Text || c.kind == ControlKind::Password ||
                                  c.kind == ControlKind::Combo ||
                                  c.kind == ControlKind::DropList;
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
                // These kinds show no label of their own, so one stands beside the field. Check
                // boxes, radio buttons and labels carry their text themselves and take the whole
                // row.
                rows->addRow(addLabel(c), w);
            } else {
                rows->addRow(w);
            }
        }
        buttons->addStretch();
        outer->addLayout(buttons);
        // This has to come last: setTabOrder needs widgets that are already in the same window,
        // and the layouts have put them there by now.
        bindKeys();
    }

    // Tab goes through the fields in the layout's order, then the buttons; F1 presses the
    // form's Help button; Escape its Cancel or Close button.
    void bindKeys() {
        std::vector<QWidget*> chain;
        // The first pass collects the fields and the second the buttons, each in layout order.
        // Headings, labels, pictures and status fields take no input and are left out.
        for (bool buttons : {false, true})
            for (const auto& c : m_layout.controls)
                if ((c.kind == ControlKind::Button) == buttons && c.kind != ControlKind::Heading &&
                    c.kind != ControlKind::Label && c.kind != ControlKind::Picture &&
                    c.kind != ControlKind::StatusField)
                    chain.push_back(widget(c.id));
        // The order is set pair by pair, each call continuing from the widget placed by the one
        // before.
        for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
        for (const auto& c : m_layout.controls) {
            if (c.kind != ControlKind::Button)
                continue;
            const int id = c.id;
            // The labels are compared as the layout has them, before withAccessKey adds its "&".
            if (c.label == "Help")
                QObject::connect(new QShortcut(QKeySequence::HelpContents, m_window),
                                 &QShortcut::activated, m_window, [this, id] { m_form.command(id); });
            // Cancel wins over Close in either order: it replaces a Close found earlier, and a
            // Close found later is passed over.
            if (c.label == "Cancel" || (c.label == "Close" && !m_window->m_escapeCommand))
                m_window->m_escapeCommand = id;
        }
    }

    // As large as the fields want, but no larger than the screen.
    void fitToScreen() {
        // A bar takes its size from the place it is docked in.
        if (!m_content)
            return;
        // The size hint alone ignores the minimum width the fields are given.
        const QSize fields = m_content->sizeHint()
                                 .expandedTo(m_content->minimumSizeHint())
                                 .expandedTo(m_content->minimumSize());
        // The window holds more than the fields, such as the button row below them, so some room
        // is added.
        const QSize wanted = fields + QSize(60, 110);
        QSize size = wanted;
        if (QScreen* screen = m_window->screen()) {
            // At most nine tenths of the free screen is used. Fields of 520 by 900 want a window
            // of 580 by 1010; on a screen with 1920 by 1000 free the window becomes 580 by 900,
            // and the fields scroll.
            const QSize room = screen->availableSize() * 9 / 10;
            size = wanted.boundedTo(room);
        }
        m_window->resize(size);
    }

    // Places the controls in layout order, whatever their group. The bar starts from top to
    // bottom, and setOrientation turns it later.
    void buildBar() {
        m_bar = new QBoxLayout(QBoxLayout::TopToBottom, m_window);
        m_bar->setContentsMargins(2, 2, 2, 2);
        for (const auto& c : m_layout.controls) {
            QWidget* w = addControl(c);
            // A status field wider than 200 takes the spare length of the bar, while the other
            // controls keep their own size.
            const bool wide = c.kind == ControlKind::StatusField && c.capacity > 200;
            m_bar->addWidget(w, wide ? 1 : 0);
        }
        // With no wide field in the bar, this keeps the controls together at its start.
        m_bar->addStretch();
    }

    // Makes the control and files it under its id, which the other methods look it up by. If two
    // controls shared an id, the later one would be the one found.
    QWidget* addControl(const ControlSpec& c) {
        QWidget* w = makeControl(c);
        m_widgets[c.id] = w;
        w->setObjectName(QStringLiteral("control%1").arg(c.id));
        if (!c.hint.empty()) {
            // The status tip travels as an event that FormWindow passes on to the parent's window;
            // the tool tip appears at the control itself.
            w->setStatusTip(toQt(c.hint));
            w->setToolTip(toQt(c.hint));
        }
        w->setEnabled(c.enabled);
        hideUnlessVisible(w, c.visible);
        return w;
    }

    QLabel* addLabel(const ControlSpec& c) {
        auto* l = new QLabel(toQt(c.label));
        // Remembered so that setVisible can treat the field and its label as one.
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
    // A modal form has no bar, so the call leaves it unchanged.
    void setOrientation(Qt::Orientation orientation) {
        if (m_bar)
            m_bar->setDirection(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight
                                                             : QBoxLayout::TopToBottom);
    }

  private:
    PVDialog& m_form;
    const FormLayout& m_layout;
    // Clears itself when a Qt parent deletes the window first, which the destructor relies on.
    QPointer<FormWindow> m_window;
    // The window owns these widgets; the maps hold plain pointers to them, valid as long as the
    // window exists.
    std::map<int, QWidget*> m_widgets;
    std::map<int, QLabel*> m_labels;
    // Character limits of the multi-line boxes, by id; line edits keep theirs in a TypedLimit.
    std::map<int, int> m_limits;
    QString m_accessKeys;  // the letters the form's buttons took
    // The last accepted text of each multi-line box, which a change that is too long falls back
    // to.
    std::map<int, QString> m_lastTexts;
    // Set for a docked view alone, as m_content below is for a modal form.
    QBoxLayout* m_bar = nullptr;
    QWidget* m_content = nullptr;

    friend class trolvane::QtViewManager;
};

QWidget* ownerWidget(View* owner) {
    return owner ? QtViewManager::widget(*owner) : QApplication::activeWindow();
}

}  // namespace

// The cast is not checked, so the view has to be one that createView made.
QWidget* QtViewManager::widget(View& view) {
    return static_cast<QtView&>(view).window();
}

void QtViewManager::setOrientation(View& view, Qt::Orientation orientation) {
    static_cast<QtView&>(view).setOrientation(orientation);
}

// A form opened without a parent view goes under the main window, which is also where FormWindow
// sends its status tips.
std::unique_ptr<View> QtViewManager::createView(PVDialog& form, const FormLayout& layout,
                                                View* parent) {
    QWidget* parentWidget = parent ? widget(*parent) : nullptr;
    if (!parentWidget) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(top))
                parentWidget = top;
    }
    return std::make_unique<QtView>(form, layout, parentWidget);
}

// Blocks until the person answers, then translates Qt's button into the ID the forms expect. Codes
// not named in the switch get a single OK button.
int QtViewManager::messageBox(View* owner, const std::string& text, const std::string& caption,
                              int code) {
    QMessageBox box(ownerWidget(owner));
    box.setText(toQt(text));
    box.setWindowTitle(toQt(caption));
    const bool stop = code < MB_OK_INFO;
    box.setIcon(stop ? QMessageBox::Critical : QMessageBox::Information);
    switch (code) {
        case MB_OKCANCEL_STOP:
        case MB_OKCANCEL_INFO:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MB_YESNO_STOP:
        case MB_YESNO_INFO:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MB_YESNOCANCEL_INFO:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
    }
    switch (box.exec()) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        // Covers the Cancel button and any other way the box may end without one of the answers
        // above.
        default:
            return IDCANCEL;
    }
}

// Returns the chosen path in the program's own encoding, or nothing when the person backs out.
// Saving accepts a name that does not exist yet, while opening insists on an existing file.
std::optional<std::string> QtViewManager::fileDialog(View* owner,
                                                     const FileDialogRequest& request) {
    QFileDialog dialog(ownerWidget(owner));
    dialog.setNameFilter(qtFilter(request.filter));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(toQt(request.defaultExtension));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!request.initialName.empty())
        dialog.selectFile(toQt(request.initialName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return fromQt(dialog.selectedFiles().front());
}

// The window is made on the first call and reused until endProgress deletes it. The answer turns
// false after Stop, which the caller has to look at on each call.
bool QtViewManager::progress(View* owner, const std::string& caption, std::size_t done,
                             std::size_t total) {
    if (!m_progress) {
        m_progress = new QProgressDialog(ownerWidget(owner));
        m_progress->setObjectName(QStringLiteral("ProgressWindow"));
        m_progress->setWindowModality(Qt::WindowModal);
        m_progress->setCancelButtonText(QStringLiteral("Stop"));
        m_progress->setMinimumDuration(0);
    }
    m_progress->setLabelText(toQt(caption));
    m_progress->setMaximum(static_cast<int>(total));
    m_progress->setValue(static_cast<int>(done));  // processes events: Stop can be pressed
    return !m_progress->wasCanceled();
}

void QtViewManager::endProgress(View*) {
    // The QPointer becomes null here, which makes the next progress call start with a new window.
    delete m_progress.data();
}

bool QtViewManager::openAddress(const std::string& address) {
    return QDesktopServices::openUrl(QUrl(toQt(address)));
}

// Shows the settings' help file, or the installed one if that is missing, and returns false
// without opening a window when neither exists. Otherwise it blocks until the window is closed.
bool QtViewManager::showHelp(View* owner, const std::string& helpFile, int topic) {
    QString file = QString::fromStdString(helpFile);
    if (!QFile::exists(file))
        file = m_installedHelp;
    if (!QFile::exists(file))
        return false;
    QDialog window(ownerWidget(owner));
    window.setObjectName(QStringLiteral("HelpWindow"));
    window.setProperty("topic", topic);
    window.setWindowTitle(QStringLiteral("Trolvane Help"));
    auto* layout = new QVBoxLayout(&window);
    auto* browser = new QTextBrowser;
    browser->setOpenExternalLinks(false);
    browser->setSource(QUrl::fromLocalFile(file));
    // Comes after setSource, because the anchor is looked up in the document already loaded; topic
    // 12 jumps to the anchor "topic12".
    browser->scrollToAnchor(QStringLiteral("topic%1").arg(topic));
    layout->addWidget(browser);
    window.resize(640, 520);
    window.exec();
    return true;
}

}  // namespace trolvane
