// A status bar panel: a label whose text keeps clear of the controls that
// parts put into its row (PanelLayout), is cut with "…" where it does not fit,
// and shows the whole in its tooltip; and the bounds every status text keeps.
#pragma once

#include <QLabel>

// A status text longer than this is shortened before it is shown; its
// tooltip holds at most MaxStatusToolTip characters.
inline constexpr qsizetype MaxStatusText = 160;
inline constexpr qsizetype MaxStatusToolTip = 2000;

// `text` on one line, cut to `limit` characters with "…" at the end.
QString ShortStatusText(const QString& text, qsizetype limit = MaxStatusText);

// The one way to put a text that may be long (a reason from outside) into a
// status label: shortened, with the whole, up to MaxStatusToolTip, as its
// tooltip when it was cut.
void SetStatusText(QLabel* label, const QString& text);

class TStatusPanel : public QLabel {
    Q_OBJECT
public:
    explicit TStatusPanel(QWidget* parent = nullptr);

    // Where the text is drawn: the panel less its row's controls.
    QRect TextRect() const { return contentsRect(); }
    // The text as drawn, cut with "…" to the room it has.
    QString ShownText() const;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void KeepClear();
};
