/*
 * Builds the operator's status text for a line event: a lost port with its cause in parentheses
 * when known, or a port that came back.
 */
#include "LineText.h"

#include <QCoreApplication>

QString LineStateText(const TLineEvent& event)
{
    switch (event.State) {
    case TLineState::Lost: {
        QString text = QCoreApplication::translate("Line", "串口已断开，等待重新连接：") + event.PortName;
        if (!event.Cause.isEmpty())
            text += QCoreApplication::translate("Line", "（%1）").arg(event.Cause);
        return text;
    }
    case TLineState::Open:
        if (event.bReturned)
            return QCoreApplication::translate("Line", "串口已重新连接：") + event.PortName;
        // An Open without bReturned gives empty text, as Closed does.
        return {};
    case TLineState::Closed:
        break;
    }
    return {};
}
