// The log's find dialog: text (in or out of case) or hex bytes, found
// forwards or backwards from the view's selection. Non-modal; it stays for
// the next search.
#pragma once

#include "LogSnapshot.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TTrafficView;

class TFindDialog final : public QDialog {
public:
    explicit TFindDialog(TTrafficView* view);

    // Shown, in front, with the typed text selected.
    void Start();
    // The query as typed; nothing, with the reason shown, if it is not usable.
    std::optional<scales::TLogQuery> Query();

protected:
    void changeEvent(QEvent* event) override;

private:
    void Go(bool bBackward);
    void Retranslate();

    TTrafficView* FView;
    QLabel* FLabel;
    QLineEdit* FEdit;
    QCheckBox* FHex;
    QCheckBox* FCase;
    QLabel* FStatus;
    QPushButton* FNext;
    QPushButton* FPrevious;
    QPushButton* FClose;
};
