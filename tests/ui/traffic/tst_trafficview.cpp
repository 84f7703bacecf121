// The traffic view on its own: following the end, selection and copy, find,
// save, clear, time stamps and what assistive technology reads.
#include "Fakes.h"
#include "TestRunner.h"
#include "TrafficView.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <memory>

using namespace scales;

namespace {

const auto T0 = TLogClock::time_point(std::chrono::milliseconds(1700000000000));  // 22:13:20.000 UTC

}  // namespace

namespace scales {
// Lets QCOMPARE print a TLogPos as its line and column when two positions differ; QTest finds this
// overload by the argument's type in its namespace and frees the returned string itself.
char* toString(const TLogPos& p)
{
    return QTest::toString(QStringLiteral("line %1 column %2").arg(p.Line).arg(p.Column));
}
}  // namespace scales

class TestTrafficView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsTheLogsLines();
    void followsTheEndOnlyAtTheEnd();
    void wrapsLongLines();
    void readOnly();
    void keyboardSelection();
    void modifiedKeys_data();
    void modifiedKeys();
    void mouseSelection();
    void copyTooLargeOffersSave();
    void find_data();
    void find();
    void findMovesPastHiddenMatches_data();
    void findMovesPastHiddenMatches();
    void findIsCancellable();
    void save_data();
    void save();
    void saveToUnwritableFolder();
    void clear();
    void timeStamps();
    void accessibleText();
    void menu();
    void sentFrames();
    void asksThroughTheWindowsBoxes();

private:
    // Hands the bytes to the view as one chunk received at the given time; with bHex set the view
    // shows the chunk as hex pairs, as "OK" becoming "4F 4B " in showsTheLogsLines.
    void Append(const QByteArray& bytes, bool bHex, TLogClock::time_point at = T0)
    {
        View->AppendChunk(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()), bHex, at);
    }
    void Lines(int from, int to)
    {
        for (int i = from; i < to; ++i)
            Append(QByteArray("line ") + QByteArray::number(i) + "\r\n", false);
    }
    void Settle() { QTest::qWait(80); }  // past the view's refresh

    // Recreated in init for each test function, so no lines, selection, settings or following
    // state carry over between tests.
    std::unique_ptr<TTrafficView> View;
    // The recording boxes handed to the view in init; tests set its answers before acting and read
    // its Questions, Errors and paths afterwards.
    TRecordingDialogs* Dialogs = nullptr;
};

void TestTrafficView::initTestCase()
{
    // The expected stamps in this file are written for UTC, so the zone is fixed here whatever the
    // machine's; tzset makes the C library take up the changed TZ.
    qputenv("TZ", "UTC");
    tzset();
}

void TestTrafficView::init()
{
    View = std::make_unique<TTrafficView>();
    auto dialogs = std::make_shared<TRecordingDialogs>();
    Dialogs = dialogs.get();
    View->SetDialogs(dialogs);
    // Ten lines tall plus a margin: 100 lines overflow, so scrolling and page keys have somewhere
    // to go, while three lines still fit.
    View->resize(400, 10 * View->fontMetrics().lineSpacing() + 20);
    View->show();
    View->activateWindow();
    View->setFocus();
    // Key clicks go to the active, focused window, so each test starts only once the view has
    // become active.
    QVERIFY(QTest::qWaitForWindowActive(View.get()));
}

void TestTrafficView::cleanup()
{
    View.reset();
}

void TestTrafficView::showsTheLogsLines()
{
    // CR LF and a lone LF both end a line, so this chunk gives "OK", an empty line and "AB"; the
    // hex chunk and the own line then each start a line of their own, five in all.
    Append("OK\r\n\nAB", false);
    Append("OK", true);
    View->AppendLine(QString::fromUtf8("own \u4E2D"), T0);
    QCOMPARE(View->LineCount(), std::uint64_t(5));
    QCOMPARE(View->Text(), QString::fromUtf8("OK\n\nAB\n4F 4B \nown \u4E2D"));
    Settle();
    // All five lines fit in the ten-line view, so once refreshed the visible lines equal the whole
    // text split at LF.
    QCOMPARE(View->VisibleLines(), View->Text().split('\n'));
}

void TestTrafficView::followsTheEndOnlyAtTheEnd()
{
    Lines(0, 100);
    Settle();
    QVERIFY(View->IsFollowing());
    QCOMPARE(View->VisibleLines().last(), QStringLiteral("line 99"));
    QScrollBar* bar = View->verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());

    // Page Up leaves the end, so appended lines must not move the top line or come into view;
    // following resumes only with Ctrl+End.
    QTest::keyClick(View.get(), Qt::Key_PageUp);
    QVERIFY(!View->IsFollowing());
    const std::uint64_t top = View->TopLine();
    Lines(100, 150);
    Settle();
    QCOMPARE(View->TopLine(), top);
    QVERIFY(!View->VisibleLines().contains("line 149"));

    QTest::keyClick(View.get(), Qt::Key_End, Qt::ControlModifier);
    QVERIFY(View->IsFollowing());
    Lines(150, 160);
    Settle();
    QCOMPARE(View->VisibleLines().last(), QStringLiteral("line 159"));
    QCOMPARE(bar->value(), bar->maximum());

    // The scroll bar moved to the top leaves the end, and back at its end follows again.
    bar->setValue(0);
    QCOMPARE(View->TopLine(), std::uint64_t(0));
    QVERIFY(!View->IsFollowing());
    bar->setValue(bar->maximum());
    QVERIFY(View->IsFollowing());
}

// A line wider than the view takes several rows; the end still shows the
// last line, and the rows of a line taller than the view can be scrolled to.
void TestTrafficView::wrapsLongLines()
{
    // 65535 characters wrap into far more rows than the view's ten, so this one line fills the
    // viewport by itself.
    const QByteArray longLine(65535, 'x');
    Append(longLine, false);
    Append("tail", false);
    Settle();
    QCOMPARE(View->VisibleLines().last(), QStringLiteral("tail"));
    QCOMPARE(View->LineText(0).size(), 65535);
    QTest::keyClick(View.get(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(View->VisibleLines(), QStringList{QString(longLine)});
    QVERIFY(!View->IsFollowing());
    QTest::keyClick(View.get(), Qt::Key_PageDown);
    QCOMPARE(View->TopLine(), std::uint64_t(0));
    QVERIFY(!View->IsFollowing());
}

void TestTrafficView::readOnly()
{
    Append("AB", false);
    // With everything selected, typing, deleting, pasting and cutting must all leave the text as
    // it was.
    View->SelectAll();
    QTest::keyClicks(View.get(), "xyz");
    QTest::keyClick(View.get(), Qt::Key_Backspace);
    QTest::keyClick(View.get(), Qt::Key_Delete);
    QTest::keyClick(View.get(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(View.get(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(View->Text(), QStringLiteral("AB"));
}

void TestTrafficView::keyboardSelection()
{
    // These lines end with a lone LF; the hex chunk adds "4F 4B " as a fourth line.
    Append("first\nsecond\nthird", false);
    Append("OK", true);
    QTest::keyClick(View.get(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(View.get(), Qt::Key_Right);
    QTest::keyClick(View.get(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(View.get(), Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(View->SelectedText(), QStringLiteral("irst\nsecond"));
    QTest::keyClick(View.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("irst\nsecond"));

    QTest::keyClick(View.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(View.get(), Qt::Key_C, Qt::ControlModifier);
    // Select All copies the hex line as shown, its trailing space included, and no LF after the
    // last line.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first\nsecond\nthird\n4F 4B "));

    QTest::keyClick(View.get(), Qt::Key_Left);
    QVERIFY(!View->HasSelection());
    QTest::keyClick(View.get(), Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(View->Selection().From, TLogPos{});
}

// Beyond the platform's standard sequences the movement keys keep their
// meaning with other modifiers held: Shift extends, Ctrl takes Home and End
// to the log's ends and is otherwise passed over, as are Alt and Meta.
void TestTrafficView::modifiedKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<TLogPos>("anchor");
    QTest::addColumn<TLogPos>("cursor");
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    const int alt = Qt::AltModifier;
    // Lines "line 0", "line 1", "line 2"; the cursor starts at line 1, column 3.
    QTest::newRow("Ctrl+Left, a character") << int(Qt::Key_Left) << ctrl << TLogPos{1, 2} << TLogPos{1, 2};
    // Ctrl alone moves one character like the plain key, anchor and cursor together, here to
    // column 4.
    QTest::newRow("Ctrl+Right, a character") << int(Qt::Key_Right) << ctrl << TLogPos{1, 4} << TLogPos{1, 4};
    // With Shift added the anchor stays at column 3 and only the cursor moves, giving a
    // one-character selection.
    QTest::newRow("Ctrl+Shift+Left") << int(Qt::Key_Left) << (ctrl | shift) << TLogPos{1, 3} << TLogPos{1, 2};
    QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << ctrl << TLogPos{0, 3} << TLogPos{0, 3};
    QTest::newRow("Alt+Shift+Down") << int(Qt::Key_Down) << (alt | shift) << TLogPos{1, 3} << TLogPos{2, 3};
    QTest::newRow("Alt+Home") << int(Qt::Key_Home) << alt << TLogPos{1, 0} << TLogPos{1, 0};
    QTest::newRow("Ctrl+Alt+End") << int(Qt::Key_End) << (ctrl | alt) << TLogPos{2, 6} << TLogPos{2, 6};
    // The three lines fit in the view, so a page down reaches the end of the last line while Shift
    // keeps the anchor.
    QTest::newRow("Ctrl+Shift+PageDown") << int(Qt::Key_PageDown) << (ctrl | shift) << TLogPos{1, 3}
                                         << TLogPos{2, 6};
}

void TestTrafficView::modifiedKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(TLogPos, anchor);
    QFETCH(TLogPos, cursor);
    Lines(0, 3);
    Settle();
    View->SetSelection({1, 3}, {1, 3});
    QTest::keyClick(View.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(View->Anchor(), anchor);
    QCOMPARE(View->Cursor(), cursor);
}

void TestTrafficView::mouseSelection()
{
    Lines(0, 3);
    Settle();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(View.get());
    QAccessibleTextInterface* text = a->textInterface();
    QVERIFY(text);
    // "line 0\nline 1\nline 2": from the "0" of the first line to the "2"'s left edge.
    const QPoint from = View->viewport()->mapFromGlobal(text->characterRect(5).center());
    const QPoint to = View->viewport()->mapFromGlobal(text->characterRect(19).topLeft() + QPoint(1, 2));
    // The press lands one pixel inside the left edge of the "0", so the selection starts before
    // it; the release, one pixel right of the "2"'s left edge, still falls before the "2".
    QTest::mousePress(View->viewport(), Qt::LeftButton, {}, from - QPoint(text->characterRect(5).width() / 2 - 1, 0));
    QTest::mouseMove(View->viewport(), to);
    QTest::mouseRelease(View->viewport(), Qt::LeftButton, {}, to);
    QCOMPARE(View->SelectedText(), QStringLiteral("0\nline 1\nline "));

    QTest::mouseDClick(View->viewport(), Qt::LeftButton, {}, from);
    QCOMPARE(View->SelectedText(), QStringLiteral("0"));
}

// Past the clipboard's limit the operator is offered a file instead, which
// then holds the whole selection.
void TestTrafficView::copyTooLargeOffersSave()
{
    QTemporaryDir dir;
    Lines(0, 500);
    // 500 lines make over 4000 characters, well past a limit of 1000.
    View->SetCopyLimit(1000);
    Dialogs->SavePath = dir.filePath("selection.txt");
    // Answering yes to the one question makes the view write the selection to SavePath instead of
    // copying it.
    Dialogs->bYes = true;
    QGuiApplication::clipboard()->setText("before");
    QSignalSpy saved(View.get(), &TTrafficView::SaveDone);
    View->SelectAll();
    View->Copy();
    QCOMPARE(Dialogs->Questions.size(), 1);
    // The save finishes later and reports through SaveDone, with true on success.
    QVERIFY(saved.wait(5000));
    QCOMPARE(saved.first().first().toBool(), true);
    // The clipboard keeps its earlier text, since nothing was copied.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QFile f(dir.filePath("selection.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file holds the selection exactly as Text() gives it, LF line ends and no final line end.
    QCOMPARE(QString::fromUtf8(f.readAll()), View->Text());
}

void TestTrafficView::find_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<TLogPos>("from");
    QTest::addColumn<TLogPos>("matchFrom");
    QTest::addColumn<TLogPos>("matchTo");
    // Lines: "line 0" ... "line 2999", then the hex line "4F 4B ".
    QTest::newRow("text") << "line 2500" << false << false << TLogPos{} << TLogPos{2500, 0} << TLogPos{2500, 9};
    QTest::newRow("text backward") << "line 1" << false << true << TLogPos{2000, 0} << TLogPos{1999, 0}
                                   << TLogPos{1999, 6};
    QTest::newRow("hex bytes") << "4F 4B" << true << false << TLogPos{} << TLogPos{3000, 0} << TLogPos{3000, 5};
    QTest::newRow("hex bytes in text") << "32 39 39 39" << true << false << TLogPos{} << TLogPos{2999, 5}
                                       << TLogPos{2999, 9};
}

void TestTrafficView::find()
{
    QFETCH(QString, query);
    QFETCH(bool, hex);
    QFETCH(bool, backward);
    QFETCH(TLogPos, from);
    QFETCH(TLogPos, matchFrom);
    QFETCH(TLogPos, matchTo);
    // 3000 lines put every match far outside the ten-line view, so the check that the matched line
    // is visible shows that find scrolls to it.
    Lines(0, 3000);
    Append("OK", true);
    TLogQuery q;
    q.bBytes = hex;
    // ParseHexBytes returns an optional; value() relies on each row's query parsing.
    if (hex)
        q.Bytes = ParseHexBytes(query.toStdU16String()).value();
    else
        q.Text = query.toStdU16String();
    QSignalSpy done(View.get(), &TTrafficView::FindDone);
    // Find starts from the current selection, so an empty selection at from sets where the search
    // begins.
    View->SetSelection(from, from);
    View->Find(q, backward);
    QVERIFY(done.wait(5000));
    QCOMPARE(done.first().first().toBool(), true);
    QCOMPARE(View->Selection().From, matchFrom);
    QCOMPARE(View->Selection().To, matchTo);
    QVERIFY(View->VisibleLines().contains(View->LineText(matchFrom.Line)));

    // The same query again from there, by its shortcut: the next match, or
    // past the end the first one from the other end.
    done.clear();
    QSignalSpy wrapped(View.get(), &TTrafficView::FindWrapped);
    // F3 repeats the last query forward, Shift+F3 backward.
    QTest::keyClick(View.get(), Qt::Key_F3, backward ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY(done.wait(5000));
    QCOMPARE(done.first().first().toBool(), true);
    if (wrapped.isEmpty())
        QVERIFY(backward ? View->Selection().From < matchFrom : View->Selection().From > matchFrom);
    else
        QVERIFY(backward ? View->Selection().From >= matchFrom : View->Selection().From <= matchFrom);
}

void TestTrafficView::findMovesPastHiddenMatches_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<QList<TLogPos>>("matches");  // each an empty range, in the order found

    const QList<QByteArray> twoLines{"OK\r\n", "OK\r\n"};
    // The CR LF ending each "OK" line is not shown, so its match is an empty range right after
    // "OK", at column 2.
    QTest::newRow("CR LF forwards") << twoLines << "0D 0A" << false << QList<TLogPos>{{0, 2}, {1, 2}};
    QTest::newRow("CR LF backwards") << twoLines << "0D 0A" << true << QList<TLogPos>{{1, 2}, {0, 2}};
    const QList<QByteArray> crs{"a\r\r\r"};
    // A lone CR does not end a line, and three CRs sit at the same shown place after "a"; three
    // finds land on one position and still count as three matches.
    QTest::newRow("CRs in one place forwards") << crs << "0D" << false << QList<TLogPos>{{0, 1}, {0, 1}, {0, 1}};
    QTest::newRow("CRs in one place backwards") << crs << "0D" << true << QList<TLogPos>{{0, 1}, {0, 1}, {0, 1}};
}

// Find Next and Find Previous always move on, also past matches that show
// as nothing: each is reached once, then the search wraps to the first
// again and the find dialog says so.
void TestTrafficView::findMovesPastHiddenMatches()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QString, query);
    QFETCH(bool, backward);
    QFETCH(QList<TLogPos>, matches);
    for (const QByteArray& c : chunks)
        Append(c, false);
    TLogQuery q;
    q.bBytes = true;
    q.Bytes = ParseHexBytes(query.toStdU16String()).value();
    // Backward starts past the last line, at LineCount and column 0, so the first backward find
    // reaches the last match.
    const TLogPos start = backward ? TLogPos{View->LineCount(), 0} : TLogPos{};
    View->SetSelection(start, start);
    QSignalSpy done(View.get(), &TTrafficView::FindDone);
    for (const TLogPos& at : matches) {
        done.clear();
        View->Find(q, backward);
        QVERIFY(done.wait(5000));
        QCOMPARE(done.first().first().toBool(), true);
        QCOMPARE(View->Selection().From, at);
        QCOMPARE(View->Selection().To, at);
    }
    // The find dialog must be shown for its "findStatus" label to exist and take the wrap note.
    View->ShowFind();
    auto* note = View->findChild<QLabel*>("findStatus");
    QVERIFY(note);
    QSignalSpy wrapped(View.get(), &TTrafficView::FindWrapped);
    done.clear();
    View->Find(q, backward);
    QVERIFY(done.wait(5000));
    QCOMPARE(done.first().first().toBool(), true);
    QCOMPARE(wrapped.count(), 1);
    QCOMPARE(View->Selection().From, matches.first());
    QCOMPARE(note->text(), QStringLiteral("已从头继续查找"));

    // From there on it goes on as the first time, without the note.
    if (matches.size() > 1) {
        done.clear();
        wrapped.clear();
        View->Find(q, backward);
        QVERIFY(done.wait(5000));
        QCOMPARE(View->Selection().From, matches.at(1));
        QVERIFY(wrapped.isEmpty());
    }
}

// The work runs beside the event loop and stops when the dialog is cancelled.
void TestTrafficView::findIsCancellable()
{
    // 8000 hex chunks of 4096 bytes, 32,768,000 bytes in all, lie before the only match, so the
    // search is still running when Cancel is clicked right after Find returns.
    const QByteArray chunk(4096, 'A');
    for (int i = 0; i < 8000; ++i)
        Append(chunk, true);
    Append("ZZ", false);
    TLogQuery q;
    q.Text = u"ZZ";
    QSignalSpy done(View.get(), &TTrafficView::FindDone);
    View->Find(q, false);
    // Find returns at once with the work underway; Progress is the dialog whose button cancels it.
    QVERIFY(View->IsBusy());
    QVERIFY(View->Progress());
    auto* cancel = View->Progress()->findChild<QPushButton*>();
    QVERIFY(cancel);
    cancel->click();
    QVERIFY(done.wait(10000));
    // A cancelled search reports false and leaves no selection.
    QCOMPARE(done.first().first().toBool(), false);
    QVERIFY(!View->IsBusy());
    QVERIFY(!View->HasSelection());
}

void TestTrafficView::save_data()
{
    QTest::addColumn<bool>("raw");
    QTest::addColumn<bool>("stamps");
    QTest::addColumn<QByteArray>("file");
    // Shown lines are written each with a LF; the byte 0xB0 is written as its shown character in
    // two UTF-8 bytes, and the line starting with NUL is empty.
    QTest::newRow("lines as shown") << false << false << QByteArray("OK\n\xC2\xB0\n\n4F 4B \n");
    // A stamp heads only the first line of each chunk: the line after "OK" came in the same chunk
    // and has none.
    QTest::newRow("lines with stamps") << false << true
                                       << QByteArray("22:13:20.000 OK\n\xC2\xB0\n22:13:20.000 \n22:13:20.005 4F 4B \n");
    // Raw saving writes the bytes as received, the hex chunk's included, with no stamps and no
    // line changes: 9 bytes.
    QTest::newRow("raw bytes") << true << true << QByteArray("OK\r\n\xB0\0\1OK", 9);
}

void TestTrafficView::save()
{
    QFETCH(bool, raw);
    QFETCH(bool, stamps);
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    Append("OK\r\n\xB0", false);
    // The explicit length keeps the NUL, at which a C string would end.
    Append(QByteArray("\0\1", 2), false);  // a line shown empty, nothing after its NUL
    // 5 ms later, so the stamped row tells this chunk's stamp apart from the others.
    Append("OK", true, T0 + std::chrono::milliseconds(5));
    View->SetTimeStampsShown(stamps);
    Dialogs->SavePath = dir.filePath("log");
    Dialogs->bSaveRaw = raw;
    QSignalSpy saved(View.get(), &TTrafficView::SaveDone);
    View->SaveAs();
    QVERIFY(saved.wait(5000));
    QCOMPARE(saved.first().first().toBool(), true);
    QFile f(dir.filePath("log"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), file);
}

void TestTrafficView::saveToUnwritableFolder()
{
    Lines(0, 10);
    QSignalSpy saved(View.get(), &TTrafficView::SaveDone);
    // A folder under /proc cannot be created, so the save fails; the error must name the path and
    // the log keeps all its lines.
    View->Save("/proc/no-such-folder/log.txt", false);
    QVERIFY(saved.wait(5000));
    QCOMPARE(saved.first().first().toBool(), false);
    QCOMPARE(Dialogs->Errors.size(), 1);
    QVERIFY2(Dialogs->Errors.first().contains("/proc/no-such-folder/log.txt"), qPrintable(Dialogs->Errors.first()));
    QCOMPARE(View->LineCount(), std::uint64_t(10));
}

// From the menu it asks first; kept when the operator says no.
void TestTrafficView::clear()
{
    Lines(0, 50);
    std::unique_ptr<QMenu> menu(View->CreateContextMenu(nullptr));
    // Entry 8 is the clear entry, in the order the menu test lists.
    QAction* clear = menu->actions().at(8);
    Dialogs->bYes = false;
    clear->trigger();
    // Answering no leaves all 50 lines.
    QCOMPARE(View->LineCount(), std::uint64_t(50));
    Dialogs->bYes = true;
    clear->trigger();
    QCOMPARE(Dialogs->Questions.size(), 2);
    QCOMPARE(View->LineCount(), std::uint64_t(0));
    QCOMPARE(View->Text(), QString());
    // After clearing the view follows the end again, and the next line appended is the first.
    QVERIFY(View->IsFollowing());
    Lines(0, 1);
    QCOMPARE(View->Text(), QStringLiteral("line 0"));
}

void TestTrafficView::timeStamps()
{
    Append("A\nB", false, T0 + std::chrono::milliseconds(123));
    Append("C", false, T0 + std::chrono::hours(3) + std::chrono::milliseconds(4));
    View->SetTimeStampsShown(true);
    // Stamps show the time of day with milliseconds: 123 ms after T0 for the first chunk, and
    // three hours and 4 ms later for the second, past midnight to 01. "B" came in the first chunk
    // and has no stamp.
    QCOMPARE(View->Text(), QStringLiteral("22:13:20.123 A\nB\n01:13:20.004 C"));
    View->SelectAll();
    View->Copy();
    // Copied text carries the stamps as shown.
    QCOMPARE(QGuiApplication::clipboard()->text(), View->Text());
    View->SetTimeStampsShown(false);
    QCOMPARE(View->Text(), QStringLiteral("A\nB\nC"));
}

void TestTrafficView::accessibleText()
{
    Lines(0, 100);
    Settle();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(View.get());
    QVERIFY(a);
    QVERIFY(a->state().readOnly);
    QAccessibleTextInterface* text = a->textInterface();
    QVERIFY(text);
    // The accessible text holds only the visible lines, not the whole log, so its offsets count
    // from the top visible line.
    const QString visible = View->VisibleLines().join('\n');
    QVERIFY(visible.endsWith("line 99"));
    QCOMPARE(text->characterCount(), int(visible.size()));
    QCOMPARE(text->text(0, text->characterCount()), visible);
    QCOMPARE(a->text(QAccessible::Value), visible);

    // A selection set through the interface is the view's, and back.
    const int at = int(visible.indexOf("line 95"));
    text->setSelection(0, at, at + 7);
    QCOMPARE(View->SelectedText(), QStringLiteral("line 95"));
    int from = -1;
    int to = -1;
    text->selection(0, &from, &to);
    QCOMPARE(from, at);
    QCOMPARE(to, at + 7);
    const QRect r = text->characterRect(at + 5);
    QVERIFY(r.isValid());
    // At a character's centre, offsetAtPoint gives back the offset that characterRect was asked
    // for.
    QCOMPARE(text->offsetAtPoint(r.center()), at + 5);
}

void TestTrafficView::menu()
{
    Append("OK", true);
    std::unique_ptr<QMenu> menu(View->CreateContextMenu(nullptr));
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    // The three entries with empty text sit between groups; clear and the checks below find their
    // entries by these indices.
    QCOMPARE(texts, (QStringList{"复制", "全选", "", "查找…", "查找下一个", "查找上一个", "", "日志另存为…", "清空日志", "",
                                 "显示时间戳", "显示发送的帧"}));
    QVERIFY(!menu->actions().at(0)->isEnabled());  // nothing selected
    QVERIFY(menu->actions().at(10)->isCheckable());
    // Entry 10 toggles time stamps; entry 11 toggles sent frames and starts unchecked.
    menu->actions().at(10)->trigger();
    QVERIFY(View->TimeStampsShown());
    QVERIFY(menu->actions().at(11)->isCheckable());
    QVERIFY(!menu->actions().at(11)->isChecked());
    menu->actions().at(11)->trigger();
    QVERIFY(View->SentShown());
}

// Off at first; once asked for, each frame sent is a line of its own with
// its time, between the chunks received, found by find and written by save.
void TestTrafficView::sentFrames()
{
    const std::uint8_t frame[] = {0x01, 0x22, 0x00, 0x00, 0x00, 0x00, 0x23};
    // While sent frames are off, appending one adds no line.
    View->AppendSent(frame, sizeof frame, T0);
    QCOMPARE(View->LineCount(), std::uint64_t(0));

    View->SetSentShown(true);
    Append("WS+00123400\r\n", false);
    View->AppendSent(frame, sizeof frame, T0 + std::chrono::milliseconds(7));
    Append("OK", false, T0 + std::chrono::milliseconds(9));
    // The sent frame lies between the two received chunks in the order appended, shown as an arrow
    // and its hex pairs; received text stays text.
    QCOMPARE(View->Text(), QStringLiteral("WS+00123400\n\u2192 01 22 00 00 00 00 23\nOK"));
    View->SetTimeStampsShown(true);
    QCOMPARE(View->LineText(1), QStringLiteral("22:13:20.007 \u2192 01 22 00 00 00 00 23"));
    View->SetTimeStampsShown(false);

    TLogQuery q;
    q.Text = u"01 22";
    QSignalSpy done(View.get(), &TTrafficView::FindDone);
    View->SetSelection({}, {});
    View->Find(q, false);
    QVERIFY(done.wait(5000));
    QCOMPARE(done.first().first().toBool(), true);
    // Column 2 is past the arrow and its space.
    QCOMPARE(View->Selection().From, (TLogPos{1, 2}));

    QTemporaryDir dir;
    QSignalSpy saved(View.get(), &TTrafficView::SaveDone);
    View->Save(dir.filePath("log"), false);
    QVERIFY(saved.wait(5000));
    QFile f(dir.filePath("log"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The arrow is written as three UTF-8 bytes, and each line gets a LF.
    QCOMPARE(f.readAll(), QByteArray("WS+00123400\n\xE2\x86\x92 01 22 00 00 00 00 23\nOK\n"));
}

// In the window the log asks through the window's boxes, not through real
// ones of its own.
void TestTrafficView::asksThroughTheWindowsBoxes()
{
    TWindowFixture f;
    f.Create();
    // The window's own traffic view; the fixture's recording boxes answer the clear question, and
    // the line count shows the log was kept.
    auto* memo = Child<TTrafficView>(*f.Window, "Memo1");
    memo->AppendLine(QStringLiteral("kept"), T0);
    const std::uint64_t lines = memo->LineCount();
    std::unique_ptr<QMenu> menu(memo->CreateContextMenu(nullptr));
    menu->actions().at(8)->trigger();
    // Exactly one question, asked through the window's boxes.
    QCOMPARE(f.Dialogs->Questions, QStringList{QStringLiteral("清空日志？已接收的数据将被丢弃。")});
    QCOMPARE(memo->LineCount(), lines);
}

SCALES_TEST_CLASS("trafficview", TestTrafficView);
#include "tst_trafficview.moc"
