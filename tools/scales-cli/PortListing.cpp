/*
 * Formats serial devices as plain tab-separated text, as CSV with a header, or as one compact JSON
 * object per device, each followed by a line feed. The COM name comes from the port map, and
 * vendor and product ids appear as four hex digits when nonzero.
 */
#include "PortListing.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

QString Hex4(quint16 id)
{
    // Example: 0x403 gives "0403".
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

// A field that would break the line or the field is quoted.
QString CsvField(const QString& text)
{
    // Example: 12"x becomes "12""x" in quotes, with the inner quote doubled.
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

}  // namespace

QByteArray PortListing(const std::vector<TSerialDevice>& devices, TOutputForm form)
{
    QByteArray out;
    if (form == TOutputForm::Csv)
        out += "com,device,vid,pid,serial,description\n";
    for (const TSerialDevice& d : devices) {
        const QString com = ComNameForDevice(d.Name).value_or(QString());
        // A zero id counts as unknown and stays empty.
        const QString vid = d.VendorId ? Hex4(d.VendorId) : QString();
        const QString pid = d.ProductId ? Hex4(d.ProductId) : QString();
        switch (form) {
        case TOutputForm::Plain: {
            // Tab-separated, "-" for what the system does not know.
            const auto shown = [](const QString& s) { return s.isEmpty() ? QStringLiteral("-") : s; };
            // The USB column is "-" only when both ids are unknown; with just a vendor id it reads
            // like 0403:-.
            const QString usb = vid.isEmpty() && pid.isEmpty() ? QString() : shown(vid) + u':' + shown(pid);
            out += QStringList{shown(com), d.Location, shown(usb), shown(d.SerialNumber), shown(d.Description)}
                       .join(u'\t')
                       .toUtf8();
            break;
        }
        case TOutputForm::Csv:
            // The hex ids hold no separators and are never quoted.
            out += QStringList{CsvField(com), CsvField(d.Location), vid, pid, CsvField(d.SerialNumber),
                               CsvField(d.Description)}
                       .join(u',')
                       .toUtf8();
            break;
        case TOutputForm::Json: {
            // Unknown fields become JSON null, while device is always written as a string.
            const auto orNull = [](const QString& s) { return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s); };
            const QJsonObject object{
                {QStringLiteral("com"), orNull(com)},
                {QStringLiteral("device"), d.Location},
                {QStringLiteral("vid"), orNull(vid)},
                {QStringLiteral("pid"), orNull(pid)},
                {QStringLiteral("serial"), orNull(d.SerialNumber)},
                {QStringLiteral("description"), orNull(d.Description)},
            };
            out += QJsonDocument(object).toJson(QJsonDocument::Compact);
            break;
        }
        }
        // Compact JSON has no line end of its own, so every form gets one here.
        out += '\n';
    }
    return out;
}
