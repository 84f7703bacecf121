// The window with its wizard open, for the wizard tests: the boxes they
// fill, and a driver that puts on the platform what the run waits for.
#pragma once

#include "Child.h"
#include "ModuleSim.h"
#include "UniWizard.h"
#include "WindowFixture.h"
#include "WizardHost.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <QWizardPage>

#include <functional>
#include <memory>

// With SCALES_WIZARD_SHOTS set to a folder, the page as wizard-NAME.png
// there (the README's pictures); otherwise nothing.
void Shot(QWidget* wizard, const char* name);

QByteArray ReadAll(const QString& path);

// module-sim at the wizard tests' pace, its port kept under link.
inline QStringList SimArgs(const QStringList& options, const QString& link)
{
    return QStringList{QStringLiteral("--rate"), QStringLiteral("50"), QStringLiteral("--link"), link} + options;
}

struct TWizardFixture {
    QTemporaryDir Dir;  // also $XDG_CONFIG_HOME: the profiles' folder is inside
    std::unique_ptr<TStationRecords> Records;  // outlives the window
    TWindowFixture F;
    TfrmWizard* W = nullptr;

    // recordsFile: the station's records file, a path inside Dir; empty:
    // no records kept.
    explicit TWizardFixture(const QString& recordsFile = {});

    // The control on the page shown, where the run's three pages each have
    // one of that name; else on any page.
    template <class T = QWidget>
    T* Get(const char* name) const
    {
        if (QWizardPage* page = W->currentPage())
            if (T* onPage = page->findChild<T*>(QLatin1String(name)))
                return onPage;
        return Child<T>(*W, QLatin1String(name));
    }
    QLineEdit* Edit(const char* name) const { return Get<QLineEdit>(name); }
    void Click(const char* name) const { Get<QAbstractButton>(name)->click(); }

    void OpenPort(const QString& path);
    // Module page, then the settings page for e and Max and the default plan.
    void FillIn(const QString& e, const QString& max, const QString& testWeight);
    const scales::TCalibrationProcedure* Proc() const { return W->Procedure(); }
    // Where a run that did not end stands.
    QString Where() const;
    // Puts on the platform what the procedure waits for, until done holds;
    // with bPress (auto-advance off), presses "记录" as an operator does once
    // the asked load reads steady.
    bool Drive(TModuleSim& sim, const std::function<bool()>& done, int timeoutMs = 90000, bool bPress = false);
};
