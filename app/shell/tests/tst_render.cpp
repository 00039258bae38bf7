// Screenshots of the login window and the main menu: their Japanese captions are drawn with
// the IPA fonts (no missing glyphs), and the pictures are kept as PNG for a look.
#include "TestWindows.h"

#include "common/AppSettings.h"
#include "common/Database.h"
#include "shell/F00_Login.h"
#include "shell/F02_MainMenu.h"
#include "shell/F30_SYSTEM_MENU.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QLabel>

#include <cmath>

using namespace tolva;
using namespace tolva::shell;

namespace {

// Reads a label's text and otherwise the text of the widget taken as a button; setTextOf writes
// the same property, so the pair can blank a caption and put it back.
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

// Counts the positions whose colours differ, walking the size of the first image; callers compare
// two grabs of one widget, so both images have the same size.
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
    // The ranges cover hiragana, katakana and the common CJK ideographs, so a caption of only
    // Latin letters or digits fails here.
    QVERIFY2(caption.contains(QRegularExpression(QStringLiteral("[\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]"))),
        qPrintable(caption));
    // QFontInfo names the family actually matched, not the one requested, so a fallback to another
    // font fails even when an IPA family was asked for.
    QVERIFY2(QFontInfo(w->font()).family().startsWith(QStringLiteral("IPA")),
        qPrintable(QFontInfo(w->font()).family()));
    const QFontMetrics metrics(w->font());
    // Blanks draw nothing and are skipped; every other character must have a glyph in the widget's
    // font.
    for (const QChar c : caption)
        QVERIFY2(c.isSpace() || metrics.inFont(c), qPrintable(caption + QStringLiteral(": ") + c));

    const QImage with = w->grab().toImage();
    // The caption is drawn once with its text and once blank, then restored before the check, so a
    // failure leaves the widget as it was.
    setTextOf(w, QString());
    const QImage without = w->grab().toImage();
    setTextOf(w, caption);
    // The threshold grows with the caption: a four-character caption must change more than 60
    // pixels.
    QVERIFY2(differingPixels(with, without) > 15 * caption.size(), name);
}

// Linearises each sRGB channel (gamma 2.4 above the small linear segment) and weights them, so
// white gives 1 and black gives 0.
double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Contrast ratio (1 to 21) of a control's caption: between the colour the caption covers (the
// face) and the drawn caption pixel that differs most from it.
double captionContrast(QWidget *w)
{
    const QImage with = w->grab().toImage();
    const QString caption = textOf(w);
    setTextOf(w, QString());
    const QImage without = w->grab().toImage();
    setTextOf(w, caption);
    // The ratio of two equal colours is 1, so a caption that changes no pixel reports 1.
    double best = 1;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) == without.pixel(x, y))
                continue;
            const double l = luminance(QColor(with.pixel(x, y)));
            const double lf = luminance(QColor(without.pixel(x, y)));
            // For black text on white, (1 + 0.05) / (0 + 0.05) gives 21, the top of the range; the
            // lighter luminance always goes on top.
            best = qMax(best, (qMax(l, lf) + 0.05) / (qMin(l, lf) + 0.05));
        }
    return best;
}

void savePicture(QWidget *w, const QString &file)
{
    const QImage picture = w->grab().toImage();
    QVERIFY(!picture.isNull());
    // Pictures go to test-output under the directory named by TOLVA_BINARY_DIR, which is created
    // if it is missing.
    QDir().mkpath(qEnvironmentVariable("TOLVA_BINARY_DIR") + QStringLiteral("/test-output"));
    QVERIFY(picture.save(qEnvironmentVariable("TOLVA_BINARY_DIR") + QStringLiteral("/test-output/") + file));
    // Not one colour: the window drew its contents.
    QSet<QRgb> colours;
    // Every third pixel in each direction is sampled, and more than 20 distinct colours count as
    // drawn contents.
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
        // The family may be listed under its English or its Japanese name, and either one
        // satisfies the check.
        const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
        QVERIFY2(japanese.contains(QStringLiteral("IPAexGothic"))
                || japanese.contains(QStringLiteral("IPAexゴシック")),
            "IPAex Gothic is not installed");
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
        // The company row and the notice are written to the fixture database before the menu
        // loads, so the menu reads them.
        db().exec(BoundSql(QStringLiteral("UPDATE M_Comp SET initFlg = 1")));
        // A notice published on the injected today, so that its count line is drawn too.
        db().exec(
            BoundSql(QStringLiteral("INSERT INTO T_Note_Main (NoteNo, OpenDate, OpenFlg) VALUES (1, ?, 0)"),
                {services.clock.current.date().toString(QStringLiteral("yyyy/MM/dd"))}));
        globals().loginChagCD = QStringLiteral("1");
        // Lbl_ChagName is checked as a caption below, so the name given here is Japanese.
        globals().loginChagName = QStringLiteral("管理者");
        F02_MainMenu menu;
        // load reports failure as false, and the test stops there instead of drawing an empty
        // menu.
        QVERIFY(menu.load());
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        savePicture(&menu, QStringLiteral("F02_MainMenu.png"));
        for (const char *name : {"Lbl_Title", "Lbl_ChagName", "lbl_infomation", "Cmd_Cust", "Cmd_SR",
                 "Cmd_Schedule", "Cmd_Set", "lbl_ren_cnt"})
            checkCaption(&menu, name);
    }

    // The help button reads clearly on its face, and the notice line stays on one line.
    void settingsMenu()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        F30_SYSTEM_MENU settings;
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        savePicture(&settings, QStringLiteral("F30_SYSTEM_MENU.png"));
        for (const char *name : {"Cmd_HELP", "Lbl_GyoInfo", "lbl_Title", "Cmd_Comp", "Cmd_Net"})
            checkCaption(&settings, name);
        auto *help = settings.findChild<QWidget *>(QStringLiteral("Cmd_HELP"));
        // A contrast of at least 4.5 between the help button's face and its caption is required.
        const double contrast = captionContrast(help);
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));

        auto *notice = settings.findChild<QLabel *>(QStringLiteral("Lbl_GyoInfo"));
        QVERIFY(!notice->wordWrap());
        // With word wrap off, the text's width at the label's font must fit inside the contents
        // rectangle, or the line would be clipped.
        QVERIFY2(notice->fontMetrics().horizontalAdvance(notice->text()) <= notice->contentsRect().width(),
            qPrintable(QString::number(notice->fontMetrics().horizontalAdvance(notice->text()))));
        // The label's right edge must also lie inside the window, so the whole line is visible.
        QVERIFY(notice->geometry().right() < settings.width());
    }
};

TOLVA_TEST_MAIN(TestRender)
#include "tst_render.moc"
