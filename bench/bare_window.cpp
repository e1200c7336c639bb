// The floor of the program's start: a bare Qt main window, shown as the program shows its own.
// With --text it shows one line of text as well: the fonts a window with any text must load.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstring>

int main(int argc, char** argv) {
    const bool withText = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare main window"));
    if (withText)
        window.setCentralWidget(new QLabel(QStringLiteral("One line of text")));
    window.showMaximized();
    return QApplication::exec();
}
