#include "TrafficScrollBar.h"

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

void TTrafficScrollBar::paintEvent(QPaintEvent* event)
{
    FPainted = Look();
    QScrollBar::paintEvent(event);
}
