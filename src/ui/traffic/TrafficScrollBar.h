// The log's scroll bar. Its range grows with every line, but on a long log
// its thumb moves by a pixel only every few hundred lines; Qt repaints a
// scroll bar at every change of range or value, and the raster engine fills
// a groove that tall on its worker threads, waking each of them. This one
// repaints only when what it draws would change, and in bands.
#pragma once

#include <QRect>
#include <QScrollBar>
#include <QStyle>

#include <optional>

class TTrafficScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

    // Range, page and value together, drawn once if they change the look:
    // set one by one they would pass through looks of their own.
    void SetScale(int maximum, int pageStep, int value);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct TLook {
        QRect Slider;
        bool bAtMinimum = false;
        bool bAtMaximum = false;
        QStyle::State State;
        QStyle::SubControls Active;
        bool operator==(const TLook&) const = default;
    };
    TLook Look() const;

    std::optional<TLook> FPainted;
    bool bSetting = false;
    bool bPressed = false;  // a mouse button went down on the bar
};
