#pragma once
#include <QString>

// Program-wide values that the start procedure and the login set and every window reads.
// Master caches and the own-company record live in their own headers.
namespace tolva {

struct AppGlobals
{
    QString appTitle = QStringLiteral("TOLVA 顧客管理システム");
    QString dbPath; // registry value DBPATH, checked by the login
    QString dataFolder; // shared data folder
    QString loginChagCD; // logged-in staff code (text), set once by the login
    QString loginChagName;
    QString captionSuffix; // " (" + DBTitle + ")" of the own-company record, or empty
    int dbViewOK = 0; // 1 after the administrator-ID prompt accepted the ID
    int compInitMode = 0; // 1 while the own company must be registered before the menu

    // Customer-window hand-over values.
    long selCustNo = 0;
    int custSubWinFlg = 0;
    int rirekiKind = 0;
    int custUpdFlg = 0;

    // CustPrtDB: the customer-list work table while a list print runs, else empty.
    // Written by the search workbench, read by the customer-list report.
    QString custPrtDB;
};

AppGlobals &globals();

} // namespace tolva
