#include "TrafficScrollBar.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

TTrafficScrollBar::TLook TTrafficScrollBar::Look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    TLook look;
    look.Slider = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // The arrows at either end show whether they can still move the view.
    look.bAtMinimum = option.sliderValue == option.minimum;
    look.bAtMaximum = option.sliderValue == option.maximum;
    look.State = option.state;
    look.Active = option.activeSubControls;
    return look;
}

void TTrafficScrollBar::SetScale(int maximum, int pageStep, int value)
{
    bSetting = true;
    setRange(0, maximum);
    setPageStep(pageStep);
    setSingleStep(1);
    setValue(value);
    bSetting = false;
    if (!FPainted || *FPainted != Look())
        update();
}

void TTrafficScrollBar::sliderChange(SliderChange change)
{
    if (bSetting || (FPainted && *FPainted == Look()))
        return;
    QScrollBar::sliderChange(change);
}

// The raster engine hands a fill of more than 96 rows to its worker threads
// and waits for them, which wakes all of them for a groove this tall: the
// style draws the bar in bands of fewer rows. Under the mouse the control it
// is over or presses is lit, which only QScrollBar knows; it draws then.
void TTrafficScrollBar::paintEvent(QPaintEvent* event)
{
    FPainted = Look();
    if (underMouse() || bPressed) {
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    // Each band is drawn into a picture of its own height, whose edges bound
    // every fill; the pictures are copied, which takes no threads.
    constexpr int Band = 32;
    const qreal ratio = devicePixelRatio();
    QImage band(QSize(width(), Band) * ratio, QImage::Format_ARGB32_Premultiplied);
    band.setDevicePixelRatio(ratio);
    QPainter painter(this);
    for (int y = 0; y < height(); y += Band) {
        band.fill(Qt::transparent);
        QPainter p(&band);
        p.translate(0, -y);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &p, this);
        p.end();
        painter.drawImage(0, y, band);
    }
}

void TTrafficScrollBar::mousePressEvent(QMouseEvent* event)
{
    bPressed = true;
    QScrollBar::mousePressEvent(event);
}

void TTrafficScrollBar::mouseReleaseEvent(QMouseEvent* event)
{
    QScrollBar::mouseReleaseEvent(event);
    bPressed = false;
    update();
}
