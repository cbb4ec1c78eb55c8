// Guards against stray bytes in the contour stream losing a real point or making a false one, at
// any x, status and alarm.
#include "packetframing.h"

#include <QtTest>

#include <random>

namespace
{

QByteArray packet(qint32 probe, qint32 console, qint32 x, int status, int alarm)
{
    QByteArray b(1, kPacketStart);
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

QString point(qint32 x, int status, int alarm)
{
    return QString("%1/%2/%3").arg(x).arg(status).arg(alarm);
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Runs the framing over a whole stream as the reader does: bytes come in reads of `readSize`, a
// read that ends the stream counts as a read time-out, and every packet taken becomes the history.
// Returns "x/status/alarm" per packet.
QStringList frameStream(const QByteArray& stream, FramingHistory history, int readSize)
{
    QStringList out;
    QByteArray bytes;
    int pos = 0;
    bool complete = false;
    for (int guard = 0; guard < 10 * stream.size() + 100; ++guard) {
        const FrameDecision d = decidePacketFrame(bytes, history, complete);
        if (d.kind == FrameDecision::Kind::Drop) {
            if (d.count < 1 || d.count > bytes.size())
                return {"bad drop"};
            bytes.remove(0, d.count);
            complete = false;
        } else if (d.kind == FrameDecision::Kind::Wait) {
            if (pos >= stream.size() && complete)
                return out; // nothing more comes
            if (d.count <= bytes.size())
                return {"bad wait"};
            const int wanted = d.count - bytes.size();
            const QByteArray got = stream.mid(pos, qMin(wanted, readSize));
            pos += got.size();
            bytes += got;
            complete = got.size() < wanted && pos >= stream.size();
        } else {
            if (bytes.size() < kFramedPacketSize)
                return {"took a short frame"};
            out << point(d.packet.xpos, d.packet.status, d.packet.alarm);
            history = {d.packet.alarm, d.packet.status, d.packet.xpos};
            bytes.remove(0, d.count);
            complete = false;
        }
    }
    return {"no end"};
}

// Every (alarm, status) pair the instrument sends.
QVector<QPair<int, int>> instrumentPairs()
{
    QVector<QPair<int, int>> pairs;
    for (int alarm = 0; alarm <= 110; ++alarm) {
        if (alarm > 10 && alarm < 100)
            continue;
        for (int status = 0; status <= 109; ++status)
            pairs.append({alarm, status});
    }
    return pairs;
}

} // namespace

class TestPacketFraming : public QObject
{
    Q_OBJECT
private slots:
    void strayBytes_data();
    void strayBytes();
    void strayBytesAtEveryXStatusAndAlarm();
    void waitsForTheEvidence();
    void seededStreams();
};

void TestPacketFraming::strayBytes_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("alarm"); // in force before the stream (1000000: none yet)
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("lastX"); // of the packet before the stream; -1: none yet
    QTest::addColumn<QStringList>("packets");
    // Real packets: x 1080 (0x438), 1090 (0x442: a 'B' in the x field), 1100; stray bytes between.
    const QByteArray p1080 = hex("4202000000d1f1fa023804000002");
    const QByteArray p1090 = hex("4201000000d4f1fa024204000002");
    const QByteArray p1100 = hex("42feffffffd7f1fa024c04000002");
    const QStringList three{"1080/0/2", "1090/0/2", "1100/0/2"};
    QTest::newRow("packets back to back") << p1080 + p1090 + p1100 << 2 << 0 << 1070 << three;
    QTest::newRow("a 'B' in the data, stray bytes after it")
        << p1080 + p1090 + hex("6552de0a3d19") + p1100 << 2 << 0 << 1070 << three;
    QTest::newRow("the same, from start-up")
        << p1080 + p1090 + hex("6552de0a3d19") + p1100 << 1000000 << 1000000 << -1 << three;
    const QByteArray probe42 = hex("4242000000d4f1fa023804000002"); // probe 0x42, x 1080
    QTest::newRow("a 'B' first in the data, a stray byte after it")
        << probe42 + hex("00") + p1090 << 2 << 0 << 1070 << QStringList{"1080/0/2", "1090/0/2"};
    QTest::newRow("the same after a stray byte, from start-up")
        << probe42 + hex("00") + p1090 << 1000000 << 1000000 << -1 << QStringList{"1080/0/2", "1090/0/2"};
    QTest::newRow("stray 'B' before a packet")
        << p1080 + hex("42") + p1090 + p1100 << 2 << 0 << 1070 << three;
    QTest::newRow("stray 'B' before a packet, from start-up")
        << p1080 + hex("42") + p1090 + p1100 << 1000000 << 1000000 << -1 << three;
    QTest::newRow("two stray 'B's before a packet")
        << p1080 + hex("4242") + p1090 + p1100 << 2 << 0 << 1070 << three;
    QTest::newRow("stray 'B' and noise")
        << hex("42") + p1080 + hex("0142ff") + p1090 + hex("42") + p1100 << 2 << 0 << 1070 << three;
    // Trace status 2: the frame opened by a stray 'B' would be alarm 2 at x 281602 (0x044c02).
    const QByteArray s1090 = hex("4201000000d4f1fa024204000202");
    const QByteArray s1100 = hex("42feffffffd7f1fa024c04000202");
    QTest::newRow("stray 'B', trace status 2")
        << s1090 + hex("42") + s1100 << 2 << 2 << 1080 << QStringList{"1090/2/2", "1100/2/2"};
    // x of 131072 µm or more has an x high byte of 2: with trace status 2 the frame opened by a
    // stray 'B' keeps alarm 2 and status 2, at x 4848130 (its x made of the console height's high
    // byte and the x's two low bytes).
    const int c = 50000000;
    const QByteArray x150000 = packet(7, c, 150000, 2, 2), x150010 = packet(-3, c, 150010, 2, 2),
                     x150020 = packet(12, c, 150020, 2, 2), x150030 = packet(5, c, 150030, 2, 2);
    const QStringList far{"150000/2/2", "150010/2/2", "150020/2/2", "150030/2/2"};
    QTest::newRow("x 150000, stray 'B', status 2")
        << x150000 + hex("42") + x150010 + x150020 + x150030 << 2 << 2 << 149990 << far;
    QTest::newRow("x 150000, stray 'B', status 2, from start-up")
        << x150000 + hex("42") + x150010 + x150020 + x150030 << 1000000 << 1000000 << -1 << far;
    QTest::newRow("x 150000, stray 'B' and stray bytes after the packet")
        << x150000 + hex("42") + x150010 + hex("00ff") + x150020 + x150030 << 2 << 2 << 149990 << far;
    QTest::newRow("x 150000, stray 'B' then 'B' and noise")
        << x150000 + hex("42a142") + x150010 + x150020 + x150030 << 2 << 2 << 149990 << far;
    // Status 66 (0x42) at x 0x0242xx: behind 'B' and one stray byte every false frame is followed
    // by another one and keeps alarm 2 and status 66; only the x tells them apart.
    const QByteArray b0 = packet(4, c, 0x024210, 66, 2), b1 = packet(5, c, 0x02421a, 66, 2),
                     b2 = packet(6, c, 0x024224, 66, 2), b3 = packet(7, c, 0x02422e, 66, 2);
    QTest::newRow("status 66 at x 0x0242xx, stray 'B' and a byte")
        << b0 + hex("4200") + b1 + b2 + b3 << 2 << 66 << 0x024206
        << QStringList{"147984/66/2", "147994/66/2", "148004/66/2", "148014/66/2"};
    // A stray 'B' before the packet that ends the trace: the false frame keeps the alarm 2 in force
    // (its alarm is the real status 2), the real packet changes it.
    QTest::newRow("stray 'B' before the alarm that ends the trace")
        << x150000 + hex("42") + packet(7, c, 150010, 2, 1) + packet(7, c, 150010, 0, 0) << 2 << 2 << 149990
        << QStringList{"150000/2/2", "150010/2/1", "150010/0/0"};
    // A real change of the alarm is taken, also with a 'B' in its data and stray bytes after it.
    QTest::newRow("alarm change with a 'B' in the data")
        << p1080 + hex("4201000000d4f1fa024204000001") + hex("00") + p1100 << 2 << 0 << 1070
        << QStringList{"1080/0/2", "1090/0/1", "1100/0/2"};
    QTest::newRow("x at the end of the range")
        << packet(1, c, 1999990, 2, 2) + hex("42") + packet(1, c, 2000000, 2, 2) + packet(1, c, 2000010, 2, 2)
        << 2 << 2 << 1999980 << QStringList{"1999990/2/2", "2000000/2/2", "2000010/2/2"};
    QTest::newRow("unknown alarm byte dropped") << p1080 + hex("4201000000d4f1fa0242040000ff") + p1100 << 2
                                                << 0 << 1070 << QStringList{"1080/0/2", "1100/0/2"};
    QTest::newRow("noise without a start byte")
        << hex("00ff1365") + p1080 << 2 << 0 << 1070 << QStringList{"1080/0/2"};
    QTest::newRow("packet cut short at the end")
        << p1080 + p1090.left(9) << 2 << 0 << 1070 << QStringList{"1080/0/2"};
}

void TestPacketFraming::strayBytes()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, alarm);
    QFETCH(int, status);
    QFETCH(int, lastX);
    QFETCH(QStringList, packets);
    FramingHistory history{alarm, status, {}};
    if (lastX >= 0)
        history.x = lastX;
    // The decision does not depend on how the bytes are split into reads.
    for (int readSize : {1, 3, 14, 4096})
        QCOMPARE(frameStream(stream, history, readSize), packets);
}

// For every (alarm, status) pair the instrument sends and an x at every value of the x high byte
// up to the end of the range: packets every 10 µm with a stray 'B' (or a burst holding one) before
// one of them. Every packet comes out once, in order, with its own fields, whether the trace's
// state was known before or not.
void TestPacketFraming::strayBytesAtEveryXStatusAndAlarm()
{
    const QByteArrayList bursts{hex("42"),     hex("4242"),   hex("4200"),  hex("0042"),
                                hex("42ff42"), hex("42021e"), hex("0a4242")};
    std::mt19937 random(7);
    int cases = 0;
    for (const QPair<int, int>& pair : instrumentPairs()) {
        const int alarm = pair.first, status = pair.second;
        for (int high = 0; high <= 30; ++high) {
            // Mid and low x bytes vary; now and then one of them is a 'B' too.
            qint32 x = high * 65536 + qint32(random() % 65000);
            if (random() % 8 == 0)
                x = (x & ~0xFF00) | 0x4200;
            x = qMin(x, 2000000 - 30);
            const qint32 console = 10 + qint32(random() % 100000000);
            QByteArray clean;
            QStringList expected;
            QVector<QByteArray> packets;
            for (int i = 0; i < 4; ++i) {
                const qint32 probe = qint32(random() % 4001) - 2000;
                packets << packet(probe, console + i, x + 10 * i, status, alarm);
                expected << point(x + 10 * i, status, alarm);
            }
            const QByteArray burst = bursts[(high + alarm + status) % bursts.size()];
            for (const QByteArray& before : {hex("42"), burst}) {
                const int at = 1 + int(random() % 3); // the stray bytes go before this packet
                QByteArray stream;
                for (int i = 0; i < packets.size(); ++i)
                    stream += (i == at ? before : QByteArray()) + packets[i];
                const QStringList known = frameStream(stream, {alarm, status, x - 10}, 4096);
                const QStringList fresh = frameStream(stream, {}, 4096);
                ++cases;
                if (known != expected || fresh != expected)
                    QFAIL(qPrintable(QString("%8alarm %1 status %2 x %3, %4 before packet %5: %6 / %7 (%9)")
                                         .arg(alarm)
                                         .arg(status)
                                         .arg(x)
                                         .arg(QString(before.toHex()))
                                         .arg(at)
                                         .arg((known != expected ? known : fresh).join(' '))
                                         .arg(expected.join(' '))
                                         .arg(known != expected ? "" : "from start-up: ")
                                         .arg(QString(stream.toHex(' ')))));
            }
        }
    }
    QVERIFY(cases > 100000);
}

// A frame that another frame inside it may outweigh is decided only when the bytes that weigh
// them are there, or the read time-out says they will not come.
void TestPacketFraming::waitsForTheEvidence()
{
    const QByteArray real = hex("4201000000d4f1fa0238040000"); // x 1080, status 0; the alarm byte 2 late
    const QByteArray stray = hex("42") + real;
    const FramingHistory trace{2, 0, {}};
    FrameDecision d = decidePacketFrame(stray, trace, false);
    QCOMPARE(int(d.kind), int(FrameDecision::Kind::Wait));
    QCOMPARE(d.count, 1 + kFramedPacketSize);
    // The inner frame is complete now; without an x to go by, what follows both is weighed.
    d = decidePacketFrame(stray + hex("02"), trace, false);
    QCOMPARE(int(d.kind), int(FrameDecision::Kind::Wait));
    QCOMPARE(d.count, 1 + 2 * kFramedPacketSize); // for the frame after the inner one
    // With the last packet's x the inner frame is the packet at once.
    d = decidePacketFrame(stray + hex("02"), {2, 0, 1070}, false);
    QCOMPARE(int(d.kind), int(FrameDecision::Kind::Drop));
    QCOMPARE(d.count, 1);
    // Had the real packet's last byte not come within the read time-out, the inner frame is no
    // candidate, and the frame at the front is taken.
    d = decidePacketFrame(stray, trace, true);
    QCOMPARE(int(d.kind), int(FrameDecision::Kind::Take));
    // A frame with no 'B' inside it never waits for what follows it.
    d = decidePacketFrame(packet(1, 50000000, 1100, 0, 2), trace, false);
    QCOMPARE(int(d.kind), int(FrameDecision::Kind::Take));
    QCOMPARE(d.packet.xpos, 1100);
}

// Traces as the instrument sends them, at x across the whole range and with any status and alarm:
// runs of packets every 1 to 50 µm (probe and console heights of a real surface, so some carry a
// 'B' as data), each run from a new x and with a new (alarm, status) pair, and a burst of 1 to 6
// random stray bytes (a 'B' among them now and then) between 5 % of the packets: every packet
// arrives, in order, whatever the read size.
void TestPacketFraming::seededStreams()
{
    const QVector<QPair<int, int>> pairs = instrumentPairs();
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u}) {
        std::mt19937 random(seed);
        auto byte = [&] { return char(random() % 256); };
        QByteArray stream;
        QStringList expected;
        int stray = 0;
        for (int run = 0; run < 60; ++run) {
            const QPair<int, int> pair = pairs[int(random() % pairs.size())];
            const qint32 step = 1 + qint32(random() % 50);
            qint32 x = qint32(random() % 1990000);
            const qint32 console = 10 + qint32(random() % 100000000);
            for (int i = 0; i < 50; ++i, x += step) {
                const qint32 probe = qint32(random() % 4001) - 2000;
                stream += packet(probe, console + qint32(random() % 2000), x, pair.second, pair.first);
                expected << point(x, pair.second, pair.first);
                if (random() % 100 < 5) {
                    const int n = 1 + int(random() % 6);
                    for (int k = 0; k < n; ++k)
                        stream += random() % 4 == 0 ? kPacketStart : byte();
                    ++stray;
                }
            }
        }
        QVERIFY(stray > 100);
        for (int readSize : {1, 14, 4096}) {
            const QStringList got = frameStream(stream, {}, readSize);
            int same = 0;
            while (same < qMin(got.size(), expected.size()) && got[same] == expected[same])
                ++same;
            QVERIFY2(got == expected,
                     qPrintable(QString("seed %1, reads of %2: %3 of %4 packets right, then %5")
                                    .arg(seed)
                                    .arg(readSize)
                                    .arg(same)
                                    .arg(expected.size())
                                    .arg(got.mid(same, 3).join(' '))));
        }
    }
}

QTEST_GUILESS_MAIN(TestPacketFraming)
#include "tst_packetframing.moc"
