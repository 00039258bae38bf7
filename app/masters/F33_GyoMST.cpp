/*
 * Compares the five distributed masters (three industry levels, prefectures, municipalities) with
 * the versions listed on the update server and replaces the stale ones. The rows of the window
 * follow the order of MasterDownload::masters(), and the index into lbl_date, lbl_state and PB1 is
 * that row number. UpdateMasterData fetches the version page and decides per row with
 * MasterDownload::staleness. It calls GetMstData for each stale row, which downloads the file and
 * runs MasterDownload::replace while driving that row's progress bar. It then records the versions
 * of the replaced rows and reloads the cached lists. m_running blocks a second run and keeps the
 * window open while a run is in progress.
 */
#include "masters/F33_GyoMST.h"

#include "common/AppGlobals.h"
#include "common/ErrorText.h"
#include "common/MasterCache.h"
#include "common/UpdateServer.h"
#include "common/UrlText.h"
#include "common/VersionPage.h"
#include "masters/MasterDownload.h"
#include "ui/DbBoxes.h"
#include "ui/ErrorBox.h"
#include "ui/Look.h"
#include "ui/Services.h"
#include "ui/WindowChrome.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

namespace tolva {

namespace {
// setState recognises the error state by comparing against this exact text, so every error row
// must be set with kError and not with an equal literal.
const QString kError = QStringLiteral(" 取得時にエラーが発生しました。");
}

F33_GyoMST::F33_GyoMST(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F33_GyoMST"));
    setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    m_chrome = new WindowChrome(this,
        {.screenName = QStringLiteral("マスタデータ更新"),
            .title = QStringLiteral("マスタデータ更新"),
            .helpPage = QStringLiteral("help/es.html#es0103"),
            .closeTip = QStringLiteral("マスタデータ更新画面を閉じます。"),
            .width = 700,
            .height = 420,
            .background = 0xE4DCCB});
    m_chrome->Image1->setToolTip(
        QStringLiteral("クリックしますと、TOLVA顧客管理システムのホームページにジャンプします。"));
    const int w = width();
    int y = m_chrome->contentTop() + 8;
    auto *info = new QLabel(QStringLiteral("業種データ、地域データを更新します。他のパソコンで顧客管理を使用"
                                           "していないことを確認してください。"),
        this);
    info->setObjectName(QStringLiteral("Lbl_Info"));
    info->setGeometry(10, y, w - 20, 36);
    info->setWordWrap(true);
    setBackground(info, vbColor(0xC0FFFF));
    info->setContentsMargins(4, 0, 4, 0); // the text clear of the note's edge
    y += 44;

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Pic1"));
    panel->setGeometry(10, y, w - 20, 230);
    setBackground(panel, vbColor(0xE0E0E0));
    // The third column takes what is left of the panel: 700 − 20 − 8 − 170 − 230 = 272.
    const int c1 = 170, c2 = 230, c3 = w - 20 - 8 - c1 - c2;
    const char *heads[] = {"lbl_title1", "lbl_title2", "lbl_title3"};
    const QString texts[] = {QStringLiteral("マスタデータ種別"),
        QStringLiteral("最終取得マスタファイル更新日"), QStringLiteral("処理状況")};
    const int xs[] = {4, 4 + c1, 4 + c1 + c2};
    const int ws[] = {c1, c2, c3};
    for (int i = 0; i < 3; ++i) {
        auto *h = new QLabel(texts[i], panel);
        h->setObjectName(QString::fromLatin1(heads[i]));
        h->setGeometry(xs[i], 4, ws[i] - 2, 24);
        h->setAlignment(Qt::AlignCenter);
        setBackground(h, vbColor(0x000080));
        setTextColor(h, vbColor(0xE0E0E0));
    }
    // The date column is filled once here from the cached versions.
    const MstVer &stored = masterCache().mstVer;
    for (int row = 0; row < 5; ++row) {
        // Rows sit 30 apart from y 32, so the last row (row 4) starts at 152 and ends at 178,
        // clear of the button at 186.
        const int ry = 32 + row * 30;
        auto *name = new QLabel(MasterDownload::masters().at(row).caption, panel);
        name->setObjectName(QStringLiteral("lbl_name_%1").arg(row));
        name->setGeometry(xs[0], ry, ws[0] - 2, 26);
        auto *date = new QLabel(panel);
        date->setObjectName(QStringLiteral("lbl_date_%1").arg(row));
        date->setGeometry(xs[1], ry, ws[1] - 2, 26);
        date->setAlignment(Qt::AlignCenter);
        const QString version = MasterDownload::storedVersion(stored, row);
        // An empty stored version leaves the cell blank rather than showing the suffix alone.
        date->setText(version.isEmpty() ? QString() : version + QStringLiteral(" 配付版"));
        auto *state = new QLabel(panel);
        state->setObjectName(QStringLiteral("lbl_state_%1").arg(row));
        state->setGeometry(xs[2], ry, ws[2] - 2, 26);
        auto *bar = new QProgressBar(panel);
        bar->setObjectName(QStringLiteral("PB1_%1").arg(row));
        // The bar sits inside the right end of the state cell, 110 pixels from its edge, and stays
        // hidden until a fetch starts for that row.
        bar->setGeometry(xs[2] + ws[2] - 110, ry + 4, 100, 18);
        bar->setTextVisible(false);
        bar->hide();
        lbl_date << date;
        lbl_state << state;
        PB1 << bar;
    }
    Cmd_DATAGet = new QPushButton(QStringLiteral("マスタデータ更新"), panel);
    Cmd_DATAGet->setObjectName(QStringLiteral("Cmd_DATAGet"));
    Cmd_DATAGet->setGeometry((w - 20 - 200) / 2, 186, 200, 36);
    Cmd_DATAGet->setFont(uiFont(10, true));
    Cmd_DATAGet->setToolTip(QStringLiteral("マスタデータをインターネット経由で更新します。"));
    Cmd_DATAGet->setAutoDefault(false);
    setBackground(Cmd_DATAGet, vbColor(0xFFC0C0));
    // The button is not wrapped in guarded(): UpdateMasterData catches its own failures and
    // reports them.
    connect(Cmd_DATAGet, &QPushButton::clicked, this, [this] { UpdateMasterData(); });
    centreOnScreen(this);
}

// Hides the row's bar only for kError. repaint() paints at once instead of scheduling a paint, so
// each row's state shows while the run goes on.
void F33_GyoMST::setState(int row, const QString &text)
{
    lbl_state.at(row)->setText(text);
    // The error text takes the whole cell: a bar left from the failed fetch would lie over it.
    if (text == kError)
        PB1.at(row)->hide();
    lbl_state.at(row)->repaint();
}

void F33_GyoMST::closeEvent(QCloseEvent *event)
{
    // A fetch keeps the window alive while it waits: it cannot go away under the run.
    if (m_running) {
        // Ignoring the event keeps the window open during a run. reject() below covers Escape the
        // same way.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void F33_GyoMST::reject()
{
    // While a run is active, Escape and reject() do nothing.
    if (!m_running)
        QDialog::reject();
}

// Fetches this row's file from the update folder and loads it with a progress bar. The scope guard
// restores the cursor on every exit, including an exception.
bool F33_GyoMST::GetMstData(int row)
{
    const MasterDownload::Master &m = MasterDownload::masters().at(row);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto normal = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    try {
        const QString text = GetUrlText(updateFolder() + m.file);
        // An empty answer shows the connection warning and returns false before the row is
        // touched; the caller then marks the row with kError.
        if (text.isEmpty()) {
            Services::messages().show(this, QMessageBox::Warning, QStringLiteral("マスタデータの取得"),
                QStringLiteral("マスタデータの取得ができませんでした。\n"
                               "インターネットへの接続を確認して再度実行してください。\n"
                               "※セキュリティソフトの確認などをお願いいたします。"),
                QMessageBox::Ok, QMessageBox::Ok);
            return false;
        }
        const QString before = lbl_state.at(row)->text();
        const bool barHidden = PB1.at(row)->isHidden();
        // Until it is dismissed, this guard puts back the row's earlier text and bar visibility on
        // any exit, whether a refused load or an exception.
        auto waitedOut = qScopeGuard([this, row, before, barHidden] {
            PB1.at(row)->setHidden(barHidden);
            setState(row, before);
        });
        setState(row, QStringLiteral(" 更新中..."));
        QProgressBar *bar = PB1.at(row);
        // The range 0..1 at 0 shows an empty bar before the first callback. Each callback then
        // sets the maximum to the total and the value to the rows done so far, for example (1,3),
        // (2,3), (3,3).
        bar->setRange(0, 1);
        bar->setValue(0);
        bar->show();
        const auto result = MasterDownload::replace(row, text, [bar](int done, int total) {
            bar->setMaximum(total);
            bar->setValue(done);
        });
        if (result != MasterDownload::Load::Replaced)
            return false;
        waitedOut.dismiss();
        bar->setValue(bar->maximum());
        setState(row, QStringLiteral(" 更新しました。"));
        return true;
    } catch (...) {
        // Another PC using the data ends the run (the row as it was); any other failure is
        // this master's only.
        if (lockWaitEnd(std::current_exception()) != LockWaitEnd::None)
            throw;
        return false;
    }
}

void F33_GyoMST::UpdateMasterData()
{
    // A click that arrives during a run is ignored. The guard below clears the flag on every
    // return and exception path.
    if (m_running)
        return;
    m_running = true;
    const auto done = qScopeGuard([this] { m_running = false; });
    auto &boxes = Services::messages();
    const auto boxE = [&] {
        boxes.show(this, QMessageBox::Warning, QStringLiteral("マスタ更新エラー"),
            QStringLiteral("ネットワークエラーが発生しました。インターネットとの接続を確認してください。"),
            QMessageBox::Ok, QMessageBox::Ok);
    };
    const QString folder = updateFolder();
    // An empty folder stops the run before any network call is made.
    if (folder.isEmpty()) {
        // Not a network failure: nothing names the server yet, which the office user does not
        // set up themselves.
        boxes.information(this, QStringLiteral("マスタデータ取得"),
            QStringLiteral("マスタデータの取得先（更新サーバーのアドレス）が、"
                           "このパソコンに設定されていません。\n"
                           "このシステムを設置したシステム担当者に、取得先の設定を依頼してください。"));
        return;
    }
    QString page;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The two failure shapes get different boxes: a thrown transfer shows boxE and leaves the rows
    // alone, while an empty page shows the critical box and marks all five rows with kError.
    try {
        page = GetUrlText(folder + QStringLiteral("ver_info.html"));
    } catch (...) {
        // Type A raises a transfer that fails (no connection, unknown host, time-out); Types B
        // and C give the empty page instead.
        QApplication::restoreOverrideCursor();
        boxE();
        return;
    }
    QApplication::restoreOverrideCursor();
    if (page.isEmpty()) {
        boxes.critical(this, QStringLiteral("データ取得エラー"),
            QStringLiteral("ネットワークエラー。ネットワークが切断されている可能性があります。"));
        for (int row = 0; row < 5; ++row)
            setState(row, kError);
        return;
    }
    QStringList values;
    // The first master missing from the page stops the whole run, with only that row marked.
    // Nothing is downloaded and none of the collected values is used.
    for (int row = 0; row < 5; ++row) {
        const auto value = versionPageEntry(page, MasterDownload::masters().at(row).file);
        if (!value) {
            boxes.critical(this, QStringLiteral("データ取得エラー"),
                QStringLiteral(
                    "バージョン情報が取得できませんでした。ネットワークが切断されている可能性があります。"));
            setState(row, kError);
            return;
        }
        values << *value;
    }
    QVector<bool> stale(5, false);
    // Only Stale rows are downloaded. Current rows get the "not distributed" note, and a page
    // value that does not parse marks only its own row while the other rows go on.
    for (int row = 0; row < 5; ++row) {
        switch (MasterDownload::staleness(
            MasterDownload::storedVersion(masterCache().mstVer, row), values.at(row))) {
        case MasterDownload::Staleness::Stale:
            stale[row] = true;
            break;
        case MasterDownload::Staleness::Current:
            setState(row, QStringLiteral(" 最新版は配付されていません。"));
            break;
        case MasterDownload::Staleness::BadPageValue:
            setState(row, kError);
            break;
        }
    }
    // With nothing stale, the run ends here and writes nothing to the database.
    if (!stale.contains(true)) {
        boxes.information(this, QStringLiteral("マスタデータ取得"),
            QStringLiteral("現在、データベースには最新のデータが登録されています。"));
        return;
    }
    QVector<bool> replaced(5, false);
    try {
        // A row that fails is marked and the loop moves on. storeVersions records only the rows
        // that were replaced, so a failed row keeps its old version and counts as stale on the
        // next run.
        for (int row = 0; row < 5; ++row) {
            if (!stale[row])
                continue;
            replaced[row] = GetMstData(row);
            if (!replaced[row])
                setState(row, kError);
        }
        // An exception from GetMstData skips this call, so rows replaced earlier in the same run
        // keep their old recorded version and are fetched again next time.
        MasterDownload::storeVersions(values, replaced);
    } catch (...) {
        // A wait for another PC that ran out or was given up is no network failure.
        if (lockWaitEnd(std::current_exception()) != LockWaitEnd::None)
            showFailure(this, QStringLiteral("F33_GyoMST"), QStringLiteral("UpdateMasterData"),
                std::current_exception());
        else
            boxE();
        return;
    }
    // After the writes, the five cached lists are reloaded from the database through the Get*List
    // calls.
    auto &cache = masterCache();
    cache.gyoDaiList = GetGyoDaiList(this);
    cache.gyoChuList = GetGyoChuList(this);
    cache.gyoList = GetGyoList(this);
    cache.todoList = GetTodoList(this);
    cache.shikuList = GetShikuList(this);
    boxes.information(this, QStringLiteral("マスタデータ更新完了"),
        QStringLiteral("マスタデータの更新が完了しました。\n顧客管理システムを再起動してください。"));
    // The button stays disabled after a completed run, because the message asks for a restart.
    // m_running is still cleared by the guard when the method returns.
    Cmd_DATAGet->setEnabled(false);
}

} // namespace tolva
