/*
 * Maps between Windows locale identifiers, their three-letter abbreviations and POSIX locale
 * names, using two fixed tables, and picks the user's locale from environment variables.
 * LocaleAbbreviation looks the identifier up by binary search. LocaleIdForName cuts a POSIX name
 * down to language and territory and scans the POSIX table in order. EnvironmentLocaleId feeds the
 * chosen variable into LocaleIdForName and falls back to 1033.
 */
#include "LocaleNames.h"

#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The values Windows gives as LOCALE_SABBREVLANGNAME, sorted by identifier.
constexpr std::array<std::pair<std::uint32_t, const char*>, 66> Abbreviations{{
    {1025, "ARA"}, {1026, "BGR"}, {1027, "CAT"}, {1028, "CHT"}, {1029, "CSY"},
    {1030, "DAN"}, {1031, "DEU"}, {1032, "ELL"}, {1033, "ENU"}, {1034, "ESP"},
    {1035, "FIN"}, {1036, "FRA"}, {1037, "HEB"}, {1038, "HUN"}, {1039, "ISL"},
    {1040, "ITA"}, {1041, "JPN"}, {1042, "KOR"}, {1043, "NLD"}, {1044, "NOR"},
    {1045, "PLK"}, {1046, "PTB"}, {1048, "ROM"}, {1049, "RUS"}, {1050, "HRV"},
    {1051, "SKY"}, {1053, "SVE"}, {1054, "THA"}, {1055, "TRK"}, {1057, "IND"},
    {1058, "UKR"}, {1059, "BEL"}, {1060, "SLV"}, {1061, "ETI"}, {1062, "LVI"},
    {1063, "LTH"}, {1065, "FAR"}, {1066, "VIT"}, {1081, "HIN"}, {1086, "MSL"},
    {2049, "ARI"}, {2052, "CHS"}, {2055, "DES"}, {2057, "ENG"}, {2058, "ESM"},
    {2060, "FRB"}, {2064, "ITS"}, {2067, "NLB"}, {2070, "PTG"}, {2077, "SVF"},
    {3073, "ARE"}, {3076, "ZHH"}, {3079, "DEA"}, {3081, "ENA"}, {3082, "ESN"},
    {3084, "FRC"}, {4100, "ZHI"}, {4103, "DEL"}, {4105, "ENC"}, {4108, "FRS"},
    {5124, "ZHM"}, {5129, "ENZ"}, {6153, "ENI"}, {7177, "ENS"}, {8201, "ENJ"},
    {11273, "ENT"},
}};

// Pairs compare by identifier first, so this checks at compile time the order that
// LocaleAbbreviation's binary search relies on; a row added out of order stops the build.
static_assert(std::is_sorted(Abbreviations.begin(), Abbreviations.end()));

// The same locales by POSIX name; the first row of a language also stands
// for the language alone.
constexpr std::array<std::pair<const char*, std::uint32_t>, 65> PosixNames{{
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

// Returned for "C", "POSIX" and an environment that names no known locale; it is the en_US row.
constexpr std::uint32_t DefaultLocaleId = 1033;

}  // namespace

QString LocaleAbbreviation(std::uint32_t localeId)
{
    // lower_bound stops at the first row whose identifier is not below localeId. The check after
    // it rejects an identifier that falls between rows: 1047 lands on the 1048 row and gives an
    // empty result.
    const auto it = std::lower_bound(Abbreviations.begin(), Abbreviations.end(), localeId,
                                     [](const auto& entry, std::uint32_t id) { return entry.first < id; });
    if (it == Abbreviations.end() || it->first != localeId)
        return {};
    return QString::fromLatin1(it->second);
}

std::uint32_t LocaleIdForName(const QString& posixName)
{
    // "de_DE.UTF-8@euro": the codeset and the modifier say nothing of the language.
    QString name = posixName.section(u'.', 0, 0).section(u'@', 0, 0);
    // This is compared before any case folding, so only these exact spellings count; "c" goes on
    // to the table, matches no language and yields 0.
    if (name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return DefaultLocaleId;
    name.replace(u'-', u'_');  // "en-GB", as some desktops write LANGUAGE
    const QString language = name.section(u'_', 0, 0).toLower();
    // Everything after the first underscore becomes the territory, so a name with more parts
    // matches no full row and falls back to its language's first row.
    const QString territory = name.section(u'_', 1).toUpper();
    // A name such as "_DE" has no language and gives 0.
    if (language.isEmpty())
        return 0;
    // Trace for "de-at.UTF-8": the codeset is dropped, the dash becomes an underscore, language is
    // "de" and territory "AT", and "de_AT" matches 3079. "de_BE" matches no row, so the first de
    // row, 1031, is returned.
    const QString full = territory.isEmpty() ? language : language + u'_' + territory;
    std::uint32_t first = 0;
    for (const auto& [posix, id] : PosixNames) {
        const QString row = QString::fromLatin1(posix);
        if (full == row)
            return id;
        // first keeps the earliest row of this language, so a bare language or an unknown
        // territory takes the row listed first; it stays 0 when the language is absent.
        if (!first && row.section(u'_', 0, 0) == language)
            first = id;
    }
    return first;
}

std::uint32_t EnvironmentLocaleId()
{
    // LANGUAGE is a list ("de:en") of which the first is wanted most.
    QString name = qEnvironmentVariable("LANGUAGE").section(u':', 0, 0);
    // The first non-empty variable wins even when it names nothing known; the next one is then not
    // tried, and 1033 is returned.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (!name.isEmpty())
            break;
        name = qEnvironmentVariable(variable);
    }
    const std::uint32_t id = name.isEmpty() ? 0 : LocaleIdForName(name);
    return id ? id : DefaultLocaleId;
}

// All five Chinese rows pass the mask: 1028, 2052 (0x804), 3076, 4100 and 5124 share the low bits
// 0x04.
bool IsChineseLocale(std::uint32_t localeId)
{
    // The primary language is the identifier's low ten bits; 0x04 is Chinese.
    return (localeId & 0x3FF) == 0x04;
}
