#pragma once
#include <QString>
#include <optional>

class QWidget;

// Opening another window by name. A window reaches another only through this interface, so a
// business library never links the shell; the shell installs its implementation at start.
// Every call site names what it hands over; the opener writes it to globals() before the
// window is made, as the windows read it there.
namespace tolva {

struct WindowRequest
{
    bool modal = false;
    QWidget *parent = nullptr;
    std::optional<long> selCustNo {}; // written to globals().selCustNo before the window is made
    std::optional<int> custSubWinFlg {}; // -> globals().custSubWinFlg
    std::optional<int> rirekiKind {}; // -> globals().rirekiKind
};

struct WindowResult
{
    bool opened = false; // false: unknown name, or creation failed (error box shown)
    int dialogResult = 0; // modal QDialog: exec() result
    int custUpdFlg = 0; // modal: globals().custUpdFlg after the window closed
    QWidget *window = nullptr; // modeless: the shown window (deletes itself on close)
};

class WindowOpener
{
public:
    virtual ~WindowOpener() = default;
    virtual WindowResult open(const QString &name, const WindowRequest &request = {}) = 0;

    // The installed opener; before the shell installs one, an opener that opens nothing.
    static WindowOpener &instance();
    // Not owned; nullptr restores the one that opens nothing.
    static void set(WindowOpener *opener);
};

} // namespace tolva
