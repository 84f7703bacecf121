#include "Application.h"

#include "CalibrationText.h"
#include "Exceptions.h"

#include <QMessageBox>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Message boxes and the taskbar show this; where the window system will not
    // show an empty title it shows the executable's name.
    setApplicationDisplayName(QString());
    SetExceptionHandler([this](const std::exception& e) { ShowException(e); });
}

TApplication::~TApplication()
{
    SetExceptionHandler(nullptr);
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}

QString TApplication::ErrorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

QString TApplication::ExceptionMessage(const std::exception& e)
{
    return ErrorText(e);
}

void TApplication::ShowException(const std::exception& e)
{
    QMessageBox box(QMessageBox::Critical, applicationDisplayName(), ErrorBoxText(ExceptionMessage(e)),
                    QMessageBox::Ok, activeWindow());
    box.exec();
}
