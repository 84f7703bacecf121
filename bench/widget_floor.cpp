// The least a Qt Widgets window can do with the module's line, for
// bench_console to run beside the console (--console=widget=build/bench/widget_floor):
// a window of the console's title with a port box and a button where the
// console has them; opened, the line is read on the GUI thread and every
// read, at most ten a second, repaints one small rectangle. No log, no
// label, no parsing: what waking, drawing and sending a drawing to the
// display cost on this machine.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSocketNotifier>
#include <QWidget>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

class TBox : public QWidget {
public:
    using QWidget::QWidget;
    int Count = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Count % 2 ? Qt::red : Qt::darkRed);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // As the console draws.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("QUORVANE Scales"));
    window.resize(1127, 760);
    auto* port = new QLineEdit(&window);
    port->setGeometry(60, 28, 200, 22);
    auto* open = new QPushButton(QStringLiteral("open"), &window);
    open->setGeometry(381, 28, 80, 26);
    auto* box = new TBox(&window);
    box->setGeometry(130, 320, 40, 20);
    box->setAttribute(Qt::WA_OpaquePaintEvent);
    QSocketNotifier* notifier = nullptr;
    QElapsedTimer sincePaint;
    QObject::connect(open, &QPushButton::clicked, [&] {
        const int fd = ::open(port->text().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0 || notifier)
            return;
        termios tio{};
        tcgetattr(fd, &tio);
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
        notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &window);
        QObject::connect(notifier, &QSocketNotifier::activated, [fd, box, &sincePaint] {
            char buffer[4096];
            if (::read(fd, buffer, sizeof buffer) <= 0)
                return;
            if (sincePaint.isValid() && sincePaint.elapsed() < 100)
                return;
            sincePaint.start();
            ++box->Count;
            box->update();
        });
    });
    window.show();
    return app.exec();
}
