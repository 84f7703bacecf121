#pragma once

#include <QApplication>
#include <QString>

// The application for window tests: titled as the program's, so message
// boxes have an empty title.
class TWidgetsTestApplication : public QApplication {
public:
    TWidgetsTestApplication(int& argc, char** argv) : QApplication(argc, argv) { setApplicationDisplayName(QString()); }
};
