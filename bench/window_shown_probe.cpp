// Loaded into a Qt program being measured (LD_PRELOAD): as soon as the program's main window
// has been exposed and painted for the first time, the process ends, so that the time from
// its start to its exit is the time to the window shown.
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMetaObject>
#include <QWidget>

#include <unistd.h>

namespace {

class WindowShown : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && qobject_cast<QMainWindow*>(watched)) {
            // Ends once the paint in progress has been delivered.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { _exit(0); }, Qt::QueuedConnection);
        }
        return false;
    }
};

void watchForTheMainWindow() {
    QCoreApplication::instance()->installEventFilter(new WindowShown);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForTheMainWindow)
