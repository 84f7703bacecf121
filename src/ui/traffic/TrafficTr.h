// The log view's units translate in one context, the view's own, so each
// text keeps its translation whichever unit holds its code.
#pragma once

#include <QCoreApplication>

class TTrafficTr {
    Q_DECLARE_TR_FUNCTIONS(TTrafficView)
};
