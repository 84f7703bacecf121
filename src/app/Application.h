// The application object: empty title, and the top-level error box that every
// exception caught by the handler guard ends in. The program keeps running.
#pragma once

#include <QApplication>
#include <QString>

#include <exception>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // A last net only: handlers run through Guarded(), so nothing should
    // reach Qt's frames.
    bool notify(QObject* receiver, QEvent* event) override;

    // The error box: critical icon, one OK button, the (empty) title.
    void ShowException(const std::exception& e);

    // The message as the box shows it: a full stop is added when the last
    // character's code is above that of ".".
    static QString ErrorBoxText(const QString& message);
    // In the operator's language, a calibration error's included.
    static QString ExceptionMessage(const std::exception& e);
};
