// The main window's side of the records: the small button in the status bar
// and Ctrl+Shift+R that open the records window, and the status bar's text
// of records waiting for the shared database ("3 条记录待上传" and why),
// empty while none wait. Never a box: a server that is down is no fault of
// the operator's.
#pragma once

#include "Dialogs.h"
#include "StationRecords.h"

#include <QObject>

#include <memory>

class QAction;
class QLabel;
class QToolButton;
class QWidget;
class TfrmRecords;

class TRecordsHost : public QObject {
    Q_OBJECT
public:
    // keeper may be nullptr (no records folder): the window opens empty.
    // The controls go at the right end of panel (the status bar's first);
    // the shortcut lives on window, which also parents the records window,
    // whose boxes dialogs shows.
    TRecordsHost(QWidget* window, QLabel* panel, TStationRecords* keeper, std::shared_ptr<IDialogs> dialogs);
    ~TRecordsHost() override;

    void Open();
    void Retranslate();

    TfrmRecords* Window() const { return FWindow.get(); }  // nullptr until first opened
    QString StatusText() const;
    IRecordStore* Store() const { return FKeeper; }

private:
    void ShowStatus(const TUploadStatus& status);

    QWidget* FMainWindow;
    TStationRecords* FKeeper;
    std::shared_ptr<IDialogs> FDialogs;
    QAction* FAction;
    QToolButton* FButton;
    QLabel* FStatus;
    std::unique_ptr<TfrmRecords> FWindow;
};
