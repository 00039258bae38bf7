#pragma once
#include <QString>
#include <QStringList>

namespace tolva::shell {

// The command line as one text without the program path: the arguments joined by one blank.
QString commandLineText(int argc, char **argv);

// GetCommandArgs: the words of a command line. Blanks and TABs separate words, runs of them
// count as one separator and quotation marks are ordinary characters. Returns false (and an
// empty list) when there is no word.
bool getCommandArgs(const QString &commandLine, QStringList &cmdArgs);

// True when the first word equals the start token exactly.
bool isStartToken(const QString &word);

} // namespace tolva::shell
