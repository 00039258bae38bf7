/*
 * Checks the password helpers. hashPassword gives salted values that isPasswordHash recognises.
 * verifyPassword ignores surrounding blanks and letter case, and never accepts a stored value that
 * is not an argon2id hash. randomToken draws only from the alphabet it is given.
 */
#include "common/PasswordHash.h"
#include "testsupport/TestMain.h"

#include <QSet>

using namespace tolva;

class TestPasswordHash : public QObject
{
    Q_OBJECT

private slots:
    void hashIsSaltedArgon2idAndCaseInsensitive()
    {
        // "  abc123 " and "ABC123" hash differently because of the salt. Each still verifies with
        // other spacing and case, so the input is trimmed and case-folded before hashing.
        const QString h1 = hashPassword(QStringLiteral("  abc123 "));
        const QString h2 = hashPassword(QStringLiteral("ABC123"));
        QVERIFY(isPasswordHash(h1));
        QVERIFY(h1 != h2); // salted
        QVERIFY(verifyPassword(QStringLiteral("abc123"), h1));
        QVERIFY(verifyPassword(QStringLiteral(" Abc123"), h2));
        QVERIFY(!verifyPassword(QStringLiteral("abc124"), h1));
        // An empty password never verifies.
        QVERIFY(!verifyPassword(QString(), h1));
    }

    void clearOrBrokenValuesNeverVerify_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("clear text") << "ABC123";
        QTest::newRow("empty") << "";
        // A well-formed argon2i value is rejected, as are clear text, an empty value and a cut-off
        // argon2id header.
        QTest::newRow("argon2i") << "$argon2i$v=19$m=4096,t=3,p=1$c2FsdA$aGFzaA";
        QTest::newRow("truncated") << "$argon2id$v=19$m=65536";
    }
    void clearOrBrokenValuesNeverVerify()
    {
        QFETCH(QString, stored);
        // Using the stored value as the password too shows that a clear-text column cannot verify
        // against itself.
        QVERIFY(!verifyPassword(stored, stored));
    }

    void randomTokenUsesOnlyTheAlphabet()
    {
        QSet<QString> seen;
        for (int i = 0; i < 50; ++i) {
            const QString t = randomToken(8, upperAlnumAlphabet());
            QCOMPARE(t.size(), 8);
            for (QChar c : t)
                QVERIFY(upperAlnumAlphabet().contains(c));
            seen.insert(t);
        }
        // 50 tokens of 8 characters. More than 45 distinct values allows for a few chance repeats.
        QVERIFY(seen.size() > 45);
        // A one-character alphabet makes the result fixed, five copies of that character.
        QCOMPARE(randomToken(5, QStringLiteral("x")), QStringLiteral("xxxxx"));
    }
};

TOLVA_TEST_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
