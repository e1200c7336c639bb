/*
 * Shows either the ways to choose a shop or the building steps of the open one, inside a panel
 * that stays while its contents are replaced. Both show methods first call clear, which puts an
 * empty body and layout in the panel, and then append to that layout. The steps, their marks and
 * their reasons are parallel lists filled row by row, and refreshMarks walks them to bring the
 * labels in line with what the steps' callbacks report. Clicks go to callbacks given by the page's
 * owner.
 */
#include "app/start_page.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace trolvane {

namespace {

QLabel* heading(const QString& text) {
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    label->setFont(f);
    label->setWordWrap(true);
    return label;
}

QPushButton* choiceButton(const QString& name, const QString& caption,
                          const std::function<void()>& run) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setAutoDefault(false);
    // The callback is copied into the connection, so it does not depend on the caller's copy; an
    // empty one leaves a button that does nothing rather than throwing on the call.
    QObject::connect(b, &QPushButton::clicked, b, [run] {
        if (run)
            run();
    });
    return b;
}

}  // namespace

StartPage::StartPage(ShopChoices choices, QWidget* parent)
    : QWidget(parent), m_choices(std::move(choices)) {
    setObjectName(QStringLiteral("StartPage"));
    // The page itself takes the focus when the window is activated, so that a key typed then
    // presses none of its buttons; Tab goes on to them.
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    // The panel takes the palette of the desktop (light or dark) on the frame's own
    // background.
    m_panel = new QFrame;
    m_panel->setObjectName(QStringLiteral("StartPanel"));
    m_panel->setAutoFillBackground(true);
    QPalette own = QApplication::palette();
    // Setting a role, even to the colour it already has, makes it the panel's own; roles not set
    // would follow the palette of the parent.
    for (const auto role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                            QPalette::Button, QPalette::ButtonText})
        own.setColor(role, QApplication::palette().color(role));
    m_panel->setPalette(own);
    static_cast<QFrame*>(m_panel)->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    auto* panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(20, 16, 20, 16);
    outer->addWidget(m_panel, 0, Qt::AlignHCenter | Qt::AlignTop);
    outer->addStretch();
}

// Must run before contents are added: m_content is null until the first call. The label lists
// point into the old body, so they are emptied before it goes, and with no steps left refreshMarks
// does nothing.
void StartPage::clear() {
    m_steps.clear();
    m_marks.clear();
    m_reasons.clear();
    // The button that asked for the change may be running still: the old page goes once
    // the event loop is back.
    if (m_body) {
        m_body->hide();
        // Without a parent the old body leaves the panel's layout at once, so the new one does not
        // share the space with it.
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_body = new QWidget;
    m_content = new QVBoxLayout(m_body);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_panel->layout()->addWidget(m_body);
}

// The choices have access keys of their own, apart from the tool bars' (Alt+N, F, X, L).
void StartPage::addChoices(const QStringList& recentShops) {
    auto* row = new QHBoxLayout;
    row->addWidget(choiceButton(QStringLiteral("CreateShop"), QStringLiteral("Create a &new shop…"),
                                m_choices.create));
    row->addWidget(choiceButton(QStringLiteral("OpenShop"), QStringLiteral("Open a shop &folder…"),
                                m_choices.open));
    row->addWidget(choiceButton(QStringLiteral("ExampleShop"),
                                QStringLiteral("Open the e&xample shop"), m_choices.example));
    row->addStretch();
    row->addWidget(
        choiceButton(QStringLiteral("StartHelp"), QStringLiteral("He&lp"), m_choices.help));
    m_content->addLayout(row);
    if (recentShops.isEmpty())
        return;
    m_content->addWidget(new QLabel(QStringLiteral("Recent shops:")));
    for (int i = 0; i < recentShops.size(); ++i) {
        const QString shop = recentShops[i];
        auto* b = choiceButton(QStringLiteral("RecentShop%1").arg(i),
                               QDir::toNativeSeparators(shop), [this, shop] {
                                   // choiceButton's own check sees only this wrapper, which is
                                   // never empty, so the callback inside is tested here.
                                   if (m_choices.recent)
                                       m_choices.recent(shop);
                               });
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("text-align: left"));
        m_content->addWidget(b);
    }
}

void StartPage::showChoices(const QStringList& recentShops) {
    clear();
    m_content->addWidget(heading(QStringLiteral("Welcome to Trolvane")));
    auto* line = new QLabel(QStringLiteral(
        "Trolvane works on one shop at a time: a folder that holds the shop's settings, "
        "pages, scripts and pictures. Choose where to begin:"));
    // One line: the panel is as high as its contents' size hints, and a wrapped label's hint
    // is for a width other than the one it gets, which cut its lines off.
    m_content->addWidget(line);
    addChoices(recentShops);
}

void StartPage::showSteps(const QString& shop, std::vector<Step> steps,
                          const QStringList& recentShops) {
    clear();
    // Comes after clear, which would empty the new steps too.
    m_steps = std::move(steps);
    // The title takes only the folder's last part: /srv/shops/mugs gives "Your shop: mugs".
    m_content->addWidget(heading(QStringLiteral("Your shop: %1").arg(QDir(shop).dirName())));
    auto* where = new QLabel(QDir::toNativeSeparators(shop));
    where->setObjectName(QStringLiteral("ShopFolder"));
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_content->addWidget(where);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(2, 1);
    for (std::size_t i = 0; i < m_steps.size(); ++i) {
        const Step& step = m_steps[i];
        const int row = static_cast<int>(i);
        auto* b = choiceButton(step.name, QStringLiteral("%1. %2").arg(row + 1).arg(step.caption),
                               [this, i] {
                                   if (m_steps[i].run)
                                       m_steps[i].run();
                                   refreshMarks();
                               });
        b->setMinimumWidth(200);
        grid->addWidget(b, row, 0);
        auto* mark = new QLabel;
        mark->setObjectName(step.name + QStringLiteral("Mark"));
        // Keeps the column's width while the mark is blank, so the texts beside it do not shift
        // when a tick appears.
        mark->setMinimumWidth(24);
        m_marks.push_back(mark);
        grid->addWidget(mark, row, 1);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(new QLabel(step.line));
        auto* reason = new QLabel;
        reason->setObjectName(step.name + QStringLiteral("Why"));
        QFont italic = reason->font();
        italic.setItalic(true);
        reason->setFont(italic);
        // Added once a row, as the mark is, so index i means the same step in m_steps, m_marks and
        // m_reasons.
        m_reasons.push_back(reason);
        texts->addWidget(reason);
        grid->addLayout(texts, row, 2);
    }
    m_content->addLayout(grid);
    m_content->addSpacing(12);
    m_content->addWidget(new QLabel(QStringLiteral("Another shop:")));
    addChoices(recentShops);
    refreshMarks();
}

void StartPage::refreshMarks() {
    for (std::size_t i = 0; i < m_steps.size() && i < m_marks.size(); ++i) {
        // A step without a done callback counts as not done: it gets no tick, but its reason is
        // still asked for.
        const bool done = m_steps[i].done && m_steps[i].done();
        m_marks[i]->setText(done ? QStringLiteral("\u2714") : QString());
        m_marks[i]->setToolTip(done ? QStringLiteral("Done: its result is in the shop folder")
                                    : QString());
        // Asked only of a step not done. A reply of "no pages" shows as "Not done yet: no pages";
        // an empty one shows nothing.
        const QString why = !done && m_steps[i].whyNotDone ? m_steps[i].whyNotDone() : QString();
        m_reasons[i]->setText(why.isEmpty() ? QString() : QStringLiteral("Not done yet: ") + why);
        // A hidden label takes no room in the layout, so a done step keeps only its line of text.
        m_reasons[i]->setVisible(!why.isEmpty());
    }
}

}  // namespace trolvane
