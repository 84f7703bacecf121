#include "Settings.h"

#include "RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

// Debian splits SimpleIni into a declaration header and a library; with
// SI_IMPLEMENTATION the header carries the code itself, as upstream's does.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace {

constexpr char CommSection[] = "COMMUNICATION";
constexpr std::array<const char*, 2> CommKeys = {"COM", "BAUDRATE"};

QString Shown(const QString& iniPath)
{
    return QDir::toNativeSeparators(QFileInfo(iniPath).absoluteFilePath());
}

[[noreturn]] void FailWrite(const QString& iniPath)
{
    throw EIniFileException(QCoreApplication::translate("Settings", "Unable to write to %1").arg(Shown(iniPath)));
}

[[noreturn]] void FailRead(const QString& iniPath)
{
    throw EIniFileException(QCoreApplication::translate("Settings", "Unable to read %1").arg(Shown(iniPath)));
}

// The reader's notion of white space inside a line and of name equality
// (ASCII letters folded, nothing else), so the writer edits exactly the line
// the reader takes its value from.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsBreak(char c) { return c == '\n' || c == '\r'; }

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool SameName(QByteArrayView name, const char* wanted)
{
    const QByteArrayView w(wanted);
    if (name.size() != w.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (Fold(name[i]) != Fold(w[i]))
            return false;
    return true;
}

QByteArrayView Trimmed(const QByteArray& text, qsizetype b, qsizetype e)
{
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return QByteArrayView(text.constData() + b, e - b);
}

qsizetype IndexIn(const QByteArray& text, char c, qsizetype b, qsizetype e)
{
    const qsizetype i = QByteArrayView(text.constData() + b, e - b).indexOf(c);
    return i < 0 ? -1 : b + i;
}

// A value as the reader gives it back: one line, without the blanks around
// it, which the reader drops (kept, each rewrite would add another pair).
QByteArray OneLine(QByteArray value)
{
    value.removeIf([](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    const QByteArrayView v = Trimmed(value, 0, value.size());
    return v.toByteArray();
}

struct TEdit {
    qsizetype at;
    qsizetype len;
    QByteArray with;
};

}  // namespace

QByteArray SetCommSettings(const QByteArray& text, const QByteArray& com, const QByteArray& baudRate)
{
    const std::array<QByteArray, 2> values = {OneLine(com), OneLine(baudRate)};

    // The reader stops at a NUL; whatever follows it stays, unseen, behind
    // the edited part.
    qsizetype limit = text.indexOf('\0');
    if (limit < 0)
        limit = text.size();
    const qsizetype start = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;

    // Line breaks as the file has them, LF for a file without any.
    QByteArray eol = "\n";
    for (qsizetype i = start; i < limit; ++i) {
        if (IsBreak(text[i])) {
            eol = (text[i] == '\r' && i + 1 < limit && text[i + 1] == '\n') ? "\r\n" : text.mid(i, 1);
            break;
        }
    }

    std::array<std::optional<std::pair<qsizetype, qsizetype>>, 2> found;  // last value span per key
    bool inComm = false;      // inside a [COMMUNICATION] section
    bool inFirstComm = false; // ... the first one, where missing keys go
    qsizetype insertAt = -1;  // after the last key line (or the header) of that section
    bool insertNeedsBreak = false;
    // Added lines end as the line they follow: a lone CR of the file's first
    // line put before an LF would join it into one CRLF break.
    QByteArray insertEol;
    const auto insertAfter = [&](qsizetype lineEnd, qsizetype next) {
        insertAt = next;
        insertNeedsBreak = next == lineEnd;
        insertEol = insertNeedsBreak ? eol : text.mid(lineEnd, next - lineEnd);
    };
    bool danglingOpen = false;  // the text ends in a '[' whose name is yet to come

    for (qsizetype pos = start; pos < limit;) {
        qsizetype b = pos;
        while (b < limit && IsBlank(text[b]))
            ++b;
        qsizetype lineEnd = b;
        while (lineEnd < limit && !IsBreak(text[lineEnd]))
            ++lineEnd;

        bool header = false;
        qsizetype nameStart = 0, close = -1;
        if (b < lineEnd && text[b] == '[') {
            // The reader skips blanks and line breaks after '[': the name
            // may stand lines below it. It runs to ']' or the end of its line.
            header = true;
            nameStart = b + 1;
            while (nameStart < limit && (IsBlank(text[nameStart]) || IsBreak(text[nameStart])))
                ++nameStart;
            qsizetype q = nameStart;
            while (q < limit && text[q] != ']' && !IsBreak(text[q]))
                ++q;
            if (q < limit && text[q] == ']') {
                close = q;
                lineEnd = q;
                while (lineEnd < limit && !IsBreak(text[lineEnd]))
                    ++lineEnd;
            } else {
                lineEnd = q;
                danglingOpen = q == limit && nameStart == limit;
            }
        }
        qsizetype next = lineEnd;
        if (next < limit)
            next += (text[next] == '\r' && next + 1 < limit && text[next + 1] == '\n') ? 2 : 1;

        if (header) {
            // A '[' without ']' leaves the reader in no named section.
            const bool comm = close >= 0 && SameName(Trimmed(text, nameStart, close), CommSection);
            inFirstComm = comm && insertAt < 0;
            inComm = comm;
            if (inFirstComm)
                insertAfter(lineEnd, next);
        } else if (b < lineEnd && text[b] != ';' && text[b] != '#') {
            const qsizetype eq = IndexIn(text, '=', b, lineEnd);
            if (eq >= 0 && !Trimmed(text, b, eq).isEmpty()) {
                if (inComm) {
                    const QByteArrayView key = Trimmed(text, b, eq);
                    for (std::size_t k = 0; k < CommKeys.size(); ++k) {
                        if (SameName(key, CommKeys[k])) {
                            qsizetype vb = eq + 1;
                            while (vb < lineEnd && IsBlank(text[vb]))
                                ++vb;
                            qsizetype ve = lineEnd;
                            while (ve > vb && IsBlank(text[ve - 1]))
                                --ve;
                            found[k] = std::pair{vb, ve};
                        }
                    }
                }
                if (inFirstComm)
                    insertAfter(lineEnd, next);
            }
        }
        pos = next;
    }

    std::vector<TEdit> edits;
    if (insertAt >= 0)
        eol = insertEol;
    QByteArray added;
    for (std::size_t k = 0; k < CommKeys.size(); ++k) {
        if (found[k])
            edits.push_back({found[k]->first, found[k]->second - found[k]->first, values[k]});
        else
            added += CommKeys[k] + QByteArray("=") + values[k] + eol;
    }
    if (!added.isEmpty()) {
        if (insertAt >= 0) {
            edits.push_back({insertAt, 0, (insertNeedsBreak ? eol : QByteArray()) + added});
        } else {
            const bool needsBreak = limit > start && !IsBreak(text[limit - 1]);
            // A lone '[' at the end would take the new header for its name;
            // a line of its own ends it first.
            const QByteArray closeOpen = danglingOpen ? ";" + eol : QByteArray();
            edits.push_back(
                {limit, 0, (needsBreak ? eol : QByteArray()) + closeOpen + "[" + CommSection + "]" + eol + added});
        }
    }
    // An added block can sit right where an empty last value ends; the
    // value goes first.
    std::stable_sort(edits.begin(), edits.end(), [](const TEdit& a, const TEdit& b) { return a.at < b.at; });

    QByteArray out;
    out.reserve(text.size() + 64);
    qsizetype cursor = 0;
    for (const TEdit& e : edits) {
        out += QByteArrayView(text.constData() + cursor, e.at - cursor);
        out += e.with;
        cursor = e.at + e.len;
    }
    out += QByteArrayView(text.constData() + cursor, text.size() - cursor);
    return out;
}

std::uint32_t LocaleIdFromText(const QByteArray& text)
{
    constexpr std::uint32_t DefaultLanguage = 1033;
    QByteArrayView t(text);
    if (t.startsWith('+'))
        t = t.sliced(1);
    int base = 10;
    if (t.startsWith('$') || t.startsWith('x') || t.startsWith('X')) {
        t = t.sliced(1);
        base = 16;
    } else if (t.startsWith("0x") || t.startsWith("0X")) {
        t = t.sliced(2);
        base = 16;
    }
    if (t.isEmpty() || (base == 16 && t.size() > 8))
        return DefaultLanguage;
    std::uint64_t v = 0;
    for (char c : t) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && Fold(c) >= 'a' && Fold(c) <= 'f')
            d = Fold(c) - 'a' + 10;
        else
            return DefaultLanguage;
        v = v * std::uint64_t(base) + std::uint64_t(d);
        if (v > 0xFFFFFFFFu)
            return DefaultLanguage;
    }
    return std::uint32_t(v);
}

std::optional<TStartupSettings> SettingsFromText(const QByteArray& text)
{
    CSimpleIniA ini;  // the case-insensitive flavour; CSimpleIniCaseA matches case
    if (ini.LoadData(text.constData(), std::size_t(text.size())) < 0)
        return std::nullopt;
    TStartupSettings s;
    s.Com = QString::fromUtf8(ini.GetValue(CommSection, "COM", ""));
    s.BaudRate = QString::fromUtf8(ini.GetValue(CommSection, "BAUDRATE", "9600"));
    if (const char* lang = ini.GetValue("PARA", "LANGUAGE", nullptr)) {
        s.Language = LocaleIdFromText(lang);
        s.bLanguageSet = true;
    }
    s.CalPassword = QString::fromUtf8(ini.GetValue("PARA", "CALPASSWORD", ""));
    s.RecordsDatabase = QString::fromUtf8(ini.GetValue("RECORDS", "DATABASE", "")).trimmed();
    s.RecordsLine = QString::fromUtf8(ini.GetValue("RECORDS", "LINE", "")).trimmed();
    return s;
}

TStartupSettings ReadSettingsFile(const QString& iniPath)
{
    // A file that is there but cannot be read (no permission, an I/O error,
    // no regular file) reads as a missing one: the window opens with the
    // defaults.
    const TFileRead file = ReadRegularFile(iniPath, MaxSettingsBytes);
    if (file.Status == TFileReadStatus::Missing || file.Status == TFileReadStatus::Failed ||
        file.Status == TFileReadStatus::NotRegular)
        return {};
    if (file.Status != TFileReadStatus::Read)
        FailRead(iniPath);

    const std::optional<TStartupSettings> s = SettingsFromText(file.Data);
    if (!s)
        FailRead(iniPath);
    return *s;
}

void WriteCommSettingsFile(const QString& iniPath, const QString& com, const QString& baudRate)
{
    // A file that is there but cannot be read must not be replaced by the
    // two lines alone, nor a FIFO or a device by a file. A dangling link is
    // a missing file: its target is created.
    const TFileRead in = ReadRegularFile(iniPath, MaxSettingsBytes);
    if (in.Status != TFileReadStatus::Read && in.Status != TFileReadStatus::Missing)
        FailWrite(iniPath);
    const QByteArray& old = in.Data;
    const QByteArray text = SetCommSettings(old, com.toUtf8(), baudRate.toUtf8());

    // A temporary file renamed over the old one: a crash or a full disk
    // leaves either the old file or the new one. A symlinked iap.ini stays
    // a link; its target is replaced. Unbuffered, because a short write while
    // QFileDevice flushes its buffer in commit() goes unnoticed and the cut
    // file would be renamed into place; written directly, it shows in the
    // count. Where the folder takes no new file but the file itself may be
    // written, it is written in place.
    QSaveFile out(iniPath);
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || out.write(text) != text.size() || !out.commit())
        FailWrite(iniPath);
}
