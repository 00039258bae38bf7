#pragma once
#include <QString>
#include <atomic>
#include <mutex>

namespace tolva::ringscout {

enum LogLevel { kLogTrace = 0, kLogDebug = 1, kLogComment = 2, kLogWarning = 3, kLogError = 4 };

// The component's append-only text log, shared by every object and thread. Off until a client
// switches it on; the file is opened by the first line, held while logging stays on, and taken
// with an exclusive lock so only one writer at a time appends to it. Lines are UTF-8:
// "yyyy/MM/dd HH:mm:ss [tag] message" CR LF, each flushed to disk before the next.
class FileLogger
{
public:
    explicit FileLogger(const QString &fileName);
    ~FileLogger();
    FileLogger(const FileLogger &) = delete;
    FileLogger &operator=(const FileLogger &) = delete;

    QString FileName() const;
    void SetFileName(const QString &name);
    bool Enabled() const { return m_enabled.load(); }
    void SetEnabled(bool value);
    void Log(const QString &msg, int level);
    bool fileOpen() const;

    // <data folder>/ringscout.log: $TOLVA_DATA_DIR, else <user data location>/TOLVACS2.
    static QString defaultFileName();
    static QByteArray formatLine(const QString &msg, int level);

private:
    void closeLocked();
    bool openLocked();

    mutable std::mutex m_lock;
    QString m_fileName;
    int m_fd = -1;
    std::atomic<bool> m_enabled {false};
};

// The program-wide logger, alive while the library is loaded.
FileLogger &fileLogger();
void WriteLog(const QString &msg, int level);
// "[$XXXXXXXX] ": the object's identity as 8 upper-case hexadecimal digits.
QString objectPrefix(const void *object);
void ObjLog(const void *object, const QString &text, int level);

} // namespace tolva::ringscout
