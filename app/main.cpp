#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include "app/main_window.h"
#include "core/settings.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trolvane"));

    trolvane::Settings settings;
    trolvane::readSettingsFile(settings);

    const QString installedHelp =
        QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("../help/zqvbasic.html"));
    trolvane::QtViewManager views(QDir::cleanPath(installedHelp));
    try {
        trolvane::MainWindow frame(settings, views);
        frame.showMaximized();
        return QApplication::exec();
    } catch (const trolvane::WindowException& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Trolvane"),
                              QString::fromStdString(e.what()));
        return 1;
    }
}
