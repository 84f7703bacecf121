#include "RecordsSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// Template code only, as in the settings reader; see src/app/Settings.cpp.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace {

// As the settings reader: a larger file is not a settings file.
constexpr qint64 MaxIniBytes = 16 << 20;

}  // namespace

QString RecordsDatabaseFromText(const QByteArray& text)
{
    CSimpleIniA ini;
    if (ini.LoadData(text.constData(), std::size_t(text.size())) < 0)
        return {};
    return QString::fromUtf8(ini.GetValue("RECORDS", "DATABASE", "")).trimmed();
}

QString ReadRecordsDatabase(const QString& iniPath)
{
    // Only a regular file: a FIFO under the name would block the start.
    const QFileInfo info(iniPath);
    if (!info.isFile() || info.size() > MaxIniBytes)
        return {};
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return RecordsDatabaseFromText(file.read(MaxIniBytes));
}

QString DefaultRecordsPath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return {};
    return data + QStringLiteral("/quorvane-scales/records.sqlite");
}
