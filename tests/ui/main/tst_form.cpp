// The main window's form: its design state straight after creation, what
// its controls show, and its texts applied anew in place.
#include "Child.h"
#include "TestRunner.h"
#include "WindowFixture.h"
#include "WindowRules.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QScrollBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QTextLayout>
#include <QTranslator>
#include <QtTest>

namespace {

// Marks every text of the window's context, so a reload is visible; other
// contexts and the untranslatable texts stay as they are.
class TMarkingTranslator : public QTranslator {
public:
    // Returns an empty string for other contexts, which Qt treats as "no translation", so those
    // texts stay as written. For TfrmMain it wraps the source text: "置零" becomes "[置零]".
    QString translate(const char* context, const char* sourceText, const char* = nullptr, int = -1) const override
    {
        if (qstrcmp(context, "TfrmMain") != 0)
            return QString();
        return "[" + QString::fromUtf8(sourceText) + "]";
    }
    // Reports itself as never empty, although it loads no message file.
    bool isEmpty() const override { return false; }
};

}  // namespace

// Each test builds a fresh window through the fixture; cleanup destroys it and clears the
// exception handler.
class TestForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void comboItems_data();
    void comboItems();
    void fonts_data();
    void fonts();
    void textColours_data();
    void textColours();
    void chineseHasGlyphs();
    void windowFrame();
    void weightLabelUntilFirstCycle();
    void caption_data();
    void caption();

    void log_data();
    void log();
    void chunkIsOneInsertion();
    void sendBoxAndWeight();

    void reloadKeepsState();

private:
    TErrorLog FErrors;
    std::unique_ptr<TWindowFixture> F;
};

void TestForm::init()
{
    FErrors = {};
    FErrors.Install();
    F = std::make_unique<TWindowFixture>();
}

void TestForm::cleanup()
{
    F.reset();
    SetExceptionHandler(nullptr);
}

// Each row gives the exact class name, the parent's object name, the position, the size and the
// shown text as designed.
void TestForm::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");  // width -1: sized to its text
    QTest::addColumn<QString>("text");

    const auto row = [](const char* name, const char* kind, const char* parent, QRect g, const QString& text) {
        QTest::newRow(name) << name << kind << parent << g << text;
    };
    // The group titles' design texts already carry brackets, so reloadKeepsState's marked title
    // has two pairs.
    row("grpPort", "QGroupBox", "pnlMain", {0, 0, 1127, 58}, "[串口设置]");
    row("grpFactory", "QGroupBox", "pnlMain", {0, 58, 1127, 190}, "[出厂设置]");
    row("grpWeight", "QGroupBox", "pnlMain", {0, 248, 1127, 161}, QString::fromUtf8("[重\u3000\u3000量]"));
    row("edtSendBuffer", "QLineEdit", "pnlMain", {0, 409, 1127, 28}, "发送的数据");
    row("Memo1", "TTrafficView", "pnlMain", {0, 464, 1127, 245}, "");

    row("Label1", "QLabel", "grpPort", {10, 27, -1, -1}, "串口:");
    row("ComboPort", "TDropDownComboBox", "grpPort", {66, 25, 88, 26}, "");
    row("Label2", "QLabel", "grpPort", {160, 28, -1, -1}, "波特率：");
    row("ComboBaudRate", "QComboBox", "grpPort", {227, 25, 89, 26}, "9600");
    // btnStartCom shows its action's name until the first idle-time update sets the caption.
    row("btnStartCom", "QPushButton", "grpPort", {348, 28, 146, 27}, "actCom");
    row("btnReset", "QPushButton", "grpPort", {561, 33, 164, 22}, "复位");

    row("btnDebug", "QPushButton", "grpFactory", {9, 28, 107, 37}, "调试");
    row("btnCommonSpec", "QPushButton", "grpFactory", {140, 28, 171, 37}, "常用分度值/最大秤量");
    row("cbbCommonSpec", "QComboBox", "grpFactory", {140, 70, 166, 26}, "6/15kg   2/5g");
    row("btnFilterLevel", "QPushButton", "grpFactory", {140, 108, 171, 37}, "滤波等级");
    row("cbbFilterLevel", "QComboBox", "grpFactory", {140, 151, 166, 26}, "6");
    row("btnEvalue", "QPushButton", "grpFactory", {334, 28, 89, 37}, "分度值");
    row("cbbEvalue", "QComboBox", "grpFactory", {334, 71, 90, 26}, "10");
    row("lblEvalueUnit", "QLabel", "grpFactory", {427, 71, -1, -1}, "g");
    row("btnMaxWeight", "QPushButton", "grpFactory", {447, 28, 89, 37}, "最大秤量");
    row("cbbMaxWeight", "QComboBox", "grpFactory", {447, 71, 89, 26}, "30000");
    row("lblMaxWeight", "QLabel", "grpFactory", {544, 71, -1, -1}, "g");
    row("btnStudyZero", "QPushButton", "grpFactory", {560, 28, 164, 38}, "零点校准");
    row("btnStudyFull", "QPushButton", "grpFactory", {754, 28, 173, 37}, "满重校准");
    row("cbbFullkg", "QComboBox", "grpFactory", {754, 71, 173, 26}, "15000");
    row("lblkg", "QLabel", "grpFactory", {934, 71, -1, -1}, "g");
    row("btnProtocol", "QPushButton", "grpFactory", {949, 28, 153, 37}, "通信协议");
    row("cbbProtocol", "QComboBox", "grpFactory", {949, 71, 153, 26}, "0  默认");

    row("btnTare", "QPushButton", "grpWeight", {9, 37, 89, 37}, "去皮");
    row("btnZero", "QPushButton", "grpWeight", {9, 101, 89, 37}, "置零");
    row("lblWeight", "QLabel", "grpWeight", {130, 22, 480, 150}, "??????");
    row("lblHint", "QLabel", "grpWeight", {115, 145, 672, 18},
        "S:稳定(重量有效);   U:不稳定;   O:超出量程;   I:初始化中;   C:校准中   D:调试状态");
    row("btnDjGetWeight", "QPushButton", "grpWeight", {679, 43, 167, 91}, "读取重量");
    row("BtnJJWeight", "QPushButton", "grpWeight", {896, 40, 169, 89}, "读取重量");

    row("chkDebug", "QCheckBox", "pnlOptions", {15, 6, -1, -1}, "DEBUG");
    row("chkRecHex", "QCheckBox", "pnlOptions", {104, 6, -1, -1}, "HEX");
}

// Straight after creation, before any event: the design state.
void TestForm::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    F->Create();
    QWidget* w = Child<QWidget>(*F->Window, name);
    // className gives the most derived class, which tells TDropDownComboBox apart from a plain
    // QComboBox.
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), kind);
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(w->pos(), geometry.topLeft());
    // Rows with width -1 (labels and check boxes) check only that the text fits, not an exact
    // size.
    if (geometry.width() >= 0)
        QCOMPARE(w->size(), geometry.size());
    else
        QVERIFY(w->width() >= w->sizeHint().width());  // the whole text fits

    // Picks the shown text by widget kind. QAbstractButton covers both push buttons and check
    // boxes; any other kind leaves the text empty.
    QString shown;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        shown = b->text();
    else if (auto* l = qobject_cast<QLabel*>(w))
        shown = l->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        shown = g->title();
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        shown = e->text();
    else if (auto* c = qobject_cast<QComboBox*>(w))
        shown = c->currentText();
    else if (auto* m = qobject_cast<TTrafficView*>(w))
        shown = m->Text();
    QCOMPARE(shown, text);
}

// An index of -1 with a shown value (cbbEvalue shows "10") means the value is edit text and no
// list item is selected.
void TestForm::comboItems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("ComboBaudRate") << "ComboBaudRate" << false << 2
                                   << QStringList{"1200", "4800", "9600", "19200", "38400", "57600", "115200"};
    QTest::newRow("cbbCommonSpec") << "cbbCommonSpec" << true << 0 << QStringList{"6/15kg   2/5g", "15/30kg 5/10g"};
    QTest::newRow("cbbFilterLevel") << "cbbFilterLevel" << true << -1
                                    << QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    QTest::newRow("cbbEvalue") << "cbbEvalue" << true << -1
                               << QStringList{"1", "2", "5", "10", "20", "50", "100", "200", "500"};
    QTest::newRow("cbbMaxWeight") << "cbbMaxWeight" << true << -1
                                  << QStringList{"3000",   "6000",   "15000",  "30000",  "60000",
                                                 "100000", "150000", "200000", "250000", "300000"};
    QTest::newRow("cbbFullkg") << "cbbFullkg" << true << -1
                               << QStringList{"1000",   "2000",   "3000",   "5000",   "6000",   "10000",  "15000",
                                              "30000",  "60000",  "100000", "150000", "200000", "250000", "300000"};
    QTest::newRow("cbbProtocol") << "cbbProtocol" << true << 0
                                 << QStringList{"0  默认",  "1  暂不支持",   "2  DH_STB",   "3  DJ_INT",
                                                "4  YZ_STB", "5  YZ_CON",     "6  暂不支持", "7  暂不支持",
                                                "8  暂不支持", "9  DJ_01",    "10 暂不支持", "11 暂不支持",
                                                "12 DJ_02",  "13 暂不支持",   "14 暂不支持", "15 DH_INTERACT",
                                                "16 指令读取"};
    QTest::newRow("ComboPort") << "ComboPort" << true << -1 << QStringList{};
}

void TestForm::comboItems()
{
    QFETCH(QString, name);
    QFETCH(bool, editable);
    QFETCH(int, index);
    QFETCH(QStringList, items);
    F->Create();
    QComboBox* c = Child<QComboBox>(*F->Window, name);
    QCOMPARE(c->isEditable(), editable);
    QCOMPARE(c->currentIndex(), index);
    QStringList actual;
    for (int i = 0; i < c->count(); ++i)
        actual << c->itemText(i);
    QCOMPARE(actual, items);
    // A typed value must not turn into a new list item.
    if (editable)
        QCOMPARE(c->insertPolicy(), QComboBox::NoInsert);
}

// Group children take the group's font but not its boldness, except four controls whose bold
// matches the group caption. The send box, the check box and the status bar keep the window's
// font.
void TestForm::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");  // as designed
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");

    QTest::newRow("window") << "frmMain" << "MS Sans Serif" << 13 << false;
    QTest::newRow("group caption") << "grpFactory" << "Consolas" << 15 << true;
    QTest::newRow("button in group") << "btnZero" << "Consolas" << 15 << false;
    QTest::newRow("box in group") << "cbbEvalue" << "Consolas" << 15 << false;
    QTest::newRow("label in group") << "Label2" << "Consolas" << 15 << false;
    QTest::newRow("btnReset takes the group's") << "btnReset" << "Consolas" << 15 << true;
    QTest::newRow("btnDebug takes the group's") << "btnDebug" << "Consolas" << 15 << true;
    QTest::newRow("lblHint takes the group's") << "lblHint" << "Consolas" << 15 << true;
    QTest::newRow("BtnJJWeight takes the group's") << "BtnJJWeight" << "Consolas" << 15 << true;
    QTest::newRow("weight") << "lblWeight" << "Courier New" << 133 << true;
    QTest::newRow("log") << "Memo1" << "Courier New" << 19 << false;
    QTest::newRow("send box: window's") << "edtSendBuffer" << "MS Sans Serif" << 13 << false;
    QTest::newRow("check box: window's") << "chkRecHex" << "MS Sans Serif" << 13 << false;
    QTest::newRow("status bar: window's") << "StatusBar1" << "MS Sans Serif" << 13 << false;
}

void TestForm::fonts()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    F->Create();
    // "frmMain" is the window itself; Child finds only its descendants.
    QWidget* w = name == "frmMain" ? F->Window.get() : Child<QWidget>(*F->Window, name);
    const QFont f = w->font();
    // value(0) is the first family named, or empty if none.
    QCOMPARE(f.families().value(0), family);
    QCOMPARE(f.pixelSize(), pixelSize);
    QCOMPARE(f.bold(), bold);
    // The design families are missing here: an installed family stands in.
    const QString used = QFontInfo(f).family();
    // The family actually used must be one of the font's listed families.
    QVERIFY2(f.families().contains(used), qPrintable(used + " not among " + f.families().join(',')));
    // On this setup, Courier New resolves to Liberation Mono.
    if (family == "Courier New")
        QCOMPARE(used, QStringLiteral("Liberation Mono"));
}

// The colours the design gives hold under a desktop palette with light text
// (a dark theme); every other control follows the desktop.
void TestForm::textColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");

    // White text stands in for a dark theme's desktop colour, set below through the application
    // palette.
    const QColor desktop(Qt::white);
    QTest::newRow("lblWeight red") << "lblWeight" << int(QPalette::WindowText) << QColor(Qt::red);
    QTest::newRow("lblHint black") << "lblHint" << int(QPalette::WindowText) << QColor(Qt::black);
    QTest::newRow("BtnJJWeight black") << "BtnJJWeight" << int(QPalette::ButtonText) << QColor(Qt::black);
    QTest::newRow("btnZero: the desktop's") << "btnZero" << int(QPalette::ButtonText) << desktop;
    QTest::newRow("Label1: the desktop's") << "Label1" << int(QPalette::WindowText) << desktop;
    QTest::newRow("group caption: the desktop's") << "grpWeight" << int(QPalette::WindowText) << desktop;
}

// The palette is set before Create, so the window is built under it. Active and Inactive are both
// checked, so the colours hold when the window loses focus.
void TestForm::textColours()
{
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QColor, colour);
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    QApplication::setPalette(dark);
    F->Create();
    QWidget* w = Child<QWidget>(*F->Window, name);
    const auto r = QPalette::ColorRole(role);
    const QColor active = w->palette().color(QPalette::Active, r);
    const QColor inactive = w->palette().color(QPalette::Inactive, r);
    // Restored before the comparisons, because a failing QCOMPARE returns early and would leave
    // the dark palette for later tests.
    QApplication::setPalette(saved);
    QCOMPARE(active, colour);
    QCOMPARE(inactive, colour);
}

// Without a CJK font every Chinese text is a row of boxes.
void TestForm::chineseHasGlyphs()
{
    F->Create();
    for (const char* name : {"btnZero", "grpPort", "lblHint", "edtSendBuffer"}) {
        QWidget* w = Child<QWidget>(*F->Window, name);
        // Lays out eight Chinese characters in each control's font and expects eight glyphs, none
        // of them the missing-glyph box.
        QTextLayout layout(QStringLiteral("置零串口稳定发送"), w->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            for (quint32 index : run.glyphIndexes()) {
                QVERIFY2(index != 0, name);  // 0 is the missing-glyph box
                ++glyphs;
            }
        }
        // Eight glyphs, one per character: none dropped or merged.
        QCOMPARE(glyphs, 8);
    }
}

void TestForm::windowFrame()
{
    TfrmMain* w = F->Create();
    QCOMPARE(w->objectName(), QStringLiteral("frmMain"));
    QCOMPARE(w->windowTitle(), QStringLiteral("QUORVANE Scales"));
    // Design size; it is centred on the screen's available area to within one pixel, which allows
    // for rounding.
    QCOMPARE(w->size(), QSize(1204, 715));
    const QRect screen = w->screen()->availableGeometry();
    QVERIFY(qAbs(w->geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(w->geometry().center().y() - screen.center().y()) <= 1);

    // The central widget is a scroll area holding pnlMain at its design size of 1127×709.
    auto* scroll = qobject_cast<QScrollArea*>(w->centralWidget());
    QVERIFY(scroll);
    QCOMPARE(scroll->widget()->objectName(), QStringLiteral("pnlMain"));
    QCOMPARE(scroll->widget()->size(), QSize(1127, 709));
    // The legacy read button is hidden by design, though handlers still clicks it.
    QVERIFY(F->Button("btnDjGetWeight")->isHidden());
    QVERIFY(Child<QLineEdit>(*F->Window, "edtSendBuffer")->isReadOnly());
    QVERIFY(Child<QCheckBox>(*F->Window, "chkDebug")->isChecked());
    QVERIFY(Child<QCheckBox>(*F->Window, "chkRecHex")->isChecked());

    auto* memo = Child<TTrafficView>(*F->Window, "Memo1");
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Lines wrap at the log's width: nothing to scroll sideways, even for
    // the longest chunk as one line.
    const QByteArray wide(65535, 'x');
    // 65535 bytes is the longest chunk a std::uint16_t length can carry. It is shown as text and
    // stays one line of 65535 characters.
    w->ShowBuffer(reinterpret_cast<const std::uint8_t*>(wide.constData()), std::uint16_t(wide.size()), false);
    QCOMPARE(memo->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(memo->LineText(0).size(), wide.size());
    // The log keeps every line (chunks of whole records: one line each).
    const QByteArray many = QByteArray("WS+001500\r\n").repeated(20000);
    // Feeds the 20000 records 372 at a time (4092 bytes per chunk), with a shorter last chunk, so
    // every chunk ends at a record boundary.
    for (qsizetype at = 0; at < many.size(); at += 372 * 11)
        w->ShowBuffer(reinterpret_cast<const std::uint8_t*>(many.constData()) + at,
                      std::uint16_t(std::min<qsizetype>(372 * 11, many.size() - at)), false);
    QCOMPARE(memo->LineCount(), std::uint64_t(1 + 20000));

    // Timer1 ticks every second and is already running right after creation.
    QCOMPARE(w->Timer1().interval(), 1000);
    QVERIFY(w->Timer1().isActive());

    // Status bar: two panels, the first kept at the window's width less 150.
    auto* status = Child<QStatusBar>(*w, "StatusBar1");
    auto* panel0 = Child<QLabel>(*status, "StatusPanel0");
    auto* panel1 = Child<QLabel>(*status, "StatusPanel1");
    // Holds before the window is shown and again after it is resized to 900×600.
    QCOMPARE(panel0->width(), w->frameGeometry().width() - 150);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->resize(900, 600);
    Idle(20);
    QCOMPARE(panel0->width(), w->frameGeometry().width() - 150);
    QCOMPARE(panel1->width(), 50);
    // A smaller window scrolls.
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    QVERIFY(scroll->horizontalScrollBar()->maximum() > 0);
}

void TestForm::weightLabelUntilFirstCycle()
{
    TfrmMain* w = F->Create();
    auto* label = Child<QLabel>(*F->Window, "lblWeight");
    // The design text remains until the first monitor cycle replaces it.
    QCOMPARE(label->text(), QStringLiteral("??????"));
    // Nothing decoded yet: the first cycle shows status 0, which is no caption.
    QVERIFY(IdleUntil([&] { return label->text().isEmpty(); }));
    // Injects a decoded reading straight into the communication thread, so no port is needed.
    CommThread->InjectReading({u'S', 1234, false});
    QVERIFY(IdleUntil([&] { return label->text() == "S1234"; }));
    Q_UNUSED(w);
}

void TestForm::caption_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("caption");
    // The caption is the status character followed by the weight in decimal: 'U' and -20 give
    // "U-20".
    QTest::newRow("stable") << int('S') << 1234 << "S1234";
    QTest::newRow("unstable, negative") << int('U') << -20 << "U-20";
    QTest::newRow("over range, zero") << int('O') << 0 << "O0";
    QTest::newRow("largest record") << int('S') << 999999 << "S999999";
    // Status 0 gives an empty caption whatever the weight.
    QTest::newRow("code 0 clears") << 0 << 1234 << "";
    // The status byte is shown as the character of the same code: 0xB0 → U+00B0.
    QTest::newRow("any byte as status") << 0xB0 << 5 << QString(QChar(0xB0)) + "5";
}

void TestForm::caption()
{
    QFETCH(int, status);
    QFETCH(int, weight);
    QFETCH(QString, caption);
    QCOMPARE(WeightCaption(char16_t(status), weight), caption);
}

void TestForm::log_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("log");

    using L = QList<QByteArray>;
    // Hex mode writes each byte as two upper-case digits and a space.
    QTest::newRow("hex frame") << L{QByteArray::fromHex("01220000000023")} << true << "01 22 00 00 00 00 23 ";
    // Sixteen bytes fill a hex line, with an extra space after the eighth. The seventeenth byte
    // starts a new line.
    QTest::newRow("hex 17 bytes") << L{QByteArray::fromHex("000102030405060708090a0b0c0d0e0f10")} << true
                                  << "00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  \n10 ";
    // Each hex chunk starts its own line, so "OK" and "ER" never share one.
    QTest::newRow("hex chunks never share a line") << L{"OK", "ER"} << true << "4F 4B \n45 52 ";
    // In text mode the trailing CR LF is not kept in the shown text.
    QTest::newRow("text OK CR LF") << L{"OK\r\n"} << false << "OK";
    // The second chunk starts a new line even though the first ended without a line break.
    QTest::newRow("text split across chunks") << L{"AB", "CD\n"} << false << "AB\nCD";
    QTest::newRow("text LF LF") << L{"\n\n"} << false << "\n";
    // Text bytes are read as Latin-1: 0xB0 0xA1 → U+00B0 U+00A1.
    QTest::newRow("text Latin-1 bytes") << L{"\xB0\xA1"} << false << QString::fromUtf8("\u00B0\u00A1");
    // A NUL ends the line's text: "A\0B\nCD" shows "A", then "CD".
    QTest::newRow("text NUL cuts the line") << L{QByteArray("A\0B\nCD", 6)} << false << "A\nCD";
    QTest::newRow("empty first line kept") << L{"\n", "AB"} << false << "\nAB";
    // An empty chunk adds no line, not even an empty one.
    QTest::newRow("empty chunk adds nothing") << L{"", "AB"} << false << "AB";
}

void TestForm::log()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(bool, hex);
    QFETCH(QString, log);
    TfrmMain* w = F->Create();
    for (const QByteArray& c : chunks)
        w->ShowBuffer(reinterpret_cast<const std::uint8_t*>(c.constData()), std::uint16_t(c.size()), hex);
    QCOMPARE(w->Log().Text(), log);
}

// A chunk of many lines reaches the screen as one drawing, not one per line.
void TestForm::chunkIsOneInsertion()
{
    TfrmMain* w = F->Create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto* memo = Child<TTrafficView>(*F->Window, "Memo1");
    // A first line and 300 ms of idle let the initial painting settle, so the filter counts only
    // the chunk's drawing.
    w->DebugString("first");
    Idle(300);
    // Counts the viewport's paint events without filtering any of them.
    struct TPaints : QObject {
        int Count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            Count += e->type() == QEvent::Paint;
            return false;
        }
    } edits;
    memo->viewport()->installEventFilter(&edits);
    // 4096 bytes in hex mode make 4096 / 16 = 256 lines, which follow the "first" line.
    QByteArray chunk(4096, '\x5A');
    w->ShowBuffer(reinterpret_cast<const std::uint8_t*>(chunk.constData()), std::uint16_t(chunk.size()), true);
    Idle(300);
    QCOMPARE(edits.Count, 1);
    QCOMPARE(w->Log().Text().count('\n') + 1, 1 + 4096 / 16);
}

void TestForm::sendBoxAndWeight()
{
    TfrmMain* w = F->Create();
    // A 16-bit parameter of 10 is laid out as 0A 00 00 00, as in the send box text checked below.
    const auto frame = scales::BuildFrame(scales::cmdSetDivision, scales::TParamWidth::Bits16, 10);
    w->ShowSendBuffer(frame.data(), 7);
    QCOMPARE(Child<QLineEdit>(*F->Window, "edtSendBuffer")->text(), QStringLiteral("01 24 0A 00 00 00 2F "));
    // Status 'U' with weight -20 is shown as "U-20".
    w->ShowWeight(u'U', -20);
    QCOMPARE(Child<QLabel>(*F->Window, "lblWeight")->text(), QStringLiteral("U-20"));
}

// A language module re-applies the texts in place: what the operator set,
// the log, the send box and the weight keep their state; numbers, units and
// the product name are data and stay.
void TestForm::reloadKeepsState()
{
    // Two named ports give ComboPort list items, so its typed text can be told apart from a
    // selection.
    F->Ports = NamedPorts({"COM1", "COM2"});
    TfrmMain* w = F->Create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Lets the first updates run, so the reload is not confused with the initial caption change.
    Idle(200);

    F->Combo("cbbProtocol")->setCurrentIndex(3);
    F->Combo("cbbCommonSpec")->setCurrentIndex(1);
    F->Combo("cbbEvalue")->setEditText("77");
    F->Combo("cbbFilterLevel")->setCurrentIndex(4);
    // Typed over selected level 4: the index stays 4 while the shown text is "typed", and both
    // must survive.
    F->Combo("cbbFilterLevel")->setEditText("typed");
    F->Combo("ComboBaudRate")->setCurrentIndex(5);
    F->Combo("ComboPort")->setEditText("/dev/pts/9");
    Child<QCheckBox>(*F->Window, "chkRecHex")->setChecked(false);
    w->DebugString("line 1");
    w->ShowWeight(u'S', 1500);
    const QString weight = Child<QLabel>(*F->Window, "lblWeight")->text();
    const QString sendBox = Child<QLineEdit>(*F->Window, "edtSendBuffer")->text();

    TMarkingTranslator translator;
    // Installing a translator sends a language change to every window; the idle period lets the
    // window re-apply its texts.
    QCoreApplication::installTranslator(&translator);
    Idle(50);

    QCOMPARE(F->Button("btnZero")->text(), QStringLiteral("[置零]"));
    // The design title already has brackets, so the marked one has two pairs, which shows it came
    // from the design text.
    QCOMPARE(Child<QGroupBox>(*F->Window, "grpPort")->title(), QStringLiteral("[[串口设置]]"));
    QCOMPARE(Child<QLabel>(*F->Window, "Label2")->text(), QStringLiteral("[波特率：]"));
    // The label is resized to fit its longer translated text.
    QVERIFY(Child<QLabel>(*F->Window, "Label2")->width() >= Child<QLabel>(*F->Window, "Label2")->sizeHint().width());
    QCOMPARE(F->Combo("cbbProtocol")->itemText(0), QStringLiteral("[0  默认]"));
    QCOMPARE(F->Combo("cbbProtocol")->currentIndex(), 3);
    // The selected item was translated in place; the index and the current text both follow it.
    QCOMPARE(F->Combo("cbbProtocol")->currentText(), QStringLiteral("[3  DJ_INT]"));
    QCOMPARE(F->Combo("cbbCommonSpec")->currentIndex(), 1);
    QCOMPARE(F->Combo("cbbEvalue")->currentText(), QStringLiteral("77"));
    // Number items are data and stay untranslated.
    QCOMPARE(F->Combo("cbbEvalue")->itemText(3), QStringLiteral("10"));
    QCOMPARE(F->Combo("cbbFilterLevel")->currentIndex(), 4);
    QCOMPARE(F->Combo("cbbFilterLevel")->currentText(), QStringLiteral("typed"));
    QCOMPARE(F->Combo("ComboBaudRate")->currentIndex(), 5);
    QCOMPARE(F->Combo("ComboPort")->currentText(), QStringLiteral("/dev/pts/9"));
    QVERIFY(!Child<QCheckBox>(*F->Window, "chkRecHex")->isChecked());
    QCOMPARE(w->Log().Text(), QStringLiteral("line 1"));
    QCOMPARE(Child<QLabel>(*F->Window, "lblWeight")->text(), weight);
    QCOMPARE(Child<QLabel>(*F->Window, "lblEvalueUnit")->text(), QStringLiteral("g"));
    QCOMPARE(w->windowTitle(), QStringLiteral("QUORVANE Scales"));
    // Nothing sent yet: the send box's own text is a text like the others.
    QCOMPARE(Child<QLineEdit>(*F->Window, "edtSendBuffer")->text(), "[" + sendBox + "]");
    // The port button's caption comes from the action's update, in the new language.
    QCOMPARE(F->Button("btnStartCom")->text(), QStringLiteral("[打开串口]"));

    // A frame in the send box survives the next reload.
    const auto frame = scales::BuildFrame(scales::cmdZero, scales::TParamWidth::None);
    // A 7-byte frame now stands in the send box instead of the design text, so the next reload
    // must leave it alone.
    w->ShowSendBuffer(frame.data(), 7);
    // So does a text typed over a translated item.
    F->Combo("cbbProtocol")->setEditText("custom");
    // Removing the translator reloads the texts again, this time back to the sources.
    QCoreApplication::removeTranslator(&translator);
    Idle(50);
    QCOMPARE(F->Button("btnZero")->text(), QStringLiteral("置零"));
    // The frame shown before the reload is still there.
    QCOMPARE(Child<QLineEdit>(*F->Window, "edtSendBuffer")->text(), QStringLiteral("01 22 00 00 00 00 23 "));
    QCOMPARE(F->Combo("cbbProtocol")->currentIndex(), 3);
    QCOMPARE(F->Combo("cbbProtocol")->itemText(3), QStringLiteral("3  DJ_INT"));
    // The text typed over the translated item survives, while the index and the item return to
    // their source texts.
    QCOMPARE(F->Combo("cbbProtocol")->currentText(), QStringLiteral("custom"));
    QCOMPARE(F->Combo("cbbEvalue")->currentText(), QStringLiteral("77"));
    QCOMPARE(F->Button("btnStartCom")->text(), QStringLiteral("打开串口"));
}

SCALES_TEST_CLASS("form", TestForm);

#include "tst_form.moc"
