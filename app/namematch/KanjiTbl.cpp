/*
 * Holds the variant-kanji table in function-local statics: the raw rows copied from kKanjiRows,
 * and their parsed KanjiChkRec form, which MakeCompNameLike reads through KanjiChk().
 * initKanjiTable fills both once. A parse error is shown in a reader error box and leaves the
 * parsed table empty, and MakeCompNameLike then refuses non-empty names.
 */
#include "namematch/KanjiTbl.h"

#include "namematch/KanjiRows.h"
#include "ui/ErrorBox.h"

#include <stdexcept>

namespace tolva {

namespace {

QStringList &table()
{
    static QStringList rows;
    return rows;
}

std::vector<KanjiChkRec> &parsed()
{
    static std::vector<KanjiChkRec> rows;
    return rows;
}

bool &initialised()
{
    static bool done = false;
    return done;
}

// Fields are split on ","; at least ten are needed and extra ones are ignored. Errors name the
// 1-based row. Cnt is kept as text and checked later by the caller.
std::vector<KanjiChkRec> parseRows(const QStringList &rows)
{
    std::vector<KanjiChkRec> out;
    out.reserve(static_cast<size_t>(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringList f = rows.at(i).split(QLatin1Char(','));
        if (f.size() < 10)
            throw std::runtime_error(
                QStringLiteral("異体字表 %1 行目の項目が足りません。").arg(i + 1).toStdString());
        KanjiChkRec r;
        bool ok = false;
        r.No = f.at(0).toInt(&ok);
        if (!ok)
            throw std::runtime_error(
                QStringLiteral("異体字表 %1 行目の番号が数値ではありません。").arg(i + 1).toStdString());
        r.Cnt = f.at(1);
        r.V1 = f.at(2);
        r.V2 = f.at(3);
        r.V3 = f.at(4);
        r.V4 = f.at(5);
        r.V5 = f.at(6);
        r.V6 = f.at(7);
        r.V7 = f.at(8);
        r.V8 = f.at(9);
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace

// Forms are numbered 1 to 8; any other k throws std::out_of_range.
const QString &KanjiChkRec::form(int k) const
{
    switch (k) {
    case 1:
        return V1;
    case 2:
        return V2;
    case 3:
        return V3;
    case 4:
        return V4;
    case 5:
        return V5;
    case 6:
        return V6;
    case 7:
        return V7;
    case 8:
        return V8;
    }
    throw std::out_of_range("異体字表の字形の番号が範囲外です。");
}

const QStringList &KanjiTbl()
{
    return table();
}

// Replaces the whole raw table with the built-in rows.
void SetKanjiTbl()
{
    QStringList rows;
    rows.reserve(kKanjiRowCount);
    for (const char16_t *row : kKanjiRows)
        rows << QString::fromUtf16(row);
    table() = std::move(rows);
}

std::vector<KanjiChkRec> GetKanjiChkTbl(QWidget *parent)
{
    return GetKanjiChkTbl(KanjiTbl(), parent);
}

// Any exception from parsing becomes an error box and an empty vector.
std::vector<KanjiChkRec> GetKanjiChkTbl(const QStringList &rows, QWidget *parent)
{
    try {
        return parseRows(rows);
    } catch (const std::exception &e) {
        showReaderError(parent, QStringLiteral("重複チェック情報の取得"), QString::fromUtf8(e.what()));
        return {};
    }
}

const std::vector<KanjiChkRec> &KanjiChk()
{
    return parsed();
}

void setKanjiChk(std::vector<KanjiChkRec> rows)
{
    parsed() = std::move(rows);
}

// The flag is set before loading, so a failed parse is not retried on a later call.
void initKanjiTable(QWidget *parent)
{
    if (initialised())
        return;
    initialised() = true;
    SetKanjiTbl();
    setKanjiChk(GetKanjiChkTbl(parent));
}

} // namespace tolva
