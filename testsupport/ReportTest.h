#pragma once
// Set-up shared by the report tests: the Japanese font check, rows into a print template or
// work table whose column names are Japanese, and the half-millimetre comparison of positions
// read back from a PDF (testsupport/PdfText.h). The database is a FixtureDb, which holds the
// print templates (PRT_CustList, PRT_CHAG, …) of the real schema:
//
//   void initTestCase()
//   {
//       TOLVA_VERIFY_JAPANESE_FONT();
//       m_fx = std::make_unique<test::FixtureDb>();
//   }
//   test::insertRow("PRT_CHAG", {"Prt_No", "氏名_kanji"}, {1, "山田"});
//   QVERIFY(test::nearMm(word->xMinMm(), twipsToMm(800 + 57)));
//   const QStringList findings = test::boxFindings(ReportRunner::run(report));
//   QVERIFY2(findings.isEmpty(), qPrintable(findings.join('\n')));
#include "report/PageModel.h"
#include "testsupport/FixtureDb.h"

#include <QStringList>
#include <QVariantList>
#include <QtTest>

namespace tolva::test {

// Whether a Japanese font is installed (fonts-ipaexfont-gothic); without one Qt draws boxes.
bool japaneseFontInstalled();

// Inserts one row; the column names are quoted, so Japanese names work, the values bound.
void insertRow(const QString &table, const QStringList &columns, const QVariantList &values);

// The text boxes of a run as they print: each box lies inside its band (its column, for a band
// printed in columns); every printed line lies whole inside its box (no glyph cut by an edge,
// no advance past it); no text's ink touches the ink of another text or lies in the box of
// another text that prints; no line of text comes within 0.4 pt of a rule or a shape's outline
// (the line measured as a PDF reports it: its advance, from its fonts' ascent to their descent,
// and its ink; a rule's ink is as thick as its pen; a rounded frame's arcs as drawn); no opaque background
// drawn after a rule or frame covers part of it; every value and caption prints whole or ends in "…"; and
// values side by side on one line, made for one size, share their baseline. One finding a line, naming the
// page and the controls.
QStringList boxFindings(const report::PageModel &model);

// Positions read back from a PDF agree within half a millimetre.
inline bool nearMm(double a, double b)
{
    return qAbs(a - b) <= 0.5;
}

} // namespace tolva::test

#define TOLVA_VERIFY_JAPANESE_FONT()                                                                         \
    QVERIFY2(tolva::test::japaneseFontInstalled(), "no Japanese font installed (fonts-ipaexfont-gothic)")
