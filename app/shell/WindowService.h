#pragma once
#include "common/WindowOpener.h"

#include <QString>

class QWidget;

namespace tolva::shell {

// Opens the windows that the login and the menus lead to, and ends the program; it is the
// WindowOpener of the program (installWindowService at start). Windows come from
// WindowRegistry: the shell's own and every business library's registerWindows(). Tests
// substitute it with WindowService::set.
//
// Contracts the menus rely on:
// - create() returns a new window that is not shown yet. A name no library registered is a
//   programming error: create() throws std::logic_error, which open() reports in the standard
//   error box, opening nothing; runModal(name) lets it reach the caller's guarded handler.
// - Modeless business windows are made without parent; the opener sets WA_DeleteOnClose and
//   brings itself back when the window is destroyed, so a window that refuses its close
//   (an unsaved entry) keeps the opener hidden.
// - Modal windows (F31_CompMst, F04_DBBack, F33_GyoMST, F32_ZIPMST, F52_Import,
//   F91_Login_Info, FS01_DBVIEWID) are run with runModal().
// - F31_CompMst opened while globals().compInitMode is 1 sets it to 0 when the own company
//   was registered; returning with it still 1 means the user chose to end the program.
class WindowService : public WindowOpener
{
public:
    // Writes the request's hand-over values to globals(), makes the window and shows it, all
    // inside guarded(): an error ends in the standard error box and opened stays false.
    // Modal: returns after the window closed, with globals().custUpdFlg. Modeless: the window
    // deletes itself on close.
    WindowResult open(const QString &name, const WindowRequest &request = {}) override;
    virtual QWidget *create(const QString &name, QWidget *parent);
    // Ends the program: the event loop returns; no window's own close handling runs.
    virtual void quit(int exitCode);

    static WindowService &instance();
    // Not owned; nullptr restores the default. The service set is also the WindowOpener.
    static void set(WindowService *service);
};

// Adds the shell's own windows and every business library's windows to WindowRegistry (once)
// and installs WindowService as the WindowOpener. The program calls it at start.
void installWindowService();

// Shows the window modal and returns when it is closed (QDialog::exec for dialogs).
// Returns the dialog result, or 0 for another kind of window. An unknown name throws (see
// create()).
int runModal(const QString &name, QWidget *parent);
int runModal(QWidget *window);

// Closes the shared connection when it is open, then ends the program.
void endProgram(int exitCode = 0);

} // namespace tolva::shell
