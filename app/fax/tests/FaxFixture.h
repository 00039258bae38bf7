/*
 * Builds FAX cover test data: recipients made from a 25-slot row through fax::recipientFromHit, a
 * sender written into the shared masterCache().compInfo, and three texts with 【@…@】 placeholders.
 * setSender changes shared state that any later code reading compInfo will see.
 */
#pragma once
// FAX cover recipients and sender for the FAX tests.
#include "common/MasterCache.h"
#include "fax/FaxPrintData.h"

namespace tolva::test {

inline fax::FaxRecipient faxRecipient(
    int n, const QString &name, const QString &post, const QString &contact, const QString &faxNo = {})
{
    // Only slots 2, 5, 6, 7, 11, 13, 14 and 17 are filled; the others stay empty. Slot 2 is n·7
    // padded to six digits (n = 3 gives "000021"), and an empty faxNo becomes "03-5555-" plus n in
    // four digits (n = 3 gives "03-5555-0003").
    QStringList hit(25);
    hit[2] = QStringLiteral("%1").arg(n * 7, 6, 10, QLatin1Char('0'));
    hit[5] = name;
    hit[6] = post;
    hit[7] = contact;
    hit[11] = faxNo.isEmpty() ? QStringLiteral("03-5555-%1").arg(n, 4, 10, QLatin1Char('0')) : faxNo;
    hit[13] = QStringLiteral("東京都");
    hit[14] = QStringLiteral("千代田区");
    hit[17] = QStringLiteral("卸売業");
    return fax::recipientFromHit(n, hit);
}

// One recipient per name-line case, and a company name holding "'".
inline QList<fax::FaxRecipient> fourRecipients()
{
    return {faxRecipient(1, QStringLiteral("一番商事"), QString(), QString()),
        faxRecipient(2, QStringLiteral("二番工業"), QStringLiteral("総務部"), QString()),
        faxRecipient(3, QStringLiteral("三番物産"), QStringLiteral("営業部"), QStringLiteral("佐藤")),
        faxRecipient(4, QStringLiteral("O'Hara商会"), QString(), QStringLiteral("鈴木"))};
}

inline void setSender(bool withPhones = true)
{
    CompInfo &c = masterCache().compInfo;
    // The company name, prefecture and city carry leading or trailing spaces. withPhones = false
    // leaves both the phone and FAX numbers empty.
    c.CompName = QStringLiteral(" 株式会社トルバ ");
    c.Post = QStringLiteral("営業推進部");
    c.ChagName = QStringLiteral("田中");
    c.ZipCD = QStringLiteral("100-0005");
    c.Todo = QStringLiteral("東京都 ");
    c.Shiku = QStringLiteral(" 千代田区");
    c.Address = QStringLiteral("丸の内１－１");
    c.TelNo_1 = withPhones ? QStringLiteral("03-1111-2222") : QString();
    c.Fax_No = withPhones ? QStringLiteral("03-1111-3333") : QString();
}

inline fax::FaxTexts faxTexts()
{
    return {QStringLiteral("【@名前・会社名@】様へ資料送付"),
        QStringLiteral("拝啓　【@担当者名@】様\r\nいつもお世話になります。"),
        QStringLiteral(
            "【@都道府県@】【@市区町村@】のお客様へ\r\n顧客番号【@顧客番号@】（【@業種大分類@】）")};
}

} // namespace tolva::test
