/*
 * Exposes the program-wide file logger to clients: each method reads or changes the one shared
 * logger, so any instance switching logging or the file name affects every writer, and AddLog
 * writes at comment level.
 */
#include "callerid/LoggingController.h"

#include "callerid/FileLogger.h"

namespace tolva::ringscout {

LoggingController::LoggingController()
{
    ObjLog(this, QStringLiteral("ILoggingController オブジェクト生成"), kLogTrace);
}

LoggingController::~LoggingController()
{
    ObjLog(this, QStringLiteral("ILoggingController オブジェクト廃棄"), kLogTrace);
}

bool LoggingController::Enabled()
{
    return fileLogger().Enabled();
}

void LoggingController::setEnabled(bool value)
{
    fileLogger().SetEnabled(value);
}

QString LoggingController::LogFileName()
{
    return fileLogger().FileName();
}

void LoggingController::setLogFileName(const QString &value)
{
    fileLogger().SetFileName(value);
}

void LoggingController::AddLog(const QString &Msg)
{
    WriteLog(Msg, kLogComment);
}

} // namespace tolva::ringscout
