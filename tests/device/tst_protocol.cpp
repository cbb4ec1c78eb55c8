// Guards against wrong command bytes and mis-decoded instrument packets, frames and coefficient blocks.
#include "coefficientblock.h"
#include "demoregime.h"
#include "devicecommands.h"
#include "portenumerator.h"
#include "streamdecoder.h"

#include <QtTest>

Q_DECLARE_METATYPE(DemoRegime::Actions)

namespace
{

// Builds the 13-byte point packet body with no start byte in front: probe and console heights as 4
// little-endian bytes each, the low 3 bytes of x, then status and alarm. Bits of x above 24 are
// dropped. Example: x 0x123456 gives 56 34 12, and a probe of -1234 (0xFFFFFB2E through the
// unsigned cast) gives 2e fb ff ff.
QByteArray packetBody(qint32 probe, qint32 console, qint32 x, int status, int alarm)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b += char((quint32(probe) >> (8 * i)) & 0xFF);
    for (int i = 0; i < 4; ++i)
        b += char((quint32(console) >> (8 * i)) & 0xFF);
    for (int i = 0; i < 3; ++i)
        b += char((quint32(x) >> (8 * i)) & 0xFF);
    b += char(status);
    b += char(alarm);
    return b;
}

} // namespace

// Each `_data` slot fills a table of rows, and the slot of the same name without `_data` runs once
// per row, fetching the columns by name. The other slots build their inputs inline.
class TestProtocol : public QObject
{
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void resolutionScaling();
    void packetDecoding();
    void pointValidity_data();
    void pointValidity();
    void instrumentPacketBytes_data();
    void instrumentPacketBytes();
    void usbSerialPorts_data();
    void usbSerialPorts();
    void givenPortList();
    void identification_data();
    void identification();
    void alarmTable_data();
    void alarmTable();
    void frames_data();
    void frames();
    void bulkHeader();
    void coefficientBlock();
    void coefficientRounding_data();
    void coefficientRounding();
    void demoRegimeCycle();
    void demoRegimeAlarmBeforeFirstTrace();
};

// Pins the exact bytes sent for each command. X movement inverts the sign (+1 sends "DX-") while Y
// and Z follow it, and only the sign counts (-5 sends "DY-"). Numeric arguments are scaled and
// zero-padded: Ra ×1000 to five digits (0.25 → "00250", but 123.456 grows to six), mm per rotation
// ×100 to four.
void TestProtocol::commands_data()
{
    QTest::addColumn<QByteArray>("actual");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("moveX +") << moveXCommand(1) << QByteArray("DX-");
    QTest::newRow("moveX -") << moveXCommand(-1) << QByteArray("DX+");
    QTest::newRow("moveX 0") << moveXCommand(0) << QByteArray("DX0");
    QTest::newRow("moveY +") << moveYCommand(1) << QByteArray("DY+");
    QTest::newRow("moveY -") << moveYCommand(-5) << QByteArray("DY-");
    QTest::newRow("moveZ +") << moveZCommand(1) << QByteArray("DZ+");
    QTest::newRow("moveZ 0") << moveZCommand(0) << QByteArray("DZ0");
    // startTraceCommand takes type first, then mode. Type 0 picks the letter by mode, and mode 5
    // gives an empty command. Type 2 still gives "CS" at mode 5, and type 7 gives nothing.
    QTest::newRow("start contour mode 0") << startTraceCommand(0, 0) << QByteArray("CS");
    QTest::newRow("start contour mode 1") << startTraceCommand(1, 1) << QByteArray("Cs");
    QTest::newRow("start contour mode 2") << startTraceCommand(0, 2) << QByteArray("CS");
    QTest::newRow("start contour mode 3") << startTraceCommand(0, 3) << QByteArray("CL");
    QTest::newRow("start contour mode 5") << startTraceCommand(0, 5) << QByteArray();
    QTest::newRow("start profile") << startTraceCommand(2, 5) << QByteArray("CS");
    QTest::newRow("start additional") << startTraceCommand(3, 0) << QByteArray("CS");
    QTest::newRow("start unknown type") << startTraceCommand(7, 0) << QByteArray();
    QTest::newRow("Ra 1.0") << calibrationRaCommand(1.0) << QByteArray("Ka01000");
    QTest::newRow("Ra 0.25") << calibrationRaCommand(0.25) << QByteArray("Ka00250");
    QTest::newRow("Ra 12.5") << calibrationRaCommand(12.5) << QByteArray("Ka12500");
    QTest::newRow("Ra 0.1") << calibrationRaCommand(0.1) << QByteArray("Ka00100");
    QTest::newRow("Ra 1.001 rounds") << calibrationRaCommand(1.001) << QByteArray("Ka01001");
    QTest::newRow("Ra 123.456") << calibrationRaCommand(123.456) << QByteArray("Ka123456");
    QTest::newRow("speed contour") << speedCommand(0, 2) << QByteArray("SX2");
    QTest::newRow("speed profile") << speedCommand(2, 2) << QByteArray("PS2");
    // The filter index goes out one higher than passed: 0 sends '1'.
    QTest::newRow("filter 0") << filterCommand(0) << QByteArray("PF1");
    QTest::newRow("filter 4") << filterCommand(4) << QByteArray("PF5");
    QTest::newRow("length 3") << traceLengthCommand(3) << QByteArray("PL3");
    // The length goes out as the single character '0' + length, so 10 becomes ':', the character
    // after '9'.
    QTest::newRow("length 10") << traceLengthCommand(10) << QByteArray("PL:");
    QTest::newRow("pressing down 3") << pressingCommand(1, 3) << QByteArray("Pd3");
    QTest::newRow("pressing up 1") << pressingCommand(0, 1) << QByteArray("Pu1");
    // Any pressing direction other than 1 is sent as up.
    QTest::newRow("pressing other") << pressingCommand(7, 2) << QByteArray("Pu2");
    QTest::newRow("mm 1.0") << mmPerRotationCommand(1.0) << QByteArray("R0100");
    QTest::newRow("mm 1.25") << mmPerRotationCommand(1.25) << QByteArray("R0125");
    QTest::newRow("mm 2.5") << mmPerRotationCommand(2.5) << QByteArray("R0250");
    QTest::newRow("mm 0.5") << mmPerRotationCommand(0.5) << QByteArray("R0050");
    QTest::newRow("mm 0.25") << mmPerRotationCommand(0.25) << QByteArray("R0025");
    QTest::newRow("mm 10") << mmPerRotationCommand(10) << QByteArray("R1000");
    QTest::newRow("mm 12.5") << mmPerRotationCommand(12.5) << QByteArray("R1250");
    QTest::newRow("mm 1.255") << mmPerRotationCommand(1.255) << QByteArray("R1255");
    QTest::newRow("printer end") << thermalPrinterEnd() << QByteArray("\xD9\x31", 2);
}

void TestProtocol::commands()
{
    QFETCH(QByteArray, actual);
    QFETCH(QByteArray, expected);
    QCOMPARE(actual, expected);
}

void TestProtocol::resolutionScaling()
{
    // Each value gets two characters. A value below 10 gets a leading '0', and -1 gets it too, so
    // it becomes "0-1".
    QCOMPARE(resolutionScalingCommands(2, 2, 2), (QVector<QByteArray>{"KX02", "KZ02", "KR02"}));
    QCOMPARE(resolutionScalingCommands(12, 5, 10), (QVector<QByteArray>{"KX12", "KZ05", "KR10"}));
    QCOMPARE(resolutionScalingCommands(-1, 9, 0), (QVector<QByteArray>{"KX0-1", "KZ09", "KR00"}));
}

void TestProtocol::packetDecoding()
{
    // Uses the extremes the decoder must keep: a negative probe, an x using all 24 bits, and
    // status 109 with alarm 110.
    const auto p = decodePacket(packetBody(-1234, 5678901, 0x123456, 109, 110));
    QVERIFY(p);
    QCOMPARE(p->probeHight, -1234);
    QCOMPARE(p->consoleHight, 5678901);
    QCOMPARE(p->xpos, 0x123456);
    QCOMPARE(p->status, 109);
    QCOMPARE(p->alarm, 110);
    // One byte short of the 13-byte body, or no bytes at all, must yield no packet rather than a
    // partial one.
    QVERIFY(!decodePacket(packetBody(1, 2, 3, 4, 5).left(12)));
    QVERIFY(!decodePacket(QByteArray()));
}

void TestProtocol::pointValidity_data()
{
    QTest::addColumn<int>("probe");
    QTest::addColumn<int>("console");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("lastX");
    QTest::addColumn<bool>("valid");
    // Each limit is paired with the value just past it. x may repeat the previous x but not go
    // back. Probe and x may reach 2000000, and console must be at least 10.
    QTest::newRow("ordinary") << 100 << 1000 << 50 << 40 << true;
    QTest::newRow("x equal to previous") << 100 << 1000 << 40 << 40 << true;
    QTest::newRow("x smaller than previous") << 100 << 1000 << 39 << 40 << false;
    QTest::newRow("probe 2000000") << 2000000 << 1000 << 50 << 0 << true;
    QTest::newRow("probe 2000001") << 2000001 << 1000 << 50 << 0 << false;
    QTest::newRow("console 9") << 100 << 9 << 50 << 0 << false;
    QTest::newRow("console 10") << 100 << 10 << 50 << 0 << true;
    QTest::newRow("x 2000000") << 100 << 1000 << 2000000 << 0 << true;
    QTest::newRow("x 2000001") << 100 << 1000 << 2000001 << 0 << false;
}

void TestProtocol::pointValidity()
{
    QFETCH(int, probe);
    QFETCH(int, console);
    QFETCH(int, x);
    QFETCH(int, lastX);
    QFETCH(bool, valid);
    PointPacket p;
    p.probeHight = probe;
    p.consoleHight = console;
    p.xpos = x;
    QCOMPARE(isPointValid(p, lastX), valid);
}

void TestProtocol::identification_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("type"); // -1: not recognised
    // "OK" means profile whatever the mode. The contour identifier is found anywhere in the reply
    // (here behind "xx" and before CR LF), giving contour in mode 0 and contour-profile in mode 2.
    // When both appear, "OK" decides.
    QTest::newRow("profile") << QByteArray("OK") << 0 << int(AT_PROFILE);
    QTest::newRow("contour") << QByteArray("xxVexa_518_Q4\r\n") << 0 << int(AT_CONTOUR);
    QTest::newRow("contour profile mode") << QByteArray("Vexa_518_Q4") << 2 << int(AT_CONTOUR_PROFILE);
    QTest::newRow("both: OK wins") << QByteArray("Vexa_518_Q4 OK") << 2 << int(AT_PROFILE);
    // Matching is case-sensitive, and a truncated identifier is not recognised.
    QTest::newRow("lower case") << QByteArray("ok vexa_518_q4") << 0 << -1;
    QTest::newRow("partial") << QByteArray("Vexa_518") << 0 << -1;
    QTest::newRow("garbage") << QByteArray("\x00\xff\x42", 3) << 0 << -1;
}

void TestProtocol::identification()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, mode);
    QFETCH(int, type);
    const auto t = identifyReply(reply, mode);
    // An empty optional is mapped to -1 so that it compares with the column's "not recognised"
    // value.
    QCOMPARE(t ? int(*t) : -1, type);
}

void TestProtocol::alarmTable_data()
{
    QTest::addColumn<int>("alarm");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("signals_"); // letters: N normal, S stop, T start, C calibration, L loader, P
                                           // progress, R prepare, A abort
    QTest::addColumn<bool>("recording");
    // Most 1xx alarms mirror their 0xx counterpart (101/1, 102/2, 103/3, 106/6), but 100 prepares
    // and records where 0 only reports normal, and 110 differs from 10. Across these rows,
    // recording is set only for 2, 102, 6, 100 and 106. Alarms 4, 50 and 255 give no signal.
    QTest::newRow("0") << 0 << 0 << "N" << false;
    QTest::newRow("1") << 1 << 0 << "AS" << false;
    QTest::newRow("101") << 101 << 5 << "AS" << false;
    QTest::newRow("2") << 2 << 0 << "T" << true;
    QTest::newRow("102") << 102 << 0 << "T" << true;
    QTest::newRow("3") << 3 << 0 << "C" << false;
    QTest::newRow("103") << 103 << 0 << "C" << false;
    QTest::newRow("4") << 4 << 0 << "" << false;
    QTest::newRow("6") << 6 << 0 << "R" << true;
    QTest::newRow("100") << 100 << 0 << "R" << true;
    QTest::newRow("106") << 106 << 0 << "R" << true;
    QTest::newRow("5") << 5 << 0 << "R" << false;
    QTest::newRow("109") << 109 << 0 << "R" << false;
    // Alarms 8 and 10 open the loader only at their first status shown (0 and 1 respectively).
    // Later statuses keep only progress and prepare.
    QTest::newRow("8 status 0") << 8 << 0 << "LPR" << false;
    QTest::newRow("8 status 50") << 8 << 50 << "PR" << false;
    QTest::newRow("10 status 1") << 10 << 1 << "LPR" << false;
    QTest::newRow("10 status 109") << 10 << 109 << "PR" << false;
    // Alarm 110 sends abort at status 109 and not at status 1.
    QTest::newRow("110 status 109") << 110 << 109 << "AR" << false;
    QTest::newRow("110 status 1") << 110 << 1 << "R" << false;
    QTest::newRow("50 unknown") << 50 << 0 << "" << false;
    QTest::newRow("255 unknown") << 255 << 0 << "" << false;
}

void TestProtocol::alarmTable()
{
    QFETCH(int, alarm);
    QFETCH(int, status);
    QFETCH(QString, signals_);
    QFETCH(bool, recording);
    const AlarmAction a = alarmAction(alarm, status);
    // Turns each set flag into its letter. Both strings are then sorted, so a row may list its
    // letters in any order ("AS" and "SA" match).
    QString got;
    if (a.normalStatus)
        got += 'N';
    if (a.sendAbort)
        got += 'A';
    if (a.stopTrace)
        got += 'S';
    if (a.startTrace)
        got += 'T';
    if (a.needCalibration)
        got += 'C';
    if (a.openLoader)
        got += 'L';
    if (a.progress)
        got += 'P';
    if (a.prepareTrace)
        got += 'R';
    std::sort(got.begin(), got.end());
    QString want = signals_;
    std::sort(want.begin(), want.end());
    QCOMPARE(got, want);
    QCOMPARE(a.recording, recording);
    // Only alarms 8 and 10 are checked for a progress range and process text. For alarm 10 the
    // status text must come from calibrationStageText for the same status.
    if (alarm == 8) {
        QCOMPARE(a.progressMax, 100);
        QCOMPARE(a.processName, QString("Идёт поиск максимума на поверхности"));
    }
    if (alarm == 10) {
        QCOMPARE(a.progressMax, 109);
        QCOMPARE(a.processName, QString("Идёт калибровка"));
        QCOMPARE(a.statusName, calibrationStageText(status));
    }
    // Checked on every row: abort is needed exactly when alarm 10 or 110 has reached status 109,
    // and for no other pair.
    QCOMPARE(packetNeedsAbort(alarm, status), (alarm == 10 || alarm == 110) && status == 109);
}

void TestProtocol::frames_data()
{
    QTest::addColumn<QByteArray>("window");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("value");
    // Indicator: 'Z' then a 16-bit little-endian value. In the "max" row the fourth byte, 05,
    // plays no part in 65535.
    QTest::newRow("indicator 0") << QByteArray("Z\x00\x00\x00", 4) << int(FrameKind::Indicator) << 0;
    QTest::newRow("indicator max") << QByteArray("Z\xff\xff\x05") << int(FrameKind::Indicator) << 65535;
    // "ST" then a little-endian total: 10 27 is 0x2710, which is 10000.
    QTest::newRow("total 10000") << QByteArray("ST\x10\x27") << int(FrameKind::Total) << 10000;
    // Preview: a value between two 'B's read high byte first, so 01 02 is 258. The literal is
    // split because "\x02B" would be read as one hex escape swallowing the 'B'; the same holds for
    // "\x02C" further down.
    QTest::newRow("preview") << QByteArray("B\x01\x02"
                                           "B")
                             << int(FrameKind::Preview) << 258;
    QTest::newRow("bulk header") << QByteArray("\x00\x00\x00\x01", 4) << int(FrameKind::BulkHeader) << 0;
    // A window matching no pattern, or shorter than four bytes, gives kind None with value 0.
    QTest::newRow("start-up window") << QByteArray("1111") << int(FrameKind::None) << 0;
    QTest::newRow("B without closing B") << QByteArray("B\x01\x02"
                                                       "C")
                                         << int(FrameKind::None) << 0;
    QTest::newRow("short window") << QByteArray("ZZ") << int(FrameKind::None) << 0;
}

void TestProtocol::frames()
{
    QFETCH(QByteArray, window);
    QFETCH(int, kind);
    QFETCH(int, value);
    const Frame f = matchFrame(window);
    QCOMPARE(int(f.kind), kind);
    QCOMPARE(f.value, value);
}

void TestProtocol::bulkHeader()
{
    // Assembles a 13-byte bulk header: a 3-byte big-endian code, 3 filler bytes, a 3-byte
    // little-endian ADC step, a 2-byte little-endian total, and 2 filler bytes.
    auto header = [](quint32 code, quint32 step, int total) {
        QByteArray b;
        b += char(code >> 16);
        b += char(code >> 8);
        b += char(code);
        b += QByteArray(3, 'x');
        b += char(step);
        b += char(step >> 8);
        b += char(step >> 16);
        b += char(total);
        b += char(total >> 8);
        b += QByteArray(2, 'y');
        return b;
    };
    auto h = decodeBulkHeader(header(4096, 0x030201, 5000));
    QVERIFY(h);
    // Code 4096 gives no samples, and 4104, eight more, gives one.
    QCOMPARE(h->sampleCount, 0);
    QCOMPARE(h->adczStep, quint32(0x030201));
    QCOMPARE(h->total, 5000);
    QCOMPARE(decodeBulkHeader(header(4104, 1, 1))->sampleCount, 1);
    QCOMPARE(decodeBulkHeader(header(8, 1, 1))->sampleCount, 0); // negative count: none
    // Twelve of the 13 header bytes must be rejected.
    QVERIFY(!decodeBulkHeader(header(4104, 1, 1).left(12)));
    // Samples are read high byte first.
    QCOMPARE(decodeBulkSample(QByteArray("\x12\x34")), 0x1234);
    QCOMPARE(bulkX(5, 10, 20), 500.0);
    // A zero second argument still gives a nonzero position (250 rather than 0 at 5 and 20).
    QCOMPARE(bulkX(5, 0, 20), 250.0);
    QCOMPARE(previewX(1, 1000), 1 * 500 / 12.5 / 1000 * 1000);
    // A zero last argument must not produce an infinity or NaN.
    QVERIFY(std::isfinite(previewX(3, 0)));
}

void TestProtocol::coefficientBlock()
{
    // Expects a 120-byte block. 1.0 encodes as 40 42 0F 00, which is 1000000 little-endian, so the
    // first two coefficients are scaled by a million. Zero coefficients leave the rest of the
    // block zero.
    const auto block = encodeCoefficientBlock({1.0, 1.0, 0.0, 0.0});
    QVERIFY(block);
    QCOMPARE(block->size(), 120);
    QCOMPARE(block->left(8), QByteArray("\x40\x42\x0F\x00\x40\x42\x0F\x00", 8));
    QCOMPARE(block->mid(8), QByteArray(112, '\0'));

    // Values with up to six decimals, including negatives, must come back unchanged after encoding
    // and decoding.
    const Coefficients c{0.998765, 1.002345, -0.000123, -0.13};
    const auto back = decodeCoefficientBlock(*encodeCoefficientBlock(c));
    QVERIFY(back);
    QCOMPARE(*back, c);
    QVERIFY(!decodeCoefficientBlock(block->left(119)));
    // 3000 × 1000000 exceeds 2147483647, so encoding must fail rather than wrap. A NaN coefficient
    // must also fail.
    QVERIFY(!encodeCoefficientBlock({3000.0, 1.0, 0.0, 0.0})); // does not fit 32 bits
    QVERIFY(!encodeCoefficientBlock({1.0, qQNaN(), 0.0, 0.0}));
}

void TestProtocol::coefficientRounding_data()
{
    QTest::addColumn<double>("rack");
    QTest::addColumn<qint32>("sent");
    // The fourth coefficient is scaled by 100 and rounded to the nearest integer. Truncating would
    // send 28 for 0.29, and -12.5 must round away from zero to -13.
    QTest::newRow("two decimals") << 0.29 << 29; // 0.29 * 100 is 28.999… in binary
    QTest::newRow("negative two decimals") << -0.57 << -57;
    QTest::newRow("half rounds away") << -0.125 << -13;
}

void TestProtocol::coefficientRounding()
{
    QFETCH(double, rack);
    QFETCH(qint32, sent);
    const QByteArray block = *encodeCoefficientBlock({1.0, 1.0, 0.0, rack});
    qint32 v = 0;
    // The fourth coefficient is the 32-bit little-endian value at byte 12. memcpy avoids an
    // unaligned read, and qFromLittleEndian converts it to host order.
    memcpy(&v, block.constData() + 12, 4);
    QCOMPARE(qFromLittleEndian(v), sent);
}

void TestProtocol::demoRegimeCycle()
{
    using A = DemoRegime::Action;
    using Actions = DemoRegime::Actions;
    // A fresh regime is in state -1 and ignores alarm 0. Alarm 2 starts a trace (state 0), and the
    // steps that follow record x from 10 to 500, giving a raise threshold of 320.
    DemoRegime d;
    QCOMPARE(d.step(0, 10, 100), Actions());
    QCOMPARE(d.state(), -1);
    QCOMPARE(d.step(2, 10, 100), Actions{A::StartTrace});
    QCOMPARE(d.state(), 0);
    d.step(2, 10, 100);
    d.step(2, 500, 300);
    d.step(2, 250, 200);
    QCOMPARE(d.smallestX(), 10);
    QCOMPARE(d.largestX(), 500);
    QCOMPARE(d.raiseThreshold(), 320.0);
    // After a stop (state 1), the probe is raised while below the threshold. Once the probe
    // reaches it, the carriage drives back until x is back at the smallest x (10); there
    // everything is held and deleted, and the state becomes 2.
    QCOMPARE(d.handleAlarm(1), Actions{A::StopTrace});
    QCOMPARE(d.state(), 1);
    QCOMPARE(d.step(1, 500, 319), Actions{A::RaiseProbe});
    QCOMPARE(d.step(1, 500, 320), (Actions{A::HoldProbe, A::DriveBack}));
    QCOMPARE(d.step(1, 11, 330), (Actions{A::HoldProbe, A::DriveBack}));
    QCOMPARE(d.step(1, 10, 330), (Actions{A::HoldProbe, A::HoldCarriage, A::DeleteAll}));
    QCOMPARE(d.state(), 2);
    // The next step restarts the trace (state 3). Reaching the largest recorded x (500, not 499)
    // stops it and returns to state 1, so the cycle repeats.
    QCOMPARE(d.step(1, 10, 100), Actions{A::StartTrace});
    QCOMPARE(d.state(), 3);
    QCOMPARE(d.step(2, 499, 100), Actions());
    QCOMPARE(d.step(2, 500, 100), Actions{A::StopTrace});
    QCOMPARE(d.state(), 1);
    // Alarms 0, 7 and 4 map to their actions from state 1 here.
    QCOMPARE(d.handleAlarm(0), Actions{A::NormalStatus});
    QCOMPARE(d.handleAlarm(7), Actions{A::PrepareTrace});
    QCOMPARE(d.handleAlarm(4), Actions());
}

void TestProtocol::demoRegimeAlarmBeforeFirstTrace()
{
    using A = DemoRegime::Action;
    DemoRegime d;
    // With no trace recorded, the threshold is -800000000, so any probe height meets it. The first
    // step after the stop goes straight to hold and delete, without driving back.
    QCOMPARE(d.handleAlarm(1), DemoRegime::Actions{A::StopTrace});
    QCOMPARE(d.raiseThreshold(), -800000000.0);
    QCOMPARE(d.step(1, 1000, 5), (DemoRegime::Actions{A::HoldProbe, A::HoldCarriage, A::DeleteAll}));
    QCOMPARE(d.state(), 2);
}

void TestProtocol::instrumentPacketBytes_data()
{
    QTest::addColumn<int>("alarm");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("sent");
    // Accepted alarms are 0–10 and 100–110, and accepted statuses 0–109. Alarm 0x42, the value of
    // the start byte 'B', lies outside these ranges.
    QTest::newRow("normal") << 0 << 0 << true;
    QTest::newRow("alarm without action") << 4 << 0 << true;
    QTest::newRow("calibration done") << 10 << 109 << true;
    QTest::newRow("last alarm") << 110 << 109 << true;
    QTest::newRow("alarm 11") << 11 << 0 << false;
    QTest::newRow("alarm 99") << 99 << 0 << false;
    QTest::newRow("alarm 111") << 111 << 0 << false;
    QTest::newRow("alarm 'B'") << 0x42 << 0 << false;
    QTest::newRow("status 110") << 2 << 110 << false;
    QTest::newRow("status 255") << 0 << 255 << false;
}

void TestProtocol::instrumentPacketBytes()
{
    QFETCH(int, alarm);
    QFETCH(int, status);
    QFETCH(bool, sent);
    PointPacket p;
    p.alarm = alarm;
    p.status = status;
    QCOMPARE(isInstrumentPacket(p), sent);
}

void TestProtocol::usbSerialPorts_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("hardwareId");
    QTest::addColumn<bool>("usb");
    // A basename starting with ttyACM or ttyUSB counts as USB whatever the hardware id. Otherwise
    // "USB" in the id, in either case, decides. A name that merely contains ttyUSB does not count.
    QTest::newRow("ACM") << "/dev/ttyACM0"
                         << "n/a" << true;
    QTest::newRow("USB adapter") << "/dev/ttyUSB3"
                                 << "" << true;
    QTest::newRow("USB id") << "/dev/pts/4"
                            << "USB VID:PID=0483:5740 SNR=1" << true;
    QTest::newRow("usb in lower case") << "/dev/ttyX"
                                       << "usb-1a86_USB2.0-Ser" << true;
    QTest::newRow("console") << "/dev/ttyS0"
                             << "n/a" << false;
    QTest::newRow("on-board") << "/dev/ttyS4"
                              << "PNP0501" << false;
    QTest::newRow("name inside") << "/dev/my-ttyUSB"
                                 << "" << false;
}

void TestProtocol::usbSerialPorts()
{
    QFETCH(QString, port);
    QFETCH(QString, hardwareId);
    QFETCH(bool, usb);
    // The middle field of the port description is left empty; only the name and hardware id are
    // tested.
    QCOMPARE(isUsbSerialPort({port.toStdString(), "", hardwareId.toStdString()}), usb);
}

void TestProtocol::givenPortList()
{
    // Entries are split at commas and trimmed, and empty ones are dropped. Both entries kept are
    // marked as named.
    const auto ports = parsePortList(" /dev/ttyS0, /dev/pts/7 ,,");
    QCOMPARE(int(ports.size()), 2);
    QCOMPARE(QString::fromStdString(ports[0].port), QString("/dev/ttyS0"));
    QCOMPARE(QString::fromStdString(ports[1].port), QString("/dev/pts/7"));
    QVERIFY(ports[0].named && ports[1].named);
    // "none" and an empty list both yield no ports.
    QVERIFY(parsePortList("none").empty());
    QVERIFY(parsePortList("").empty());
    // The default list follows the environment variable at each search.
    const PortEnumerator list = defaultPortEnumerator();
    // The variable is set after the enumerator was created, which shows it is read at call time
    // rather than captured.
    qputenv(kPortListVariable, "/dev/ttyACM9");
    QCOMPARE(int(list().size()), 1);
    QCOMPARE(QString::fromStdString(list()[0].port), QString("/dev/ttyACM9"));
    qputenv(kPortListVariable, "none");
    QVERIFY(list().empty());
}

// No application object is created, so these slots must not need an event loop.
QTEST_APPLESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
