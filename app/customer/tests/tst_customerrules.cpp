/*
 * Tests the customer rules and link builders with Qt Test data-driven slots: each *_data slot
 * fills a table of inputs and expected results, and the matching slot fetches one row at a time
 * and compares. saveValues returns a list aligned to saveColumns, so the storage tests look a
 * column up by its name rather than by position. The defaults and link tests write application
 * settings that stay in place across slots, so slots that need keys unset remove them first.
 */
#include "common/AppSettings.h"
#include "customer/CustomerLinks.h"
#include "customer/CustomerRules.h"
#include "testsupport/TestMain.h"

using namespace tolva;
using namespace tolva::customer;

class TestCustomerRules : public QObject
{
    Q_OBJECT
private slots:
    // Accepted forms are seven digits, or three digits, a hyphen and four digits. A second hyphen
    // does not cause rejection as long as the first one sits fourth, as in 100-00-01.
    void zipCheck_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<bool>("ok");
        QTest::newRow("7 digits") << "1000001" << true;
        QTest::newRow("3-4") << "100-0001" << true;
        QTest::newRow("hyphen misplaced") << "1000-001" << false;
        QTest::newRow("6 digits") << "100001" << false;
        QTest::newRow("8 digits") << "10000011" << false;
        QTest::newRow("two hyphens, first at 4th") << "100-00-01" << true;
    }
    void zipCheck()
    {
        QFETCH(QString, zip);
        QFETCH(bool, ok);
        QCOMPARE(zipAcceptable(zip), ok);
    }

    // An address needs an at sign that is neither first nor last, and a point after it. A point at
    // the very end still counts, but a point only before the at does not. Apostrophes are allowed.
    void emailCheck_data()
    {
        QTest::addColumn<QString>("mail");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "a@b.jp" << true;
        QTest::newRow("point last") << "a@b." << true;
        QTest::newRow("starts with at") << "@b.jp" << false;
        QTest::newRow("ends with at") << "a.b@" << false;
        QTest::newRow("no at") << "ab.jp" << false;
        QTest::newRow("point only before at") << "a.b@jp" << false;
        QTest::newRow("apostrophe") << "o'neil@b.jp" << true;
    }
    void emailCheck()
    {
        QFETCH(QString, mail);
        QFETCH(bool, ok);
        QCOMPARE(emailAcceptable(mail), ok);
    }

    // Expected stored forms: a bare seven-digit zip gains its hyphen, and an empty zip becomes a
    // null value. Names are trimmed, lose line breaks and get a typographic apostrophe. Mail and
    // web addresses are only trimmed. Remarks keep their line breaks but still convert the
    // apostrophe. Phone numbers keep only digits, with full-width digits turned into ASCII.
    void storedValues_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("zip 7 digits") << "ZipCD"
                                      << "1000001" << QVariant("100-0001");
        QTest::newRow("zip 3-4") << "ZipCD"
                                 << "100-0001" << QVariant("100-0001");
        QTest::newRow("zip empty") << "ZipCD"
                                   << "" << QVariant();
        QTest::newRow("name apostrophe") << "CompName_Kanji"
                                         << " O'Neil " << QVariant(u"O’Neil"_qs);
        QTest::newRow("name line break") << "CompName_Kanji"
                                         << "山田\r\n商店" << QVariant(u"山田商店"_qs);
        QTest::newRow("mail apostrophe") << "email"
                                         << " o'neil@b.jp " << QVariant("o'neil@b.jp");
        QTest::newRow("web address apostrophe") << "url"
                                                << " http://b.jp/o'neil " << QVariant("http://b.jp/o'neil");
        QTest::newRow("remarks keep lines") << "biko"
                                            << "a'\r\nb" << QVariant(u"a’\r\nb"_qs);
        QTest::newRow("phone digits") << "tel1_SR"
                                      << "０３-1234-5678" << QVariant("0312345678");
    }
    void storedValues()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        CustomerEntry e;
        // Every row starts with a non-empty name, so only the column under test differs from one
        // row to the next.
        e.kanji = QStringLiteral("名");
        if (column == QLatin1String("ZipCD"))
            e.zip = typed;
        else if (column == QLatin1String("CompName_Kanji"))
            e.kanji = typed;
        else if (column == QLatin1String("email"))
            e.email = typed;
        else if (column == QLatin1String("url"))
            e.url = typed;
        else if (column == QLatin1String("biko"))
            e.biko = typed;
        else
            e.tel1 = typed;
        const QVariantList v
            = saveValues(e, {}, 7, QDateTime(QDate(2026, 4, 1), QTime(9, 0)), QStringLiteral("3"));
        const QVariant got = v.at(saveColumns().indexOf(column));
        // Nullness is compared first because a null QVariant also converts to an empty string, so
        // comparing toString alone would not tell null from empty.
        QCOMPARE(got.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(got.toString(), stored.toString());
    }

    // The same entry is saved once as a person and once as a company to show which fields depend
    // on CustClass.
    void personAndCompany()
    {
        CustomerEntry e;
        e.post = QStringLiteral("営業部");
        e.tanto = QStringLiteral("佐藤");
        e.sexOption = 1;
        e.birthSpecified = true;
        e.birthday = QDate(1990, 2, 3);
        const QDateTime now(QDate(2026, 4, 1), QTime(9, 0, 5));
        // Looking columns up by name keeps the checks valid if saveColumns is reordered.
        auto col = [](const QVariantList &v, const char *c) {
            return v.at(saveColumns().indexOf(QLatin1String(c)));
        };

        e.classCompany = false;
        // As a person, department and contact are stored null, sex is kept as given, the birthday
        // is written as yyyy/MM/dd, and CustClass is 1.
        QVariantList p = saveValues(e, {}, 1, now, QStringLiteral("3"));
        QVERIFY(col(p, "Post").isNull());
        QVERIFY(col(p, "Tanto").isNull());
        QCOMPARE(col(p, "sex").toInt(), 1);
        QCOMPARE(col(p, "birthday").toString(), QStringLiteral("1990/02/03"));
        QCOMPARE(col(p, "CustClass").toInt(), 1);

        e.classCompany = true;
        // As a company, Post is kept, sex becomes 2 even though sexOption is 1, and the birthday
        // is null even though it is marked as specified.
        QVariantList c = saveValues(e, {}, 1, now, QStringLiteral("3"));
        QCOMPARE(col(c, "Post").toString(), QStringLiteral("営業部"));
        QCOMPARE(col(c, "sex").toInt(), 2);
        QVERIFY(col(c, "birthday").isNull());
        QCOMPARE(col(c, "CustClass").toInt(), 0);
        QCOMPARE(col(c, "Last_Chag").typeId(), QMetaType::LongLong);
        QCOMPARE(col(c, "NewDate").toString(), QStringLiteral("2026/04/01 09:00:05"));
        // Both saveColumns and the value list must have 35 entries so that the index lookups stay
        // aligned.
        QCOMPARE(saveColumns().size(), 35);
        QCOMPARE(c.size(), 35);
    }

    // A 29 February birthday counts as reached on 1 March in a non-leap year, not on 28 February.
    // The birthday itself counts as reached. A birth date later than today yields -1 and is not
    // clamped to zero.
    void age_data()
    {
        QTest::addColumn<QDate>("birthday");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("age");
        QTest::newRow("29 Feb on 28 Feb") << QDate(2000, 2, 29) << QDate(2027, 2, 28) << 26;
        QTest::newRow("29 Feb on 1 Mar") << QDate(2000, 2, 29) << QDate(2027, 3, 1) << 27;
        QTest::newRow("birthday itself") << QDate(1990, 5, 5) << QDate(2026, 5, 5) << 36;
        QTest::newRow("later this year") << QDate(2026, 12, 1) << QDate(2026, 4, 1) << -1;
    }
    void age()
    {
        QFETCH(QDate, birthday);
        QFETCH(QDate, today);
        QFETCH(int, age);
        QCOMPARE(ageOn(birthday, today), age);
    }

    void staffNames()
    {
        // staffName matches on the record's number. An unknown number such as 9 yields an empty
        // string.
        MasterList<ChagRec> list({ChagRec {1, QStringLiteral("管理者"), {}, {}, {}},
            ChagRec {3, QStringLiteral("鈴木"), {}, {}, {}}});
        QCOMPARE(staffName(3, list), QStringLiteral("鈴木"));
        QCOMPARE(staffName(9, list), QString());
    }

    void texts()
    {
        // Numbers are right-aligned to five characters with spaces, and wider numbers are not cut.
        QCOMPARE(resultNumberText(42), QStringLiteral("   42"));
        QCOMPARE(resultNumberText(123456), QStringLiteral("123456"));
        // Customer numbers are zero-padded to six digits.
        QCOMPARE(custNoLabel(42), QStringLiteral("000042"));
        QCOMPARE(memoDateText(QStringLiteral("2024/03/03 09:05:00")), QStringLiteral("2024/03/03 09:05"));
        QCOMPARE(memoDateText(QString()), QString());
        QCOMPARE(timestampText(QStringLiteral("2024/03/03")), QStringLiteral("2024/03/03 00:00:00"));
        // Seconds are dropped rather than rounded, so 09:05:59 gives 09:05.
        QCOMPARE(memoDateValue(QDate(2024, 3, 3), QTime(9, 5, 59)), QStringLiteral("2024/03/03 09:05"));
    }

    // The first two checks expect both keys unset: by default a new entry is not a prospect and is
    // a person. Non-numeric values fall back to those same defaults.
    void addDefaults()
    {
        QVERIFY(!defaultProspect());
        QVERIFY(defaultPerson());
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("Cust_Kubun"), QStringLiteral("1"));
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("Cust_Op"), QStringLiteral("0"));
        QVERIFY(defaultProspect());
        QVERIFY(!defaultPerson());
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("Cust_Kubun"), QStringLiteral("x"));
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("Cust_Op"), QStringLiteral("abc"));
        QVERIFY(!defaultProspect());
        QVERIFY(defaultPerson());
    }

    // Unset, the look-ups go to the public map and search service whose addresses have exactly
    // these paths and keys, so they work on a fresh install.
    void linksDefaultToThePublicService()
    {
        // links() saves overrides for these keys, and settings outlive a slot, so they are removed
        // here before testing the fallback.
        AppSettings::remove(QStringLiteral("SETUP"), QStringLiteral("MAP_URL"));
        AppSettings::remove(QStringLiteral("SETUP"), QStringLiteral("SEARCH_URL"));
        // Prefecture, city and address are joined with no separator and percent-encoded as UTF-8
        // after q=.
        QCOMPARE(
            mapAddress(QStringLiteral("東京都"), QStringLiteral("港区"), QStringLiteral("1"), true, true),
            QStringLiteral("https://www.google.co.jp/maps?sourceid=navclient&ie=UTF-8&hl=ja&rlz=&q=")
                + QStringLiteral("%E6%9D%B1%E4%BA%AC%E9%83%BD%E6%B8%AF%E5%8C%BA1"));
        QVERIFY(
            routeAddress(QStringLiteral("A"), QStringLiteral("B"), QDateTime(QDate(2024, 3, 9), QTime(14, 5)))
                .startsWith(QStringLiteral("https://www.google.co.jp/maps?ie=UTF8&f=d&dirflg=r&saddr=A")));
        QCOMPARE(webSearchAddress(QStringLiteral("ab")),
            QStringLiteral("https://www.google.co.jp/search?hl=ja&source=hp&q=ab"));
    }

    void links()
    {
        // Overrides replace only the host part; the paths and query keys stay the same.
        AppSettings::save(
            QStringLiteral("SETUP"), QStringLiteral("MAP_URL"), QStringLiteral("https://map.test"));
        AppSettings::save(
            QStringLiteral("SETUP"), QStringLiteral("SEARCH_URL"), QStringLiteral("https://sr.test"));
        QCOMPARE(mapAddress(QStringLiteral("東京都"), QStringLiteral("千代田区"),
                     QStringLiteral("丸の内１－１"), true, true),
            QStringLiteral("https://map.test/maps?sourceid=navclient&ie=UTF-8&hl=ja&rlz=&q=")
                + QStringLiteral("%E6%9D%B1%E4%BA%AC%E9%83%BD%E5%8D%83%E4%BB%A3%E7%94%B0%E5%8C%BA"
                                 "%E4%B8%B8%E3%81%AE%E5%86%85%EF%BC%91%EF%BC%8D%EF%BC%91"));
        // A blank address yields no link, even when prefecture and city are given.
        QCOMPARE(mapAddress(
                     QStringLiteral("東京都"), QStringLiteral("千代田区"), QStringLiteral("  "), true, true),
            QString());
        QCOMPARE(
            mapAddress(QStringLiteral("東京都"), QString(), QStringLiteral("1"), true, false), QString());
        // The date's slashes and the time's colon are percent-encoded, and the route is asked for
        // by departure time, sorted by time.
        QCOMPARE(routeAddress(
                     QStringLiteral("A"), QStringLiteral("B"), QDateTime(QDate(2024, 3, 9), QTime(14, 5))),
            QStringLiteral("https://map.test/maps?ie=UTF8&f=d&dirflg=r&saddr=A&daddr=B&date=2024%2F03%2F09"
                           "&time=14%3A05&ttype=dep&sort=time"));
        // Search text is not trimmed; its spaces become '+'. Text that is only blank yields no
        // link.
        QCOMPARE(webSearchAddress(QStringLiteral(" ab ")),
            QStringLiteral("https://sr.test/search?hl=ja&source=hp&q=+ab+"));
        QCOMPARE(webSearchAddress(QStringLiteral("  ")), QString());
        QCOMPARE(homePageAddress(QStringLiteral(" https://x.jp/ ")), QStringLiteral("https://x.jp/"));
        QCOMPARE(homePageAddress(QStringLiteral("www.x.jp")), QString());
        QCOMPARE(homePageAddress(QStringLiteral("HTTP://x.jp")), QString());
        // All of the trimmed text goes into the mailto path, so ?cc=, &body= and #frag do not
        // become a query or fragment that could add recipients or text.
        const QUrl m = mailtoAddress(QStringLiteral(" a?cc=b@x.jp&body=hi#frag "));
        QCOMPARE(m.scheme(), QStringLiteral("mailto"));
        QVERIFY(!m.hasQuery());
        QVERIFY(!m.hasFragment());
        QCOMPARE(m.path(), QStringLiteral("a?cc=b@x.jp&body=hi#frag"));
        QVERIFY(!mailtoAddress(QStringLiteral("  ")).isValid());
    }
};

TOLVA_TEST_MAIN(TestCustomerRules)
#include "tst_customerrules.moc"
