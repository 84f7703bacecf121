// A PDF read back as a person searching it would: pdftotext's text.
#pragma once

#include <QString>
#include <QStringList>

enum class TPdfOrder {
    Layout,  // as pdftotext lays the page out
    Drawn,   // in the order drawn: a table's cells one after another, a cell's wrapped lines together
};

// The PDF's text, or empty when pdftotext fails.
QString PdfText(const QString& path, TPdfOrder order = TPdfOrder::Layout);
// The text of each page, in the order drawn.
QStringList PdfPages(const QString& path);
// Without any white space: a phrase found whatever breaks the lines.
QString Squeezed(QString text);
