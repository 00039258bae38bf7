#pragma once
#include <QDialog>

namespace tolva {

// Scaffolding: stands in for a window or report that its own subsystem has not built yet and
// keeps only that window's open/close contract (the menu hides while it is open and comes
// back when it closes; modal ones return to their opener). WindowRegistry makes one for every
// name it knows until the real window registers its factory under that name.
//
// F31_CompMst opened for the first registration (compInitMode 1): "登録" counts as the
// registration and closes it; closing it otherwise asks whether to end the program.
class PlaceholderWindow : public QDialog
{
    Q_OBJECT
public:
    PlaceholderWindow(const QString &name, QWidget *parent = nullptr);
    static bool knows(const QString &name);
    static QStringList names();
    static QString screenName(const QString &name);
    void reject() override;

private:
    bool confirmLeave();
    QString m_name;
    bool m_done = false;
};

} // namespace tolva
