// The real shell and language modules together with the window: a restart
// through iap.ini, an unreadable iap.ini, the English module applied in
// place, and the texts fitting their controls in either language. The
// creation order against a fake shell is in tests/ui/tst_startup.cpp.
#include "AppShell.h"
#include "Child.h"
#include "Exceptions.h"
#include "FocusFrame.h"
#include "Fakes.h"
#include "Reinit.h"
#include "ReloadAllForms.h"
#include "StatusPanel.h"
#include "TestRunner.h"
#include "WidgetsTestApplication.h"
#include "TrendHost.h"
#include "UniMain.h"
#include "UniTrend.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString EnglishExe = QStringLiteral(SCALES_LANG_BUILD_DIR "/quorvane-scales");
const QRegularExpression HanCharacter(QStringLiteral("\\p{Han}"));

TFormEnv Env()
{
    return TestFormEnv({{"COM1", "/dev/ttyS0", ""}, {"COM3", "/dev/ttyS2", ""}, {"COM33", "/dev/ttyUSB0", ""}});
}

// Every text the operator reads on the window, with the control it is on.
QList<std::pair<QString, QString>> VisibleTexts(QWidget& w, bool sendBox = true)
{
    QList<std::pair<QString, QString>> out;
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        out.append({b->objectName(), b->text()});
    for (QLabel* l : w.findChildren<QLabel*>())
        out.append({l->objectName(), l->text()});
    for (QGroupBox* g : w.findChildren<QGroupBox*>())
        out.append({g->objectName(), g->title()});
    for (QComboBox* c : w.findChildren<QComboBox*>())
        for (int i = 0; i < c->count(); ++i)
            out.append({c->objectName(), c->itemText(i)});
    if (sendBox)
        out.append({"edtSendBuffer", Child<QLineEdit>(w, "edtSendBuffer")->text()});
    return out;
}

// The pixels a plain-text label's text covers at half strength or more (the
// faint edges of antialiasing aside), in the label's coordinates: drawn as
// QLabel draws it (contents rectangle, alignment) but unclipped.
QRect DrawnText(const QLabel& l)
{
    constexpr int Margin = 64;
    QImage image(l.size() + QSize(2 * Margin, 2 * Margin), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(l.font());
        p.setPen(Qt::black);
        int flags = int(QStyle::visualAlignment(l.layoutDirection(), l.alignment())) | Qt::TextDontClip;
        if (l.wordWrap())
            flags |= Qt::TextWordWrap;
        p.drawText(l.contentsRect().translated(Margin, Margin), flags, l.text());
    }
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(row[x]) < 128)
                ink |= QRect(x - Margin, y - Margin, 1, 1);
        }
    }
    return ink;
}

// Each text fits the room its control gives it: buttons (both texts of a
// button that changes its own) their contents rectangle, check boxes theirs,
// group boxes their width, combo boxes their edit field; what a label draws,
// where its alignment puts it, lies within the label and within its parent,
// which clips it too.
void CheckTextsFit(QWidget& w, const QHash<QString, QStringList>& alternatives = {})
{
    for (QPushButton* b : w.findChildren<QPushButton*>()) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        for (const QString& text : alternatives.value(b->objectName(), {b->text()})) {
            const int need = b->fontMetrics().horizontalAdvance(text);
            QVERIFY2(need <= room.width(), qPrintable(QStringLiteral("%1 \"%2\": %3 > %4")
                                                          .arg(b->objectName(), text).arg(need).arg(room.width())));
        }
    }
    for (QCheckBox* c : w.findChildren<QCheckBox*>()) {
        QStyleOptionButton opt;
        opt.initFrom(c);
        const QRect room = c->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, c);
        const int need = c->fontMetrics().horizontalAdvance(c->text());
        QVERIFY2(need <= room.width(), qPrintable(c->objectName()));
    }
    for (QGroupBox* g : w.findChildren<QGroupBox*>()) {
        const int need = QFontMetrics(g->font()).horizontalAdvance(g->title()) + 16;
        QVERIFY2(need <= g->width(), qPrintable(g->objectName()));
    }
    for (QComboBox* c : w.findChildren<QComboBox*>()) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        const QRect room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        for (int i = 0; i < c->count(); ++i) {
            const int need = c->fontMetrics().horizontalAdvance(c->itemText(i));
            QVERIFY2(need <= room.width(), qPrintable(QStringLiteral("%1 \"%2\": %3 > %4")
                                                          .arg(c->objectName(), c->itemText(i)).arg(need).arg(room.width())));
        }
    }
    for (QLabel* l : w.findChildren<QLabel*>()) {
        if (l->text().isEmpty() || !l->isVisibleTo(&w))
            continue;
        const QRect ink = DrawnText(*l);
        const QRect inParent = QRect(l->mapToParent(ink.topLeft()), ink.size());
        const QString where = QStringLiteral("%1 \"%2\": drawn at %3,%4 %5x%6")
                                  .arg(l->objectName(), l->text())
                                  .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height());
        QVERIFY2(!ink.isEmpty(), qPrintable(where));
        QVERIFY2(l->rect().contains(ink), qPrintable(where + QStringLiteral(" in %1x%2").arg(l->width()).arg(l->height())));
        QVERIFY2(l->parentWidget()->rect().contains(inParent),
                 qPrintable(where + QStringLiteral(", in the parent at %1,%2 of %3x%4")
                                        .arg(inParent.x()).arg(inParent.y())
                                        .arg(l->parentWidget()->width()).arg(l->parentWidget()->height())));
    }
}

// The real shell with iap.ini moved from the executable's folder into a
// temporary one.
class TRedirectedShell : public IShell {
public:
    explicit TRedirectedShell(const QString& dir) : FDir(dir) {}
    TStartupSettings ReadSettings(const QString& iniPath) override { return FShell.ReadSettings(Moved(iniPath)); }
    void WriteCommSettings(const QString& iniPath, const QString& com, const QString& baudRate) override
    {
        FShell.WriteCommSettings(Moved(iniPath), com, baudRate);
    }
    bool LoadLanguageModule(std::uint32_t localeId) override { return FShell.LoadLanguageModule(localeId); }
    void ReloadAllForms() override { FShell.ReloadAllForms(); }

private:
    QString Moved(const QString& iniPath) const
    {
        if (iniPath != QCoreApplication::applicationDirPath() + "/iap.ini")
            qFatal("unexpected settings path %s", qPrintable(iniPath));
        return FDir + "/iap.ini";
    }
    QString FDir;
    TAppShell FShell;
};

}  // namespace

class TestWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void restartRestoresPortAndBaud_data();
    void restartRestoresPortAndBaud();
    void unreadableSettings();
    void englishInPlace();
    void textsFit_data();
    void textsFit();
    void trendTextsFit_data();
    void trendTextsFit();
    void statusPanelsClear_data();
    void statusPanelsClear();

private:
    TErrorLog FErrors;
};

void TestWindow::init()
{
    // A test starts without a link object so that it sees when the window
    // creates it.
    CommThread.reset();
    FErrors = {};
    FErrors.Install();
}

void TestWindow::cleanup()
{
    Reinit::FreeLanguageModule();
    SetExceptionHandler({});
}

void TestWindow::restartRestoresPortAndBaud_data()
{
    // What the operator leaves in the two boxes; what the next start shows.
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("baudIndex");
    QTest::addColumn<QString>("portNext");
    QTest::addColumn<int>("portIndexNext");
    QTest::addColumn<QString>("baudNext");

    QTest::newRow("listed port") << "COM3" << 3 << "COM3" << 1 << "19200";
    QTest::newRow("typed name not listed next time") << "/dev/pts/4" << 6 << "" << -1 << "115200";
    QTest::newRow("no baud rate chosen") << "COM33" << -1 << "COM33" << 2 << "";
}

void TestWindow::restartRestoresPortAndBaud()
{
    QFETCH(QString, port);
    QFETCH(int, baudIndex);
    QTemporaryDir dir;
    TRedirectedShell shell(dir.path());
    {
        TfrmMain first(&shell, Env());
        auto* box = Child<QComboBox>(first, "ComboPort");
        const int listed = box->findText(port);
        box->setCurrentIndex(listed);
        if (listed < 0)
            box->setEditText(port);
        Child<QComboBox>(first, "ComboBaudRate")->setCurrentIndex(baudIndex);
    }
    QVERIFY(QFileInfo::exists(dir.filePath("iap.ini")));

    TfrmMain next(&shell, Env());
    QTEST(Child<QComboBox>(next, "ComboPort")->currentText(), "portNext");
    QTEST(Child<QComboBox>(next, "ComboPort")->currentIndex(), "portIndexNext");
    QTEST(Child<QComboBox>(next, "ComboBaudRate")->currentText(), "baudNext");
    QVERIFY(FErrors.Messages.isEmpty());
}

void TestWindow::unreadableSettings()
{
    // An iap.ini that opens but fails on read (root reads any file): the
    // window opens with the defaults and nothing is reported.
    QTemporaryDir dir;
    QVERIFY(QFile::link("/proc/self/mem", dir.filePath("iap.ini")));
    TRedirectedShell shell(dir.path());
    auto w = std::make_unique<TfrmMain>(&shell, Env());
    w->show();
    QVERIFY(FErrors.Messages.isEmpty());
    QVERIFY(CommThread);
    QCOMPARE(Child<QComboBox>(*w, "ComboPort")->currentIndex(), -1);
    QCOMPARE(Child<QComboBox>(*w, "ComboBaudRate")->currentText(), QStringLiteral("9600"));
    QCOMPARE(w->Language(), 1033u);
    QVERIFY(Child<QPushButton>(*w, "btnStartCom")->isEnabled());
    // The file is kept at shutdown: its text could not be read to keep it.
    w.reset();
    QCOMPARE(FErrors.Messages, QStringList{QStringLiteral("Unable to write to %1").arg(dir.filePath("iap.ini"))});
    QVERIFY(QFileInfo(dir.filePath("iap.ini")).isSymLink());
}

void TestWindow::englishInPlace()
{
    TfrmMain w(nullptr, Env());
    w.show();
    auto* port = Child<QComboBox>(w, "ComboPort");
    auto* baud = Child<QComboBox>(w, "ComboBaudRate");
    auto* evalue = Child<QComboBox>(w, "cbbEvalue");
    auto* protocol = Child<QComboBox>(w, "cbbProtocol");
    auto* filter = Child<QComboBox>(w, "cbbFilterLevel");
    auto* commonSpec = Child<QComboBox>(w, "cbbCommonSpec");
    auto* send = Child<QLineEdit>(w, "edtSendBuffer");
    auto* debug = Child<QCheckBox>(w, "chkDebug");
    port->setEditText("/dev/pts/9");
    baud->setCurrentIndex(5);
    evalue->setEditText("25");
    protocol->setCurrentIndex(16);
    commonSpec->setCurrentIndex(-1);
    debug->setChecked(false);
    const std::uint8_t frame[] = {0x01, 0x22, 0x00, 0x00, 0x00, 0x00, 0x23};
    w.ShowSendBuffer(frame, 7);
    w.DebugString("4F 4B ");
    w.ShowWeight(u'S', 1234);
    w.actComUpdate();
    const QString sendText = send->text();
    const QString log = w.Log().Text();
    const QString weight = Child<QLabel>(w, "lblWeight")->text();
    QVERIFY(!log.isEmpty());

    QVERIFY(Reinit::LoadLanguageModule(1033, EnglishExe));
    Reinit::ReloadAllForms();

    QCOMPARE(Child<QPushButton>(w, "btnTare")->text(), QStringLiteral("Tare"));
    QCOMPARE(Child<QGroupBox>(w, "grpPort")->title(), QStringLiteral("[Serial port]"));
    QCOMPARE(protocol->itemText(0), QStringLiteral("0  Default"));
    QCOMPARE(protocol->currentText(), QStringLiteral("16 On command"));
    w.actComUpdate();
    QCOMPARE(Child<QPushButton>(w, "btnStartCom")->text(), QStringLiteral("Open port"));
    for (const auto& [control, text] : VisibleTexts(w))
        QVERIFY2(!HanCharacter.match(text).hasMatch(), qPrintable(control + ": " + text));

    // What the operator chose or typed, and what the window showed, stays.
    QCOMPARE(port->currentText(), QStringLiteral("/dev/pts/9"));
    QCOMPARE(baud->currentIndex(), 5);
    QCOMPARE(evalue->currentText(), QStringLiteral("25"));
    QCOMPARE(evalue->currentIndex(), -1);
    QCOMPARE(protocol->currentIndex(), 16);
    QCOMPARE(filter->currentText(), QStringLiteral("6"));
    QCOMPARE(filter->currentIndex(), -1);
    QCOMPARE(commonSpec->currentIndex(), -1);
    QVERIFY(!debug->isChecked());
    QCOMPARE(send->text(), sendText);
    QCOMPARE(w.Log().Text(), log);
    QCOMPARE(Child<QLabel>(w, "lblWeight")->text(), weight);

    // And back to the built-in texts.
    Reinit::FreeLanguageModule();
    Reinit::ReloadAllForms();
    QCOMPARE(Child<QPushButton>(w, "btnTare")->text(), QStringLiteral("去皮"));
    QCOMPARE(protocol->currentText(), QStringLiteral("16 指令读取"));
    QCOMPARE(port->currentText(), QStringLiteral("/dev/pts/9"));
    QCOMPARE(send->text(), sendText);
}

void TestWindow::textsFit_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("Chinese") << false;
    QTest::newRow("English") << true;
}

void TestWindow::textsFit()
{
    // At the design size, and a label ends before the control to its right.
    QFETCH(bool, english);
    TfrmMain w(nullptr, Env());
    if (english) {
        QVERIFY(Reinit::LoadLanguageModule(1033, EnglishExe));
        Reinit::ReloadAllForms();
    }
    w.show();

    CheckTextsFit(w);
    const std::pair<const char*, const char*> rows[] = {{"Label1", "ComboPort"}, {"Label2", "ComboBaudRate"}};
    for (const auto& [label, next] : rows) {
        QLabel* l = Child<QLabel>(w, label);
        const int end = l->x() + l->fontMetrics().horizontalAdvance(l->text());
        QVERIFY2(end <= Child<QWidget>(w, next)->x(), label);
    }
    QLabel* hint = Child<QLabel>(w, "lblHint");
    QVERIFY2(hint->fontMetrics().horizontalAdvance(hint->text()) <= hint->width(), qPrintable(hint->text()));
    // The trend button within its 50 px status panel.
    auto* trend = Child<QToolButton>(w, "btnTrend");
    QVERIFY2(trend->fontMetrics().horizontalAdvance(trend->text()) + 4 <= trend->width(), qPrintable(trend->text()));
    // The first panel's controls share its row, each whole and none over another.
    QList<QWidget*> shared;
    for (const char* name : {"btnWizard", "btnRecords"}) {
        auto* b = Child<QToolButton>(w, name);
        QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) + 4 <= b->width(), name);
        shared << b;
    }
    shared << Child<QLabel>(w, "lblUploadStatus");
    const QWidget* panel = Child<QWidget>(w, "StatusPanel0");
    for (qsizetype i = 0; i < shared.size(); ++i) {
        QVERIFY2(shared[i]->parentWidget() == panel && panel->rect().contains(shared[i]->geometry()),
                 qPrintable(shared[i]->objectName()));
        for (qsizetype j = i + 1; j < shared.size(); ++j)
            QVERIFY2(!shared[i]->geometry().intersects(shared[j]->geometry()),
                     qPrintable(shared[i]->objectName() + " over " + shared[j]->objectName()));
    }
}

void TestWindow::trendTextsFit_data()
{
    textsFit_data();
}

// The trend window at its opening size, in either language, with the
// recording button's two texts; in English no Chinese is left.
void TestWindow::trendTextsFit()
{
    QFETCH(bool, english);
    TfrmMain w(nullptr, Env());
    w.Trend().Open();
    TfrmTrend& trend = *w.Trend().Window();
    if (english) {
        QVERIFY(Reinit::LoadLanguageModule(1033, EnglishExe));
        Reinit::ReloadAllForms();
    }
    QVERIFY(QTest::qWaitForWindowExposed(&trend));
    CheckTextsFit(trend, {{QStringLiteral("btnRecord"), {TfrmTrend::tr("开始记录"), TfrmTrend::tr("停止记录")}}});
    QVERIFY(trend.width() >= trend.minimumSizeHint().width() && trend.height() >= trend.minimumSizeHint().height());
    if (english) {
        QCOMPARE(trend.windowTitle(), QStringLiteral("Weight trend"));
        QCOMPARE(Child<QPushButton>(trend, "btnRecord")->text(), QStringLiteral("Start recording"));
        for (const auto& [control, text] : VisibleTexts(trend, false))
            QVERIFY2(!HanCharacter.match(text).hasMatch(), qPrintable(control + ": " + text));
        Reinit::FreeLanguageModule();
        Reinit::ReloadAllForms();
        QCOMPARE(trend.windowTitle(), QStringLiteral("重量曲线"));
    }
}

void TestWindow::statusPanelsClear_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QSize>("size");  // invalid: as the window opens
    for (const bool english : {false, true}) {
        const char* language = english ? "English" : "Chinese";
        QTest::addRow("%s, opening size", language) << english << QSize();
        QTest::addRow("%s, 640x480", language) << english << QSize(640, 480);
        QTest::addRow("%s, 1600x1000", language) << english << QSize(1600, 1000);
    }
}

// A panel's text lies beside the controls that share its row, never under
// one, and what is drawn is what fits: a long text is cut with "…", whole in
// the tooltip; the panels lie side by side.
void TestWindow::statusPanelsClear()
{
    QFETCH(bool, english);
    QFETCH(QSize, size);
    TfrmMain w(nullptr, Env());
    if (english) {
        QVERIFY(Reinit::LoadLanguageModule(1033, EnglishExe));
        Reinit::ReloadAllForms();
    }
    w.show();
    if (size.isValid())
        w.resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();

    auto* panel0 = dynamic_cast<TStatusPanel*>(Child<QLabel>(w, "StatusPanel0"));
    auto* panel1 = dynamic_cast<TStatusPanel*>(Child<QLabel>(w, "StatusPanel1"));
    QVERIFY(panel0 && panel1);
    QVERIFY(!panel0->geometry().intersects(panel1->geometry()));
    QVERIFY(Child<QStatusBar>(w, "StatusBar1")->rect().contains(panel0->geometry()));

    const QString note = QCoreApplication::translate("TfrmMain", "模块应答 ER");
    const QString lost = QCoreApplication::translate("TfrmMain", "串口已断开，等待重新连接：") +
                         QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0") +
                         QCoreApplication::translate("TfrmMain", "（%1）").arg(QString(300, u'x'));
    for (const QString& text : {note, lost}) {
        panel0->setText(text);
        QCoreApplication::processEvents();
        const QRect room = panel0->TextRect();
        QVERIFY2(room.width() > 0, qPrintable(text));
        for (const QWidget* c : panel0->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!c->isVisible() || dynamic_cast<const TFocusFrame*>(c))
                continue;
            QVERIFY2(!room.intersects(c->geometry()), qPrintable(c->objectName() + " over \"" + text + "\""));
        }
        const QString shown = panel0->ShownText();
        QVERIFY2(panel0->fontMetrics().horizontalAdvance(shown) <= room.width(), qPrintable(shown));
        if (text == note)
            QCOMPARE(shown, note);  // a short note is shown whole
        else
            QVERIFY2(shown.endsWith(u'…') && text.startsWith(shown.chopped(1)), qPrintable(shown));
    }
}

SCALES_TEST_APPLICATION(TWidgetsTestApplication);
SCALES_TEST_CLASS("window", TestWindow);

#include "tst_window.moc"
