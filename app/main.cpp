#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/main_window.h"
#include "core/settings.h"
#include "core/shop.h"
#include "core/version.h"

namespace {

// What the program reads at run time lies in share/trolvane beside an installed program, or
// in the build tree's folders when it runs from there.
QString programFile(const QString& installed, const QString& inBuildTree) {
    const QDir bin(QApplication::applicationDirPath());
    const QString file = QDir::cleanPath(bin.filePath(installed));
    if (QFile::exists(file))
        return file;
    return QDir::cleanPath(bin.filePath(inBuildTree));
}

// The command line a desktop program answers without opening a window (no display is needed
// for it): true when it was answered.
bool answeredCommandLine(int argc, char** argv) {
    if (argc < 2)
        return false;
    const QCoreApplication withoutWindows(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Builds the selling side of a web site: catalogue pages, a cart script and the sales "
        "administration, from forms.\n\n"
        "The program works on one shop folder at a time: the current folder when it holds "
        "trolvane.ini, else the shop open when the program last ended, else the one chosen on "
        "the start page. Without a shop the settings are read from trolvane/trolvane.ini in "
        "$XDG_CONFIG_HOME (~/.config)."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Qt's own options (-platform, -style…) are unknown here: Qt reads them once the
    // application exists.
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return true;
    }
    if (parser.isSet(version)) {
        std::printf("trolvane %s\n", trolvane::kVersion);
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication::setOrganizationName(QStringLiteral("trolvane"));
    QApplication::setApplicationName(QStringLiteral("Trolvane"));
    QApplication::setApplicationVersion(QString::fromLatin1(trolvane::kVersion));
    if (answeredCommandLine(argc, argv))
        return 0;
    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("org.trolvane.Trolvane"));
    // The window's picture, for the title bar, the task bar and the About box: 64 pixels are
    // the most they show, and a larger picture is decoded at every start for nothing (the
    // menus and launchers take theirs from the icon theme).
    QApplication::setWindowIcon(QIcon(
        QPixmap(programFile(QStringLiteral(TROLVANE_DATA_FROM_BIN "/../icons/hicolor/64x64/apps/"
                                                                  "org.trolvane.Trolvane.png"),
                            QStringLiteral("../data/icons/64x64/org.trolvane.Trolvane.png")),
                "PNG")));

    // The folder the program starts in, with the settings file found there or the user's.
    std::error_code ec;
    const std::filesystem::path start = std::filesystem::current_path(ec);
    trolvane::Shop shop = trolvane::openShop(start, start, trolvane::ShopSettings::OwnOrUsers);

    trolvane::QtViewManager views(
        programFile(QStringLiteral(TROLVANE_DATA_FROM_BIN "/help/zqvbasic.html"),
                    QStringLiteral("../help/zqvbasic.html")));
    try {
        // The shop last open and the recent shops, in ~/.config/trolvane/Trolvane.conf; they,
        // the start page and the shop's settings come once the window is up.
        std::unique_ptr<QSettings> memory;
        trolvane::MainWindow frame(shop, views);
        frame.showMaximized();
        QTimer::singleShot(0, &frame, [&frame, &memory] {
            memory = std::make_unique<QSettings>();
            frame.rememberShopsIn(memory.get());
            frame.openStartingShop();
        });
        return QApplication::exec();
    } catch (const trolvane::WindowException& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Trolvane"),
                              QString::fromStdString(e.what()));
        return 1;
    }
}
