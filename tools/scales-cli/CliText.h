// The translation contexts of scales-cli's texts. Its own texts have their
// own; the texts the window shows too (value checks, the password, open
// failures) keep the window's, so the console's language modules translate
// them alike.
#pragma once

#include <QCoreApplication>

class TCliText {
    Q_DECLARE_TR_FUNCTIONS(ScalesCli)
};

class TWindowText {
    Q_DECLARE_TR_FUNCTIONS(TfrmMain)
};
