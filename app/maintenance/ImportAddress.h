#pragma once
#include <QString>

#include <functional>

namespace tolva {

// Postal-code look-up: the code's prefecture, city and town from M_ZipCode (first row). An empty
// code leaves the outputs as they are; a code that is not 7 characters once "-" are removed
// empties them without a query. A database error goes to the error handler and leaves the
// outputs empty.
void Get_PostAddr(const QString &code, QString &prefecture, QString &city, QString &town);

// Splits a one-field address into prefecture (found in it unless given), city and the rest,
// treating ケヶがガ and の之ノ as one. On return address holds its unified full-width form.
void Get_AddrHojo(QString &address, QString &prefecture, QString &city, QString &rest);

// Where the import's look-up errors go (procedure name, error text); the window installs its
// error box.
void setImportErrorHandler(std::function<void(const QString &procedure, const QString &error)> handler);

} // namespace tolva
