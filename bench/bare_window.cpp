// The floor of the program's start: a bare Qt main window, shown as the program shows its own.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare main window"));
    window.showMaximized();
    return QApplication::exec();
}
