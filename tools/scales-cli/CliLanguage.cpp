#include "CliLanguage.h"

#include "Exceptions.h"
#include "Reinit.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTranslator>

#include <array>
#include <memory>
#include <utility>

namespace {

// The locales the console's module names know, as POSIX names; the first
// row of a language also stands for the language alone.
constexpr std::array<std::pair<const char*, std::uint32_t>, 65> LocaleIds{{
    {"ar_SA", 1025}, {"ar_IQ", 2049}, {"ar_EG", 3073}, {"bg_BG", 1026}, {"ca_ES", 1027},
    {"zh_CN", 2052}, {"zh_TW", 1028}, {"zh_HK", 3076}, {"zh_SG", 4100}, {"zh_MO", 5124},
    {"cs_CZ", 1029}, {"da_DK", 1030}, {"de_DE", 1031}, {"de_CH", 2055}, {"de_AT", 3079},
    {"de_LU", 4103}, {"el_GR", 1032}, {"en_US", 1033}, {"en_GB", 2057}, {"en_AU", 3081},
    {"en_CA", 4105}, {"en_NZ", 5129}, {"en_IE", 6153}, {"en_ZA", 7177}, {"en_JM", 8201},
    {"en_TT", 11273}, {"es_ES", 3082}, {"es_MX", 2058}, {"fi_FI", 1035}, {"fr_FR", 1036},
    {"fr_BE", 2060}, {"fr_CA", 3084}, {"fr_CH", 4108}, {"he_IL", 1037}, {"hu_HU", 1038},
    {"is_IS", 1039}, {"it_IT", 1040}, {"it_CH", 2064}, {"ja_JP", 1041}, {"ko_KR", 1042},
    {"nl_NL", 1043}, {"nl_BE", 2067}, {"nb_NO", 1044}, {"pl_PL", 1045}, {"pt_BR", 1046},
    {"pt_PT", 2070}, {"ro_RO", 1048}, {"ru_RU", 1049}, {"hr_HR", 1050}, {"sk_SK", 1051},
    {"sv_SE", 1053}, {"sv_FI", 2077}, {"th_TH", 1054}, {"tr_TR", 1055}, {"id_ID", 1057},
    {"uk_UA", 1058}, {"be_BY", 1059}, {"sl_SI", 1060}, {"et_EE", 1061}, {"lv_LV", 1062},
    {"lt_LT", 1063}, {"fa_IR", 1065}, {"vi_VN", 1066}, {"hi_IN", 1081}, {"ms_MY", 1086},
}};

const char* const BuiltInEnglish = ":/scales-cli/english.qm";

}  // namespace

std::uint32_t LocaleIdFor(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return 1033;
    const QString name = locale.name();  // "de_DE"
    const QString language = name.section(u'_', 0, 0);
    std::uint32_t first = 0;
    for (const auto& [posix, id] : LocaleIds) {
        const QString row = QString::fromLatin1(posix);
        if (name == row)
            return id;
        if (!first && row.section(u'_', 0, 0) == language)
            first = id;
    }
    return first;
}

QString LoadCliLanguage()
{
    const QLocale locale = QLocale::system();
    if (const std::uint32_t id = LocaleIdFor(locale)) {
        // The console's modules, found as the console finds them; a broken one
        // leaves the messages as if there were none.
        try {
            if (QTranslator* module =
                    Reinit::LoadLanguageModule(id, QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane-scales")))
                return module->filePath().isEmpty() ? QStringLiteral("module") : module->filePath();
        } catch (const Exception&) {
        }
    }
    // The texts are Chinese as built.
    if (locale.language() == QLocale::Chinese)
        return {};
    auto english = std::make_unique<QTranslator>();
    if (!english->load(QString::fromLatin1(BuiltInEnglish)))
        return {};
    Reinit::SwitchResourceModule(std::move(english));
    return QString::fromLatin1(BuiltInEnglish);
}
