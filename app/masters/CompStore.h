#pragma once
#include "masters/MasterChecks.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace tolva::masters {

// What the own-company form holds when it is saved. todo and shiku are the chosen items'
// texts (empty for the blank item or none).
struct CompInput
{
    QString dbTitle;
    QString compName;
    QString compNameKana;
    QString post;
    QString zipCD;
    QString todo;
    QString shiku;
    QString address;
    QString telNo1;
    QString telNo2;
    QString freeNo;
    QString faxNo;
    QString emailPc;
    QString url;
    QString chagName;
    QString other;
    QString memo;
    QString freeItem; // Ido
};

// The one own-company row of M_Comp.
class CompStore
{
public:
    // The row, or nullopt when the table holds none.
    static std::optional<QVariantMap> load();
    // The nine save checks, in order, on trimmed text.
    static CheckFailure check(const CompInput &in);
    // Writes the row in one transaction, initFlg 1 (Keido untouched). Without a row it is
    // inserted, so a first registration is never lost.
    static void save(const CompInput &in);
};

} // namespace tolva::masters
