#pragma once
#include <QString>

class QFileDevice;
class QSaveFile;

// Files that hold customer data (CSV exports, PDFs of lists, labels and FAX covers) are written
// for the user alone, mode 0600 as the backups are, whatever the umask: the mode is set before
// the first byte is written.
namespace tolva {

// Opens the file for writing (its temporary file beside the target) with mode 0600, which the
// commit keeps. False when the open or the mode fails; the file's errorString() says why.
bool openPrivate(QSaveFile &file);

// Puts a file opened with openPrivate in place once its bytes are written out and synced to
// disk: QSaveFile's own commit takes a failed last write (a full disk) for success and puts the
// cut file in place. False when the file is not whole on disk; nothing is then left under its
// name or beside it, and `why` says why (writeFailureText).
bool commitPrivate(QSaveFile &file, QString &why);

// Why writing the file failed, for a box: a full disk says so in Japanese, anything else in the
// system's words.
QString writeFailureText(const QFileDevice &file);

// Makes the folder and every missing folder above it for the user alone (0700), whatever the
// umask; folders that exist keep their modes. False when it is not a folder afterwards.
bool makePrivateFolder(const QString &path);

// For a writer that opens the file itself (a printer printing to a file): creates the file,
// empty, with mode 0600, or gives an existing one that mode; its contents are left for the
// writer to replace. False when neither works.
bool preparePrivateFile(const QString &path);

} // namespace tolva
