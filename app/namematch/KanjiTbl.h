#pragma once
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace tolva {

// One parsed variant row.
struct KanjiChkRec
{
    int No = 0; // row number
    QString Cnt; // number of forms, as written in the row
    QString V1, V2, V3, V4, V5, V6, V7, V8; // forms; empty past the last

    // Form k (1 to 8).
    const QString &form(int k) const;
};

// KanjiTbl: the variant rows as text, row 1 at index 0. Empty until SetKanjiTbl.
const QStringList &KanjiTbl();
void SetKanjiTbl();

// Parses KanjiTbl (or the given rows). On a malformed row it shows the "重複チェック情報の取得"
// box and returns an empty list: the rows parsed so far are dropped.
std::vector<KanjiChkRec> GetKanjiChkTbl(QWidget *parent = nullptr);
std::vector<KanjiChkRec> GetKanjiChkTbl(const QStringList &rows, QWidget *parent = nullptr);

// KanjiChk: the parsed rows that MakeCompNameLike reads, row 1 at index 0.
const std::vector<KanjiChkRec> &KanjiChk();
void setKanjiChk(std::vector<KanjiChkRec> rows);

// Fills KanjiTbl and KanjiChk. The start procedure calls it once before any window opens;
// later calls do nothing.
void initKanjiTable(QWidget *parent = nullptr);

} // namespace tolva
