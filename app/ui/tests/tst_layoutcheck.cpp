// The layout check itself: each kind of fault on a small window is found, a sound window has none.
#include "testsupport/LayoutCheck.h"
#include "testsupport/TestMain.h"
#include "ui/FieldBehaviour.h"
#include "ui/Look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>
#include <functional>

using namespace tolva;

using Build = std::function<void(QWidget *)>;
// QTest keeps each data column in a QVariant, so the std::function type must be registered before
// addColumn<Build> and QFETCH can carry a builder from the data table to the test.
Q_DECLARE_METATYPE(Build)

class TestLayoutCheck : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a builder with the finding it should produce. The builder adds children to a
    // 300x160 window that already has uiFont set, so any fontMetrics a row reads match the font
    // the check measures with. The finding is a substring of the one message the check should
    // return.
    void findings_data()
    {
        QTest::addColumn<Build>("build");
        QTest::addColumn<QString>("finding"); // empty: none expected
        // The widths leave room around both texts, and the rectangles (10,10)-(130,30) and
        // (10,40)-(130,70) neither overlap nor touch, so no message is expected.
        QTest::newRow("sound") << Build([](QWidget *w) {
            (new QLabel(QStringLiteral("顧客番号"), w))->setGeometry(10, 10, 120, 20);
            (new QPushButton(QStringLiteral("登録する"), w))->setGeometry(10, 40, 120, 30);
        }) << QString();
        // The row's setFixedSize runs after findings() has set 300x160, so it replaces that size.
        // 1366x740 passes while the next row's 760x830 is reported against 1366x768, so the height
        // limit lies between 740 and 830.
        QTest::newRow("window as large as a laptop screen takes")
            << Build([](QWidget *w) { w->setFixedSize(1366, 740); }) << QString();
        QTest::newRow("window taller than a laptop screen")
            << Build([](QWidget *w) { w->setFixedSize(760, 830); })
            << QStringLiteral("window 760x830 does not fit a 1366x768 screen");
        // Only the width, 1400 against 1366, is too large here. The expected text leaves out the
        // screen size, so it matches whatever size the message names.
        QTest::newRow("window wider than a laptop screen") << Build(
            [](QWidget *w) { w->setFixedSize(1400, 600); }) << QStringLiteral("window 1400x600 does not fit");
        // A 60 px label is far narrower than this long caption in one line with no wrapping.
        QTest::newRow("caption cut") << Build([](QWidget *w) {
            (new QLabel(QStringLiteral("受信サーバポート番号(POP)"), w))->setGeometry(10, 10, 60, 20);
        }) << QStringLiteral("does not fit");
        // With word wrap on and an explicit newline, the label needs two lines but is only 18 px
        // tall. The second line falls below the label's bottom edge.
        QTest::newRow("two lines in one") << Build([](QWidget *w) {
            auto *l = new QLabel(QStringLiteral("※項目名は環境設定の自社・\n自店舗管理で設定できます。"), w);
            l->setWordWrap(true);
            l->setGeometry(10, 10, 200, 18);
        }) << QStringLiteral("cut at the");
        // A 100 px wide, 40 px tall label has room for two lines. The caption has no spaces, so
        // wrapping splits it where the width runs out rather than at a chosen point.
        QTest::newRow("caption broken inside a word") << Build([](QWidget *w) {
            auto *l = new QLabel(QStringLiteral("担当者が空欄の場合の代替"), w);
            l->setWordWrap(true);
            l->setGeometry(10, 10, 100, 40);
        }) << QStringLiteral("breaks inside a word before");
        // Starting from the same wrapping label, this row moves the break to just after the comma,
        // where the sentence pauses, and sizes the label to fit. No message is expected.
        QTest::newRow("caption broken at a pause") << Build([](QWidget *w) {
            auto *l = new QLabel(
                QStringLiteral(
                    "挿入したい場所で「挿入」ボタンを押して、文章内に代替文字を設定してください。"),
                w);
            l->setWordWrap(true);
            l->setGeometry(10, 10, 250, 40);
            // The first clause is measured with the label's own font, which it inherits from the
            // window, before the text is replaced by a version with an explicit newline.
            const int wide = l->fontMetrics().horizontalAdvance(
                QStringLiteral("挿入したい場所で「挿入」ボタンを押して、"));
            l->setText(QStringLiteral(
                "挿入したい場所で「挿入」ボタンを押して、\n文章内に代替文字を設定してください。"));
            // The width is the wider of the two measured lines plus 4 px, so neither line wraps a
            // second time. The break then falls only where the newline puts it.
            l->setGeometry(10, 10,
                qMax(wide,
                    l->fontMetrics().horizontalAdvance(
                        QStringLiteral("文章内に代替文字を設定してください。")))
                    + 4,
                40);
        }) << QString();
        // A box frame takes pixels on each side. With only 2 px over the text's advance, the frame
        // leaves too little room and "31" is reported as not fitting.
        QTest::newRow("value touching its frame") << Build([](QWidget *w) {
            auto *l = new QLabel(QStringLiteral("31"), w);
            l->setFrameShape(QFrame::Box);
            l->setGeometry(10, 10, l->fontMetrics().horizontalAdvance(QStringLiteral("31")) + 2, 20);
        }) << QStringLiteral("text \"31\" does not fit");
        // Here the width is 6 px over the advance, and centring leaves roughly equal room on each
        // side inside the frame.
        QTest::newRow("value with room in its frame") << Build([](QWidget *w) {
            auto *l = new QLabel(QStringLiteral("31"), w);
            l->setFrameShape(QFrame::Box);
            l->setGeometry(10, 10, l->fontMetrics().horizontalAdvance(QStringLiteral("31")) + 6, 20);
            l->setAlignment(Qt::AlignCenter); // left, the frame's indent moves it to the right line
        }) << QString();
        // This row has the same 6 px of extra width as the row above but the default left
        // alignment. The frame's indent shifts the text right until it meets the right edge of the
        // frame.
        QTest::newRow("value pushed against its frame by the frame's indent") << Build([](QWidget *w) {
            auto *l = new QLabel(QStringLiteral("31"), w);
            l->setFrameShape(QFrame::Box);
            l->setGeometry(10, 10, l->fontMetrics().horizontalAdvance(QStringLiteral("31")) + 6, 20);
        }) << QStringLiteral("text \"31\" touches the right edge of its face");
        // The value alone, in yyyy/MM/dd form, plus the spin buttons need more than 70 px. The
        // message quotes the value as it is displayed.
        QTest::newRow("date box") << Build([](QWidget *w) {
            auto *d = new QDateEdit(QDate(2026, 12, 12), w);
            d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
            d->setGeometry(10, 10, 70, 22);
        }) << QStringLiteral("value \"2026/12/12\" does not fit");
        // The button ends at x 350 and y 180, past both the 300 px width and the 160 px height of
        // the window.
        QTest::newRow("outside the parent") << Build([](QWidget *w) {
            (new QPushButton(QStringLiteral("印刷"), w))->setGeometry(250, 150, 100, 30);
        }) << QStringLiteral("reaches outside");
        // The two rectangles share x 60 to 110 and y 20 to 40, a 50x20 area.
        QTest::newRow("overlapping siblings") << Build([](QWidget *w) {
            (new QPushButton(QStringLiteral("印刷"), w))->setGeometry(10, 10, 100, 30);
            (new QPushButton(QStringLiteral("削除"), w))->setGeometry(60, 20, 100, 30);
        }) << QStringLiteral("overlaps");
        // By the standard relative-luminance ratio, black text on this dark green comes to about
        // 1.7:1.
        QTest::newRow("pale text") << Build([](QWidget *w) {
            auto *l = new QLabel(QStringLiteral("1件"), w);
            l->setGeometry(10, 10, 100, 20);
            l->setAlignment(Qt::AlignCenter);
            setBackground(l, QColor(0x00, 0x40, 0x00));
            setTextColor(l, Qt::black);
        }) << QStringLiteral("contrast");
        // The label is exactly as wide as its text's advance, and the line edit starts at its
        // right end. The caption's last pixel therefore meets the box with no gap.
        QTest::newRow("caption against its box") << Build([](QWidget *w) {
            auto *l = new QLabel(QStringLiteral("名前・会社名"), w);
            const int width = l->fontMetrics().horizontalAdvance(l->text());
            l->setGeometry(10, 10, width, 20);
            (new QLineEdit(w))->setGeometry(10 + width, 10, 120, 20);
        }) << QStringLiteral("touches");
        // The button spans x 10 to 70, and the label starts at x 70, so the two rectangles share
        // an edge.
        QTest::newRow("button against the next caption") << Build([](QWidget *w) {
            (new QPushButton(QStringLiteral("検索"), w))->setGeometry(10, 10, 60, 24);
            (new QLabel(QStringLiteral("生年月日"), w))->setGeometry(70, 12, 80, 20);
        }) << QStringLiteral("touches");
        // The check box is as wide as the indicator, the label spacing and the text's advance,
        // plus 1 px. The caption starts 1 px after the check box ends, so its text ends only about
        // 2 px before the caption.
        QTest::newRow("check box text against a caption") << Build([](QWidget *w) {
            auto *c = new QCheckBox(QStringLiteral("パスワードを変更する"), w);
            const int width = c->style()->pixelMetric(QStyle::PM_IndicatorWidth)
                + c->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing)
                + c->fontMetrics().horizontalAdvance(c->text());
            c->setGeometry(10, 10, width + 1, 20);
            (new QLabel(QStringLiteral("携帯番号"), w))->setGeometry(11 + width, 10, 80, 20);
        }) << QStringLiteral("touches");
        // Here a 90 px caption is followed by a box starting at x 100, and the two radio buttons
        // meet at x 50. No message is expected because each text leaves room before the next
        // widget.
        QTest::newRow("caption a little apart") << Build([](QWidget *w) {
            (new QLabel(QStringLiteral("名前・会社名"), w))->setGeometry(10, 10, 90, 20);
            (new QLineEdit(w))->setGeometry(100, 10, 120, 20);
            auto *o = new QRadioButton(QStringLiteral("男"), w);
            o->setGeometry(10, 40, 40, 20);
            (new QRadioButton(QStringLiteral("女"), w))->setGeometry(50, 40, 40, 20);
        }) << QString();
        // With only 4 px over the text's advance, the button's own margins leave too little room
        // for the caption. The 345 and 349 rows go on to +10, which touches the edge, and +12,
        // which is clear.
        QTest::newRow("button caption on its margins") << Build([](QWidget *w) {
            auto *b = new QPushButton(QStringLiteral("郵便番号から住所を検索"), w);
            b->setGeometry(10, 10, b->fontMetrics().horizontalAdvance(b->text()) + 4, 24);
        }) << QStringLiteral("does not fit");
        // The radio button's disabled text is painted on the panel's light blue, which the check
        // reports as too low in contrast.
        QTest::newRow("disabled option on a panel") << Build([](QWidget *w) {
            auto *panel = new QWidget(w);
            panel->setGeometry(0, 0, 300, 160);
            setBackground(panel, QColor(0xC0, 0xE0, 0xFF));
            auto *o = new QRadioButton(QStringLiteral("終日"), panel);
            o->setGeometry(10, 10, 100, 20);
            o->setEnabled(false);
        }) << QStringLiteral("contrast");
        // Disabling the whole list also greys its header row, and the message names the headings.
        QTest::newRow("headings of a disabled list") << Build([](QWidget *w) {
            auto *list = new QTreeWidget(w);
            list->setHeaderLabels({QStringLiteral("時間"), QStringLiteral("予定")});
            list->setGeometry(10, 10, 280, 140);
            list->setEnabled(false);
        }) << QStringLiteral("headings");
        // The columns add up to 200 + 140 = 340 px inside a list only 280 px wide, so the date in
        // the second column runs past the view.
        QTest::newRow("date cut by the list's edge") << Build([](QWidget *w) {
            auto *list = new QTreeWidget(w);
            list->setHeaderLabels({QStringLiteral("件名"), QStringLiteral("更新日")});
            list->setGeometry(10, 10, 280, 140);
            list->setColumnWidth(0, 200);
            list->setColumnWidth(1, 140);
            list->addTopLevelItem(new QTreeWidgetItem(
                QStringList {QStringLiteral("ご案内"), QStringLiteral("2026/12/13 11:45:30")}));
        }) << QStringLiteral("cut by the list's edge");
        // With the first column at 120 px, the two columns take 260 px, which fits within the 280
        // px list.
        QTest::newRow("date in view") << Build([](QWidget *w) {
            auto *list = new QTreeWidget(w);
            list->setHeaderLabels({QStringLiteral("件名"), QStringLiteral("更新日")});
            list->setGeometry(10, 10, 280, 140);
            list->setColumnWidth(0, 120);
            list->setColumnWidth(1, 140);
            list->addTopLevelItem(new QTreeWidgetItem(
                QStringList {QStringLiteral("ご案内"), QStringLiteral("2026/12/13 11:45:30")}));
        }) << QString();
        QTest::newRow("value scrolled in its box") << Build([](QWidget *w) {
            // As wide as the text's advance: the box scrolls to show the cursor at the end.
            auto *e = new QLineEdit(QStringLiteral("060-0000"), w);
            // The frame width comes from the style for this widget. The total of twice the frame
            // width plus 4 px is still less than the box keeps around its text, so the value
            // scrolls.
            const int fw = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e);
            e->setGeometry(10, 10, e->fontMetrics().horizontalAdvance(e->text()) + 2 * fw + 4, 22);
        }) << QStringLiteral("value \"060-0000\" does not fit");
        // A 60 px column is too narrow for this full-width code, which the row's name says is
        // wrapped in its column.
        QTest::newRow("full-width postal code wrapped in its column") << Build([](QWidget *w) {
            auto *list = new QTreeWidget(w);
            list->setHeaderLabels({QStringLiteral("郵便番号"), QStringLiteral("住所")});
            list->setGeometry(10, 10, 280, 140);
            list->setColumnWidth(0, 60);
            list->addTopLevelItem(
                new QTreeWidgetItem(QStringList {QStringLiteral("100－0005"), QStringLiteral("千代田区")}));
        }) << QStringLiteral("row 0 column 0 \"100－0005\" does not fit");
        // At 70 px tall, the list has room for its header and fewer than five rows.
        QTest::newRow("grid of two rows") << Build([](QWidget *w) {
            auto *list = new QTreeWidget(w);
            list->setHeaderLabels({QStringLiteral("日付"), QStringLiteral("参照回数")});
            list->setGeometry(10, 10, 280, 70);
        }) << QStringLiteral("fewer than 5");
        // The newline in the second cell makes that row taller than a single line.
        QTest::newRow("row of several lines") << Build([](QWidget *w) {
            auto *list = new QTreeWidget(w);
            list->setHeaderLabels({QStringLiteral("時間"), QStringLiteral("予定")});
            list->setGeometry(10, 10, 280, 140);
            list->addTopLevelItem(
                new QTreeWidgetItem(QStringList {QStringLiteral("終日"), QStringLiteral("会議\n資料準備")}));
        }) << QStringLiteral("shows several lines");
        // The button keeps its default size and face. Unlike the disabled option on a coloured
        // panel, its faded caption is not reported.
        QTest::newRow("disabled caption may fade")
            << Build([](QWidget *w) { (new QPushButton(QStringLiteral("削除"), w))->setEnabled(false); })
            << QString();
        // A read-only box cannot be scrolled by typing, so a value wider than 100 px is reported
        // as cut.
        QTest::newRow("read-only value cut") << Build([](QWidget *w) {
            auto *e = new QLineEdit(QStringLiteral("03-1234-5678-901234"), w);
            e->setReadOnly(true);
            e->setGeometry(10, 10, 100, 22);
        }) << QStringLiteral("read-only value \"03-1234-5678-901234\" cut");
        // elideWhenReadOnly is set up before the box is made read-only and given its text and tool
        // tip. With it, a long read-only value passes.
        QTest::newRow("read-only value painted cut, whole in its tool tip") << Build([](QWidget *w) {
            auto *e = new QLineEdit(w);
            elideWhenReadOnly(e);
            e->setReadOnly(true);
            e->setToolTip(QStringLiteral("会社の住所です。"));
            e->setText(QStringLiteral("東京都千代田区丸の内一丁目二番三号　山田ビルディング十二階"));
            e->setGeometry(10, 10, 100, 22);
        }) << QString();
        // An editable box may scroll. With the cursor at 0, its start is in view and nothing is
        // reported.
        QTest::newRow("long text in an editable box scrolls") << Build([](QWidget *w) {
            auto *e = new QLineEdit(QStringLiteral("株式会社山田商事　東京本社営業部"), w);
            e->setGeometry(10, 10, 100, 22);
            e->setCursorPosition(0);
        }) << QString();
        QTest::newRow("box showing the end of its value while not focused") << Build([](QWidget *w) {
            // As setText leaves it: the cursor, and with it the view, at the end.
            (new QLineEdit(QStringLiteral("西新宿") + QString(97, QChar(0x4E00)), w))
                ->setGeometry(10, 10, 200, 22);
            auto *other = new QLineEdit(w);
            other->setGeometry(10, 40, 200, 22);
            other->setFocus();
        }) << QStringLiteral("not focused, shows its value from character");
        QTest::newRow("box scrolled back to the start") << Build([](QWidget *w) {
            auto *e = new QLineEdit(QStringLiteral("西新宿") + QString(97, QChar(0x4E00)), w);
            e->setGeometry(10, 10, 200, 22);
            // grab() paints the box first so that its view is scrolled to the end.
            // setCursorPosition(0) then has to scroll it back, which is the case this row tests.
            e->grab(); // painted at the end first
            e->setCursorPosition(0);
            auto *other = new QLineEdit(w);
            other->setGeometry(10, 40, 200, 22);
            other->setFocus();
        }) << QString();
        // While the box has the focus, showing the end where the cursor sits is expected.
        QTest::newRow("box the user is in shows where the cursor is") << Build([](QWidget *w) {
            auto *e = new QLineEdit(QStringLiteral("西新宿") + QString(97, QChar(0x4E00)), w);
            e->setGeometry(10, 10, 200, 22);
            e->setFocus();
        }) << QString();
        QTest::newRow("disabled box painted with the face of one that takes input") << Build([](QWidget *w) {
            // As a focus look that sets the face for every state of the box leaves it.
            auto *e = new QLineEdit(w);
            e->setGeometry(10, 10, 100, 22);
            // Setting Base through the palette applies it in every colour group, so the disabled
            // box keeps the white face of one that takes input.
            QPalette p = e->palette();
            p.setColor(QPalette::Base, Qt::white);
            e->setPalette(p);
            e->setEnabled(false);
        }) << QStringLiteral("disabled, painted #ffffff as a box that takes input");
        QTest::newRow("disabled memo painted in the focus colour") << Build([](QWidget *w) {
            auto *e = new QPlainTextEdit(w);
            e->setGeometry(10, 10, 200, 60);
            // The style sheet background applies in every state, so after disabling, the memo is
            // still painted in that colour.
            e->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #ffff9c; }"));
            e->setEnabled(false);
        }) << QStringLiteral("disabled, painted #ffff9c as a box that takes input");
        // Without their own colours, both boxes take the style's disabled face, which is not
        // reported.
        QTest::newRow("disabled boxes in the disabled face") << Build([](QWidget *w) {
            auto *e = new QLineEdit(w);
            e->setGeometry(10, 10, 100, 22);
            e->setEnabled(false);
            auto *m = new QPlainTextEdit(w);
            m->setGeometry(10, 40, 200, 60);
            m->setEnabled(false);
        }) << QString();
        // A box that takes input and is not focused paints the input white, whatever the window or
        // panel beneath it paints; the focus is put on a button so that each box is left.
        QTest::newRow("box painted its window's face") << Build([](QWidget *w) {
            // The message reads #f3f5c0 for vbColor(0xC0F5F3), so vbColor's argument is read in
            // the reverse byte order of the #rrggbb text the check prints.
            setBackground(w, vbColor(0xC0F5F3));
            (new QLineEdit(w))->setGeometry(10, 10, 200, 22);
            auto *b = new QPushButton(QStringLiteral("登録"), w);
            b->setGeometry(10, 100, 100, 30);
            b->setFocus();
        }) << QStringLiteral("takes input, painted #f3f5c0, not the input white #ffffff");
        QTest::newRow("memo painted its panel's face") << Build([](QWidget *w) {
            auto *panel = new QWidget(w);
            panel->setGeometry(0, 0, 300, 90);
            // The memo sits on the panel, not on the window, so it picks up the panel's face. The
            // message names that colour.
            setBackground(panel, vbColor(0xE4DCCB));
            (new QPlainTextEdit(panel))->setGeometry(10, 10, 200, 60);
            auto *b = new QPushButton(QStringLiteral("登録"), w);
            b->setGeometry(10, 100, 100, 30);
            b->setFocus();
        }) << QStringLiteral("takes input, painted #cbdce4");
        QTest::newRow("date box painted its window's face") << Build([](QWidget *w) {
            setBackground(w, vbColor(0xC0F5F3));
            (new QDateEdit(QDate(2026, 12, 12), w))->setGeometry(10, 10, 140, 24);
            auto *b = new QPushButton(QStringLiteral("登録"), w);
            b->setGeometry(10, 100, 100, 30);
            b->setFocus();
        }) << QStringLiteral("takes input, painted #f3f5c0");
        // Only an editable combo has an input face. A plain combo would not be judged as a box
        // that takes input.
        QTest::newRow("editable combo painted its window's face") << Build([](QWidget *w) {
            setBackground(w, vbColor(0xC0F5F3));
            auto *c = new QComboBox(w);
            c->setEditable(true);
            c->setGeometry(10, 10, 200, 24);
            auto *b = new QPushButton(QStringLiteral("登録"), w);
            b->setGeometry(10, 100, 100, 30);
            b->setFocus();
        }) << QStringLiteral("takes input, painted #f3f5c0");
        QTest::newRow("boxes in the input white, focused or read-only in their own faces") << Build(
            [](QWidget *w) {
                setBackground(w, vbColor(0xC0F5F3));
                auto *e = new QLineEdit(w);
                e->setGeometry(10, 10, 200, 22);
                // setInputFace gives the box white as its base for the state it is in when not
                // focused, while the window behind it stays coloured.
                setInputFace(e, QPalette::Base, vbColor(vbcolors::White));
                auto *d = new QDateEdit(QDate(2026, 12, 12), w);
                d->setGeometry(10, 40, 140, 24);
                setInputFace(d, QPalette::Base, vbColor(vbcolors::White));
                auto *locked = new QPlainTextEdit(w); // a read-only box keeps the window's face
                locked->setReadOnly(true);
                locked->setGeometry(160, 40, 130, 50);
                auto *focused = new QLineEdit(w);
                focused->setGeometry(10, 100, 140, 22);
                // The focused box is painted in the focus colour rather than white, and this row
                // expects no message for it.
                setInputFace(focused, QPalette::Base, vbColor(vbcolors::FocusBack));
                focused->setFocus();
            }) << QString();
        QTest::newRow("status bar text at the window's edge") << Build([](QWidget *w) {
            auto *bar = new QStatusBar(w);
            // With the size grip turned off, nothing sits between the last label and the window's
            // right edge. Stretch 1 on the first label pushes the second label there.
            bar->setSizeGripEnabled(false);
            bar->addWidget(new QLabel(QStringLiteral("Ver 2.0.0"), bar), 1);
            bar->addWidget(new QLabel(QStringLiteral("顧客管理メイン"), bar));
            bar->setGeometry(0, 138, 300, 22);
        }) << QStringLiteral("text \"顧客管理メイン\" touches the right edge of the window");
        QTest::newRow("note at its band's edge") << Build([](QWidget *w) {
            auto *l = new QLabel(QStringLiteral("業種データ、地域データを更新します。"), w);
            l->setGeometry(10, 10, 280, 36);
            l->setWordWrap(true);
            // The band's colour reaches the label's edges, and a label has no margin by default.
            // The first wrapped line therefore starts at x 0 of the band.
            setBackground(l, QColor(0xFF, 0xFF, 0xC0));
        }) << QStringLiteral("touches the left edge of its face (gap 0 px");
        QTest::newRow("note with room in its band") << Build([](QWidget *w) {
            auto *l = new QLabel(QStringLiteral("業種データ、地域データを更新します。"), w);
            l->setGeometry(10, 10, 280, 36);
            l->setWordWrap(true);
            // A 4 px margin keeps the text inside the coloured face on every side.
            l->setMargin(4);
            setBackground(l, QColor(0xFF, 0xFF, 0xC0));
        }) << QString();
        QTest::newRow("caption at the edge of the bar under it") << Build([](QWidget *w) {
            auto *bar = new QWidget(w);
            bar->setGeometry(10, 10, 280, 24);
            setBackground(bar, QColor(0x00, 0x40, 0x00));
            auto *l = new QLabel(QStringLiteral("3件"), w);
            // The label ends at x 290, which is where the bar (10 + 280) ends. Right-aligned text
            // therefore meets the bar's right edge, and the message names it by its class,
            // QWidget.
            l->setGeometry(200, 12, 90, 20);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            setTextColor(l, Qt::white);
        }) << QStringLiteral("text \"3件\" touches the right edge of QWidget");
        QTest::newRow("button caption filling its button") << Build([](QWidget *w) {
            auto *b = new QPushButton(QStringLiteral("郵便番号から住所を検索"), w);
            // With 10 px over the text's advance, the caption fits but reaches the button's left
            // edge.
            b->setGeometry(10, 10, b->fontMetrics().horizontalAdvance(b->text()) + 10, 24);
        }) << QStringLiteral("caption \"郵便番号から住所を検索\" touches the left edge of its button");
        QTest::newRow("button with its caption clear of its edges") << Build([](QWidget *w) {
            auto *b = new QPushButton(QStringLiteral("郵便番号から住所を検索"), w);
            b->setGeometry(10, 10, b->fontMetrics().horizontalAdvance(b->text()) + 12, 24);
            auto *ok = new QPushButton(QStringLiteral("登録する"), w);
            // A size taken from sizeHint should always be clear, so this checks that the style's
            // own sizing is accepted.
            ok->setGeometry(QRect(QPoint(10, 50), ok->sizeHint()));
        }) << QString();
        QTest::newRow("value ending in an ellipsis without its tool tip") << Build([](QWidget *w) {
            (new QLabel(QStringLiteral("株式会社山田…"), w))->setGeometry(10, 10, 200, 20);
        }) << QStringLiteral("without the whole value in its tool tip");
        QTest::newRow("value ending in an ellipsis with its tool tip") << Build([](QWidget *w) {
            auto *l = new QLabel(QStringLiteral("株式会社山田…"), w);
            l->setToolTip(QStringLiteral("株式会社山田商事　東京本社"));
            l->setGeometry(10, 10, 200, 20);
        }) << QString();
        QTest::newRow("tick boxes in a narrow column") << Build([](QWidget *w) {
            auto *list = new QTreeWidget(w);
            list->setHeaderLabels({QString(), QStringLiteral("名前")});
            list->setGeometry(10, 10, 280, 140);
            // Turning off root decoration keeps the branch indent out of column 0, so only the 20
            // px width limits the tick box.
            list->setRootIsDecorated(false);
            list->setColumnWidth(0, 20);
            auto *row = new QTreeWidgetItem(QStringList {QString(), QStringLiteral("山田")});
            row->setCheckState(0, Qt::Unchecked);
            list->addTopLevelItem(row);
        }) << QStringLiteral("column 0: tick box and \"\" clipped");
        // The underline is drawn over the underscore in the file name, making the "_" impossible
        // to see.
        QTest::newRow("underline over \"_\"") << Build([](QWidget *w) {
            auto *l = new QLabel(QStringLiteral("(全国一括(ken_all.zip))"), w);
            QFont f = l->font();
            f.setUnderline(true);
            l->setFont(f);
            l->setGeometry(10, 10, 280, 20);
        }) << QStringLiteral("underline hides the \"_\"");
        QTest::newRow("combo item wider than its box") << Build([](QWidget *w) {
            auto *c = new QComboBox(w);
            // The combo shows its first item, which fits. The check also measures every item as if
            // it were chosen, and the longer one does not fit in 120 px.
            c->addItems({QStringLiteral("千代田区"), QStringLiteral("千代田区千代田（マスタ外）")});
            c->setGeometry(10, 10, 120, 22);
        }) << QStringLiteral("item \"千代田区千代田（マスタ外）\" does not fit when chosen");
        QTest::newRow("caption filling its box against a note") << Build([](QWidget *w) {
            // The text ends a pixel inside its box, the box a pixel before the note.
            auto *caption = new QLabel(QStringLiteral("●用紙を指定"), w);
            // The box is its text's advance plus 1 px, and the note starts 1 px past the box's
            // right end at 10 + width.
            const int width = caption->fontMetrics().horizontalAdvance(caption->text()) + 1;
            caption->setGeometry(10, 10, width, 20);
            (new QLabel(QStringLiteral("※はがき"), w))->setGeometry(11 + width, 10, 100, 20);
        }) << QStringLiteral("touches QLabel\"●用紙を指定\" (gap 1 px)");
        QTest::newRow("count on a bar") << Build([](QWidget *w) {
            auto *bar = new QLabel(QStringLiteral(" メモ検索一覧"), w);
            bar->setGeometry(10, 10, 280, 20);
            setBackground(bar, QColor(0x00, 0x40, 0x00));
            setTextColor(bar, QColor(0xE0, 0xE0, 0xE0));
            auto *count = new QLabel(QStringLiteral("3件"), w);
            // The count ends at x 286, 4 px before the bar ends at 290. This contrasts with the
            // 336 row, where the same text ends at the bar's edge.
            count->setGeometry(200, 10, 86, 20); // clear of the bar's end
            count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            setTextColor(count, QColor(0xE0, 0xE0, 0xE0));
        }) << QString();
    }
    // The window is fixed at 300x160 with uiFont before the builder runs, so a row can still
    // resize it, recolour it or move the focus. An empty expected finding requires no messages at
    // all. Otherwise exactly one message must contain the given text. Either way, the failure
    // message lists every finding.
    void findings()
    {
        QFETCH(Build, build);
        QFETCH(QString, finding);
        QWidget w;
        w.setFont(uiFont());
        w.setFixedSize(300, 160);
        build(&w);
        w.show();
        // The check reads painted geometry, so it waits until the window is shown on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(QTest::qWaitForWindowActive(&w)); // the focus where the row put it
        // Each run builds a new LayoutCheck, so nothing carries over from one row to the next.
        const QStringList found = test::LayoutCheck().check(&w);
        if (finding.isEmpty())
            QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        else
            QVERIFY2(found.size() == 1 && found.first().contains(finding),
                qPrintable(found.join(QLatin1Char('\n'))));
    }

    // A long value in a box the user went through: a plain box keeps showing its end, a box that
    // shows its start when not focused shows it again once left.
    void leftBoxes_data()
    {
        QTest::addColumn<bool>("showsStart");
        QTest::addColumn<QString>("finding");
        QTest::newRow("plain box") << false << QStringLiteral("not focused, shows its value from character");
        QTest::newRow("box that shows its start") << true << QString();
    }
    void leftBoxes()
    {
        QFETCH(bool, showsStart);
        QFETCH(QString, finding);
        QWidget w;
        w.setFont(uiFont());
        w.setFixedSize(300, 160);
        // The value is 100 characters long in a 200 px box, as in the findings rows. Moving the
        // cursor to 0 puts the start in view.
        auto *e = new QLineEdit(QStringLiteral("西新宿") + QString(97, QChar(0x4E00)), &w);
        e->setGeometry(10, 10, 200, 22);
        e->setCursorPosition(0);
        // This is set before the window is shown, so the box is prepared before any focus passes
        // through it.
        if (showsStart)
            showTextFromStart(e);
        (new QLineEdit(QStringLiteral("短い"), &w))->setGeometry(10, 40, 200, 22);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Before any box has been entered, both boxes show their start, so the check must find
        // nothing.
        QVERIFY(test::LayoutCheck().check(&w).isEmpty()); // as opened, from the start
        // The second box holds a short value, and leaveLongBoxes reports 1, so only the long box
        // is gone through and left.
        QCOMPARE(test::LayoutCheck::leaveLongBoxes(&w), 1);
        const QStringList found = test::LayoutCheck().check(&w);
        if (finding.isEmpty())
            QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        else
            QVERIFY2(found.size() == 1 && found.first().contains(finding),
                qPrintable(found.join(QLatin1Char('\n'))));
    }

    // The ratio follows the standard relative-luminance formula, (L1 + 0.05) / (L2 + 0.05). Black
    // on white gives 1.05 / 0.05 = 21, which is compared as 210. Pure red has luminance 0.2126, so
    // red on white gives 1.05 / 0.2626 ≈ 4.00, which is compared as 400.
    void contrastRatio()
    {
        QCOMPARE(qRound(test::LayoutCheck::contrast(Qt::black, Qt::white) * 10), 210);
        QCOMPARE(qRound(test::LayoutCheck::contrast(Qt::red, Qt::white) * 100), 400);
    }
};

// The class is declared in this .cpp, so its meta-object code comes from the .moc include that
// follows.
TOLVA_TEST_MAIN(TestLayoutCheck)
#include "tst_layoutcheck.moc"
