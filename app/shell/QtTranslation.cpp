#include "shell/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tolva::shell {

bool installQtTranslation()
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return false;
    static QTranslator *translator = nullptr;
    if (translator)
        return true;
    auto *t = new QTranslator(app);
    // The program speaks Japanese only: the system language does not choose the catalogue.
    if (!t->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    translator = t;
    return true;
}

} // namespace tolva::shell
