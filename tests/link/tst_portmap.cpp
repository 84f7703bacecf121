// The port list: COM names for the serial devices and back, the path a
// typed name opens, the prefix rule, and the entries the port box lists.
#include "PortMap.h"
#include "TestRunner.h"

#include <QtTest>

#include <optional>
#include <vector>

// The `*_data` slots build the tables that the slots of the same name read row by row through
// `QFETCH`. Only `systemPorts` depends on the serial devices this machine has.
class TestPortMap : public QObject {
    Q_OBJECT

private slots:
    void comNames_data();
    void comNames();
    void unmapped_data();
    void unmapped();
    void devicePath_data();
    void devicePath();
    void comPrefix_data();
    void comPrefix();
    void portEntries();
    void systemPorts();
};

// Each family's first and last device; the COM name reads back in any case.
void TestPortMap::comNames_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("com");
    // Each family gets 32 COM numbers in turn: ttySn is COM(n+1), ttyUSBn is COM(33+n) and ttyACMn
    // is COM(65+n). For example, ttyUSB31 gives 33 + 31 = COM64, and the families end at COM96.
    QTest::newRow("ttyS0") << "ttyS0" << "COM1";
    QTest::newRow("ttyS31") << "ttyS31" << "COM32";
    QTest::newRow("ttyUSB0") << "ttyUSB0" << "COM33";
    QTest::newRow("ttyUSB31") << "ttyUSB31" << "COM64";
    QTest::newRow("ttyACM0") << "ttyACM0" << "COM65";
    QTest::newRow("ttyACM31") << "ttyACM31" << "COM96";
}

void TestPortMap::comNames()
{
    QFETCH(QString, device);
    QFETCH(QString, com);
    // `value_or(QString())` turns a missing mapping into an empty string, so a failed row prints a
    // readable value and never reads an empty optional.
    QCOMPARE(ComNameForDevice(device).value_or(QString()), com);
    const QString path = "/dev/" + device;
    QCOMPARE(DeviceForComName(com).value_or(QString()), path);
    // The reverse lookup ignores case: "com1" and "Com1" must reach the same device as "COM1".
    QCOMPARE(DeviceForComName(com.toLower()).value_or(QString()), path);
    QCOMPARE(DeviceForComName(com.left(1) + com.mid(1).toLower()).value_or(QString()), path);
}

// Names that are neither a mapped device nor a mapped COM name.
void TestPortMap::unmapped_data()
{
    QTest::addColumn<QString>("name");
    // The number must lie in 0..31 on the device side and in 1..96 on the COM side. On both sides,
    // a leading zero, a missing number, a space or any extra letter is refused.
    QTest::newRow("ttyS32") << "ttyS32";
    QTest::newRow("ttyACM32") << "ttyACM32";
    QTest::newRow("leading zero") << "ttyUSB01";
    QTest::newRow("no number") << "ttyS";
    QTest::newRow("other family") << "rfcomm0";
    QTest::newRow("pseudo-terminal") << "pts/3";
    QTest::newRow("COM0") << "COM0";
    QTest::newRow("COM97") << "COM97";
    QTest::newRow("COM") << "COM";
    QTest::newRow("COM01") << "COM01";
    QTest::newRow("COM 1") << "COM 1";
    QTest::newRow("XCOM1") << "XCOM1";
}

void TestPortMap::unmapped()
{
    QFETCH(QString, name);
    const std::optional<QString> com = ComNameForDevice(name);
    // `QVERIFY2` prints the name that was wrongly produced, so a failing row shows what the map
    // returned.
    QVERIFY2(!com, qPrintable(com.value_or(QString())));
    const std::optional<QString> device = DeviceForComName(name);
    QVERIFY2(!device, qPrintable(device.value_or(QString())));
}

void TestPortMap::devicePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    // An absolute path is kept as typed. A bare name gets "/dev/" in front, and a mapped COM name
    // becomes its device. A COM name the map refuses falls back to being a bare name.
    QTest::newRow("typed path") << "/dev/pts/7" << "/dev/pts/7";
    QTest::newRow("bare name") << "ttyUSB0" << "/dev/ttyUSB0";
    QTest::newRow("COM name") << "COM33" << "/dev/ttyUSB0";
    QTest::newRow("COM name, lower case") << "com1" << "/dev/ttyS0";
    QTest::newRow("COM name outside the map") << "COM97" << "/dev/COM97";
}

void TestPortMap::devicePath()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(PortLocation(name), path);
}

void TestPortMap::comPrefix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");
    QTest::newRow("COM7") << "COM7" << true;
    QTest::newRow("com5") << "com5" << true;
    QTest::newRow("cOm12") << "cOm12" << true;
    // The prefix check compares only the first three letters, ignoring case: "COM" alone passes,
    // while "C0M1" (digit zero) and anything shorter than three letters do not.
    QTest::newRow("COM alone") << "COM" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("CO") << "CO" << false;
    QTest::newRow("XCOM1") << "XCOM1" << false;
    QTest::newRow("C0M1") << "C0M1" << false;
    QTest::newRow("ttyS0") << "ttyS0" << false;
}

void TestPortMap::comPrefix()
{
    QFETCH(QString, name);
    QFETCH(bool, listed);
    QCOMPARE(HasComPrefix(name), listed);
}

void TestPortMap::portEntries()
{
    // pts/0 and rfcomm0 have no COM name and drop out of the result. The repeated ttyUSB1 stays
    // in, in its place.
    const std::vector<TSerialDevice> devices{
        {"ttyUSB1", "/dev/ttyUSB1", "FT232R USB UART"},
        {"pts/0", "/dev/pts/0", ""},
        {"ttyS0", "/dev/ttyS0", ""},
        {"rfcomm0", "/dev/rfcomm0", "Bluetooth"},
        {"ttyACM2", "/dev/ttyACM2", "Weighing module"},
        {"ttyUSB1", "/dev/ttyUSB1", "FT232R USB UART"},
    };
    const std::vector<TPortEntry> expected{
        {"COM34", "/dev/ttyUSB1", "FT232R USB UART"},
        {"COM1", "/dev/ttyS0", ""},
        {"COM67", "/dev/ttyACM2", "Weighing module"},
        {"COM34", "/dev/ttyUSB1", "FT232R USB UART"},  // neither sorted nor deduplicated
    };
    QVERIFY(PortEntriesFor(devices) == expected);
    // The tooltip is the device path, with the description on a second line only when the
    // description is not empty.
    QCOMPARE(PortToolTip(expected[0]), QStringLiteral("/dev/ttyUSB1\nFT232R USB UART"));
    QCOMPARE(PortToolTip(expected[1]), QStringLiteral("/dev/ttyS0"));
    // An empty device list gives an empty entry list.
    QVERIFY(PortEntriesFor({}).empty());
}

void TestPortMap::systemPorts()
{
    // Whatever this machine has: every entry is a COM name that maps back.
    for (const TPortEntry& entry : SerialPortEntries()) {
        // Each entry's name must pass the prefix rule and map back to exactly the device the entry
        // lists.
        QVERIFY(HasComPrefix(entry.Name));
        QCOMPARE(DeviceForComName(entry.Name).value_or(QString()), entry.Device);
    }
}

SCALES_TEST_CLASS("portmap", TestPortMap);

#include "tst_portmap.moc"
