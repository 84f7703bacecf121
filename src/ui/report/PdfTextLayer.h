// The text a PDF viewer copies and searches is read from each font's
// ToUnicode map, which Qt fills with the lowest code point that maps to a
// glyph. CJK fonts (Noto Sans CJK in every region) draw a Kangxi radical and
// its ideograph with one glyph, so "工" is written as U+2F2F "⼯". This
// puts the ideographs back, whatever font drew them.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QHash>

// The unified ideograph each radical of font draws with the same glyph
// (U+2EC6 and 角 in Noto Sans CJK): the radicals supplement has no
// decomposition that says so, the Kangxi radicals have.
QHash<char16_t, char16_t> SharedGlyphIdeographs(const QFont& font);

// Rewrites pdf (as QPdfWriter writes it: a classic cross-reference table,
// uncompressed ToUnicode streams) in place, each radical as the ideograph
// that shares its glyph. False, and pdf unchanged, for a file it does not
// understand.
bool FixPdfTextLayer(QByteArray& pdf, const QHash<char16_t, char16_t>& ideographs);
