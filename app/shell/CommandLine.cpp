/*
 * Turns the program's arguments into one blank-joined text and splits such a text back into words
 * on blanks and TABs; isStartToken then compares a single word with the start token.
 */
#include "shell/CommandLine.h"

#include "common/StartToken.h"

namespace tolva::shell {

QString commandLineText(int argc, char **argv)
{
    QStringList parts;
    for (int i = 1; i < argc; ++i)
        parts << QString::fromLocal8Bit(argv[i]);
    return parts.join(QLatin1Char(' '));
}

bool getCommandArgs(const QString &commandLine, QStringList &cmdArgs)
{
    cmdArgs.clear();
    QString word;
    bool inWord = false;
    for (const QChar c : commandLine) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord)
                cmdArgs << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // A final word has no blank after it, so it is added here; for example, "a  b" gives ["a",
    // "b"].
    if (inWord)
        cmdArgs << word;
    return !cmdArgs.isEmpty();
}

bool isStartToken(const QString &word)
{
    return word == QLatin1String(kStartToken);
}

} // namespace tolva::shell
