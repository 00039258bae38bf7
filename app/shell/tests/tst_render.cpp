// Screenshots of the login window and the main menu: their Japanese captions are drawn with
// the IPA fonts (no missing glyphs), and the pictures are kept as PNG for a look.
#include "TestWindows.h"

#include "common/AppSettings.h"
#include "common/Database.h"
#include "shell/F00_Login.h"
#include "shell/F02_MainMenu.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QLabel>

using namespace tolva;
using namespace tolva::shell;

namespace {

QString textOf(QWidget *w)
{
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    return qobject_cast<QAbstractButton *>(w)->text();
}

void setTextOf(QWidget *w, const QString &t)
{
    if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(t);
    else
        qobject_cast<QAbstractButton *>(w)->setText(t);
}

int differingPixels(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The control's caption is Japanese, its font is an IPA font holding every character, and
// drawing the caption changes a fair number of pixels (no empty boxes, no blank).
void checkCaption(QWidget *window, const char *name)
{
    auto *w = window->findChild<QWidget *>(QLatin1String(name));
    QVERIFY2(w, name);
    const QString caption = textOf(w);
    QVERIFY2(caption.contains(QRegularExpression(QStringLiteral("[\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]"))),
             qPrintable(caption));
    QVERIFY2(QFontInfo(w->font()).family().startsWith(QStringLiteral("IPA")),
             qPrintable(QFontInfo(w->font()).family()));
    const QFontMetrics metrics(w->font());
    for (const QChar c : caption)
        QVERIFY2(c.isSpace() || metrics.inFont(c), qPrintable(caption + QStringLiteral(": ") + c));

    const QImage with = w->grab().toImage();
    setTextOf(w, QString());
    const QImage without = w->grab().toImage();
    setTextOf(w, caption);
    QVERIFY2(differingPixels(with, without) > 15 * caption.size(), name);
}

void savePicture(QWidget *w, const QString &file)
{
    const QImage picture = w->grab().toImage();
    QVERIFY(!picture.isNull());
    QDir().mkpath(qEnvironmentVariable("TOLVA_BINARY_DIR") + QStringLiteral("/test-output"));
    QVERIFY(picture.save(qEnvironmentVariable("TOLVA_BINARY_DIR") + QStringLiteral("/test-output/") + file));
    // Not one colour: the window drew its contents.
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            colours.insert(picture.pixel(x, y));
    QVERIFY(colours.size() > 20);
}

} // namespace

class TestRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
        QVERIFY2(japanese.contains(QStringLiteral("IPAPGothic")) || japanese.contains(QStringLiteral("IPAGothic")),
                 "the IPA Gothic fonts are not installed");
    }

    void cleanup() { test::closeShellWindows(); }

    void loginWindow()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        test::FixtureDb fx;
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("INIT"), QStringLiteral("1"));
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("DBPATH"), fx.path());
        F00_Login login;
        login.load();
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        savePicture(&login, QStringLiteral("F00_Login.png"));
        for (const char *name : {"lbl_ID", "lbl_Pass", "cmd_Login", "cmd_DBview", "lbl_Info_F", "lbl_Banner"})
            checkCaption(&login, name);
    }

    void mainMenu()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        test::FixtureDb fx;
        db().exec(BoundSql(QStringLiteral("UPDATE M_Comp SET initFlg = 1")));
        // A notice published on the injected today, so that its count line is drawn too.
        db().exec(BoundSql(QStringLiteral("INSERT INTO T_Note_Main (NoteNo, OpenDate, OpenFlg) VALUES (1, ?, 0)"),
                           {services.clock.current.date().toString(QStringLiteral("yyyy/MM/dd"))}));
        globals().loginChagCD = QStringLiteral("1");
        globals().loginChagName = QStringLiteral("管理者");
        F02_MainMenu menu;
        QVERIFY(menu.load());
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        savePicture(&menu, QStringLiteral("F02_MainMenu.png"));
        for (const char *name : {"Lbl_Title", "Lbl_ChagName", "lbl_infomation", "Cmd_Cust", "Cmd_SR",
                                 "Cmd_Schedule", "Cmd_Set", "lbl_ren_cnt"})
            checkCaption(&menu, name);
    }
};

TOLVA_TEST_MAIN(TestRender)
#include "tst_render.moc"
