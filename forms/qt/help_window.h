// The help window: the help file's topics in a contents list with a search field beside the
// text, opened at one topic.
#pragma once

#include <QDialog>
#include <QString>
#include <QVector>

class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace trolvane {

class HelpWindow : public QDialog {
  public:
    HelpWindow(const QString& file, int topic, QWidget* parent);

  private:
    struct Topic {
        QString anchor, title, text;  // text: the topic's words, lower case
    };
    void readTopics(const QString& file);
    // Lists the topics that hold every word of the search field, those holding them as whole
    // words first; "Nothing found" when none does.
    void search(const QString& words);
    void showTopic(const QString& anchor);

    QVector<Topic> m_topics;
    QLineEdit* m_search = nullptr;
    QListWidget* m_contents = nullptr;
    QTextBrowser* m_browser = nullptr;
};

}  // namespace trolvane
