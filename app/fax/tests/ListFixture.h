#pragma once
// The column lists of the two list templates, for the list-report tests; the set-up itself is
// testsupport/ReportTest.h.
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "testsupport/ReportTest.h"
#include "testsupport/TestMain.h"

#include <QStringList>

namespace tolva::test {

inline const QStringList &custListColumns()
{
    static const QStringList c {"顧客番号", "区分", "種別", "会社名", "部署", "担当者", "電話番号1",
        "電話番号2", "メールアドレス", "ＦＡＸ番号", "郵便番号", "住所", "備考"};
    return c;
}

inline const QStringList &chagColumns()
{
    static const QStringList c {"Prt_No", "社員番号", "氏名_kana", "氏名_kanji", "性別", "部署", "郵便番号",
        "都道府県", "住所", "電話番号", "携帯番号", "Mail", "携帯Mail", "ＦＡＸ番号", "誕生日", "雇用",
        "入社日", "退社日", "備考"};
    return c;
}

} // namespace tolva::test
