#pragma once
#include "CustomerFixture.h"
#include "common/WindowOpener.h"
#include "customer/CustomerWindows.h"
#include "customer/F01_CUST_MAIN.h"
#include "ui/WindowRegistry.h"

#include "common/AppGlobals.h"
#include "common/MasterCache.h"
#include "namematch/KanjiTbl.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

// A database, the master caches and the scripted services for one customer-window test.
namespace tolva::customer::test {

// Opens the registered windows as the shell does, records each opening and lets the test
// act on a window once it is shown (a modal one must be closed there).
class TestOpener : public WindowOpener
{
public:
    TestOpener() { WindowOpener::set(this); }
    ~TestOpener() override { WindowOpener::set(nullptr); }

    QStringList opened;
    std::function<void(QWidget *)> onShown;

    WindowResult open(const QString &name, const WindowRequest &request) override
    {
        WindowResult result;
        if (request.selCustNo)
            globals().selCustNo = *request.selCustNo;
        if (request.custSubWinFlg)
            globals().custSubWinFlg = *request.custSubWinFlg;
        if (request.rirekiKind)
            globals().rirekiKind = *request.rirekiKind;
        QWidget *w = WindowRegistry::create(name, request.parent);
        if (!w)
            return result;
        opened << name;
        result.opened = true;
        w->setAttribute(Qt::WA_DeleteOnClose);
        if (!request.modal) {
            w->show();
            result.window = w;
            if (onShown)
                onShown(w);
            return result;
        }
        QPointer<QWidget> guard(w);
        QEventLoop loop;
        QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        if (onShown)
            QTimer::singleShot(0, w, [this, w] { onShown(w); });
        if (guard)
            loop.exec();
        result.custUpdFlg = globals().custUpdFlg;
        return result;
    }
};

struct WindowFixture
{
    tolva::test::ScopedServices services;
    TestOpener opener;
    tolva::test::FixtureDb db;

    WindowFixture()
    {
        useTestSession();
        // The staff table holds the listed staff too: lock holders are named from it.
        tolva::test::FixtureDb::insert(
            QStringLiteral("M_Chag"), {{"ChagCD", 3}, {"ChagName_Kanji", QStringLiteral("鈴木")}});
        services.clock.current = QDateTime(QDate(2026, 4, 1), QTime(9, 30, 15));
    }

    // The login, windows and master lists of a test; also for a second copy of a test program
    // that works on the fixture's file as another PC.
    static void useTestSession()
    {
        initKanjiTable();
        registerWindows();
        globals().loginChagCD = QStringLiteral("1");
        globals().custSubWinFlg = 0;
        globals().custUpdFlg = 0;
        globals().selCustNo = 0;
        MasterCache &m = masterCache();
        m.todoList
            = MasterList<TodoRec>({{"13", QStringLiteral("東京都")}, {"27", QStringLiteral("大阪府")}});
        m.shikuList
            = MasterList<ShikuRec>({{"13", QStringLiteral("東京都"), "13101", QStringLiteral("千代田区")},
                {"13", QStringLiteral("東京都"), "13102", QStringLiteral("中央区")},
                {"27", QStringLiteral("大阪府"), "27128", QStringLiteral("大阪市中央区")}});
        m.gyoChuList = MasterList<GyoChuRec>({{1, QStringLiteral("小売業"), QStringLiteral("衣料品小売")},
            {2, QStringLiteral("小売業"), QStringLiteral("食料品小売")}});
        m.chagList = MasterList<ChagRec>(
            {{1, QStringLiteral("管理者"), {}, {}, {}}, {3, QStringLiteral("鈴木"), {}, {}, {}}});
        m.freeItemLabel = QStringLiteral("フリー項目");
        m.compInfo = {};
    }

    // A window of the role the globals name; deleted at the end of the test.
    std::unique_ptr<F01_CUST_MAIN> full()
    {
        globals().custSubWinFlg = 0;
        return std::make_unique<F01_CUST_MAIN>();
    }
    std::unique_ptr<F01_CUST_MAIN> one(long custNo)
    {
        globals().custSubWinFlg = 1;
        globals().selCustNo = custNo;
        auto w = std::make_unique<F01_CUST_MAIN>();
        globals().custSubWinFlg = 0;
        return w;
    }
    std::unique_ptr<F01_CUST_MAIN> popup(int flag, long custNo, const QString &number = {})
    {
        globals().custSubWinFlg = 0;
        globals().selCustNo = custNo;
        F01_CUST_MAIN::setNextPopupRole(flag, number);
        return std::make_unique<F01_CUST_MAIN>();
    }
};

// Every live customer by number: the statement the full window runs after a search.
inline BoundSql allCustomers()
{
    return BoundSql(QStringLiteral("SELECT CustNo AS CustNo1, COALESCE(CompName_Kana,'') AS CompName_Kana1,"
                                   " COALESCE(CompName_Kanji,'') AS CompName_Kanji1 FROM T_CUST_MAIN"
                                   " WHERE DelDate IS NULL ORDER BY CustNo"));
}

template <typename T = QWidget>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

inline void click(QWidget *w, const char *name)
{
    QTest::mouseClick(child<QAbstractButton>(w, name), Qt::LeftButton);
}

// Answers the next modal dialog (not a message box) by closing it once it is shown.
inline void closeNextDialog()
{
    QTimer::singleShot(0, [] {
        if (QWidget *m = QApplication::activeModalWidget())
            m->close();
    });
}

// Shows the window and makes it the active one, so focus and keys reach its controls. A test on a
// real X server beside a busy machine gives the window manager longer than Qt's default.
inline bool activate(QWidget *w, int timeoutMs = 5000)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w, timeoutMs);
}

} // namespace tolva::customer::test
