#pragma once
#include <QString>

class QSaveFile;

// Files that hold customer data (CSV exports, PDFs of lists, labels and FAX covers) are written
// for the user alone, mode 0600 as the backups are, whatever the umask: the mode is set before
// the first byte is written.
namespace tolva {

// Opens the file for writing (its temporary file beside the target) with mode 0600, which the
// commit keeps. False when the open or the mode fails; the file's errorString() says why.
bool openPrivate(QSaveFile &file);

// For a writer that opens the file itself (a printer printing to a file): creates the file,
// empty, with mode 0600, or gives an existing one that mode; its contents are left for the
// writer to replace. False when neither works.
bool preparePrivateFile(const QString &path);

} // namespace tolva
