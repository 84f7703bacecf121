// The weight label as the window paints it from glyph pictures: on screen,
// after each new reading, what a plain QLabel with the same text, font,
// palette and state draws over the same group box, live, grey when stale,
// closed, and after a language switch; and its text for accessibility.
#include "Child.h"
#include "PtyModule.h"
#include "TestRunner.h"
#include "WeightRecord.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

namespace {

enum TState { Live, Stale, Closed, Translated };

struct TStep {
    char Status;
    int Weight;
};

// Marks every text of the window's context, so the group box's title changes.
class TMarkingTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* = nullptr, int = -1) const override
    {
        if (qstrcmp(context, "TfrmMain") != 0)
            return QString();
        return "[" + QString::fromUtf8(sourceText) + "]";
    }
    bool isEmpty() const override { return false; }
};

// The weight group as QLabel draws it: a group box and labels made like the
// window's, their properties copied as they are now.
class TReference {
public:
    explicit TReference(const QMainWindow& window)
    {
        const auto* group = Child<QGroupBox>(window, "grpWeight");
        FTop.setPalette(window.palette());
        FTop.setFont(window.font());
        FTop.resize(group->size());
        FGroup = new QGroupBox(&FTop);
        FGroup->setFont(group->font());
        FGroup->setTitle(group->title());
        FGroup->setGeometry(QRect(QPoint(), group->size()));
        for (const char* name : {"lblWeight", "lblHint"}) {
            const auto* from = Child<QLabel>(window, name);
            auto* to = new QLabel(FGroup);
            to->setFont(from->font());
            to->setPalette(from->palette());
            to->setAlignment(from->alignment());
            to->setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
            to->setContentsMargins(QString(name) == "lblHint" ? from->contentsMargins() : QMargins());
            to->setGeometry(from->geometry());
            to->setText(from->text());
            to->setEnabled(from->isEnabled());
        }
        FTop.show();
    }
    QImage Image()
    {
        Idle(30);
        return FTop.screen()->grabWindow(FTop.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

private:
    QWidget FTop;
    QGroupBox* FGroup = nullptr;
};

// What the window's screen shows of the group box now, painted as it went.
QImage Shown(QMainWindow& window)
{
    Idle(30);
    const auto* group = Child<QGroupBox>(window, "grpWeight");
    const QImage all = window.screen()->grabWindow(window.winId()).toImage();
    return all.copy(QRect(group->mapTo(&window, QPoint()), group->size())).convertToFormat(QImage::Format_RGB32);
}

// The largest difference of a colour channel between two pictures.
int Difference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            most = std::max({most, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                             std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
        }
    }
    return most;
}

// A glyph filled alone and the same glyph filled within the whole text's
// outline may differ by a level or two on a few edge pixels, where Qt's
// rasterizer cuts the larger outline into bands. A wrong colour, a missing,
// moved or left-over glyph differs by far more.
constexpr int RasterSlack = 3;

}  // namespace

Q_DECLARE_METATYPE(TState)
Q_DECLARE_METATYPE(QList<TStep>)

class TestWeightLabel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void looksAsQLabelDraws_data();
    void looksAsQLabelDraws();

private:
    TErrorLog FErrors;
    std::unique_ptr<TPtyModule> FPty;
    std::unique_ptr<TWindowFixture> F;
};

void TestWeightLabel::init()
{
    FErrors = {};
    FErrors.Install();
    FPty = std::make_unique<TPtyModule>();
    F = std::make_unique<TWindowFixture>();
}

void TestWeightLabel::cleanup()
{
    F.reset();
    FPty.reset();
    SetExceptionHandler(nullptr);
}

void TestWeightLabel::looksAsQLabelDraws_data()
{
    QTest::addColumn<QList<TStep>>("steps");
    QTest::addColumn<TState>("state");
    using L = QList<TStep>;
    // Noise on one load: the last digits change, the rest stays on screen.
    const L noise{{'S', 1500}, {'S', 1502}, {'S', 1499}, {'S', 1503}, {'S', 1500}};
    QTest::newRow("noise") << noise << Live;
    // Shorter and longer texts leave nothing of the previous one behind.
    QTest::newRow("width changes")
        << L{{'S', 999999}, {'U', -20}, {'O', 0}, {'S', 7}, {'D', 123456}, {'I', -999999}, {'C', 88}} << Live;
    QTest::newRow("stale grey") << noise << Stale;
    QTest::newRow("port closed") << L{{'S', 1500}, {'U', -1501}} << Closed;
    QTest::newRow("after a language switch") << noise << Translated;
}

void TestWeightLabel::looksAsQLabelDraws()
{
    QFETCH(QList<TStep>, steps);
    QFETCH(TState, state);
    auto clock = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    F->Clock = [clock] { return *clock; };
    TfrmMain* w = F->Create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    F->Combo("ComboPort")->setEditText(FPty->SlavePath());
    F->Button("btnStartCom")->click();
    QVERIFY(w->ComOpened());
    auto* label = Child<QLabel>(*w, "lblWeight");
    TMarkingTranslator translator;
    if (state == Translated) {
        QCoreApplication::installTranslator(&translator);
        QVERIFY(IdleUntil([&] { return Child<QGroupBox>(*w, "grpWeight")->title().startsWith("[["); }));
    }

    for (const TStep& step : steps) {
        QVERIFY(FPty->Send(WeightRecord(step.Status, step.Weight)));
        const QString caption = QChar(step.Status) + QString::number(step.Weight);
        QVERIFY(IdleUntil([&] { return label->text() == caption; }));
        if (state == Stale) {
            *clock += TLineView::StaleAfter;
            w->LineView().CheckFresh();
            QVERIFY(w->LineView().LooksGrey());
        }
        if (state == Closed && &step == &steps.back()) {
            F->Button("btnStartCom")->click();
            QVERIFY(IdleUntil([&] { return !label->isEnabled(); }));
        }
        // The label's rectangle within the group box, the hint line over it included.
        const QRect area = label->geometry() & QRect(QPoint(), label->parentWidget()->size());
        const QImage shown = Shown(*w).copy(area);
        TReference reference(*w);
        const QImage expected = reference.Image().copy(area);
        QCOMPARE(shown.size(), expected.size());
        if (Difference(shown, expected) > RasterSlack) {
            shown.save(QDir::temp().filePath("weightlabel-shown.png"));
            expected.save(QDir::temp().filePath("weightlabel-expected.png"));
            QFAIL(qPrintable("the label differs from QLabel's drawing of " + caption + " (pictures in " +
                             QDir::tempPath() + ")"));
        }
        // What a screen reader reads is the caption.
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(label);
        QVERIFY(a11y);
        QCOMPARE(a11y->text(QAccessible::Name), caption);
    }
    if (state == Translated)
        QCoreApplication::removeTranslator(&translator);
    QVERIFY(FErrors.Messages.isEmpty());
}

SCALES_TEST_CLASS("weightlabel", TestWeightLabel);

#include "tst_weightlabel.moc"
