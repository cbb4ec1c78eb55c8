#include "tracetextformat.h"

#include "byteblocks.h"
#include "constants.h"
#include "numbertext.h"
#include "parallelfor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace TraceTextFormat
{

namespace
{

bool isBlankLine(const char* b, const char* e)
{
    for (; b < e; ++b)
        if (!NumberText::isBlankChar(*b))
            return false;
    return true;
}

bool hasColon(const char* b, const char* e)
{
    return std::memchr(b, ':', std::size_t(e - b)) != nullptr;
}

bool isCountKey(const QString& key)
{
    return key == QLatin1String("point_count") || key == QLatin1String("addittional_trace_count");
}

bool isCount(const QString& value)
{
    bool ok = false;
    return value.toLongLong(&ok) >= 0 && ok;
}

// The header keys whose values are read as numbers (TextTraceHeader).
bool isNumberKey(const QString& key)
{
    static const char* const keys[] = {"speed",
                                       "filter",
                                       "tool_head_radius_down",
                                       "tool_head_radius_up",
                                       "double_sided_probe_high",
                                       "needle_bias",
                                       "rack_perpendicular",
                                       "x_axis_compression_ratio",
                                       "y_axis_compression_ratio",
                                       "displacement_coefficient",
                                       "roughness_ratio"};
    return std::any_of(std::begin(keys), std::end(keys),
                       [&key](const char* k) { return key == QLatin1String(k); });
}

// A number the doubles cannot hold: "1e400" (read as infinity, not ok) or "inf" itself.
bool isHugeNumber(const QString& value)
{
    bool ok = false;
    return std::isinf(value.toDouble(&ok));
}

// Reads the header lines of `section` into its header; stops before a line without ':' and
// before a second "trace_type" line. The first count that is no count is noted.
void readHeader(LineCursor& cur, Section& section)
{
    const char* b;
    const char* e;
    bool first = true;
    while (cur.peek(b, e)) {
        if (!hasColon(b, e))
            return;
        QString key, value;
        splitHeaderLine(QString::fromUtf8(b, int(e - b)).trimmed(), key, value);
        if (!first && key == QLatin1String("trace_type"))
            return;
        cur.next(b, e);
        if (!section.badCountLine && isCountKey(key) && !isCount(value)) {
            section.badCountLine = b;
            section.badCountKey = key;
            section.badCountValue = value;
        }
        if (!section.hugeNumberLine && isNumberKey(key) && isHugeNumber(value))
            section.hugeNumberLine = b;
        section.header.insert(key, value);
        first = false;
    }
}

// A count from a header value: a decimal integer, 0 when it is not one or negative.
qint64 countValue(const QString& text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok && v > 0 ? v : 0;
}

// Steps over whole blocks of rows (lines without ':') while the count is not reached, using what
// the scan of the blocks found; the cursor then stands at the start of the line that runs into
// the first block not stepped over. `found` and `afterLast` as in findRows.
void skipBlocksOfRows(LineCursor& cur, const ByteBlocks& blocks, qint64 count, qint64& found,
                      const char*& afterLast)
{
    const char* p = cur.position();
    if (blocks.data == nullptr || p < blocks.data || p >= blocks.data + blocks.size)
        return;
    std::size_t b = std::size_t(p - blocks.data) / ByteBlocks::kBlock + 1;
    const char* next = blocks.data + std::min(b * ByteBlocks::kBlock, blocks.size);
    if (std::memchr(p, ':', std::size_t(next - p)))
        return;
    qint64 ends = qint64(countLineEnds(p, next));
    while (b < blocks.count() && !blocks.colons[b] && found + ends + blocks.lineEnds[b] < count) {
        ends += blocks.lineEnds[b];
        ++b;
    }
    if (ends == 0 || found + ends >= count)
        return;
    const char* stop = blocks.data + std::min(b * ByteBlocks::kBlock, blocks.size);
    while (stop[-1] != '\n')
        --stop;
    found += ends;
    cur.skipPast(stop - 1);
    afterLast = cur.position();
}

// Finds up to `count` rows (count < 0: up to the first empty line), stopping before a line
// holding ':', and records where they lie. With the blocks of the bytes, a counted section steps
// over whole blocks of rows.
void findRows(LineCursor& cur, Section& s, qint64 count, const ByteBlocks* blocks)
{
    const bool counted = count >= 0;
    s.rowsBegin = cur.position();
    const char* afterLast = s.rowsBegin;
    const char* b;
    const char* e;
    qint64 found = 0;
    if (counted && blocks && count < (qint64(1) << 30))
        skipBlocksOfRows(cur, *blocks, count, found, afterLast);
    while ((!counted || found < count) && found < (qint64(1) << 30) && cur.peek(b, e)) {
        if (hasColon(b, e))
            break;
        if (!counted && isBlankLine(b, e)) {
            cur.skipPast(e);
            break;
        }
        cur.skipPast(e);
        afterLast = cur.position();
        ++found;
    }
    s.rowsSize = std::size_t(afterLast - s.rowsBegin);
    s.rowCount = int(found);
}

// The first line from the cursor on that is not blank; null when there is none.
const char* firstNonBlankLine(LineCursor cur)
{
    const char* b;
    const char* e;
    while (cur.next(b, e))
        if (!isBlankLine(b, e))
            return b;
    return nullptr;
}

// The number (from 1) of the line holding the byte before `p`; 0 at the start of the text.
int lineEndingBefore(const File& file, const char* p)
{
    if (!file.text || p <= file.text)
        return 0;
    return 1 + int(std::count(file.text, p - 1, '\n'));
}

} // namespace

std::size_t bomLength(const char* data, std::size_t size)
{
    return size >= 3 && uchar(data[0]) == 0xEF && uchar(data[1]) == 0xBB && uchar(data[2]) == 0xBF ? 3 : 0;
}

int typeOfFirstLine(QByteArray line)
{
    line.remove(0, int(bomLength(line.constData(), std::size_t(line.size()))));
    line.replace("\n", "");
    line.replace("\r", "");
    line.replace("trace_type:", "");
    if (line == "PROFILE")
        return AT_PROFILE;
    if (line == "ADDITIONAL_TRACE")
        return AT_ADDITIONAL_TRACE;
    if (line == "CONTOUR")
        return AT_CONTOUR;
    if (line == "CNTPROF" || line == "CONTOURPROF")
        return AT_CONTOUR_PROFILE;
    return -1;
}

bool splitHeaderLine(const QString& line, QString& key, QString& value)
{
    const int colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    key = line.left(colon).trimmed();
    value = line.mid(colon + 1).trimmed();
    return true;
}

void parseRow(const char* b, const char* e, double* out, int columns)
{
    NumberText::scanRow(b, e, out, columns);
}

RowFault rowFault(const char* b, const char* e, int columns)
{
    int tokens = 0;
    for (; tokens < columns; ++tokens) {
        while (b < e && NumberText::isBlankChar(*b))
            ++b;
        if (b == e)
            break;
        const char* t = b;
        while (b < e && !NumberText::isBlankChar(*b))
            ++b;
        double v = 0.0;
        const NumberText::TokenRead read = NumberText::readToken(t, b, v);
        if (read == NumberText::TokenRead::Number)
            continue;
        if (read == NumberText::TokenRead::TooLarge)
            return RowFault::TooLarge;
        std::string dotted(t, b);
        std::replace(dotted.begin(), dotted.end(), ',', '.');
        const bool comma = dotted != std::string(t, b);
        return comma && NumberText::parseToken(dotted.data(), dotted.data() + dotted.size(), v)
                   ? RowFault::DecimalComma
                   : RowFault::NotANumber;
    }
    return tokens < columns ? RowFault::FewValues : RowFault::None;
}

int lineAt(const File& file, const char* at)
{
    return lineEndingBefore(file, at) + 1;
}

int rowLine(const File& file, const Section& s, int row)
{
    return lineAt(file, s.rowsBegin) + row;
}

Damage damage(const File& file)
{
    Damage d;
    const auto lastLineOf = [&](const Section& s) {
        return lineEndingBefore(file, s.rowsBegin + s.rowsSize);
    };
    const Section& main = file.main;
    // A count that is no count ("point_count:-5") says nothing of the rows that follow.
    for (int i = -1; i < file.additional.size(); ++i) {
        const Section& s = i < 0 ? main : file.additional.at(i);
        if (s.badCountLine) {
            d.kind = Damage::Kind::BadCount;
            d.line = lineAt(file, s.badCountLine);
            d.key = s.badCountKey;
            d.value = s.badCountValue;
            return d;
        }
    }
    // A number beyond the doubles would be taken as infinity without a word.
    for (int i = -1; i < file.additional.size(); ++i) {
        const Section& s = i < 0 ? main : file.additional.at(i);
        if (s.hugeNumberLine) {
            d.kind = Damage::Kind::HugeNumber;
            d.line = lineAt(file, s.hugeNumberLine);
            return d;
        }
    }
    // A main section that announces no point is an empty main trace when its repeats hold
    // points; a file without any point is no trace.
    const bool repeatRows = std::any_of(file.additional.cbegin(), file.additional.cend(),
                                        [](const Section& s) { return s.rowCount > 0; });
    if (main.rowCount == 0 && main.announced <= 0 && !(main.announced == 0 && repeatRows)) {
        d.kind = Damage::Kind::NoRows;
        d.line = lastLineOf(main);
        return d;
    }
    const auto fewer = [&](const Section& s) {
        if (s.rowCount >= s.announced)
            return false;
        d.kind = Damage::Kind::FewerRows;
        // A file cut in the middle of a row: that row is no point, the points end on the line
        // before it.
        const bool halfRow = s.rowsSize > 0 && s.rowsBegin[s.rowsSize - 1] != '\n';
        d.line = lastLineOf(s) - (halfRow ? 1 : 0);
        d.found = s.rowCount - (halfRow ? 1 : 0);
        d.announced = s.announced;
        return true;
    };
    if (fewer(main))
        return d;
    qint64 present = 0;
    for (const Section& s : file.additional)
        present += s.headerBegin ? 1 : 0;
    for (int i = 0; i < file.additional.size(); ++i) {
        const Section& s = file.additional.at(i);
        if (!s.headerBegin)
            break;
        if (s.announced < 0) {
            // Every repeat section the program writes ends its header with its count: without
            // it the rows cannot be told from the text of a cut file.
            d.kind = Damage::Kind::CutHeader;
            d.found = i + 1;
            // The broken line after the header ("fil", "point_cou"), or its last whole line.
            const char* end = file.text + file.textSize;
            const char* eol =
                s.rowsBegin < end
                    ? static_cast<const char*>(std::memchr(s.rowsBegin, '\n', std::size_t(end - s.rowsBegin)))
                    : nullptr;
            const bool broken = s.rowsBegin < end && !hasColon(s.rowsBegin, eol ? eol : end);
            d.line = broken ? lineAt(file, s.rowsBegin) : lineEndingBefore(file, s.rowsBegin);
            return d;
        }
        if (fewer(s))
            return d;
    }
    if (present < file.announcedSections) {
        d.kind = Damage::Kind::FewerSections;
        d.line = lineEndingBefore(file, file.text + file.textSize);
        d.found = present;
        d.announced = file.announcedSections;
    }
    return d;
}

int readRows(const Section& s, int columns, double* const* at, int* badRow)
{
    columns = std::max(columns, 0);
    // The rows' bytes cut into pieces at line starts; each piece's lines are counted, then read
    // into their own rows, the pieces in parallel. The lines are those LineCursor finds in the
    // whole range and every row is read by parseRow, so the columns are those of forEachRow.
    const char* begin = s.rowsBegin ? s.rowsBegin : "";
    const char* end = begin + s.rowsSize;
    const int parts = s.rowsSize >= (std::size_t(1) << 20) ? Algos::parallelThreads() * 4 : 1;
    std::vector<const char*> cut(std::size_t(parts) + 1, end);
    cut[0] = begin;
    for (int k = 1; k < parts; ++k) {
        const char* from =
            std::max(begin + s.rowsSize / std::size_t(parts) * std::size_t(k), cut[std::size_t(k) - 1]);
        const auto* nl = static_cast<const char*>(std::memchr(from, '\n', std::size_t(end - from)));
        cut[std::size_t(k)] = nl ? nl + 1 : end;
    }
    std::vector<int> firstRow(std::size_t(parts) + 1, 0);
    Algos::parallelFor(parts, 1, [&](int from, int to) {
        for (int k = from; k < to; ++k) {
            const char* a = cut[std::size_t(k)];
            const char* b = cut[std::size_t(k) + 1];
            const long lines = long(countLineEnds(a, b)) + (a < b && b[-1] != '\n' ? 1 : 0);
            firstRow[std::size_t(k) + 1] = int(std::min<long>(lines, s.rowCount));
        }
    });
    for (int k = 0; k < parts; ++k)
        firstRow[std::size_t(k) + 1] = int(
            std::min<qint64>(qint64(firstRow[std::size_t(k)]) + firstRow[std::size_t(k) + 1], s.rowCount));
    // Per piece, its first row that is not `columns` numbers (INT_MAX: none).
    std::vector<int> firstBad(std::size_t(parts), std::numeric_limits<int>::max());
    Algos::parallelFor(parts, 1, [&](int from, int to) {
        std::vector<double> values(std::size_t(std::max(columns, 1)));
        for (int k = from; k < to; ++k) {
            LineCursor cur(cut[std::size_t(k)], std::size_t(cut[std::size_t(k) + 1] - cut[std::size_t(k)]));
            const char* b;
            const char* e;
            int& bad = firstBad[std::size_t(k)];
            for (int r = firstRow[std::size_t(k)]; r < firstRow[std::size_t(k) + 1] && cur.next(b, e); ++r) {
                const NumberText::RowScan scan = NumberText::scanRow(b, e, values.data(), columns);
                if ((scan.bad || scan.tokens < columns) && r < bad)
                    bad = r;
                for (int c = 0; c < columns; ++c)
                    at[std::size_t(c)][r] = values[std::size_t(c)];
            }
        }
    });
    if (badRow) {
        const int bad = *std::min_element(firstBad.begin(), firstBad.end());
        *badRow = bad == std::numeric_limits<int>::max() ? -1 : bad;
    }
    return firstRow[std::size_t(parts)];
}

TraceData rows(const Section& s, int columns, int* badRow)
{
    TraceData out(std::max(columns, 0));
    std::vector<double*> at;
    for (QVector<double>& column : out) {
        column.resize(s.rowCount);
        at.push_back(column.data());
    }
    const int n = readRows(s, columns, at.data(), badRow);
    for (QVector<double>& column : out)
        column.resize(n);
    return out;
}

File parse(const char* data, std::size_t size, const ByteBlocks* blocks)
{
    if (blocks && (blocks->data != data || blocks->size != size))
        blocks = nullptr;
    File file;
    const std::size_t bom = bomLength(data, size);
    file.text = data + bom;
    file.textSize = size - bom;
    LineCursor cur(data + bom, size - bom);

    file.main.headerBegin = cur.position();
    readHeader(cur, file.main);
    file.type =
        traceTypeFromName(file.main.header.value(QStringLiteral("trace_type"), QStringLiteral("CONTOUR")));
    const auto pc = file.main.header.constFind(QStringLiteral("point_count"));
    if (pc != file.main.header.constEnd())
        file.main.announced = countValue(*pc);
    findRows(cur, file.main, file.main.announced, blocks);

    if (file.type != AT_PROFILE) {
        file.beyond = firstNonBlankLine(cur);
        return file;
    }
    // Announced sections beyond one per line of the file cannot be there.
    const std::size_t totalLines = LineCursor(data + bom, size - bom).remainingLines();
    const qint64 announced =
        countValue(file.main.header.value(QStringLiteral("addittional_trace_count"), QStringLiteral("0")));
    file.announcedSections = announced;
    const qint64 sections = std::min<qint64>(announced, qint64(totalLines));
    file.additional.reserve(int(sections));
    const char* b;
    const char* e;
    // Blank lines and stray rows before a section are not part of it.
    const auto skipToHeader = [&] {
        while (cur.peek(b, e) && !hasColon(b, e)) {
            if (!file.beyond && !isBlankLine(b, e))
                file.beyond = b;
            cur.next(b, e);
        }
    };
    for (qint64 i = 0; i < sections; ++i) {
        Section s;
        skipToHeader();
        if (!cur.atEnd()) {
            s.headerBegin = cur.position();
            readHeader(cur, s);
            const auto count = s.header.constFind(QStringLiteral("point_count"));
            if (count != s.header.constEnd())
                s.announced = countValue(*count);
            findRows(cur, s, std::max<qint64>(s.announced, 0), blocks);
        }
        file.additional.append(std::move(s));
    }
    if (!file.beyond)
        file.beyond = firstNonBlankLine(cur);
    return file;
}

} // namespace TraceTextFormat
