// The log view's drawing as the screen shows it: lines arriving at the end
// move what is drawn up and only the new rows are drawn, and the screen is
// then what drawing the whole view anew gives.
#include "EventLoop.h"
#include "TestRunner.h"
#include "TrafficPictures.h"
#include "TrafficScrollBar.h"
#include "TrafficView.h"

#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// The regions the viewport was painted in, one a paint event.
class TPaintLog : public QObject {
public:
    std::vector<QRegion> Regions;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            Regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

qint64 Area(const QRegion& region)
{
    qint64 area = 0;
    for (const QRect& r : region)
        area += qint64(r.width()) * r.height();
    return area;
}

// Long enough for the late refresh to have drawn what the last append left.
constexpr int PastRefreshMs = 300;
// And for the scroll bar to have come up, which narrows the rows.
constexpr int PastBarMs = 1500;

}  // namespace

class TestTrafficDraw : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newLinesScrollIn_data();
    void newLinesScrollIn();
    void firstLineAfterWheelOnEmptyLog();
    void linesDrawnAgainLookTheSame_data();
    void linesDrawnAgainLookTheSame();
    void scrollBarDrawnWhenItsLookChanges();
    void scrollBarLooksAsQtDrawsIt_data();
    void scrollBarLooksAsQtDrawsIt();

private:
    void Line(int i, int length);
    QImage Screen() const;

    // The view in a window that may cut off its bottom, as the console's does.
    std::unique_ptr<QWidget> Window;
    TTrafficView* View = nullptr;
};

void TestTrafficDraw::init()
{
    Window = std::make_unique<QWidget>();
    View = new TTrafficView(Window.get());
    View->setGeometry(0, 0, 300, 10 * View->fontMetrics().lineSpacing() + 20);
    Window->resize(View->size());
    Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
}

void TestTrafficDraw::cleanup()
{
    Window.reset();
    View = nullptr;
}

void TestTrafficDraw::Line(int i, int length)
{
    QByteArray text = "line " + QByteArray::number(i) + " ";
    while (text.size() < length)
        text += char('a' + text.size() % 26);
    text += "\r\n";
    View->AppendChunk(reinterpret_cast<const std::uint8_t*>(text.constData()), std::size_t(text.size()), false,
                      scales::TLogClock::now());
}

// The viewport's part in the window, as the window's backing store holds it.
QImage TestTrafficDraw::Screen() const
{
    const QWidget* port = View->viewport();
    const QRect shown = QRect(port->mapTo(Window.get(), QPoint(0, 0)), port->size()) & Window->rect();
    return QGuiApplication::primaryScreen()
        ->grabWindow(Window->winId(), shown.x(), shown.y(), shown.width(), shown.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

void TestTrafficDraw::newLinesScrollIn_data()
{
    QTest::addColumn<int>("length");  // of each line's text
    QTest::addColumn<bool>("stamps");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<int>("cut");  // pixels of the view below the window's edge
    QTest::addColumn<int>("before");  // length of the lines on screen before
    QTest::addColumn<int>("per");     // lines a refresh; 0: one or two, scrolled in
    QTest::newRow("one row a line") << 12 << false << false << 0 << 12 << 0;
    QTest::newRow("lines wrapped into rows") << 100 << false << false << 0 << 100 << 0;
    QTest::newRow("time stamps") << 12 << true << false << 0 << 12 << 0;
    QTest::newRow("a selection on screen") << 12 << false << true << 0 << 12 << 0;
    QTest::newRow("bottom cut off by the window") << 12 << false << false << 5 << 12 << 0;
    QTest::newRow("wide lines move out above narrow ones") << 8 << false << false << 0 << 30 << 0;
    QTest::newRow("wide lines come below narrow ones") << 30 << false << false << 0 << 8 << 0;
    QTest::newRow("a screen at a time, narrower") << 8 << false << false << 0 << 30 << 14;
    QTest::newRow("a screen at a time, wider") << 30 << false << false << 0 << 8 << 14;
    QTest::newRow("a screen at a time, wrapped") << 100 << false << false << 0 << 8 << 14;
}

void TestTrafficDraw::newLinesScrollIn()
{
    QFETCH(int, length);
    QFETCH(bool, stamps);
    QFETCH(bool, selection);
    QFETCH(int, cut);
    QFETCH(int, before);
    QFETCH(int, per);
    Window->resize(View->width(), View->height() - cut);
    View->SetTimeStampsShown(stamps);
    int next = 0;
    for (; next < 30; ++next)
        Line(next, before);
    if (selection)
        View->SetSelection({25, 2}, {28, 4});
    Idle(PastBarMs);
    QVERIFY(View->IsFollowing());

    TPaintLog paints;
    View->viewport()->installEventFilter(&paints);
    const qint64 whole = qint64(View->viewport()->width()) * View->viewport()->height();
    // More lines than the view has rows: every line on screen before has moved out.
    for (int round = 0; round < 8; ++round) {
        paints.Regions.clear();
        for (int n = 0; n < (per > 0 ? per : 1 + round % 2); ++n)
            Line(next++, length);
        Idle(PastRefreshMs);
        QVERIFY2(!paints.Regions.empty(), qPrintable(QString::number(round)));
        if (per > 0)
            continue;
        for (const QRegion& r : paints.Regions)
            QVERIFY2(Area(r) * 2 < whole, qPrintable(QStringLiteral("round %1: %2 of %3 pixels drawn")
                                                          .arg(round)
                                                          .arg(Area(r))
                                                          .arg(whole)));
    }
    View->viewport()->removeEventFilter(&paints);
    QCOMPARE(View->VisibleLines().last(), View->LineText(View->LineCount() - 1));

    const QImage scrolled = Screen();
    QVERIFY(!scrolled.isNull());
    View->viewport()->repaint();
    QCOMPARE(scrolled, Screen());
}

// The wheel turned down over the log before anything came, as an operator
// may at start: the first line shows when it comes.
void TestTrafficDraw::firstLineAfterWheelOnEmptyLog()
{
    QWheelEvent wheel(QPointF(20, 20), View->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(View->viewport(), &wheel);
    Idle(PastRefreshMs);
    Line(0, 12);
    Idle(PastRefreshMs);
    QCOMPARE(View->VisibleLines(), QStringList{View->LineText(0)});
}

void TestTrafficDraw::linesDrawnAgainLookTheSame_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::newRow("one row") << QStringLiteral("57 53 2B 30 30 31 35 30 30 0D 0A") << 300;
    QTest::newRow("wrapped into rows") << QString(QStringLiteral("57 53 2B 30 30 31 35 30 30 0D 0A ")).repeated(8) << 300;
    QTest::newRow("other script") << QStringLiteral("打开串口出错 ← OK") << 300;
}

// A line drawn the first, second and third time, the last two from its
// picture, gives the pixels the layout itself draws; glyphs of a fallback
// font that reach past the line's rows included.
void TestTrafficDraw::linesDrawnAgainLookTheSame()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QWidget on;
    on.resize(width, 100);
    QTextLayout layout(text, on.font(), &on);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const int height = QFontMetrics(on.font()).lineSpacing();
    layout.beginLayout();
    for (int row = 0;; ++row) {
        QTextLine l = layout.createLine();
        if (!l.isValid())
            break;
        l.setLineWidth(width - 2 * TTrafficLayout::Margin);
        l.setPosition(QPointF(0, row * height));
    }
    layout.endLayout();
    const int rows = layout.lineCount();
    const QBrush background(QColor(250, 250, 245));
    const QColor ink(20, 30, 120);
    const QPointF at(TTrafficLayout::Margin, 7);
    const auto canvas = [&] {
        QImage image(width, rows * height + 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(background.color());
        return image;
    };
    QImage expected = canvas();
    {
        QPainter p(&expected);
        p.setPen(ink);
        layout.draw(&p, at);
    }
    // The layout shared as the view shares it, with nothing else owning it.
    const std::shared_ptr<QTextLayout> shared(&layout, [](QTextLayout*) {});
    TTrafficPictures pictures;
    for (int time = 1; time <= 3; ++time) {
        QImage drawn = canvas();
        {
            QPainter p(&drawn);
            p.setPen(ink);
            pictures.Draw(p, shared, at, rows, height, on, background);
        }
        QVERIFY2(drawn == expected, qPrintable(QStringLiteral("drawn the %1. time").arg(time)));
    }
}

void TestTrafficDraw::scrollBarDrawnWhenItsLookChanges()
{
    // The log's bar keeps its true range and value, and is drawn only when
    // its thumb or an arrow's state would look different.
    TTrafficScrollBar bar(Qt::Vertical);
    bar.resize(16, 300);
    bar.setRange(0, 100000);
    bar.setPageStep(10);
    bar.setValue(bar.maximum());
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QTest::qWait(50);
    TPaintLog paints;
    bar.installEventFilter(&paints);
    const auto drawnAfter = [&](int maximum, int value) {
        paints.Regions.clear();
        bar.SetScale(maximum, 10, value);
        QTest::qWait(50);
        return !paints.Regions.empty();
    };
    QVERIFY(!drawnAfter(100010, 100010));  // lines added, thumb still at the end
    QCOMPARE(bar.maximum(), 100010);
    QCOMPARE(bar.value(), 100010);
    QVERIFY(!drawnAfter(200000, 200000));  // a thumb at its least length does not shrink
    QVERIFY(drawnAfter(200000, 100000));   // scrolled up: the thumb moves
    QVERIFY(!drawnAfter(200000, 100001));  // less than a pixel
    QVERIFY(drawnAfter(200000, 0));        // at the top the up arrow is spent
    QVERIFY(drawnAfter(200000, 200000));
    QVERIFY(drawnAfter(20, 20));           // a short log: the thumb grows
}

void TestTrafficDraw::scrollBarLooksAsQtDrawsIt_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("value");
    QTest::newRow("short, at the end") << 40 << 1000;
    QTest::newRow("tall, at the end") << 300 << 1000;
    QTest::newRow("tall, in the middle") << 300 << 500;
    QTest::newRow("tall, at the top") << 300 << 0;
    QTest::newRow("a band's edge through the thumb") << 200 << 620;
}

void TestTrafficDraw::scrollBarLooksAsQtDrawsIt()
{
    // Drawn in bands, the log's bar is what a plain scroll bar draws.
    QFETCH(int, height);
    QFETCH(int, value);
    QWidget window;
    window.resize(40, height);
    TTrafficScrollBar bar(Qt::Vertical, &window);
    QScrollBar plain(Qt::Vertical, &window);
    for (QScrollBar* b : {static_cast<QScrollBar*>(&bar), &plain}) {
        b->setRange(0, 1000);
        b->setPageStep(100);
        b->setValue(value);
        b->resize(16, height);
    }
    plain.move(20, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
    QCOMPARE(screen.copy(0, 0, 16, height), screen.copy(20, 0, 16, height));
}

SCALES_TEST_CLASS("trafficdraw", TestTrafficDraw);

#include "tst_trafficdraw.moc"
