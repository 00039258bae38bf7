#pragma once
#include <QString>

// Addresses of outside web services, each a setting of section SETUP so an installation can
// point it elsewhere. Declared once here; every window reads them through these.
namespace tolva {

QString homePageUrl(); // SETUP/HOME_URL: the product's home page
QString helpBaseUrl(); // SETUP/HELP_URL: base of the help pages ("help/…" is appended)
QString mapBaseUrl(); // SETUP/MAP_URL: scheme and host of the web map service
QString searchBaseUrl(); // SETUP/SEARCH_URL: scheme and host of the web search service
QString mapClientCode(); // SETUP/MAP_CLIENT: the map link's fixed client code (may be empty)

} // namespace tolva
