#include "CliLanguage.h"

#include "Exceptions.h"
#include "LocaleNames.h"
#include "Reinit.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTranslator>

#include <memory>

namespace {

const char* const BuiltInEnglish = ":/scales-cli/english.qm";

}  // namespace

std::uint32_t LocaleIdFor(const QLocale& locale)
{
    return LocaleIdForName(locale.name());
}

QString LoadCliLanguage()
{
    // The console's rule for the user's language, so that both speak it.
    const std::uint32_t id = EnvironmentLocaleId();
    // The console's modules, found as the console finds them; a broken one
    // leaves the messages as if there were none.
    try {
        if (QTranslator* module =
                Reinit::LoadLanguageModule(id, QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane-scales")))
            return module->filePath().isEmpty() ? QStringLiteral("module") : module->filePath();
    } catch (const Exception&) {
    }
    // The texts are Chinese as built.
    if (IsChineseLocale(id))
        return {};
    auto english = std::make_unique<QTranslator>();
    if (!english->load(QString::fromLatin1(BuiltInEnglish)))
        return {};
    Reinit::SwitchResourceModule(std::move(english));
    return QString::fromLatin1(BuiltInEnglish);
}
