/*
 * Builds the two pieces the master windows share. masterChrome creates a WindowChrome whose screen
 * name, title and close tip all come from one name, and whose background is a fixed grey.
 * masterAddress takes a window's address block and stamps fixed widget names, captions and tips
 * onto it, leaving the window's own settings in place.
 */
#include "masters/MasterForm.h"

#include "ui/WindowChrome.h"

namespace tolva::masters {

namespace {
// Sets the three names of one address field. The widget name and its label's name are Latin-1
// literals, while the caption is read as UTF-8 because it is Japanese text.
void name(AddressField &f, const char *name, const char *caption, const char *captionName)
{
    f.name = QString::fromLatin1(name);
    f.caption = QString::fromUtf8(caption);
    f.captionName = QString::fromLatin1(captionName);
}
} // namespace

WindowChrome *masterChrome(
    QWidget *window, const QString &name, const QString &helpPage, int width, int height)
{
    // The same name fills both the screen name and the title. The close tip is that name followed
    // by a fixed phrase, and the background is always 0xE0E0E0.
    return new WindowChrome(window,
        {.screenName = name,
            .title = name,
            .helpPage = helpPage,
            .closeTip = name + QStringLiteral("画面を閉じます。"),
            .width = width,
            .height = height,
            .background = 0xE0E0E0});
}

// The block is taken by value and returned, so the caller's placement, sizes and other settings
// pass through unchanged. Only the names and captions of the four fields are overwritten, along
// with three tips: the look-up button's and the two combos'.
AddressBlock masterAddress(AddressBlock block)
{
    name(block.zip, "Txt_ZipCD", "郵便番号", "Lbl_ZipCD");
    name(block.todo, "cbo_todo", "都道府県", "Lbl_TodoName");
    name(block.shiku, "cbo_Shiku", "市区町村", "Lbl_ShikuName");
    name(block.street, "Txt_Address", "町大字以下", "Lbl_Address");
    block.lookUp.toolTip = QStringLiteral("郵便番号から住所を検索し表示します。");
    block.todo.toolTip = QStringLiteral("都道府県を指定します。");
    block.shiku.toolTip = QStringLiteral("市区町村を指定します。");
    return block;
}

} // namespace tolva::masters
