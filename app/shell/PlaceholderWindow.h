#pragma once
#include <QDialog>

namespace tolva::shell {

// Scaffolding: stands in for a business window that its own subsystem has not built yet and
// keeps only that window's open/close contract (the menu hides while it is open and comes
// back when it closes; modal ones return to their opener). Each is replaced by the real
// window in WindowService::create.
//
// F31_CompMst opened for the first registration (compInitMode 1): "登録" counts as the
// registration and closes it; closing it otherwise asks whether to end the program.
class PlaceholderWindow : public QDialog
{
    Q_OBJECT
public:
    PlaceholderWindow(const QString &name, QWidget *parent = nullptr);
    static bool knows(const QString &name);
    static QString screenName(const QString &name);
    void reject() override;

private:
    bool confirmLeave();
    QString m_name;
    bool m_done = false;
};

} // namespace tolva::shell
