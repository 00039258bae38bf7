/*
 * Makes Qt's standard widgets read Japanese. installJapaneseLocale sets the UI font and the
 * default locale, adds an application-wide filter that rearranges each calendar's title the first
 * time it is polished, and installs Qt's Japanese catalogue followed by a small table of texts
 * that catalogue lacks. Once an application object exists, the setup runs once per process, and
 * later calls return the first call's result.
 */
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
    // The parts are found by the object names of Qt's calendar navigation bar; if one is missing,
    // or the bar is not a box layout, the title stays as Qt made it.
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
    // Both go in at the month button's index, the button second so it lands first: year button,
    // year box, then the month button.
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
                // The property keeps a calendar from being rearranged again when it is polished a
                // second time.
                if (!calendar->property("tolvaJapaneseTitle").toBool()) {
                    calendar->setProperty("tolvaJapaneseTitle", true);
                    japaneseTitle(calendar);
                }
            }
        }
        // The event is never consumed, so the calendar's own polishing goes on.
        return false;
    }
};

// Texts of Qt's dialogs that its Japanese translation lacks (the type "Folder" in the file
// chooser, "Pages" in the print dialog); asked before Qt's own translation.
class MissingQtTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    // A translator that loaded no file reports itself empty; this one always has its table.
    bool isEmpty() const override { return false; }

    QString translate(
        const char *context, const char *sourceText, const char * = nullptr, int = -1) const override
    {
        struct Text
        {
            const char *context;
            const char *source;
            const char *japanese;
        };
        static const Text texts[] = {
            {"QAbstractFileIconProvider", "Folder", "フォルダ"},
            {"QAbstractFileIconProvider", "Drive", "ドライブ"},
            {"QAbstractFileIconProvider", "File", "ファイル"},
            {"QAbstractFileIconProvider", "%1 File", "%1 ファイル"},
            {"QPrintSettingsOutput", "Pages", "ページ指定"},
            {"QPrintSettingsOutput",
                "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated "
                "by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
                "ページまたは範囲をカンマで区切って指定します。範囲は二つの数をハイフンでつなぎます。"
                "例：3,5-7,9 で 3、5、6、7、9 ページを印刷します。"},
            {"QPrintSettingsOutput", "Double Sided Printing", "両面印刷"},
            {"QPrintSettingsOutput", "Off", "しない"},
            {"QPrintSettingsOutput", "Long side binding", "長辺とじ"},
            {"QPrintSettingsOutput", "Short side binding", "短辺とじ"},
            {"QPrintPropertiesWidget", "Advanced", "詳細設定"},
            {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
                "一部のオプションが競合しています。修正してください。"},
        };
        // An empty result means no translation, so Qt goes on to its own catalogue for every text
        // not in the table.
        if (!context || !sourceText)
            return {};
        // Context and source are compared byte for byte; the disambiguation and the plural count
        // are ignored.
        for (const Text &t : texts)
            if (qstrcmp(context, t.context) == 0 && qstrcmp(sourceText, t.source) == 0)
                return QString::fromUtf8(t.japanese);
        return {};
    }
};

} // namespace

bool installJapaneseLocale()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return false;
    // The statics keep a repeat call from adding a second filter and a second pair of translators.
    static bool installed = false;
    static bool translated = false;
    if (installed)
        return translated;
    installed = true;
    installUiFont();
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    app->installEventFilter(new CalendarTitles(app));
    // If Qt's catalogue does not load, neither translator is installed and every standard text
    // stays English, though the calendar filter is already in place.
    auto *t = new QTranslator(app);
    if (!t->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    // Installed after Qt's catalogue, so Qt asks it first.
    QCoreApplication::installTranslator(new MissingQtTexts(app));
    translated = true;
    return true;
}

} // namespace tolva
