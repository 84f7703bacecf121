// Every control of the wizard's pages, its own dialogs and the records
// window has an accessible name: a screen reader, and a test that drives
// the program as a user does, find each by what its label says.
#include "EndTemperatureDialog.h"
#include "Fakes.h"
#include "TSqliteRecordStore.h"
#include "TestRunner.h"
#include "UniRecords.h"
#include "WeightSetDialog.h"
#include "WizardFixture.h"

#include <QAccessible>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Only these roles are ones a user operates or reads as a control; labels, frames and other roles
// may stay unnamed.
bool Interactive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Table:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::ProgressBar:
    case QAccessible::Slider:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonMenu:
    case QAccessible::PageTabList:
        return true;
    default:
        return false;
    }
}

// A table's cells and a combo box's list are named by their contents.
bool NamesItsParts(QAccessible::Role role)
{
    // Walk stops below these roles, so their cells, items and inner editors need no names of their
    // own.
    return role == QAccessible::Table || role == QAccessible::List || role == QAccessible::Tree ||
           role == QAccessible::ComboBox || role == QAccessible::SpinBox;
}

// Gives "edtSerial (QLineEdit)", "? (QPushButton)" for a widget with no object name, and "? (-)"
// when no object stands behind the interface.
QString Describe(QAccessibleInterface* iface)
{
    const QObject* o = iface->object();
    const QString name = o ? o->objectName() : QString();
    return QStringLiteral("%1 (%2)").arg(name.isEmpty() ? QStringLiteral("?") : name,
                                         o ? QLatin1String(o->metaObject()->className()) : QLatin1String("-"));
}

// Depth-first; a node that names its parts is still checked itself before the descent stops.
void Walk(QAccessibleInterface* iface, QStringList& unnamed)
{
    if (!iface || !iface->isValid())
        return;
    const QAccessible::Role role = iface->role();
    // The name is trimmed, so a name of only spaces counts as missing.
    if (Interactive(role) && iface->text(QAccessible::Name).trimmed().isEmpty())
        unnamed << Describe(iface);
    if (NamesItsParts(role))
        return;
    for (int i = 0; i < iface->childCount(); ++i)
        Walk(iface->child(i), unnamed);
}

QStringList Unnamed(QWidget* w)
{
    QStringList unnamed;
    Walk(QAccessible::queryAccessibleInterface(w), unnamed);
    return unnamed;
}

}  // namespace

class TestAccessNames : public QObject {
    Q_OBJECT

private slots:
    void everyControlNamed_data();
    void everyControlNamed();
    void wizardWindowIsADialog();
};

void TestAccessNames::everyControlNamed_data()
{
    QTest::addColumn<QString>("where");
    // Six rows are the wizard's pages, found by object name; the other three are widgets the test
    // builds itself.
    for (const char* where : {"pageModule", "pageSettings", "pageZero", "pageSpan", "pageVerification", "pageResult",
                              "dlgWeightSet", "dlgEndTemperature", "frmRecords"})
        QTest::newRow(where) << QString::fromLatin1(where);
}

void TestAccessNames::everyControlNamed()
{
    QFETCH(QString, where);

    TWizardFixture x;
    QWidget* w = nullptr;
    std::unique_ptr<QWidget> own;
    std::unique_ptr<TSqliteRecordStore> store;
    // When several pages share a name, the last one found in pageIds wins.
    for (int id : x.W->pageIds())
        if (x.W->page(id)->objectName() == where)
            w = x.W->page(id);
    if (where == QLatin1String("dlgWeightSet"))
        own = std::make_unique<TWeightSetDialog>(x.Dir.filePath("weights").toStdString(), std::nullopt, x.W);
    if (where == QLatin1String("dlgEndTemperature"))
        own = std::make_unique<TEndTemperatureDialog>(x.W);
    if (where == QLatin1String("frmRecords")) {
        store = std::make_unique<TSqliteRecordStore>(x.Dir.filePath("records.sqlite"));
        // The records window needs a store, so a fresh SQLite file is made in the temporary
        // folder.
        own = std::make_unique<TfrmRecords>(store.get(), std::make_shared<TRecordingDialogs>());
    }
    // A widget built for the row takes precedence over any page match.
    if (own)
        w = own.get();
    // A row whose name matched nothing fails here with that name, rather than passing with nothing
    // checked.
    QVERIFY2(w, qPrintable(where));
    const QStringList unnamed = Unnamed(w);
    // The list is printed before the check, so one run shows every unnamed control on the page.
    if (!unnamed.isEmpty())
        qInfo().noquote() << where << "unnamed:" << unnamed.join(QStringLiteral(", "));
    QVERIFY2(unnamed.isEmpty(), qPrintable(where + QStringLiteral(": ") + unnamed.join(QStringLiteral(", "))));
}

void TestAccessNames::wizardWindowIsADialog()
{
    TWizardFixture x;
    // The wizard as a whole must report the Dialog role and its window title as its name, so a
    // screen reader announces it by title.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(x.W);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Dialog);
    QCOMPARE(iface->text(QAccessible::Name), x.W->windowTitle());
}

// Hands the class to the test runner's macro under the name "accessnames".
SCALES_TEST_CLASS("accessnames", TestAccessNames);

#include "tst_accessnames.moc"
