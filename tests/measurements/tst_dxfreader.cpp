// Guards the DXF reader against misread entities (polyline closing, arcs across 0°, values
// whose text looks like a group code, blocks read as drawing), unit scaling, and against
// damaged files that crash, hang, import a part of the drawing or fill a lost value with 0.
#include "dxfreader.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

namespace
{

// ENTITIES section around the given entity text.
QByteArray inEntities(const QByteArray& body)
{
    return "  0\nSECTION\n  2\nENTITIES\n" + body + "  0\nENDSEC\n  0\nEOF\n";
}

// Renders a drawing as one comparable string: a letter per entity kind followed by its parameters
// at 12 significant digits. A value written as 3e1 therefore prints as 30, and the rows compare as
// plain text.
QString describe(const Drawing& d)
{
    QStringList parts;
    for (const DrawingEntity& e : d.entities) {
        QStringList v;
        for (double x : e.params)
            v << QString::number(x, 'g', 12);
        // Any kind other than line, circle or arc prints as E, so a new kind would show up as an
        // ellipse here.
        const char* kind = e.kind == DrawingKind::Line     ? "L"
                           : e.kind == DrawingKind::Circle ? "C"
                           : e.kind == DrawingKind::Arc    ? "A"
                                                           : "E";
        parts << QString("%1(%2)").arg(kind, v.join(','));
    }
    return parts.join(' ');
}

// Reads a fixture from the source tree found through the ZN_SOURCE_DIR environment variable. A
// missing file stops the whole run through qFatal instead of failing a single test.
QByteArray fixture(const QString& name)
{
    QFile f(QString(qgetenv("ZN_SOURCE_DIR")) + "/tests/measurements/fixtures/dxf/" + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(name));
    return f.readAll();
}

const QByteArray line01 = "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n2\n";
// Builds an LWPOLYLINE whose declared count (code 90) and flags (code 70) are set apart from the
// number of vertices actually written, so rows can make them disagree. Example: polyline(4, 1, 4)
// writes the rectangle (0,0), (4,0), (4,3), (0,3) with flag 1.
QByteArray polyline(int count, int flags, int vertices)
{
    QByteArray s = "  0\nLWPOLYLINE\n100\nAcDbPolyline\n 90\n" + QByteArray::number(count) + "\n 70\n" +
                   QByteArray::number(flags) + "\n";
    // The vertices are taken from this five-point table, so `vertices` must stay within 0 to 5.
    // The fifth point (9, 9) is used only by the row that writes more vertices than it declares.
    const int xs[] = {0, 4, 4, 0, 9};
    const int ys[] = {0, 0, 3, 3, 9};
    // Each vertex is written as a 10/20 pair, x before y. Rows delete one of the two to damage a
    // vertex.
    for (int i = 0; i < vertices; ++i)
        s += " 10\n" + QByteArray::number(xs[i]) + "\n 20\n" + QByteArray::number(ys[i]) + "\n";
    return s;
}

} // namespace

// Each private slot is one test. A slot ending in _data supplies named rows that the slot of the
// same name reads back with QFETCH.
class TstDxfReader : public QObject
{
    Q_OBJECT
private slots:
    // Each row holds a DXF text, the import scale and the expected describe() output. Scaling
    // multiplies coordinates and radii but never angles: at scale 10 the arc of radius 2 becomes
    // 20 and keeps 30° to 120°.
    void entities_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("expected");

        QTest::newRow("line") << inEntities(line01) << 1.0 << "L(0,0,1,2)";
        QTest::newRow("line in µm") << inEntities(line01) << 1000.0 << "L(0,0,1000,2000)";
        QTest::newRow("line with subclass markers")
            << inEntities("  0\nLINE\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n1.5\n 20\n-2\n 30\n0\n "
                          "11\n3e1\n 21\n4\n 31\n0\n")
            << 1.0 << "L(1.5,-2,30,4)";
        // Circles carry two trailing -1 parameters. The z code 30 is skipped.
        QTest::newRow("circle: z skipped, radius from 40")
            << inEntities("  0\nCIRCLE\n 10\n1\n 20\n2\n 30\n0\n 40\n3\n") << 1.0 << "C(1,2,3,-1,-1)";
        // The value 40 stands on a value line, so it must not be taken as the radius code. Codes
        // and values alternate line by line.
        QTest::newRow("circle whose z reads 40")
            << inEntities("  0\nCIRCLE\n 10\n1\n 20\n2\n 30\n40\n 40\n3\n") << 1.0 << "C(1,2,3,-1,-1)";
        QTest::newRow("arc")
            << inEntities(
                   "  0\nARC\n100\nAcDbCircle\n 10\n0\n 20\n0\n 40\n2\n100\nAcDbArc\n 50\n30\n 51\n120\n")
            << 10.0 << "A(0,0,20,30,120)";
        // An end angle below the start gets 360 added, so 315° to 45° is stored as 315° to 405°.
        QTest::newRow("arc across 0° runs counter-clockwise")
            << inEntities("  0\nARC\n 10\n0\n 20\n0\n 40\n1\n 50\n315\n 51\n45\n") << 1.0
            << "A(0,0,1,315,405)";
        QTest::newRow("circle then arc")
            << inEntities(
                   "  0\nCIRCLE\n 10\n0\n 20\n0\n 40\n1\n  0\nARC\n 10\n5\n 20\n0\n 40\n1\n 50\n0\n 51\n90\n")
            << 1.0 << "C(0,0,1,-1,-1) A(5,0,1,0,90)";
        // The axis end (11, 21) is relative to the centre, and code 40 is the ratio of the minor
        // axis to it. Here the axis (4, 0) with ratio 0.5 gives half-axes 4 along x and 2 along y.
        QTest::newRow("ellipse along x")
            << inEntities("  0\nELLIPSE\n 10\n1\n 20\n1\n 11\n4\n 21\n0\n 40\n0.5\n 41\n0\n 42\n6.28\n")
            << 1.0 << "E(1,1,4,2)";
        // An axis along y swaps the half-axes: (0, -4) with ratio 0.25 gives 1 along x and 4 along
        // y.
        QTest::newRow("ellipse along y")
            << inEntities("  0\nELLIPSE\n 10\n0\n 20\n0\n 11\n0\n 21\n-4\n 40\n0.25\n") << 1.0
            << "E(0,0,1,4)";
        // The closing segment is written from the first vertex to the last, as L(0,0,0,3), not
        // from (0,3) back to (0,0).
        QTest::newRow("polyline closed (70 = 1)")
            << inEntities(polyline(4, 1, 4)) << 1.0 << "L(0,0,4,0) L(4,0,4,3) L(4,3,0,3) L(0,0,0,3)";
        QTest::newRow("polyline with flag 128 closes too")
            << inEntities(polyline(4, 128, 4)) << 1.0 << "L(0,0,4,0) L(4,0,4,3) L(4,3,0,3) L(0,0,0,3)";
        QTest::newRow("polyline open")
            << inEntities(polyline(4, 0, 4)) << 1.0 << "L(0,0,4,0) L(4,0,4,3) L(4,3,0,3)";
        // A closed polyline of one vertex gives a single zero-length line. An open one gives
        // nothing, as the next row shows.
        QTest::newRow("polyline of one vertex, closed")
            << inEntities(polyline(1, 1, 1)) << 1.0 << "L(0,0,0,0)";
        QTest::newRow("polyline of one vertex beside a line")
            << inEntities(polyline(1, 0, 1) + line01) << 1.0 << "L(0,0,1,2)";
        QTest::newRow("polyline followed by a line")
            << inEntities(polyline(2, 0, 2) + line01) << 1.0 << "L(0,0,4,0) L(0,0,1,2)";
        // The start and end parameters 41 and 42 are dropped; the ellipse is read whole.
        QTest::newRow("ellipse with its start and end parameters")
            << inEntities("  0\nELLIPSE\n 10\n0\n 20\n0\n 11\n2\n 21\n0\n 40\n1\n 41\n0\n 42\n3.14\n") << 1.0
            << "E(0,0,2,2)";
        // The TEXT's value "AcDbLine" and the POINT must not start or add a line. Only the
        // trailing LINE is read.
        QTest::newRow("other entities skipped")
            << inEntities("  0\nTEXT\n 10\n1\n 20\n1\n 40\n2\n  1\nAcDbLine\n  0\nPOINT\n 10\n3\n 20\n3\n" +
                          line01)
            << 1.0 << "L(0,0,1,2)";
        // Numbers too small for a double are zero with their sign, as in trace files.
        QTest::newRow("numbers that round to zero")
            << inEntities("  0\nLINE\n 10\n1e-400\n 20\n-1e-400\n 11\n2.4703282292062327e-324\n 21\n 2.5 \n")
            << 1.0 << "L(0,0,0,2.5)";
        // CRLF endings and blank lines after EOF are accepted.
        QTest::newRow("CRLF lines and blank tail") << inEntities(line01).replace("\n", "\r\n") + "\r\n\r\n"
                                                   << 1.0 << "L(0,0,1,2)";
        // A closing ENDSEC is enough; the EOF marker is not required.
        QTest::newRow("ENTITIES closed without EOF marker")
            << QByteArray("  0\nSECTION\n  2\nENTITIES\n" + line01 + "  0\nENDSEC\n") << 1.0 << "L(0,0,1,2)";
    }
    // Imports each row at its own scale. Any refusal fails the row and prints the reader's
    // message.
    void entities()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, scale);
        QFETCH(QString, expected);
        const DxfImport r = importDrawing(text, scale);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(describe(r.drawing), expected);
    }

    // The fixture mixes in a layer named like a code, a block and a text, so only entity geometry
    // should come through.
    void handWrittenDrawing()
    {
        // A layer named "10", a bore whose z reads "40", a block line, a text: only the
        // entities' own geometry is read.
        const DxfImport r = importDrawing(fixture("plate.dxf"), 1.0);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(describe(r.drawing),
                 QString("L(0,0,40,0) L(40,0,40,10) L(40,10,0,10) L(0,0,0,10) "
                         "C(20,5,2.5,-1,-1) A(50,5,3,315,405) L(60,0,60,10) E(80,5,4,2)"));
        // kindText gives the DXF subclass name. From the fourth entity on, the arc reports
        // AcDbCircle.
        QStringList kinds;
        for (const DrawingEntity& e : r.drawing.entities)
            kinds << e.kindText();
        QCOMPARE(kinds.mid(3),
                 QStringList({"AcDbLine", "AcDbCircle", "AcDbCircle", "AcDbLine", "AcDbEllipse"}));
    }

    // Every refusal names its reason and, where a line is to blame, begins with it: the line of a
    // damaged value, or that of the entity's type name (line 6 for the first entity of
    // inEntities). Nothing of the file is quoted.
    void refused_data()
    {
        // `reason` is a prefix of the expected message. Its "строка N:" part, when present, must
        // match the reported line number.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        const QByteArray whole = inEntities(line01);
        QTest::newRow("ends inside ENTITIES") << QByteArray("  0\nSECTION\n  2\nENTITIES\n" + line01)
                                              << "строка 16: файл обрывается в разделе ENTITIES (нет ENDSEC)";
        QTest::newRow("ends after a code")
            << whole.left(whole.indexOf(" 21\n") + 4) << "строка 15: файл обрывается после кода группы 21";
        QTest::newRow("EOF marker inside ENTITIES")
            << QByteArray("  0\nSECTION\n  2\nENTITIES\n" + line01 + "  0\nEOF\n")
            << "строка 18: файл обрывается в разделе ENTITIES (нет ENDSEC)";
        QTest::newRow("code line is text")
            << QByteArray("  0\nSECTION\n  2\nENTITIES\nLINE\n 10\n") << "строка 5: не код группы DXF";
        QTest::newRow("coordinate is text")
            << inEntities(QByteArray(line01).replace(" 11\n1\n", " 11\none\n"))
            << "строка 14: значение кода 11 не число";
        // A decimal comma is not a number; only a point is accepted.
        QTest::newRow("coordinate with decimal comma")
            << inEntities(QByteArray(line01).replace(" 11\n1\n", " 11\n1,5\n"))
            << "строка 14: значение кода 11 не число";
        // 1e400 overflows a double and is refused, unlike 1e-400, which reads as zero.
        QTest::newRow("coordinate too large")
            << inEntities(QByteArray(line01).replace(" 11\n1\n", " 11\n1e400\n"))
            << "строка 14: значение кода 11 слишком велико для программы";
        QTest::newRow("vertex count is text")
            << inEntities(polyline(4, 1, 4).replace(" 90\n4\n", " 90\nfour\n"))
            << "строка 10: значение кода 90 не целое число";
        // The reported line is the entity's type name, not the radius value.
        QTest::newRow("negative radius") << inEntities("  0\nCIRCLE\n 10\n0\n 20\n0\n 40\n-1\n")
                                         << "строка 6: отрицательный радиус окружности";
        // The refused() slot imports at scale 1000, so 1e306 becomes 1e309. That is beyond the
        // largest double and is reported at the entity's line.
        QTest::newRow("overflow after scaling")
            << inEntities("  0\nCIRCLE\n 10\n1e306\n 20\n0\n 40\n1\n")
            << "строка 6: координаты объекта CIRCLE вне допустимого диапазона";
        // The explicit length keeps the embedded zero bytes that would otherwise end the literal.
        QTest::newRow("binary DXF")
            << QByteArray("AutoCAD Binary DXF\r\n\x1a\x00\x00\x00SECTION", 30)
            << "строка 1: двоичный DXF не поддерживается, сохраните чертёж как ASCII DXF";
        QTest::newRow("blank line inside")
            << QByteArray("  0\nSECTION\n\n  2\nENTITIES\n" + line01 + "  0\nENDSEC\n")
            << "строка 3: пустая строка вместо кода группы";
        QTest::newRow("not a drawing") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                       << "строка 1: не код группы DXF: файл не текстовый DXF";

        // Nothing to draw: no drawing to compare with.
        QTest::newRow("empty file") << QByteArray() << "файл пуст";
        QTest::newRow("blank lines only")
            << QByteArray("\n\n\r\n") << "в файле нет раздела ENTITIES: чертить нечего";
        QTest::newRow("no ENTITIES section")
            << QByteArray("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n  0\nEOF\n")
            << "в файле нет раздела ENTITIES: чертить нечего";
        QTest::newRow("blocks only") << QByteArray("  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nB\n" +
                                                   line01 + "  0\nENDBLK\n  0\nENDSEC\n")
                                     << "в файле нет раздела ENTITIES: чертить нечего";
        QTest::newRow("ENTITIES empty") << inEntities("") << "раздел ENTITIES пуст: чертить нечего";
        // Entities are present, but the text is skipped and an open one-vertex polyline draws
        // nothing.
        QTest::newRow("text and a one-vertex polyline only")
            << inEntities("  0\nTEXT\n 10\n1\n 20\n1\n 40\n2\n  1\nA\n" + polyline(1, 0, 1))
            << "в разделе ENTITIES нет ничего, что можно начертить";

        // Entities that lost codes defining them: never read with 0 in their place.
        QTest::newRow("arc with only its angles")
            << inEntities("  0\nARC\n100\nAcDbArc\n 50\n30\n 51\n120\n" + line01)
            << "строка 6: объект ARC без кодов 10, 20, 40";
        QTest::newRow("arc without its end angle")
            << inEntities("  0\nARC\n 10\n0\n 20\n0\n 40\n1\n 50\n30\n")
            << "строка 6: объект ARC без кода 51";
        QTest::newRow("line without its end y")
            << inEntities("  0\nLINE\n 10\n0\n 20\n0\n 11\n1\n") << "строка 6: объект LINE без кода 21";
        QTest::newRow("line after a good one, without its start")
            << inEntities(line01 + "  0\nLINE\n 11\n1\n 21\n2\n")
            << "строка 18: объект LINE без кодов 10, 20";
        QTest::newRow("circle without its radius")
            << inEntities("  0\nCIRCLE\n 10\n1\n 20\n2\n 30\n0\n") << "строка 6: объект CIRCLE без кода 40";
        QTest::newRow("ellipse without its ratio")
            << inEntities("  0\nELLIPSE\n 10\n1\n 20\n1\n 11\n4\n 21\n0\n")
            << "строка 6: объект ELLIPSE без кода 40";
        QTest::newRow("ellipse without its axis end")
            << inEntities("  0\nELLIPSE\n 10\n1\n 20\n1\n 40\n0.5\n")
            << "строка 6: объект ELLIPSE без кодов 11, 21";
        // The declared count must equal the number of vertices actually read, whether it is too
        // high or too low.
        QTest::newRow("polyline count far above its vertices")
            << inEntities(polyline(2000000000, 0, 3))
            << "строка 6: число вершин полилинии (код 90) 2000000000, а прочитано 3";
        QTest::newRow("polyline count below its vertices")
            << inEntities(polyline(2, 0, 5)) << "строка 6: число вершин полилинии (код 90) 2, а прочитано 5";
        // polyline(0, 0, 0) with its code 90 removed; the vertices and the line after it are
        // appended by hand.
        QTest::newRow("polyline without a count") << inEntities(polyline(0, 0, 0).replace(" 90\n0\n", "") +
                                                                " 10\n0\n 20\n0\n 10\n1\n 20\n0\n" + line01)
                                                  << "строка 6: объект LWPOLYLINE без кода 90";
        // Both vertices have y = 0, so the replace removes every code 20 of the polyline.
        QTest::newRow("polyline vertex without y") << inEntities(polyline(2, 0, 2).replace(" 20\n0\n", ""))
                                                   << "строка 6: у вершины полилинии нет кода 20";
        QTest::newRow("polyline y without x") << inEntities(polyline(1, 0, 1).replace(" 10\n0\n", ""))
                                              << "строка 6: у вершины полилинии нет кода 10";
        // A trailing x with no y after it still makes the vertex incomplete.
        QTest::newRow("polyline ends on an x")
            << inEntities(polyline(1, 0, 1) + " 10\n5\n") << "строка 6: у вершины полилинии нет кода 20";
    }
    // Imports at scale 1000, which the overflow row needs. On every refusal the drawing must be
    // empty.
    void refused()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        const DxfImport r = importDrawing(text, 1000.0);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.startsWith(reason), qPrintable(r.error));
        QCOMPARE(r.line, reason.startsWith("строка ") ? reason.section(' ', 1, 1).chopped(1).toInt() : 0);
        QVERIFY(r.drawing.isEmpty());
    }

    // Damaged copies of a real drawing: cut at every line, lines dropped, bytes changed. Each
    // is read to its end without a crash or a hang, and is either refused with nothing imported
    // or read whole (a change that keeps the file well formed).
    void damagedFiles()
    {
        const QByteArray good = fixture("plate.dxf");
        const QList<QByteArray> lines = good.split('\n');
        int refusedCount = 0;
        // A refusal must import nothing and give a non-empty message. The message may hold only
        // printable characters, with neither U+FFFD nor U+00AB, so no byte of the file can show up
        // in it.
        auto check = [&](const QByteArray& text, const QString& what) {
            const DxfImport r = importDrawing(text, 1.0);
            if (!r.ok()) {
                ++refusedCount;
                QVERIFY2(r.drawing.isEmpty(), qPrintable(what));
                QVERIFY2(!r.error.isEmpty(), qPrintable(what));
                // The reason is the reader's own words: no byte of the file in it.
                for (const QChar c : r.error)
                    QVERIFY2(c.isPrint() && c != QChar::ReplacementCharacter && c != QChar(0xAB),
                             qPrintable(what + ": " + r.error));
            }
            // Whatever is imported, refused or not, must be finite.
            for (const DrawingEntity& e : r.drawing.entities)
                for (double v : e.params)
                    QVERIFY2(std::isfinite(v), qPrintable(what));
        };
        // Byte offset of the ENDSEC that closes ENTITIES. Cuts are compared to it by text size in
        // bytes.
        const int entitiesEnd = good.indexOf("ENDSEC", good.indexOf("ENTITIES"));
        // A cut ending more than 10 bytes past the ENTITIES header and before its ENDSEC must be
        // refused, never read as part of the drawing.
        for (int cut = 1; cut < lines.size(); ++cut) {
            const QByteArray text = lines.mid(0, cut).join('\n');
            check(text, QString("cut at line %1").arg(cut));
            if (text.size() > good.indexOf("ENTITIES") + 10 && text.size() < entitiesEnd) {
                const DxfImport r = importDrawing(text, 1.0);
                QVERIFY2(!r.ok(), qPrintable(QString("cut inside entities at line %1 not refused").arg(cut)));
            }
        }
        // Removing any single line must lead to a refusal or a whole read, never a crash or hang.
        for (int drop = 0; drop < lines.size(); ++drop) {
            QList<QByteArray> copy = lines;
            copy.removeAt(drop);
            check(copy.join('\n'), QString("line %1 dropped").arg(drop));
        }
        // The fixed seed makes the 2000 copies, each with one to four random bytes replaced, the
        // same on every run.
        QRandomGenerator rng(1234);
        for (int n = 0; n < 2000; ++n) {
            QByteArray copy = good;
            const int changes = 1 + int(rng.bounded(4));
            for (int k = 0; k < changes; ++k)
                copy[int(rng.bounded(copy.size()))] = char(rng.bounded(256));
            check(copy, QString("random change %1").arg(n));
        }
        // At least one damaged copy must be refused, or the checks above would have proven
        // nothing.
        QVERIFY(refusedCount > 0);
    }

    // A long file read with a control: the progress reaches its end and every entity is read,
    // also through a device (from where it stands); a stop refuses the file whole. Group codes
    // with leading zeros or a sign are codes; one beyond every code is refused.
    void longFileProgressStopAndCodes()
    {
        QByteArray body;
        // The 20000 lines run from (i, 0) to (i + 1, 1), so the count after reading shows that
        // none was lost.
        for (int i = 0; i < 20000; ++i)
            body += "  0\nLINE\n 10\n" + QByteArray::number(i) + "\n 20\n0\n 11\n" +
                    QByteArray::number(i + 1) + "\n 21\n1\n";
        const QByteArray text = inEntities(body);
        // permille must reach exactly 1000 once reading finishes.
        WorkControl control;
        const DxfImport read = importDrawing(text, 1.0, &control);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.drawing.size(), 20000);
        QCOMPARE(control.permille.load(), 1000);
        // "ignored head" is 12 bytes, and seek(12) places the device just past it. Reading a
        // device must start from its current position.
        QByteArray copy = "ignored head" + text;
        QBuffer device(&copy);
        QVERIFY(device.open(QIODevice::ReadOnly));
        QVERIFY(device.seek(12));
        QCOMPARE(describe(importDrawing(device, 1.0).drawing), describe(read.drawing));

        // A stop set before reading makes the whole file refused with an empty drawing.
        WorkControl stopped;
        stopped.stop = true;
        const DxfImport refused = importDrawing(text, 1.0, &stopped);
        QCOMPARE(refused.error, QStringLiteral("чтение прервано"));
        QVERIFY(refused.drawing.isEmpty());

        // "0000", "+10" and "020" must read as codes 0, 10 and 20.
        const DxfImport codes =
            importDrawing(inEntities("0000\nLINE\n+10\n0\n020\n0\n 11\n1\n 21\n2\n"), 1.0);
        QCOMPARE(describe(codes.drawing), QStringLiteral("L(0,0,1,2)"));
        const DxfImport huge = importDrawing(inEntities("  0\nLINE\n99999999999\n0\n"), 1.0);
        QCOMPARE(huge.error, QStringLiteral("строка 7: не код группы DXF"));
    }

    void unitScales()
    {
        // Unit 0 and any unknown unit give 1, unit 1 gives 1000 and unit 2 gives 1000000.
        QCOMPARE(unitScaleFor(0), 1.0);
        QCOMPARE(unitScaleFor(1), 1000.0);
        QCOMPARE(unitScaleFor(2), 1000000.0);
        QCOMPARE(unitScaleFor(7), 1.0); // an unknown unit is the setting's default, mm
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TstDxfReader)
#include "tst_dxfreader.moc"
