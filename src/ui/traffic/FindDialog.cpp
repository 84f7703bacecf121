/*
 * Builds a non-modal find panel over a traffic view and turns what is typed into a TLogQuery for
 * the view to search with. Next and Previous both go through Go. Go asks Query for a usable query,
 * and only then clears the status and calls the view's Find. The view answers through its FindDone
 * and FindWrapped signals, whose result the dialog shows in its status label. Editing the text
 * clears that label, and a language change relabels every widget through Retranslate.
 */
#include "FindDialog.h"

#include "LogText.h"
#include "TrafficTr.h"
#include "TrafficView.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace scales;

// Parented to the view, so the view owns the dialog; FView keeps the same pointer for the
// searches.
TFindDialog::TFindDialog(TTrafficView* view) : QDialog(view), FView(view)
{
    auto* grid = new QGridLayout(this);
    FLabel = new QLabel(this);
    FEdit = new QLineEdit(this);
    FLabel->setBuddy(FEdit);
    FHex = new QCheckBox(this);
    FCase = new QCheckBox(this);
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("findStatus"));
    auto* buttons = new QDialogButtonBox(this);
    // The buttons start without text; Retranslate, run at the end of the constructor, names them.
    FNext = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    FPrevious = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    FClose = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    // Return in the edit runs Next.
    FNext->setDefault(true);
    grid->addWidget(FLabel, 0, 0);
    grid->addWidget(FEdit, 0, 1, 1, 2);
    grid->addWidget(FHex, 1, 1);
    grid->addWidget(FCase, 1, 2);
    grid->addWidget(FStatus, 2, 0, 1, 3);
    grid->addWidget(buttons, 3, 0, 1, 3);
    connect(FNext, &QPushButton::clicked, this, [this] { Go(false); });
    connect(FPrevious, &QPushButton::clicked, this, [this] { Go(true); });
    // Closing only hides the dialog, so the typed query and options are still there at the next
    // Start.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    // Case means nothing for bytes, so the box is disabled while hex is on, though Query still
    // reads its checked state.
    connect(FHex, &QCheckBox::toggled, FCase, [this](bool hex) { FCase->setEnabled(!hex); });
    connect(FEdit, &QLineEdit::textChanged, FStatus, &QLabel::clear);
    // A hit clears the status; only a miss leaves a message.
    connect(view, &TTrafficView::FindDone, this, [this](bool found) {
        FStatus->setText(found ? QString() : TTrafficTr::tr("未找到。"));
    });
    connect(view, &TTrafficView::FindWrapped, this, [this] { FStatus->setText(TTrafficTr::tr("已从头继续查找")); });
    Retranslate();
}

void TFindDialog::Start()
{
    FStatus->clear();
    show();
    raise();
    activateWindow();
    FEdit->setFocus();
    // Selected so that typing replaces the last search instead of adding to it.
    FEdit->selectAll();
}

std::optional<TLogQuery> TFindDialog::Query()
{
    TLogQuery q;
    q.bBytes = FHex->isChecked();
    q.bMatchCase = FCase->isChecked();
    if (q.bBytes) {
        auto bytes = ParseHexBytes(FEdit->text().toStdU16String());
        if (!bytes) {
            FStatus->setText(TTrafficTr::tr("请输入十六进制字节，例如 4F 4B。"));
            return std::nullopt;
        }
        q.Bytes = std::move(*bytes);
    } else {
        // An empty text query yields nothing and shows no message, so Next does nothing.
        if (FEdit->text().isEmpty())
            return std::nullopt;
        q.Text = FEdit->text().toStdU16String();
    }
    return q;
}

void TFindDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QDialog::changeEvent(event);
}

void TFindDialog::Go(bool bBackward)
{
    if (const auto q = Query()) {
        // Cleared first so that the only status left is the one the view's answer sets.
        FStatus->clear();
        FView->Find(*q, bBackward);
    }
}

void TFindDialog::Retranslate()
{
    setWindowTitle(TTrafficTr::tr("查找"));
    FLabel->setText(TTrafficTr::tr("查找内容："));
    FHex->setText(TTrafficTr::tr("十六进制字节"));
    FCase->setText(TTrafficTr::tr("区分大小写"));
    FNext->setText(TTrafficTr::tr("下一个"));
    FPrevious->setText(TTrafficTr::tr("上一个"));
    FClose->setText(TTrafficTr::tr("关闭"));
}
