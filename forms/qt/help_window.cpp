/*
 * Shows a local HTML help file beside a searchable list of its topics. The constructor cuts the
 * file into topics once, lists them by searching for nothing, then scrolls the text to the topic
 * asked for. Later typing refills the list and moves the text to the first word searched for,
 * while choosing an entry scrolls to its anchor. Where the code itself changes the list or its
 * selection, the list's signals are blocked, so that the change does not start another scroll.
 */
#include "forms/qt/help_window.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QVBoxLayout>

namespace trolvane {

HelpWindow::HelpWindow(const QString& file, int topic, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HelpWindow"));
    setProperty("topic", topic);
    setWindowTitle(QStringLiteral("Trolvane Help"));

    auto* side = new QWidget;
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("HelpSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search the help"));
    m_search->setClearButtonEnabled(true);
    auto* searchLabel = new QLabel(QStringLiteral("&Search:"));
    searchLabel->setBuddy(m_search);
    column->addWidget(searchLabel);
    column->addWidget(m_search);
    auto* contentsLabel = new QLabel(QStringLiteral("&Contents:"));
    m_contents = new QListWidget;
    m_contents->setObjectName(QStringLiteral("HelpContents"));
    contentsLabel->setBuddy(m_contents);
    column->addWidget(contentsLabel);
    column->addWidget(m_contents, 1);

    m_browser = new QTextBrowser;
    m_browser->setOpenExternalLinks(false);
    m_browser->setSource(QUrl::fromLocalFile(file));

    auto* splitter = new QSplitter;
    splitter->addWidget(side);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(splitter);

    // The topics must be read before search() can list them, and listed before showTopic() can
    // select one.
    readTopics(file);
    search({});
    QObject::connect(m_search, &QLineEdit::textChanged, this,
                     [this](const QString& words) { search(words); });
    QObject::connect(m_contents, &QListWidget::currentItemChanged, this,
                     [this](QListWidgetItem* item) {
                         if (item)
                             showTopic(item->data(Qt::UserRole).toString());
                     });
    // Enter in the search field shows the first topic found.
    QObject::connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // The "Nothing found" entry has no flags and no anchor, so Enter leaves it alone.
        if (m_contents->count() > 0 && m_contents->item(0)->flags() != Qt::NoItemFlags)
            m_contents->setCurrentRow(0);
    });
    showTopic(QStringLiteral("topic%1").arg(topic));
    // The contents show every title whole: a title longer than a third of the window wraps.
    resize(820, 560);
    m_contents->setWordWrap(true);
    // Measured once the titles are listed and the window has its size. At a width of 820, titles
    // that need 400 get 820 / 3 = 273 and the text gets the other 547.
    const int titles = m_contents->sizeHintForColumn(0) + 2 * m_contents->frameWidth() +
                       m_contents->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int sideWidth = qMin(titles, width() / 3);
    splitter->setSizes({sideWidth, width() - sideWidth});
}

// A file that cannot be opened leaves no topics, and the list then says "Nothing found".
void HelpWindow::readTopics(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QString html = QString::fromUtf8(in.readAll());
    // Group 1 is the anchor and group 2 the title, which may run over several lines because the
    // dot also takes line breaks here.
    static const QRegularExpression heading(
        QStringLiteral(R"re(<h[12]><a name="(topic\d+)"[^>]*></a>(.*?)</h[12]>)re"),
        QRegularExpression::DotMatchesEverythingOption);
    QVector<QRegularExpressionMatch> found;
    for (auto it = heading.globalMatch(html); it.hasNext();) found.push_back(it.next());
    for (qsizetype i = 0; i < found.size(); ++i) {
        // A topic runs from its heading to the next one, or to the end of the file: with headings
        // at 100 and 900 the first takes 800 characters. The title is part of the section, so it
        // is searched too.
        const qsizetype end = i + 1 < found.size() ? found[i + 1].capturedStart() : html.size();
        const QString section = html.mid(found[i].capturedStart(), end - found[i].capturedStart());
        m_topics.push_back(
            {found[i].captured(1),
             QTextDocumentFragment::fromHtml(found[i].captured(2)).toPlainText().trimmed(),
             QTextDocumentFragment::fromHtml(section).toPlainText().toLower()});
    }
}

namespace {

// How a topic's text holds the words searched for: every one as a whole word, every one at
// least inside a longer word, or not all of them.
enum class Match { Whole, Part, None };

// Text and words must both be lower case, as the comparison minds case. For "tax rate", a text
// holding just "tax rates" gives Part: "tax" stands whole, "rate" does not. No words at all give
// Whole, so an empty search lists each topic.
Match matchOf(const QString& text, const QStringList& words) {
    Match match = Match::Whole;
    for (const QString& w : words) {
        // Escaped, so that a dot or a bracket typed in the search stands for itself.
        const QRegularExpression whole(
            QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(w)));
        if (text.contains(whole))
            continue;
        if (!text.contains(w))
            return Match::None;
        match = Match::Part;
    }
    return match;
}

}  // namespace

void HelpWindow::search(const QString& words) {
    const QStringList wanted = words.toLower().split(' ', Qt::SkipEmptyParts);
    m_contents->blockSignals(true);
    m_contents->clear();
    // Topics holding the words whole come first, then those holding them inside other words.
    for (const Match listed : {Match::Whole, Match::Part})
        for (const Topic& t : m_topics) {
            // matchOf() gives one answer per topic, so no topic is listed in both passes.
            if (matchOf(t.text, wanted) != listed)
                continue;
            auto* item = new QListWidgetItem(t.title, m_contents);
            item->setData(Qt::UserRole, t.anchor);
        }
    if (m_contents->count() == 0) {
        auto* nothing = new QListWidgetItem(QStringLiteral("Nothing found"), m_contents);
        nothing->setFlags(Qt::NoItemFlags);
    }
    m_contents->blockSignals(false);
    if (wanted.isEmpty())
        return;
    // The first place of the first word in the text, whole before inside another word.
    for (const QTextDocument::FindFlags flags :
         {QTextDocument::FindFlags(QTextDocument::FindWholeWords), QTextDocument::FindFlags()}) {
        // find() goes on from the cursor, so each pass has to start from the top again.
        m_browser->moveCursor(QTextCursor::Start);
        if (m_browser->find(wanted.front(), flags))
            return;
    }
}

void HelpWindow::showTopic(const QString& anchor) {
    m_browser->scrollToAnchor(anchor);
    for (int i = 0; i < m_contents->count(); ++i)
        if (m_contents->item(i)->data(Qt::UserRole).toString() == anchor) {
            const QSignalBlocker block(m_contents);
            m_contents->setCurrentRow(i);
        }
}

}  // namespace trolvane
