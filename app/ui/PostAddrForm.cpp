/*
 * Fills an address form from its zip box. The box text becomes a look-up code and the postal
 * master is searched. The prefecture, city and town then go into the other controls inside a
 * guarded call that reports failures under the window and procedure parsed from errorTitle. A
 * property on each window records whether the missing-master notice has been shown.
 */
#include "ui/PostAddrForm.h"

#include "common/AppGlobals.h"
#include "common/ZipLookup.h"
#include "ui/ErrorBox.h"
#include "ui/ScreenRoutines.h"
#include "ui/Services.h"

#include <QComboBox>
#include <QLineEdit>

namespace tolva {

namespace {
const char *const kZipMissingSaid = "tolvaZipMissingSaid";

// A fresh install has an empty postal master: every look-up would silently find nothing. Each
// window says so once, with the place to load the data.
void sayZipMasterMissing(QWidget *window)
{
    // The flag lives on the window, so each window says it once; nothing is said while the master
    // has rows and the code is merely unknown.
    if (window->property(kZipMissingSaid).toBool() || !zipMasterIsEmpty())
        return;
    window->setProperty(kZipMissingSaid, true);
    Services::messages().information(window, globals().appTitle,
        QStringLiteral("郵便番号データがまだ読み込まれていません。\n"
                       "メインメニューの「環境設定」→「郵便番号管理」で郵便番号辞書ファイルから"
                       "読み込んでください。"));
}

void selectFirstEqual(QComboBox *combo, const QString &text)
{
    // An empty text, or one matching no item, leaves the current choice as it is.
    if (text.isEmpty())
        return;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == text) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}
} // namespace

void Set_PostAddr(
    QLineEdit *zip, QComboBox *todo, QComboBox *shiku, QLineEdit *address, const QString &errorTitle)
{
    if (!zip || zip->isReadOnly() || !zip->isEnabled() || !zip->isVisible())
        return;
    const QString code = zipLookupCode(zip->text());
    if (code.isEmpty())
        return;
    const qsizetype open = errorTitle.indexOf(QLatin1Char('('));
    const QString window = open < 0 ? errorTitle : errorTitle.left(open);
    // "W(P)" gives window "W" and proc "P", chopping the closing character; without a parenthesis
    // the whole title is the window and proc stays empty.
    const QString proc = open < 0 ? QString() : errorTitle.mid(open + 1).chopped(1);
    guarded(zip->window(), window, proc, [&] {
        const std::optional<ZipAddress> found = findZipAddress(code);
        if (!found) {
            sayZipMasterMissing(zip->window());
            return;
        }
        selectFirstEqual(todo, found->todofuken); // the prefecture refills the cities
        selectFirstEqual(shiku, found->shicho);
        const QString town = zipTownText(found->choumei);
        // An empty town leaves the address box and the focus untouched.
        if (!town.isEmpty()) {
            address->setText(town);
            CtlSetFocus(address);
        }
    });
}

} // namespace tolva
