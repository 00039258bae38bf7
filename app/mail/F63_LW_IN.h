#pragma once
#include <QDialog>
#include <QString>

#include <optional>

namespace tolva {
class FieldTable;
}

namespace tolva::mail {

// Click-tracking ID prompt of a send run: exec() == Accepted hands back the ID (trimmed, as
// typed or pasted) in m_str_LWID; cancel, Esc and the close box hand back nothing.
class F63_LW_IN : public QDialog
{
    Q_OBJECT
public:
    explicit F63_LW_IN(QWidget *parent = nullptr);
    ~F63_LW_IN() override;

    QString m_str_LWID;

    // The refusal of an ID, or nullopt when it is accepted.
    static std::optional<QString> refusal(const QString &id);

    void cmd_OK_Click();

private:
    FieldTable *m_fields = nullptr;
};

} // namespace tolva::mail
