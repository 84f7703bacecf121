#include "FormStyle.h"

#include "FocusFrame.h"
#include "StatusPanel.h"
#include "ui_UniMain.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QPainterPath>
#include <QStatusBar>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace {

// Families the form was designed with, each followed by installed stand-ins:
// a metric or style match first, then a CJK family so Chinese texts get real
// glyphs. The design name stays first, so a machine that has it uses it.
struct TFamilyFallback {
    const char* Design;
    const char* Stand;
    const char* Cjk;
};
constexpr TFamilyFallback FamilyFallbacks[] = {
    {"Courier New", "Liberation Mono", "Noto Sans Mono CJK SC"},
    {"Consolas", "DejaVu Sans Mono", "Noto Sans Mono CJK SC"},
    {"MS Sans Serif", "DejaVu Sans", "Noto Sans CJK SC"},
};

void SetPixelSize(QWidget* w, int px)
{
    QFont f = w->font();
    f.setPixelSize(px);
    w->setFont(f);
}

// The hint line is drawn from its top edge, and its label hangs below the
// group box that clips it; a CJK fall-back also makes the line taller than
// the label. The text is moved up by what would be cut at the bottom, as far
// as its top allows.
void KeepInView(QLabel* label)
{
    QTextLayout layout(label->text(), label->font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(label->width());
    layout.endLayout();
    int lift = 0;
    if (line.isValid()) {
        QPainterPath glyphs;
        glyphs.addText(0, line.ascent(), label->font(), label->text());
        const QRectF ink = glyphs.boundingRect();
        const QWidget* parent = label->parentWidget();
        const int room = std::min(label->height(), parent ? parent->height() - label->y() : label->height());
        lift = std::clamp(qCeil(ink.bottom()) - room, 0, std::max(0, qFloor(ink.top())));
    }
    // A negative margin moves the text up; safe-area margins would clamp it to 0.
    label->setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    label->setContentsMargins(0, -lift, 0, 0);
}

}  // namespace

void ApplyDesignFonts(QMainWindow& window, Ui::TfrmMain& ui)
{
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* w : widgets) {
        if (!w->testAttribute(Qt::WA_SetFont))
            continue;
        const QFont own = w->font();
        for (const auto& fb : FamilyFallbacks) {
            if (own.family() != QLatin1String(fb.Design))
                continue;
            // Only what the form set: the rest (the size) stays inherited.
            QFont f;
            f.setFamilies({QString::fromLatin1(fb.Design), QString::fromLatin1(fb.Stand), QString::fromLatin1(fb.Cjk)});
            f.setBold(own.bold());
            w->setFont(f);
            break;
        }
    }
    // Designer fonts carry point sizes only; the design sizes are pixels.
    SetPixelSize(&window, 13);
    for (QWidget* group : {static_cast<QWidget*>(ui.grpPort), static_cast<QWidget*>(ui.grpFactory),
                           static_cast<QWidget*>(ui.grpWeight)})
        SetPixelSize(group, 15);
    SetPixelSize(ui.lblWeight, 133);
    SetPixelSize(ui.Memo1, 19);
}

void FitAutoSizeLabels(Ui::TfrmMain& ui)
{
    for (QLabel* l : {ui.Label1, ui.Label2, ui.lblEvalueUnit, ui.lblMaxWeight, ui.lblkg})
        l->adjustSize();
    KeepInView(ui.lblHint);
}

void ShowFocusAndPortName(QMainWindow& window, Ui::TfrmMain& ui)
{
    new TFocusFrame(&window);
    QObject::connect(ui.ComboPort, &QComboBox::currentTextChanged, ui.ComboPort, &QWidget::setToolTip);
}

TStatusPanels::TStatusPanels(QStatusBar* bar) : FPanel0(new TStatusPanel(bar)), FPanel1(new TStatusPanel(bar))
{
    FPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    FPanel0->setFixedWidth(50);
    FPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    FPanel1->setFixedWidth(50);
    bar->addWidget(FPanel0);
    bar->addWidget(FPanel1);
}

void TStatusPanels::Fit(int frameWidth)
{
    FPanel0->setFixedWidth(std::max(0, frameWidth - 150));
}
