#pragma once
#include <QString>

namespace tolva::launcher {

// Starts the main program of the data folder with the start token as its only argument, without
// a shell, and does not wait for it.
class MainProgramStart
{
public:
    enum class Result { Started, NotFound, Failed };

    explicit MainProgramStart(const QString &dataFolder) : m_dataFolder(dataFolder) { }

    QString programPath() const;
    // asAdministrator is the ticked, revealed "管理者として起動する": the program and its data
    // live in the user's own folder, so nothing needs raised rights, and a program run as root
    // would leave root-owned files there. It starts the normal way, as this user.
    Result start(bool asAdministrator) const;

private:
    QString m_dataFolder;
};

} // namespace tolva::launcher
