/*
 * Turns the data layer's open statuses and reader exceptions into message boxes. showDbOpenFailure
 * shows one box per failed status after restoring the cursor, and DBOpen, DBConnect and
 * DBFileCheck feed it. Each Get… reader runs through readOrBox, which connects first and turns a
 * ReaderError into its box and an empty result.
 */
#include "ui/DbBoxes.h"

#include "common/AppGlobals.h"
#include "common/MasterReaders.h"
#include "ui/ErrorBox.h"
#include "ui/Services.h"

#include <QApplication>
#include <QDir>

namespace tolva {

namespace {

void restoreCursor()
{
    // Override cursors stack, so each one is popped until none is left and the box shows the
    // normal pointer. Without a QApplication there is no cursor to restore.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
}

template <typename T, typename Read>
T readOrBox(QWidget *parent, Read read)
{
    // A failed connect shows its own box but does not stop the read, which may then throw and show
    // a second box.
    DBConnect(parent);
    try {
        return read();
    } catch (const ReaderError &e) {
        showReaderError(parent, e);
        // A value-initialized T: for a MasterList, a list with no element.
        return T {};
    }
}

} // namespace

void showDbOpenFailure(QWidget *parent, DbOpenStatus status)
{
    if (status == DbOpenStatus::Opened)
        return;
    restoreCursor();
    if (status == DbOpenStatus::Missing) {
        Services::messages().warning(parent, globals().appTitle + QStringLiteral("(ＤＢ参照チェック)"),
            QStringLiteral("データベースを参照できません。サーバーの状態を確認してください。"));
        return;
    }
    if (status == DbOpenStatus::Busy) {
        Services::messages().warning(parent, globals().appTitle,
            QStringLiteral("データベースが他のパソコンで使用中です。しばらくしてから再度実行してください。"));
        return;
    }
    if (status == DbOpenStatus::ReadOnly) {
        Services::messages().critical(parent, globals().appTitle,
            QStringLiteral("データベースファイルに書き込めません。\r\n%1\r\n"
                           "ファイルとフォルダのアクセス権を確認してください。")
                .arg(QDir::toNativeSeparators(globals().dbPath)));
        return;
    }
    // Every other status ends in the recognition error box.
    Services::messages().critical(parent, QStringLiteral("データベース認識エラー"),
        QStringLiteral("データベースファイルを認識できません。\r\n"
                       "データベースが破損している可能性があります。\r\n"
                       "バックアップをされていましたら、バックアップファイルを復元してください。"));
}

void DBOpen(QWidget *parent)
{
    // The status that open() returns goes straight to the box; Opened shows nothing.
    showDbOpenFailure(parent, db().open());
}

void DBConnect(QWidget *parent)
{
    showDbOpenFailure(parent, db().connect());
}

bool DBFileCheck(QWidget *parent)
{
    // A missing file is reported as DbOpenStatus::Missing, so it shows the same warning as a
    // failed open.
    if (db().fileCheck())
        return true;
    showDbOpenFailure(parent, DbOpenStatus::Missing);
    return false;
}

void showCounterFailure(QWidget *parent, CounterKind kind)
{
    Services::messages().critical(parent, globals().appTitle, counterFailureText(kind));
}

CompInfo GetCompInfo(QWidget *parent)
{
    return readOrBox<CompInfo>(parent, readCompInfo);
}
MstVer GetMstVer(QWidget *parent)
{
    return readOrBox<MstVer>(parent, readMstVer);
}
MasterList<GyoDaiRec> GetGyoDaiList(QWidget *parent)
{
    return readOrBox<MasterList<GyoDaiRec>>(parent, readGyoDaiList);
}
MasterList<GyoChuRec> GetGyoChuList(QWidget *parent)
{
    return readOrBox<MasterList<GyoChuRec>>(parent, readGyoChuList);
}
MasterList<GyoRec> GetGyoList(QWidget *parent)
{
    return readOrBox<MasterList<GyoRec>>(parent, readGyoList);
}
MasterList<UsedGyoChuRec> GetUsedGyoChuList(QWidget *parent)
{
    return readOrBox<MasterList<UsedGyoChuRec>>(parent, readUsedGyoChuList);
}
MasterList<TodoRec> GetTodoList(QWidget *parent)
{
    return readOrBox<MasterList<TodoRec>>(parent, readTodoList);
}
MasterList<ShikuRec> GetShikuList(QWidget *parent)
{
    return readOrBox<MasterList<ShikuRec>>(parent, readShikuList);
}
MasterList<ChagRec> GetChagList(QWidget *parent)
{
    return readOrBox<MasterList<ChagRec>>(parent, readChagList);
}

} // namespace tolva
