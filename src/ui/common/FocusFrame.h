// A clear frame around the control that has the keyboard focus in one
// window: drawn over the control's edge by a widget of its own, so no
// control moves, grows or changes its look.
#pragma once

#include <QPointer>
#include <QWidget>

class TFocusFrame : public QWidget {
    Q_OBJECT
public:
    // How far the frame reaches out of the control, and its line's width.
    static constexpr int Outset = 2;
    static constexpr int LineWidth = 2;

    // Frames the focused controls of `window`.
    explicit TFocusFrame(QWidget* window);

    // The control framed now, or nullptr.
    QWidget* Target() const { return FTarget; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FocusChanged(QWidget* now);
    void Place();

    QWidget* FWindow;
    QPointer<QWidget> FTarget;
};
