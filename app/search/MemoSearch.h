#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The memo word search: live memos of live customers whose text holds all the words (or any),
// customers updated most recently first.
namespace tolva::search {

struct MemoHit
{
    QString custNo; // as a number, no leading zeros
    QString date; // the memo's registration time "yyyy/MM/dd HH:mm:ss", or empty
    QString name; // CompName_Kanji
    QString memo; // the text, empty when NULL
};

class MemoSearch
{
public:
    // Throws DbError. `words` as SearchSql::words gives them (never empty words).
    static QList<MemoHit> find(const QStringList &words, bool allWords);
};

} // namespace tolva::search
