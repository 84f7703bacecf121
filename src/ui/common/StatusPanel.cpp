#include "StatusPanel.h"

#include "FocusFrame.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int Gap = 4;  // between the text and a control beside it

}  // namespace

QString ShortStatusText(const QString& text, qsizetype limit)
{
    // Only the part that can be shown is looked at: a text of a megabyte
    // costs no more than one of the limit.
    QString out = text.left(limit + 1);
    for (QChar& c : out)
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    if (out.size() > limit) {
        out.truncate(limit - 1);
        if (!out.isEmpty() && out.back().isHighSurrogate())
            out.chop(1);
        out += u'…';
    }
    return out;
}

void SetStatusText(QLabel* label, const QString& text)
{
    const QString shown = ShortStatusText(text);
    label->setText(shown);
    label->setToolTip(shown != text ? ShortStatusText(text, MaxStatusToolTip) : QString());
}

TStatusPanel::TStatusPanel(QWidget* parent) : QLabel(parent)
{
    // The row's layout spans the whole panel; the text keeps to the margins
    // left free of the controls in it.
    setAttribute(Qt::WA_LayoutOnEntireRect);
    setTextFormat(Qt::PlainText);
}

QSize TStatusPanel::minimumSizeHint() const
{
    // A long text is cut, never a reason for the bar to grow.
    return {0, QLabel::minimumSizeHint().height()};
}

QString TStatusPanel::ShownText() const
{
    return fontMetrics().elidedText(ShortStatusText(text()), Qt::ElideRight, std::max(0, TextRect().width()));
}

bool TStatusPanel::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::ChildAdded:
        if (QObject* child = static_cast<QChildEvent*>(e)->child(); child->isWidgetType())
            child->installEventFilter(this);
        break;
    case QEvent::ChildRemoved:
        static_cast<QChildEvent*>(e)->child()->removeEventFilter(this);
        KeepClear();
        break;
    case QEvent::Resize:
        KeepClear();
        break;
    case QEvent::ToolTip:
        // A text cut short is read whole in the tooltip, unless the panel has one of its own.
        if (toolTip().isEmpty()) {
            const QString shown = ShownText();
            if (shown != text())
                QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), ShortStatusText(text(), MaxStatusToolTip),
                                   this);
            else
                QToolTip::hideText();
            return true;
        }
        break;
    default:
        break;
    }
    return QLabel::event(e);
}

bool TStatusPanel::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        KeepClear();
        break;
    default:
        break;
    }
    return QLabel::eventFilter(watched, e);
}

void TStatusPanel::KeepClear()
{
    // A control in the left half holds the text off from the left, one in the
    // right half from the right.
    int left = 0, right = 0;
    for (const QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The focus frame lies over a control, it holds nothing off.
        if (w->isWindow() || !w->isVisibleTo(this) || qobject_cast<const TFocusFrame*>(w))
            continue;
        const QRect g = w->geometry();
        if (g.center().x() < width() / 2)
            left = std::max(left, g.right() + 1 + Gap);
        else
            right = std::max(right, width() - g.left() + Gap);
    }
    const QMargins margins(left, 0, right, 0);
    if (contentsMargins() != margins) {
        setContentsMargins(margins);
        update();
    }
}

void TStatusPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    drawFrame(&p);
    style()->drawItemText(&p, TextRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), ShownText(), foregroundRole());
}
