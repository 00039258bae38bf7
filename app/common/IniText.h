#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolva {

// The settings file's text: read exactly as written, every line of it, or refused at the first
// line that cannot be; and edited line by line, so a save keeps every byte it does not change.
// The syntax is the part of QSettings' ini format that reads one way only (README, "Data
// folder and settings"): files QSettings wrote keep their values. Needs Qt Core only: the
// caller-ID library compiles this file too.
class IniText
{
public:
    struct Fault
    {
        int line = 0; // 1-based; 0: the text is read whole
        QString reason; // in Japanese
    };

    IniText() = default;
    explicit IniText(const QByteArray &text);

    const QByteArray &text() const { return m_text; }
    const Fault &fault() const { return m_fault; }
    bool readWhole() const { return m_fault.line == 0; }

    std::optional<QString> value(const QString &section, const QString &key) const;
    // The section's keys in the order of their lines.
    QStringList keys(const QString &section) const;
    // Whether any line holds a key (a text of comments and headers holds no setting).
    bool hasValues() const { return !m_entries.isEmpty(); }

    // Edits of a text read whole. set changes the value part of the key's line, or adds a line
    // after the last key of the section (a new section at the end); remove takes the lines of
    // the key and of the keys under it ("key/…"). Every other byte stays. False, with the text
    // as it was, when the result would not read back as asked.
    bool set(const QString &section, const QString &key, const QString &value);
    bool remove(const QString &section, const QString &key);

private:
    struct Entry
    {
        QString section;
        QString key;
        QString value;
        qsizetype lineStart = 0;
        qsizetype valueStart = 0; // after "=" and the blanks behind it
        qsizetype contentEnd = 0; // before the line end
        qsizetype nextLine = 0;
    };
    struct Block
    {
        QString section;
        qsizetype insertAt = 0; // after the header or the block's last key
    };

    void parse();
    QByteArray lineEnd() const;
    bool changeTo(QByteArray text, const QString &section, const QString &key, const QString *value);

    QByteArray m_text;
    Fault m_fault;
    QList<Entry> m_entries;
    QList<Block> m_blocks;
};

} // namespace tolva
