#pragma once
#include <QList>
#include <QString>
#include <cstdint>

// Records of the shared master readers and the 1-based lists they return.
namespace tolva {

// The own-company row of M_Comp, read once at the main menu and after every own-company save.
struct CompInfo
{
    QString TitleSuffix; // " (" + DBTitle + ")", or empty
    QString CompName;
    QString CompNameKana;
    QString Post;
    QString ZipCD;
    QString Todo;
    QString Shiku;
    QString Address;
    QString TelNo_1;
    QString TelNo_2;
    QString Free_No;
    QString Fax_No;
    QString EMAIL_PC;
    QString URL;
    QString Other;
    QString Memo;
    QString Ido;
    QString Keido;
    QString ChagName;
    std::int16_t initFlg = 0; // 0 = own company not registered yet
    QString FreeItemName; // caption of the customer free item
};

struct MstVer
{
    QString Gyo_D_Ver;
    QString Gyo_C_Ver;
    QString Gyo_S_Ver;
    QString Todo_Ver;
    QString Shiku_Ver;
};

struct GyoDaiRec
{
    std::int32_t No = 0; // own position in the list, 1 to n
    QString GyoDaiName;
};

struct GyoChuRec
{
    std::int32_t No = 0;
    QString GyoDaiName;
    QString GyoChuName;
};

struct GyoRec
{
    QString GyoCD;
    QString GyoDaiName;
    QString GyoChuName;
    QString GyoShoName;
};

struct UsedGyoChuRec
{
    std::int32_t No = 0;
    QString GyoChuName;
};

struct TodoRec
{
    QString TodoCD;
    QString TodoName;
};

struct ShikuRec
{
    QString TodoCD;
    QString TodoName;
    QString ShikuCD;
    QString ShikuName;
};

struct ChagRec
{
    std::int32_t ChagCD = 0;
    QString ChagName_Kanji;
    QString DelDate; // "yyyy/mm/dd" or empty
    QString InDate;
    QString OutDate;
};

// A list indexed from 1 to count(). A reader gives one blank element for a table without rows
// and no element after an error.
template <typename T>
class MasterList
{
public:
    MasterList() = default;
    explicit MasterList(QList<T> items) : m_items(std::move(items)) { }

    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    // 1-based, as the windows index their lists.
    const T &operator[](int i) const { return m_items.at(i - 1); }
    T &operator[](int i) { return m_items[i - 1]; }
    const QList<T> &items() const { return m_items; }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    QList<T> m_items;
};

} // namespace tolva
