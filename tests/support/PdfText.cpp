/*
 * Runs pdftotext on the file, with "-" sending the text to standard output. A run that fails, or
 * that has not finished within 20 s, gives an empty string.
 */
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>

QString PdfText(const QString& path, TPdfOrder order)
{
    QStringList args;
    if (order == TPdfOrder::Drawn)
        args << QStringLiteral("-raw") << QStringLiteral("-enc") << QStringLiteral("UTF-8");
    args << path << QStringLiteral("-");
    QProcess text;
    text.start(QStringLiteral("pdftotext"), args);
    if (!text.waitForFinished(20000) || text.exitCode() != 0)
        return {};
    return QString::fromUtf8(text.readAllStandardOutput());
}

QStringList PdfPages(const QString& path)
{
    QStringList pages = PdfText(path, TPdfOrder::Drawn).split(u'\f');
    // A last piece holding only white space, after the final form feed, is not a page.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString Squeezed(QString text)
{
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression space(QStringLiteral("\\s"));
    return text.remove(space);
}
