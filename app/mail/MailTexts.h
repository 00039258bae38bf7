#pragma once
#include "common/RowUpdate.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Data access of bulk e-mail: the mail texts (M_MAIL_SEND_EDIT), the text in use
// (M_MailSet.MAIL_R_No), and the rows of a send run (T_MAIL_SEND_DATA, T_MAIL_R).
// Every statement throws DbError on failure.
namespace tolva::mail {

struct MailText
{
    long number = 0;
    QString title;
    QString body;
    QString lastUpdate;
};

class MailTexts
{
public:
    // Get_Mail_Data: the text by its number alone (a deleted text still in use loads).
    static std::optional<MailText> load(long number);
    // The live texts by ascending number.
    static QList<MailText> live();
    // A new text; its number is MAX + 1 over every row (deleted ones too), taken inside the
    // write transaction, so two PCs never make the same number. Returns the number.
    static long add(const QString &title, const QString &body, const QString &chagCD, const QDateTime &now);
    // Writes the text only when it is still as loaded (subject, body and last update): another
    // PC's change or delete since then leaves it as it is.
    static RowUpdate update(
        const MailText &loaded, const QString &title, const QString &body, const QDateTime &now);
    // False when the text was already deleted (by another PC): nothing written.
    static bool softDelete(long number, const QDateTime &now);
    // Stores the text in use; false when there is no settings row to hold it.
    static bool choose(long number);

    // "'" stored as "’".
    static QString stored(const QString &text);
};

class MailRunRows
{
public:
    struct Run
    {
        long runNo = 0;
        QString tplTitle, tplHonbun;
        QString mailAddr, loginChagCD;
        QString port, count, seconds;
        QString clickTrackId;
    };
    static void insertRun(const Run &run, const QDateTime &now);
    // custNo as shown (six digits), subject as sent, recipient "<address>".
    static void insertRecipient(long runNo, const QString &custNo, const QString &subject,
        const QString &recipient, const QString &loginChagCD, const QDateTime &now);
};

} // namespace tolva::mail
