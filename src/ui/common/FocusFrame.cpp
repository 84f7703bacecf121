/*
 * Draws a highlight rectangle around whichever control of one window has the keyboard focus. The
 * application's focusChanged signal drives FocusChanged, which picks the target, filters its
 * events and reparents the frame beside it. Place then sets the frame Outset pixels beyond the
 * target's geometry and raises it. Each move, resize, show or hide of the target calls Place
 * again.
 */
#include "FocusFrame.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

TFocusFrame::TFocusFrame(QWidget* window) : QWidget(window), FWindow(window)
{
    setObjectName(QStringLiteral("focusFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

void TFocusFrame::FocusChanged(QWidget* now)
{
    // An editable combo box's line edit has the focus for the box.
    while (now && now->parentWidget() && now->parentWidget()->focusProxy() == now)
        now = now->parentWidget();
    if (FTarget)
        FTarget->removeEventFilter(this);
    FTarget = now && now != FWindow && now->window() == FWindow ? now : nullptr;
    if (!FTarget) {
        // The window's focus stays where it was while another window has it.
        if (now)
            hide();
        return;
    }
    FTarget->installEventFilter(this);
    // Beside the control, so that it scrolls and is clipped with it.
    if (parentWidget() != FTarget->parentWidget())
        setParent(FTarget->parentWidget());
    Place();
}

void TFocusFrame::Place()
{
    if (!FTarget || !FTarget->isVisible() || !FTarget->parentWidget()) {
        hide();
        return;
    }
    // Example: a target at (10,20) sized 100x30 gives a frame at (8,18) sized 104x34.
    setGeometry(FTarget->geometry().adjusted(-Outset, -Outset, Outset, Outset));
    raise();
    show();
}

bool TFocusFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FTarget) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            Place();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFocusFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), LineWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The rectangle is inset by half the pen width, so the whole 2-pixel line falls inside the
    // widget and is not clipped.
    const qreal half = LineWidth / 2.0;
    p.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}
