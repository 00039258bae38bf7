#include "ui/JapaneseLocale.h"

#include "ui/Look.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QSpinBox>
#include <QToolButton>
#include <QTranslator>

namespace tolva {

namespace {

// Qt's calendar titles a month "12月 2026"; a Japanese calendar reads "2026年12月". The year
// button copies the year box's text, so the box gets the suffix, and both move before the month.
void japaneseTitle(QCalendarWidget *calendar)
{
    auto *yearEdit = calendar->findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit"));
    auto *yearButton = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton"));
    auto *monthButton = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    if (!yearEdit || !yearButton || !monthButton || !monthButton->parentWidget())
        return;
    auto *bar = qobject_cast<QBoxLayout *>(monthButton->parentWidget()->layout());
    if (!bar)
        return;
    yearEdit->setSuffix(QStringLiteral("年"));
    yearButton->setText(yearEdit->text());
    bar->removeWidget(yearButton);
    bar->removeWidget(yearEdit);
    const int month = bar->indexOf(monthButton);
    bar->insertWidget(month, yearEdit);
    bar->insertWidget(month, yearButton);
}

class CalendarTitles : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto *calendar = qobject_cast<QCalendarWidget *>(watched)) {
                if (!calendar->property("tolvaJapaneseTitle").toBool()) {
                    calendar->setProperty("tolvaJapaneseTitle", true);
                    japaneseTitle(calendar);
                }
            }
        }
        return false;
    }
};

} // namespace

bool installJapaneseLocale()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return false;
    static bool installed = false;
    static bool translated = false;
    if (installed)
        return translated;
    installed = true;
    installUiFont();
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    app->installEventFilter(new CalendarTitles(app));
    auto *t = new QTranslator(app);
    if (!t->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    translated = true;
    return true;
}

} // namespace tolva
