// What the operator does in the log view: keys move the cursor and extend
// the selection, the mouse selects (scrolling while it drags outside), the
// wheel scrolls, and the context menu's actions, live by their shortcuts,
// copy, find, save, clear and show the time stamps.
#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

class QAction;
class QContextMenuEvent;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QWheelEvent;
class QWidget;
class TTrafficView;

// A child of its view, so the menus' connections end with it.
class TTrafficInput final : public QObject {
public:
    explicit TTrafficInput(TTrafficView& view);

    // Whether the event was the input's; the view's base class has the rest.
    bool KeyPress(QKeyEvent& event);
    bool MousePress(QMouseEvent& event);
    void MouseMove(QMouseEvent& event);
    void MouseRelease(QMouseEvent& event);
    void MouseDoubleClick(QMouseEvent& event);
    void Wheel(QWheelEvent& event);
    void ContextMenu(QContextMenuEvent& event);
    QMenu* CreateContextMenu(QWidget* parent);

    void Retranslate();
    void SelectionChanged();
    void StampsShown(bool bShown);

private:
    void AutoScroll();

    TTrafficView& FView;
    bool FDragging = false;
    QPoint FDragPoint;
    int FWheelRest = 0;  // eighths of a degree not yet scrolled
    QTimer FAutoScroll;

    QAction* FActCopy = nullptr;
    QAction* FActSelectAll = nullptr;
    QAction* FActFind = nullptr;
    QAction* FActFindNext = nullptr;
    QAction* FActFindPrevious = nullptr;
    QAction* FActSave = nullptr;
    QAction* FActClear = nullptr;
    QAction* FActStamps = nullptr;
    QAction* FActSent = nullptr;
};
