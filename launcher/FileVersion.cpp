#include "launcher/FileVersion.h"

#include <QFile>
#include <QRegularExpression>

#include <array>
#include <optional>

namespace tolva::launcher {

namespace {
const QByteArray kMarker = QByteArrayLiteral("TOLVA_VERSION=");
constexpr qsizetype kChunk = 1 << 20;
// Room after the marker for three numbers of up to five digits and their dots.
constexpr qsizetype kTail = 20;

// The version right after a marker at the start of bytes, or an empty text.
QString versionAt(const QByteArray &bytes)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(bytes.mid(kMarker.size(), kTail)));
    if (!m.hasMatch())
        return {};
    return QStringLiteral("%1.%2.%3.0")
        .arg(m.captured(1).toInt())
        .arg(m.captured(2).toInt())
        .arg(m.captured(3).toInt());
}
std::optional<std::array<int, 4>> versionNumbers(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return std::array<int, 4> {
        m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()};
}
} // namespace

bool isVersionAbove(const QString &offered, const QString &installed)
{
    const auto a = versionNumbers(offered);
    const auto b = versionNumbers(installed);
    return a && b && *a > *b;
}

QString programVersion(const QByteArray &bytes)
{
    for (qsizetype at = 0; (at = bytes.indexOf(kMarker, at)) >= 0; ++at) {
        const QString v = versionAt(bytes.mid(at, kMarker.size() + kTail));
        if (!v.isEmpty())
            return v;
    }
    return QStringLiteral("0.0.0.0");
}

QString GetFileVersion(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("0.0.0.0");
    // Read in pieces that overlap by a marker and its version, so one split by a piece's end
    // is still found.
    QByteArray window;
    for (;;) {
        const QByteArray chunk = f.read(kChunk);
        if (chunk.isEmpty())
            break;
        window.append(chunk);
        qsizetype from = 0;
        for (qsizetype at; (at = window.indexOf(kMarker, from)) >= 0; from = at + 1) {
            if (window.size() - at < kMarker.size() + kTail && !f.atEnd())
                break; // the version may go on in the next piece
            const QString v = versionAt(window.mid(at));
            if (!v.isEmpty())
                return v;
        }
        window = window.right(kMarker.size() + kTail);
    }
    return QStringLiteral("0.0.0.0");
}

} // namespace tolva::launcher
