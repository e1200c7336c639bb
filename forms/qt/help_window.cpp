#include "forms/qt/help_window.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSplitter>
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
        if (m_contents->count() > 0)
            m_contents->setCurrentRow(0);
    });
    showTopic(QStringLiteral("topic%1").arg(topic));
    resize(820, 560);
}

void HelpWindow::readTopics(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QString html = QString::fromUtf8(in.readAll());
    static const QRegularExpression heading(
        QStringLiteral(R"re(<h[12]><a name="(topic\d+)"[^>]*></a>(.*?)</h[12]>)re"),
        QRegularExpression::DotMatchesEverythingOption);
    QVector<QRegularExpressionMatch> found;
    for (auto it = heading.globalMatch(html); it.hasNext();) found.push_back(it.next());
    for (qsizetype i = 0; i < found.size(); ++i) {
        const qsizetype end = i + 1 < found.size() ? found[i + 1].capturedStart() : html.size();
        const QString section = html.mid(found[i].capturedStart(), end - found[i].capturedStart());
        m_topics.push_back(
            {found[i].captured(1),
             QTextDocumentFragment::fromHtml(found[i].captured(2)).toPlainText().trimmed(),
             QTextDocumentFragment::fromHtml(section).toPlainText().toLower()});
    }
}

void HelpWindow::search(const QString& words) {
    const QStringList wanted = words.toLower().split(' ', Qt::SkipEmptyParts);
    m_contents->blockSignals(true);
    m_contents->clear();
    for (const Topic& t : m_topics) {
        bool all = true;
        for (const QString& w : wanted) all = all && t.text.contains(w);
        if (!all)
            continue;
        auto* item = new QListWidgetItem(t.title, m_contents);
        item->setData(Qt::UserRole, t.anchor);
    }
    m_contents->blockSignals(false);
    if (!wanted.isEmpty())
        m_browser->find(wanted.front());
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
