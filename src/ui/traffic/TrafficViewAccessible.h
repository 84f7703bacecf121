// What assistive technology reads of the log view: a read-only, multi-line
// text made of the lines on screen, with the view's selection and cursor.
// The log may hold millions of lines; a screen's worth is what a reader can
// use, and all that is laid out.
#pragma once

#include "LogSnapshot.h"

#include <QAccessibleWidget>

#include <cstdint>
#include <utility>
#include <vector>

class TTrafficView;

class TTrafficViewAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // Makes the views answer with this interface; once for the process.
    static void Install();
    // Tell the readers, if any listen.
    static void VisibleDataChanged(TTrafficView* view);
    static void SelectionChanged(TTrafficView* view);

    explicit TTrafficViewAccessible(TTrafficView* view);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    // The lines on screen as one text, and where each begins in it.
    struct TVisible {
        QString Text;
        std::vector<std::pair<std::uint64_t, int>> Starts;

        int Offset(scales::TLogPos p) const;
        scales::TLogPos Pos(int offset) const;
    };

    TTrafficView* View() const;
    TVisible Visible() const;
};
