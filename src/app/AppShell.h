// The application's side of IShell: iap.ini and the language modules.
#pragma once

#include "Shell.h"

#include <memory>

class TAppShell : public IShell {
public:
    TStartupSettings ReadSettings(const QString& iniPath) override;
    void WriteCommSettings(const QString& iniPath, const QString& com, const QString& baudRate) override;
    bool LoadLanguageModule(std::uint32_t localeId) override;
    void ReloadAllForms() override;
};

std::unique_ptr<IShell> CreateAppShell();
