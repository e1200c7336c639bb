// The start page in the main window's empty area: with no shop open, the ways to choose one;
// with a shop open, the steps of building it in their order, each a button with a line on
// what it does and a mark once its result is in the shop folder, or else why not.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace trolvane {

class StartPage : public QWidget {
  public:
    struct Step {
        QString name;  // the step's object name and button caption
        QString caption;
        QString line;                // what it does, in one line
        std::function<void()> run;   // what the button does
        std::function<bool()> done;  // whether its result is in the shop folder; none: no mark
        std::function<QString()> whyNotDone;  // said beside a step not done; none: nothing
    };
    struct ShopChoices {
        std::function<void()> create, open, example;
        std::function<void(const QString&)> recent;
        std::function<void()> help;  // the help on the start page
    };

    explicit StartPage(ShopChoices choices, QWidget* parent = nullptr);

    // No shop open: the choices, and the shops opened before.
    void showChoices(const QStringList& recentShops);
    // `shop` open: its steps, then the choices below them.
    void showSteps(const QString& shop, std::vector<Step> steps, const QStringList& recentShops);
    // Sets each step's mark from its files again.
    void refreshMarks();

  private:
    void clear();
    void addChoices(const QStringList& recentShops);

    ShopChoices m_choices;
    QWidget* m_panel = nullptr;
    QWidget* m_body = nullptr;  // what the page shows now, made again for each change
    QVBoxLayout* m_content = nullptr;
    std::vector<Step> m_steps;
    std::vector<QLabel*> m_marks;
    std::vector<QLabel*> m_reasons;  // why a step is not done, under its line
};

}  // namespace trolvane
