// Guards against trace-file parsing faults: lost digits, wrong types, swallowed sections, counts that size
// huge buffers.
#include "byteblocks.h"
#include "constants.h"
#include "filebytes.h"
#include "numbertext.h"
#include "plaincolumns.h"
#include "trace130bytes.h"
#include "trace130format.h"
#include "tracetextformat.h"

#include <QtTest>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

namespace
{
// The parsed sections point into the text, so it is kept alive here.
int g_columns = 3;
QList<QByteArray> g_texts;
// parseText stores the column count for R and a copy of the text, then parses that stored copy
// rather than the argument, so the sections it returns keep valid bytes after a temporary argument
// is gone.
TraceTextFormat::File parseText(const QByteArray& text, int columns)
{
    g_columns = columns;
    g_texts.append(text);
    return TraceTextFormat::parse(g_texts.last().constData(), std::size_t(g_texts.last().size()));
}
// R reads rows with the column count of the latest parseText call, so a test must read a file's
// rows before it parses a file with a different count.
TraceData R(const TraceTextFormat::Section& s)
{
    return TraceTextFormat::rows(s, g_columns);
}

} // namespace

// Each private slot is one test; a slot ending in _data fills a table whose rows QFETCH hands, one
// run per row, to the slot with the same name.
class TstTraceTextFormat : public QObject
{
    Q_OBJECT
private slots:
    void shortestNumberRoundTrips_data();
    void shortestNumberRoundTrips();
    void parseToken_data();
    void parseToken();
    void rowsMatchGeneralParserBitForBit();
    void rowsInPiecesMatchRowByRow_data();
    void rowsInPiecesMatchRowByRow();
    void blocksGiveTheSectionsOfTheLineWalk_data();
    void blocksGiveTheSectionsOfTheLineWalk();
    void typeOfFirstLine_data();
    void typeOfFirstLine();
    void textRow_data();
    void textRow();
    void plainRow_data();
    void plainRow();
    void headerSplitsAtFirstColon();
    void rowsWithoutCountEndAtEmptyLine();
    void sectionsKeepTheirHeaders();
    void zeroPointSectionDoesNotSwallowNext();
    void shortSectionStopsAtNextHeader();
    void announcedSectionsBeyondFileAreEmptyAndBounded();
    void hugePointCountIsHarmless();
    void trace130_data();
    void trace130();
};

void TstTraceTextFormat::shortestNumberRoundTrips_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("integer") << 20.0 << QByteArray("20");
    QTest::newRow("half") << 0.5 << QByteArray("0.5");
    // A million comes out in exponent form, with a sign and two exponent digits, not as 1000000.
    QTest::newRow("million") << 1e6 << QByteArray("1e+06");
    QTest::newRow("negative") << -1.25 << QByteArray("-1.25");
    QTest::newRow("zero") << 0.0 << QByteArray("0");
    // A console height in nanometres: 6 significant digits would lose the last ones.
    QTest::newRow("nanometres") << 1234.567891 << QByteArray("1234.567891");
    // A third needs all 16 significant digits to round-trip, so no shorter text is accepted.
    QTest::newRow("third") << 1.0 / 3.0 << QByteArray("0.3333333333333333");
    QTest::newRow("tiny") << 1.5e-05 << QByteArray("1.5e-05");
}

void TstTraceTextFormat::shortestNumberRoundTrips()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    QByteArray out;
    // Appending to an empty array makes out exactly the number's text; the parse that follows must
    // then give the same value back.
    NumberText::appendShortest(out, value);
    QCOMPARE(out, text);
    double back = 0;
    QVERIFY(NumberText::parseToken(out.constData(), out.constData() + out.size(), back));
    QCOMPARE(back, value);
}

void TstTraceTextFormat::parseToken_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    // Accepted forms are an optional sign, a leading dot and an exponent; a comma, trailing
    // letters, nan, inf, two signs or a word are all refused.
    QTest::newRow("int") << QByteArray("42") << true << 42.0;
    QTest::newRow("plus") << QByteArray("+3.5") << true << 3.5;
    QTest::newRow("minus") << QByteArray("-0.25") << true << -0.25;
    QTest::newRow("leading dot") << QByteArray(".5") << true << 0.5;
    QTest::newRow("exponent") << QByteArray("1e+06") << true << 1e6;
    QTest::newRow("comma") << QByteArray("1,5") << false << 0.0;
    QTest::newRow("suffix") << QByteArray("12abc") << false << 0.0;
    QTest::newRow("nan") << QByteArray("nan") << false << 0.0;
    QTest::newRow("inf") << QByteArray("-inf") << false << 0.0;
    // A value too large for a double is refused, while one too small is accepted as a rounded zero
    // (see the underflow rows below).
    QTest::newRow("overflow") << QByteArray("1e999") << false << 0.0;
    // Too small for a double: the nearest double, zero below half the smallest subnormal.
    QTest::newRow("underflow") << QByteArray("1e-400") << true << 0.0;
    QTest::newRow("negative underflow") << QByteArray("-1e-400") << true << -0.0;
    // These two 17-digit texts lie on either side of half the smallest subnormal: the lower one
    // rounds to zero, the upper one up to denorm_min.
    QTest::newRow("just below half the subnormal") << QByteArray("2.4703282292062327e-324") << true << 0.0;
    QTest::newRow("just above half the subnormal")
        << QByteArray("2.4703282292062328e-324") << true << std::numeric_limits<double>::denorm_min();
    // With 400 zeros after the point and no exponent, the value is still far below the smallest
    // subnormal and gives zero.
    QTest::newRow("underflow without exponent") << "0." + QByteArray(400, '0') + "1" << true << 0.0;
    // A 401-digit integer part times 1e-10 is still about 1e390, beyond the double range, so the
    // negative exponent does not save it.
    QTest::newRow("overflow with negative exponent") << "1" + QByteArray(400, '0') + "e-10" << false << 0.0;
    // A twenty-digit exponent is larger than any built-in integer; the result must still be a
    // plain zero or a refusal, never a wrapped exponent.
    QTest::newRow("underflow, huge exponent") << QByteArray("5e-99999999999999999999") << true << 0.0;
    QTest::newRow("overflow, huge exponent") << QByteArray("5e+99999999999999999999") << false << 0.0;
    // The 501 leading zeros add nothing to the size: 1e400 still overflows.
    QTest::newRow("overflow, many leading zeros") << "0" + QByteArray(500, '0') + "1e400" << false << 0.0;
    QTest::newRow("double sign") << QByteArray("+-1") << false << 0.0;
    QTest::newRow("word") << QByteArray("trace_type:") << false << 0.0;
}

void TstTraceTextFormat::parseToken()
{
    QFETCH(QByteArray, token);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // v starts at -7, so a success expecting zero proves parseToken wrote it; on failure v is not
    // checked.
    double v = -7;
    QCOMPARE(NumberText::parseToken(token.constData(), token.constData() + token.size(), v), ok);
    if (ok)
        QCOMPARE(v, value);
}

// The row reader takes shortcuts for plain numbers; every value must still be the very double
// the general parser gives, whatever the number's form.
void TstTraceTextFormat::rowsMatchGeneralParserBitForBit()
{
    // A fixed seed gives the same text, and so the same outcome, on every run.
    std::mt19937_64 rng(22);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> pick(0, 7);
    const char* const fixed[] = {"0",
                                 "-0",
                                 "-0.0",
                                 "0000123.4500",
                                 "5.",
                                 ".5",
                                 "-.75",
                                 "1e+06",
                                 "1.5e-05",
                                 "9007199254740992",
                                 "9007199254740993",
                                 "12345678901234567890",
                                 "0.1234567890123456789",
                                 "0.00000000000000000000012345",
                                 "1E3",
                                 "2000000.001",
                                 "1234.567891"};
    QByteArray text;
    const int rows = 60000; // more than a megabyte: the rows are read in pieces, in parallel
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 3; ++c) {
            char buf[64];
            int n = 0;
            // The scale is a power of ten from 1e-6 to 1e9: floor(unit*16) is 0 to 15, minus 6;
            // with a draw of 0.5 it is floor(8)-6 = 2, so 100.
            const double mag = std::pow(10.0, std::floor(unit(rng) * 16.0) - 6.0);
            // Drawing (u - 0.3) puts values in [-0.3, 0.7) times the scale, so roughly three in
            // ten are negative.
            const double v = (unit(rng) - 0.3) * mag;
            // pick gives 0 to 7, so cases 0 to 4 each take one form and 5 to 7 all fall to the
            // six-decimal default, three times in eight.
            switch (pick(rng)) {
            case 0:
                // to_chars with no format writes the shortest text that round-trips.
                n = int(std::to_chars(buf, buf + sizeof buf, v).ptr - buf);
                break;
            case 1:
                // A random precision of 0 to 23 decimals often writes a rounded text; the check
                // below compares with that text, not with v.
                n = std::snprintf(buf, sizeof buf, "%.*f", int(unit(rng) * 24.0), v);
                break;
            case 2:
                n = std::snprintf(buf, sizeof buf, "%.17g", v);
                break;
            case 3:
                // Twenty decimals are more digits than a double holds, so these fractions need
                // correct rounding.
                n = std::snprintf(buf, sizeof buf, "%.20f", unit(rng));
                break;
            case 4:
                // r modulo the number of fixed strings cycles through them all.
                n = std::snprintf(buf, sizeof buf, "%s", fixed[r % (sizeof fixed / sizeof *fixed)]);
                break;
            default:
                n = std::snprintf(buf, sizeof buf, "%.6f", v * 1000.0);
                break;
            }
            text.append(buf, n);
            // Rows end in CRLF every third row and LF otherwise; columns are split by a tab on odd
            // rows and two blanks on even rows.
            text.append(c == 2 ? (r % 3 == 0 ? "\r\n" : "\n") : (r % 2 ? "\t" : "  "));
        }
    }
    const TraceTextFormat::File file = parseText(text, 3);
    const TraceData got = R(file.main);
    QCOMPARE(got.size(), 3);
    QCOMPARE(got[0].size(), rows);

    int r = 0;
    // The reference splits at '\n', and simplified() drops the '\r' and collapses the double
    // blanks; the final empty piece after the last line end is skipped.
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        int c = 0;
        for (const QByteArray& token : line.simplified().split(' ')) {
            double want = 0;
            const auto res = std::from_chars(token.constData(), token.constData() + token.size(), want);
            // from_chars must consume the whole token, or the reference value would itself be
            // wrong.
            QVERIFY2(res.ec == std::errc() && res.ptr == token.constData() + token.size(), token.constData());
            const double have = got[c][r];
            // memcmp compares bits, so -0 against 0 or any last-digit difference counts as a
            // mismatch.
            QVERIFY2(std::memcmp(&have, &want, sizeof have) == 0, token.constData());
            ++c;
        }
        ++r;
    }
    QCOMPARE(r, rows);
}

// A long section (read in pieces on several threads) with every kind of odd line: the columns
// are bit for bit those of the row-by-row walk, and end where it ends.
void TstTraceTextFormat::rowsInPiecesMatchRowByRow_data()
{
    QTest::addColumn<int>("pointCount"); // -1: no "point_count" line
    QTest::addColumn<bool>("finalNewline");
    QTest::newRow("counted, all rows") << 80000 << true;
    QTest::newRow("counted, fewer than the lines") << 54321 << true;
    QTest::newRow("counted, more than the lines, no final newline") << 90000 << false;
    QTest::newRow("uncounted, no final newline") << -1 << false;
}
// rows() is the piecewise reader and forEachRow the row-by-row walk over the same section; their
// columns must match in length and bit for bit.
void TstTraceTextFormat::rowsInPiecesMatchRowByRow()
{
    QFETCH(int, pointCount);
    QFETCH(bool, finalNewline);
    const char* const odd[] = {
        "1 2",  "1\t2\t3\t4\t5", "  7.5   8.25  -9  ", "1 x 3", "nan 1 2", "1e400 2 3", "4 5 6\r",
        " \t ", "1,5 2 3",       "-0 +1 -.5"};
    QByteArray text = "trace_type:CONTOUR\n";
    if (pointCount >= 0)
        text += "point_count:" + QByteArray::number(pointCount) + "\n";
    const int lines = 80000;
    for (int r = 0; r < lines; ++r) {
        if (r % 97 == 0 && pointCount >= 0)
            text += odd[(r / 97) % 10];
        else if (r % 89 == 0)
            text += odd[(r / 89) % 10 == 7 ? 0 : (r / 89) % 10];
        else
            text += QByteArray::number(r * 0.5, 'g', 17) + ' ' +
                    QByteArray::number(1234.567891 + r * 0.013, 'g', 17) + ' ' +
                    QByteArray::number(2000000.0 + r * 1.001, 'g', 17);
        // When finalNewline is false the last line has no line end, so the section ends at the end
        // of the text.
        if (r + 1 < lines || finalNewline)
            text += '\n';
    }
    // The text must be over one MiB, the size the earlier test reads in parallel pieces.
    QVERIFY(text.size() > (1 << 20));
    const TraceTextFormat::File file = parseText(text, 3);
    const TraceData got = R(file.main);
    QVector<QVector<double>> want(3);
    TraceTextFormat::forEachRow(file.main, 3, [&](const double* v) {
        for (int c = 0; c < 3; ++c)
            want[c].append(v[c]);
    });
    QCOMPARE(got.size(), 3);
    // More than 50000 rows must be read, so a section cut short early cannot pass as an empty
    // match.
    QVERIFY(want[0].size() > 50000);
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(got[c].size(), want[c].size());
        QVERIFY(std::memcmp(got[c].constData(), want[c].constData(),
                            sizeof(double) * std::size_t(want[c].size())) == 0);
    }
}

// A long file's sections found by stepping over whole blocks of rows must be those of the walk
// over every line: the rows' count and bytes, what lies beyond, the damage, wherever a header
// line (a ':') falls among the rows (first block, on either side of a block border, far on).
void TstTraceTextFormat::blocksGiveTheSectionsOfTheLineWalk_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<int>("announced"); // the main section's "point_count"
    QTest::addColumn<int>("colonAt");   // byte turned into ':' (-1: none)
    QTest::addColumn<bool>("crlf");
    // 200000 two-column rows make about 3.5 MiB; colon positions are given in bytes, e.g. (2 <<
    // 20) is 2 MiB and (5 << 19) + 3 is 2.5 MiB plus 3.
    const int rows = 200000; // about 3.5 MiB
    QTest::newRow("exact count") << QByteArray("CONTOUR") << rows << -1 << false;
    QTest::newRow("fewer rows than announced") << QByteArray("CONTOUR") << rows + 5 << -1 << false;
    QTest::newRow("rows beyond the count") << QByteArray("CONTOUR") << rows - 1000 << -1 << true;
    QTest::newRow("count ends in the first block") << QByteArray("CONTOUR") << 1000 << -1 << false;
    QTest::newRow("colon in the first block") << QByteArray("CONTOUR") << rows << 300 << false;
    QTest::newRow("colon before a block border") << QByteArray("CONTOUR") << rows << (2 << 20) - 1 << false;
    QTest::newRow("colon on a block border") << QByteArray("CONTOUR") << rows << (2 << 20) << true;
    QTest::newRow("colon far on") << QByteArray("CONTOUR") << rows << (3 << 20) + 77 << false;
    // For a profile, rows / 4 = 50000 rows in the main section and in each of the three repeat
    // sections.
    QTest::newRow("profile with repeat sections") << QByteArray("PROFILE") << rows / 4 << -1 << false;
    QTest::newRow("repeat section cut by a colon")
        << QByteArray("PROFILE") << rows / 4 << (5 << 19) + 3 << true;
}
// walked comes from parseText, which parses the text line by line; stepped parses the same bytes
// with the scanned blocks; each section and the trailing state must agree.
void TstTraceTextFormat::blocksGiveTheSectionsOfTheLineWalk()
{
    QFETCH(QByteArray, type);
    QFETCH(int, announced);
    QFETCH(int, colonAt);
    QFETCH(bool, crlf);
    const QByteArray end = crlf ? "\r\n" : "\n";
    const bool profile = type == "PROFILE";
    QByteArray text = "trace_type:" + type + end + "point_count:" + QByteArray::number(announced) + end;
    if (profile)
        text += "addittional_trace_count:3" + end;
    const auto addRows = [&](int count) {
        // Each row is "x<tab>y<tab>" with a trailing tab; y repeats every 977 rows.
        for (int r = 0; r < count; ++r)
            text += QByteArray::number(r * 0.5) + '\t' + QByteArray::number(1234.5 + r % 977 * 0.013) + '\t' +
                    end;
    };
    // A contour always gets 200000 rows, whatever it announces, so the counts above are short,
    // exact or long; a profile gets exactly its announced count.
    addRows(profile ? announced : 200000);
    for (int k = 0; profile && k < 3; ++k) {
        text += "trace_type:ADDITIONAL_TRACE" + end + "point_count:" + QByteArray::number(announced) + end;
        // The last repeat section holds three rows fewer than it announces, so it ends short at
        // the end of the text.
        addRows(announced - (k == 2 ? 3 : 0));
    }
    text.chop(end.size()); // no final line end
    // The text must reach past the colon position used for the profile rows.
    QVERIFY(text.size() > (5 << 19) + 100);
    // Overwriting one byte with ':' turns the line it falls in into a header-like line in the
    // middle of the rows.
    if (colonAt >= 0)
        text[colonAt] = ':';
    const ByteBlocks blocks = scanByteBlocks(text.constData(), std::size_t(text.size()));
    const TraceTextFormat::File walked = parseText(text, 2);
    const TraceTextFormat::File stepped =
        TraceTextFormat::parse(text.constData(), std::size_t(text.size()), &blocks);
    // same compares row count, where the rows start, their size in bytes, where the header starts
    // and the header itself.
    const auto same = [&](const TraceTextFormat::Section& a, const TraceTextFormat::Section& b) {
        QCOMPARE(b.rowCount, a.rowCount);
        QCOMPARE(b.rowsBegin, a.rowsBegin);
        QCOMPARE(b.rowsSize, a.rowsSize);
        QCOMPARE(b.headerBegin, a.headerBegin);
        QCOMPARE(b.header, a.header);
    };
    same(walked.main, stepped.main);
    QCOMPARE(stepped.additional.size(), walked.additional.size());
    for (int k = 0; k < walked.additional.size(); ++k)
        same(walked.additional[k], stepped.additional[k]);
    QCOMPARE(stepped.beyond, walked.beyond);
    QCOMPARE(int(TraceTextFormat::damage(stepped).kind), int(TraceTextFormat::damage(walked).kind));
    QVERIFY(walked.main.rowCount > 0);
    // Equal fingerprints show the block scan covered the same bytes as a direct fingerprint of the
    // text.
    QCOMPARE(blocks.fingerprint(), FileBytes::fingerprint(text.constData(), std::size_t(text.size())));
}

void TstTraceTextFormat::typeOfFirstLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("type");
    // Expected types: 0 for CONTOUR, 1 for both CNTPROF and CONTOURPROF, 2 for PROFILE, 3 for
    // ADDITIONAL_TRACE, -1 for no match.
    QTest::newRow("contour") << QByteArray("trace_type:CONTOUR\n") << 0;
    QTest::newRow("cntprof") << QByteArray("trace_type:CNTPROF\n") << 1;
    QTest::newRow("contourprof") << QByteArray("trace_type:CONTOURPROF\n") << 1;
    QTest::newRow("profile") << QByteArray("trace_type:PROFILE\n") << 2;
    QTest::newRow("additional") << QByteArray("trace_type:ADDITIONAL_TRACE") << 3;
    QTest::newRow("crlf") << QByteArray("trace_type:PROFILE\r\n") << 2;
    // In the row named bom, three bytes before the key are still accepted as a contour first line.
    QTest::newRow("bom") << QByteArray("\xEF\xBB\xBFtrace_type:CONTOUR\r\n") << 0;
    // Matching is exact: a blank after the colon or a lower-case name gives -1.
    QTest::newRow("blank after colon") << QByteArray("trace_type: PROFILE\n") << -1;
    QTest::newRow("lower case") << QByteArray("trace_type:profile\n") << -1;
    QTest::newRow("numbers") << QByteArray("1 2 3\n") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
}

void TstTraceTextFormat::typeOfFirstLine()
{
    QFETCH(QByteArray, line);
    QFETCH(int, type);
    // The second check passes the name still followed by its line end, so both readers must agree
    // on the same rest of the line.
    QCOMPARE(TraceTextFormat::typeOfFirstLine(line), type);
    // The opener's rule (traceTypeFromName) builds the trace class the reader then fills.
    if (type >= 0)
        QCOMPARE(int(traceTypeFromName(QString::fromUtf8(line).remove("trace_type:"))), type);
}

void TstTraceTextFormat::textRow_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QVector<double>>("values");
    // parseRow always fills three values: a missing column gives 0, extra columns are ignored, a
    // trailing tab or '\r' is tolerated, and a bad token zeroes itself and every column after it.
    QTest::newRow("tabs") << QByteArray("1\t2\t3\t") << QVector<double>{1, 2, 3};
    QTest::newRow("blanks and cr") << QByteArray("  1  2 3\r") << QVector<double>{1, 2, 3};
    QTest::newRow("missing") << QByteArray("1") << QVector<double>{1, 0, 0};
    QTest::newRow("extra") << QByteArray("1 2 3 4 5") << QVector<double>{1, 2, 3};
    QTest::newRow("bad middle") << QByteArray("1 x 3") << QVector<double>{1, 0, 0};
    QTest::newRow("empty") << QByteArray("") << QVector<double>{0, 0, 0};
}

void TstTraceTextFormat::textRow()
{
    QFETCH(QByteArray, row);
    QFETCH(QVector<double>, values);
    // out starts at -1, so every zero expected proves parseRow wrote that slot.
    QVector<double> out(3, -1);
    TraceTextFormat::parseRow(row.constData(), row.constData() + row.size(), out.data(), 3);
    QCOMPARE(out, values);
}

void TstTraceTextFormat::plainRow_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVector<double>>("values");
    using R = PlainColumns::Row;
    // PlainColumns::parseRow classifies the line: two or three numbers make a Point with a missing
    // third set to 0; a blanks-only line is Blank; a non-number among them is NotANumber.
    QTest::newRow("three") << QByteArray("1 5 7") << int(R::Point) << QVector<double>{1, 5, 7};
    QTest::newRow("two") << QByteArray("1\t5") << int(R::Point) << QVector<double>{1, 5, 0};
    QTest::newRow("extra ignored") << QByteArray("1 5 7 junk") << int(R::Point) << QVector<double>{1, 5, 7};
    QTest::newRow("blank") << QByteArray(" \t\r") << int(R::Blank) << QVector<double>{0, 0, 0};
    QTest::newRow("word") << QByteArray("ISO-10303-21;") << int(R::NotANumber) << QVector<double>{};
    QTest::newRow("bad second") << QByteArray("1 a 2") << int(R::NotANumber) << QVector<double>{};
}

void TstTraceTextFormat::plainRow()
{
    QFETCH(QByteArray, row);
    QFETCH(int, kind);
    QFETCH(QVector<double>, values);
    QVector<double> out(3, -1);
    QCOMPARE(int(PlainColumns::parseRow(row.constData(), row.constData() + row.size(), out.data(), 3)), kind);
    // NotANumber rows carry no expected values, so out is not checked for them.
    if (!values.isEmpty())
        QCOMPARE(out, values);
}

void TstTraceTextFormat::headerSplitsAtFirstColon()
{
    // A later line with the same key replaces the earlier one.
    const auto f = parseText("trace_type:CONTOUR\nspeed:9\nspeed: 0.5\ncreation_date:05-03-2025 09:07:02\n"
                             "controler_name:Иванов\npoint_count:1\n1\t2\t3\t\n",
                             3);
    // The later speed line wins, and the blank after its colon is dropped.
    QCOMPARE(f.main.header.value("speed"), QString("0.5"));
    // The date value keeps its own colons, because only the first colon on the line splits key
    // from value.
    QCOMPARE(f.main.header.value("creation_date"), QString("05-03-2025 09:07:02"));
    // Header values are UTF-8 text decoded into QString.
    QCOMPARE(f.main.header.value("controler_name"), QString::fromUtf8("Иванов"));
    QCOMPARE(R(f.main)[2], QVector<double>{3});
}

void TstTraceTextFormat::rowsWithoutCountEndAtEmptyLine()
{
    // Without point_count the rows stop at the first empty line, so 7 8 9 is not read and column 0
    // holds 1 and 4.
    const auto f = parseText("trace_type:CONTOUR\n1 2 3\n4 5 6\n\n7 8 9\n", 3);
    QCOMPARE(R(f.main)[0], (QVector<double>{1, 4}));
    // With a count of 1 the single row is read even though it has no line end.
    const auto one = parseText("trace_type:CONTOUR\npoint_count:1\n1 2 3", 3);
    QCOMPARE(R(one.main)[0].size(), 1);
}

void TstTraceTextFormat::sectionsKeepTheirHeaders()
{
    // addittional_trace_count:2 gives two repeat sections, each with its own header keys and
    // counted rows in two columns.
    const auto f = parseText("trace_type:PROFILE\nspeed:0.5\nfilter:800\ncontroler_name:A\n"
                             "creation_date:05-03-2025 09:07:02\naddittional_trace_count:2\npoint_count:2\n"
                             "1\t2\t\n3\t4\t\n"
                             "trace_type:ADDITIONAL_TRACE\nspeed:1\nfilter:250\ncontroler_name:B\n"
                             "creation_date:05-03-2025 09:08:40\npoint_count:1\n5\t6\t\n"
                             "trace_type:ADDITIONAL_TRACE\nspeed:2\nfilter:80\ncontroler_name:C\n"
                             "creation_date:06-03-2025 10:00:00\npoint_count:3\n7\t8\t\n9\t10\t\n11\t12\t\n",
                             2);
    QCOMPARE(f.type, 2);
    QCOMPARE(R(f.main)[1], (QVector<double>{2, 4}));
    QCOMPARE(f.additional.size(), 2);
    QCOMPARE(f.additional[0].header.value("creation_date"), QString("05-03-2025 09:08:40"));
    QCOMPARE(f.additional[0].header.value("controler_name"), QString("B"));
    QCOMPARE(R(f.additional[0])[1], QVector<double>{6});
    QCOMPARE(f.additional[1].header.value("filter"), QString("80"));
    QCOMPARE(R(f.additional[1])[0], (QVector<double>{7, 9, 11}));
}

void TstTraceTextFormat::zeroPointSectionDoesNotSwallowNext()
{
    // A count of 0 means the following trace_type line starts the next section instead of being
    // read as a row.
    const auto f = parseText("trace_type:PROFILE\naddittional_trace_count:2\npoint_count:0\n"
                             "trace_type:ADDITIONAL_TRACE\nspeed:1\npoint_count:0\n"
                             "trace_type:ADDITIONAL_TRACE\nspeed:2\npoint_count:1\n5\t6\t\n",
                             2);
    QCOMPARE(f.type, 2);
    QCOMPARE(R(f.main)[0].size(), 0);
    QCOMPARE(f.additional.size(), 2);
    QCOMPARE(f.additional[0].header.value("speed"), QString("1"));
    QCOMPARE(R(f.additional[0])[0].size(), 0);
    QCOMPARE(f.additional[1].header.value("speed"), QString("2"));
    QCOMPARE(R(f.additional[1])[0], QVector<double>{5});
}

void TstTraceTextFormat::shortSectionStopsAtNextHeader()
{
    // The main section promises 5 rows but holds 2: the next header is not read as rows.
    const auto f = parseText("trace_type:PROFILE\naddittional_trace_count:1\npoint_count:5\n1 2\n3 4\n"
                             "trace_type:ADDITIONAL_TRACE\npoint_count:1\n5 6\n",
                             2);
    QCOMPARE(R(f.main)[0], (QVector<double>{1, 3}));
    QCOMPARE(f.additional.size(), 1);
    QCOMPARE(R(f.additional[0])[0], QVector<double>{5});
}

void TstTraceTextFormat::announcedSectionsBeyondFileAreEmptyAndBounded()
{
    const QByteArray head = "trace_type:PROFILE\naddittional_trace_count:";
    const QByteArray body = "\npoint_count:1\n1 2\ntrace_type:ADDITIONAL_TRACE\npoint_count:1\n3 4\n";
    // Three sections are announced but only one is present: the file still gets three, and the
    // missing two have no rows.
    const auto three = parseText(head + "3" + body, 2);
    QCOMPARE(three.additional.size(), 3);
    QCOMPARE(R(three.additional[0])[0].size(), 1);
    QCOMPARE(R(three.additional[1])[0].size(), 0);
    QCOMPARE(R(three.additional[2])[0].size(), 0);
    const auto huge = parseText(head + "2147483647" + body, 2);
    // An announced count of 2147483647 must not make that many sections; at most seven are
    // allowed.
    QVERIFY(huge.additional.size() <= 7);
    const auto negative = parseText(head + "-4" + body, 2);
    // A negative announced count gives no repeat sections at all, not even the one present in the
    // text.
    QCOMPARE(negative.additional.size(), 0);
}

void TstTraceTextFormat::hugePointCountIsHarmless()
{
    // A point_count of the largest 64-bit value must not size a buffer; only the two present rows
    // are read.
    const auto f = parseText("trace_type:CONTOUR\npoint_count:9223372036854775807\n1 2 3\n4 5 6\n", 3);
    QCOMPARE(R(f.main)[0], (QVector<double>{1, 4}));
    // A point_count that is not a number gives no rows, not rows read up to an empty line.
    const auto bad = parseText("trace_type:CONTOUR\npoint_count:lots\n1 2 3\n", 3);
    QCOMPARE(R(bad.main)[0].size(), 0);
}

void TstTraceTextFormat::trace130_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("samples");
    const QVector<qint16> s{100, -100, 0};
    // Rows named short, cut, empty, nan or count beyond file must fail with no samples; the row
    // named scale 8 bytes only still gives all three.
    QTest::newRow("three samples") << make130(3, 2.5, s, 0.01) << true << 3;
    QTest::newRow("no samples") << make130(0, 1.0, {}, 1.0) << true << 0;
    // A negative sample count is read as an empty trace, not a failure.
    QTest::newRow("negative count") << make130(-5, 1.0, {}, 1.0) << true << 0;
    QTest::newRow("no samples, no scale") << make130(0, 1.0, {}, 1.0, 700) << true << 0;
    QTest::newRow("short header") << make130(3, 2.5, s, 0.01, 600) << false << 0;
    QTest::newRow("empty") << QByteArray() << false << 0;
    QTest::newRow("samples cut") << make130(3, 2.5, s, 0.01, 703) << false << 0;
    QTest::newRow("scale cut") << make130(3, 2.5, s, 0.01, 710) << false << 0;
    QTest::newRow("scale 8 bytes only") << make130(3, 2.5, s, 0.01, 714) << true << 3;
    // The largest 32-bit count lies beyond the bytes present, so parsing fails instead of reading
    // past them.
    QTest::newRow("count beyond file")
        << make130(std::numeric_limits<qint32>::max(), 2.5, s, 0.01) << false << 0;
    QTest::newRow("nan step") << make130(3, std::numeric_limits<double>::quiet_NaN(), s, 0.01) << false << 0;
}

void TstTraceTextFormat::trace130()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(int, samples);
    const auto d = Trace130Format::parse(bytes.constData(), std::size_t(bytes.size()));
    QCOMPARE(d.ok, ok);
    QCOMPARE(d.samples.size(), samples);
    if (ok && samples == 3) {
        double p[3];
        // With step 2.5 and scale 0.01, sample k gives x = 2.5*k and y = sample*0.01: 100 gives 1,
        // -100 gives -1, 0 gives 0, and the third value is 0.
        Trace130Format::point(d, 0, p);
        QCOMPARE(p[0], 0.0);
        QCOMPARE(p[1], 1.0);
        Trace130Format::point(d, 1, p);
        QCOMPARE(p[0], 2.5);
        QCOMPARE(p[1], -1.0);
        Trace130Format::point(d, 2, p);
        QCOMPARE(p[0], 5.0);
        QCOMPARE(p[1], 0.0);
        QCOMPARE(p[2], 0.0);
    }
}

// Runs every test slot with no GUI application; the moc include below is needed because Q_OBJECT
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TstTraceTextFormat)
#include "tst_tracetextformat.moc"
