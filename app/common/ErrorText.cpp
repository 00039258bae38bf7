/*
 * Builds the Japanese texts of the standard and reader error boxes, with lines joined by CR LF. It
 * also reads a stored exception: describeException turns it into text, and lockWaitEnd tells
 * whether it ended a lock wait and how.
 */
#include "common/ErrorText.h"

#include "common/AppSettings.h"
#include "common/DbError.h"

#include <stdexcept>

namespace tolva {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

QString standardErrorText(const QString &description)
{
    // The support address comes from the settings, with a built-in default when the setting is
    // absent.
    const QString address = AppSettings::get(QString::fromLatin1(kSectionSetup),
        QStringLiteral("SUPPORT_ADDRESS"), QStringLiteral("support@tolva.example"));
    return QStringLiteral("申し訳ございません。処理中にエラーが発生しました。") + kCrLf
        + QStringLiteral("お手数ですが、下記のエラー内容とこの画面のタイトル、操作していた内容を") + address
        + QStringLiteral(" までご連絡ください。") + kCrLf + QStringLiteral("【") + description
        + QStringLiteral("】");
}

QString readerErrorText(const QString &description)
{
    return QStringLiteral("エラーが発生しました") + kCrLf
        + QStringLiteral("エラー内容、エラー発生場所をシステム担当者へご連絡ください。") + kCrLf
        + QStringLiteral("【") + description + QStringLiteral("】");
}

QString describeException(const std::exception_ptr &e)
{
    try {
        // A null pointer skips the rethrow and falls through to the unknown-error text, as does
        // any exception not derived from std::exception.
        if (e)
            std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) { }
    return QStringLiteral("不明なエラー");
}

QString lockWaitTimeoutText()
{
    return QStringLiteral("他のパソコンがデータを使用中のため、処理できませんでした。") + kCrLf
        + QStringLiteral("しばらくしてから、もう一度実行してください。");
}

QString diskFullText()
{
    return QStringLiteral("ディスクの空き容量が足りません。");
}

LockWaitEnd lockWaitEnd(const std::exception_ptr &e)
{
    try {
        if (e)
            std::rethrow_exception(e);
    } catch (const DbError &db) {
        // GivenUp is tested first because a given-up DbError also reports busy.
        if (db.isGivenUp())
            return LockWaitEnd::GivenUp;
        if (db.isBusy())
            return LockWaitEnd::TimedOut;
    } catch (const ReaderError &r) {
        return r.lockWait();
    } catch (...) { }
    return LockWaitEnd::None;
}

} // namespace tolva
