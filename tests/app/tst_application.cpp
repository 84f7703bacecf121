// The application object: the error box that every handler's exception ends in.
#include "Exceptions.h"
#include "Application.h"
#include "TestRunner.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

// Two checks on the error path: the text ErrorBoxText makes from a message, and the box that an
// exception thrown through Guarded raises.
class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void emptyTitle();
    void fullStop_data();
    void fullStop();
    void errorBox_data();
    void errorBox();
};

void TestApplication::emptyTitle()
{
    // The display name is left unset, and the record that errorBox expects has an empty title
    // field to match.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QString());
}

// The rows give the rule by character value: a full stop is added only when the last character
// sorts above '.'. So "COM3" (ends in '3') becomes "COM3." and "a/" becomes "a/.", while ',', a
// space, a line feed, '.' itself and an empty text stay as they are.
void TestApplication::fullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "'abc' is not a valid integer value" << "'abc' is not a valid integer value.";
    QTest::newRow("Chinese") << "打开串口出错\r\n此串口不存在或被占用" << "打开串口出错\r\n此串口不存在或被占用.";
    QTest::newRow("ends in a full stop") << "Done." << "Done.";
    QTest::newRow("ends in a comma, below the full stop") << "a," << "a,";
    QTest::newRow("ends in a slash, above it") << "a/" << "a/.";
    QTest::newRow("ends in a digit") << "COM3" << "COM3.";
    QTest::newRow("ends in a line feed") << "line\n" << "line\n";
    QTest::newRow("ends in a space") << "a " << "a ";
    QTest::newRow("empty") << "" << "";
}

void TestApplication::fullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(TApplication::ErrorBoxText(message), shown);
}

// A handler's exception, through the guard, reaches the real box; the program
// goes on afterwards.
void TestApplication::errorBox_data()
{
    QTest::addColumn<bool>("own");
    QTest::newRow("the system's exception") << true;
    QTest::newRow("a library's exception") << false;
}

void TestApplication::errorBox()
{
    QFETCH(bool, own);
    QString seen;
    // Guarded does not come back while the modal box is open, so the check runs from a timer that
    // fires inside the box's own event loop. It records what the box shows, then clicks Ok so the
    // test can go on; with no modal box up, "no box" makes the comparison fail.
    QTimer::singleShot(50, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            seen = "no box";
            return;
        }
        // A bool given to arg prints as 1, so "...||1|1" reads: empty title, Critical icon,
        // exactly one button.
        seen = QStringLiteral("%1|%2|%3|%4")
                   .arg(box->text(), box->windowTitle())
                   .arg(box->icon() == QMessageBox::Critical)
                   .arg(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    bool after = false;
    // The program's own exception type and a standard library one must both reach the same box,
    // each with ErrorBoxText's full stop added.
    Guarded([&] {
        if (own)
            throw ECommsError(QString::fromUtf8("此串口已经打开"));
        throw std::runtime_error("disk full");
    });
    after = true;
    QCOMPARE(seen, own ? QString::fromUtf8("此串口已经打开.||1|1") : QStringLiteral("disk full.||1|1"));
    QVERIFY(after);
}

SCALES_TEST_APPLICATION(TApplication);
SCALES_TEST_CLASS("application", TestApplication);

#include "tst_application.moc"
