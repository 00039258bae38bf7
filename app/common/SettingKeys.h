#pragma once

// The names of the settings of section SETUP (AppSettings, kSectionSetup) that more than one
// part of the program reads: one declaration each, so no two places spell a key differently.
// Each has a line in the README's settings list.
namespace tolva::settingkey {

inline constexpr const char *kHomeUrl = "HOME_URL"; // the product's home page
inline constexpr const char *kHelpUrl = "HELP_URL"; // base of the help pages
inline constexpr const char *kMapUrl = "MAP_URL"; // scheme and host of the web map
inline constexpr const char *kSearchUrl = "SEARCH_URL"; // scheme and host of the web search
inline constexpr const char *kMapClient = "MAP_CLIENT"; // client code of the map link (may be empty)
inline constexpr const char *kCustKubun = "Cust_Kubun"; // new customers: not 0 starts as 未顧客
inline constexpr const char *kCustOp = "Cust_Op"; // new customers: 0 starts as 企業 (default 1)
inline constexpr const char *kClickUrl = "CLICK_URL"; // click-tracking service of bulk e-mail
inline constexpr const char *kUpdatePublicKey = "UPDATE_PUBLIC_KEY"; // key that signs the launcher's updates
inline constexpr const char *kUpdateUrl = "UPDATE_URL"; // update folder; empty: no update server
inline constexpr const char *kPostalUrl = "POSTAL_URL"; // scheme and host of the postal service's pages
inline constexpr const char *kMailCaFile = "MAIL_CA_FILE"; // PEM CAs of the mail servers; empty: the system's
inline constexpr const char *kMailTlsRequired
    = "MAIL_TLS_REQUIRED"; // 1: refuse a mail server without STARTTLS/STLS
inline constexpr const char *kMailPlainPassword
    = "MAIL_PLAIN_PASSWORD"; // 1: mail passwords may go over an unencrypted connection
inline constexpr const char *kMailTimeout = "MAIL_TIMEOUT"; // seconds per mail server call, default 60
inline constexpr const char *kMailKeyFile = "MAIL_KEY_FILE"; // key file of the stored mail passwords

} // namespace tolva::settingkey
