#pragma once

#include "tracedata.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <cstddef>

struct ByteBlocks;

// The system's own trace text file, as plain data: header keys and values, rows of numbers and
// the repeat sections of a profile file. No trace, no settings: FileDataProvider maps the result
// onto a trace and fills the defaults.
namespace TraceTextFormat
{

// One section: header key → value (both trimmed, a later key replacing an earlier one) and where
// its rows lie in the parsed bytes (they are read with forEachRow, so no copy of the numbers is
// kept). A section points into the buffer given to parse(), which must outlive it.
struct Section {
    QHash<QString, QString> header;
    const char* headerBegin = nullptr; // null: a repeat section the file announces but lacks
    const char* rowsBegin = nullptr;
    std::size_t rowsSize = 0;
    int rowCount = 0;
    qint64 announced = -1; // rows its "point_count" announces; -1 without that key
    // The first header line whose count ("point_count", "addittional_trace_count") is no
    // whole number from 0 (as "-5" or "abc"); null when every count is one.
    const char* badCountLine = nullptr;
    QString badCountKey, badCountValue;
    // The first header line whose number ("speed", "filter", a calibration value) is beyond the
    // largest the program holds ("1e400", "inf"); null when there is none.
    const char* hugeNumberLine = nullptr;
};

struct File {
    Section main;
    int type = 0;                 // from the main header's "trace_type" (E_ANALISIS_TYPE)
    QVector<Section> additional;  // repeat sections, type 2 only
    qint64 announcedSections = 0; // "addittional_trace_count", type 2 only
    const char* text = nullptr;   // the parsed bytes after a byte-order mark (line 1 starts here)
    std::size_t textSize = 0;
    // The first line that is not blank and that no section holds (rows past a section's count,
    // text after the last section); null when the file holds nothing beyond its counts.
    const char* beyond = nullptr;
};

// What keeps a parsed file from being a whole trace, the first found. Lines count from 1.
struct Damage {
    enum class Kind {
        None,
        NoRows,        // the main header is followed by no row at all (and announces some, or
                       // the repeats hold none either); `line`: its last line
        FewerRows,     // a section holds `found` whole rows of its `announced`; `line`: its last line
        FewerSections, // `found` of `announced` repeat sections; `line`: the file's last line
        BadCount,      // a header line's count is no whole number from 0; `line`: that line,
                       // `key` and `value` its key and value
        CutHeader,     // repeat section `found` (from 1) has a header without "point_count" (the
                       // file was cut inside it); `line`: where its header breaks off
        HugeNumber,    // a header line's number is beyond the largest the program holds (it
                       // would be read as infinity); `line`: that line, `key` and `value` its own
    };
    Kind kind = Kind::None;
    int line = 0;
    QString key, value;
    qint64 found = 0;
    qint64 announced = 0;
};

// Why a row cannot be a point.
enum class RowFault {
    None,
    NotANumber,   // a value is not a number
    DecimalComma, // a value is a number with a decimal comma ("1,5")
    TooLarge,     // a value is a number beyond the largest the program holds ("1e400")
    FewValues,    // fewer values than the trace has columns
};

// Length of a UTF-8 byte-order mark at the start of the data (3 or 0).
std::size_t bomLength(const char* data, std::size_t size);

// The trace type a first line names ("trace_type:CONTOUR", "…CNTPROF", "…CONTOURPROF",
// "…PROFILE", "…ADDITIONAL_TRACE"), with "\r", "\n" and a leading byte-order mark ignored;
// -1 when the line names none (a ".130" or plain-column file). Blanks count: "trace_type: PROFILE"
// names none.
int typeOfFirstLine(QByteArray line);

// Splits a header line at its first ':' into trimmed key and value; false without ':'.
bool splitHeaderLine(const QString& line, QString& key, QString& value);

// Reads one row into `columns` values: numbers separated by blanks or tabs; a missing value
// is 0, a value that is not a number is 0 and so is every value after it; extra values are
// ignored.
void parseRow(const char* begin, const char* end, double* out, int columns);

// Why the row [begin, end) is no point of `columns` values (RowFault::None when it is one).
RowFault rowFault(const char* begin, const char* end, int columns);

// The structural damage of a parsed file: a main section without rows (one that announces 0
// while its repeats hold rows is an empty main trace, no damage), a section with fewer rows than
// announced (a last row cut short not counted), fewer repeat sections than announced.
Damage damage(const File& file);

// The line number (from 1) of the line starting at `at` in the file's text.
int lineAt(const File& file, const char* at);

// The line (from 1) of row `row` of section `s` of `file`.
int rowLine(const File& file, const Section& s, int row);

// Calls f(const double* values) for each row of the section, `columns` values per row (parseRow).
// An f that returns bool ends the walk by returning false.
template <class F> void forEachRow(const Section& s, int columns, F f);

// The rows of a section as columns (for callers that want them all at once), bit for bit the
// values forEachRow gives. A section of a megabyte or more is read in pieces cut at line starts,
// on several threads.
TraceData rows(const Section& s, int columns, int* badRow = nullptr);

// The same rows written into `columns` arrays of at least s.rowCount values each (at[c][row]);
// returns the number of rows read. Each array is written by the threads that read its rows, so
// memory left uninitialised by the caller is first touched in parallel. With `badRow`, the index
// of the first row that is not `columns` numbers (rowFault), or -1 when every row is one.
int readRows(const Section& s, int columns, double* const* at, int* badRow = nullptr);

// Parses a whole file (header lines and where the rows lie; the numbers are read by forEachRow).
//
// A header ends at a line without ':' (the first row) or at a second "trace_type" line (the
// next section). Rows: "point_count" of them, or for a main section without that key every
// line up to the first empty one; a line holding ':' never is a row, so a short section does
// not eat the next header. A profile file's "addittional_trace_count" sections follow; sections
// the file announces but does not hold come back empty (null `headerBegin`), at most one per
// line of the file. The parse itself refuses nothing: damage() and rowFault() judge the result.
// With `blocks` (scanByteBlocks of the same bytes) a long counted section is found without
// walking its lines again; the result is the same.
File parse(const char* data, std::size_t size, const ByteBlocks* blocks = nullptr);

} // namespace TraceTextFormat

#include "linecursor.h"

#include <type_traits>

template <class F> void TraceTextFormat::forEachRow(const Section& s, int columns, F f)
{
    QVector<double> values(columns > 0 ? columns : 0);
    LineCursor cur(s.rowsBegin ? s.rowsBegin : "", s.rowsSize);
    const char* b;
    const char* e;
    for (int r = 0; r < s.rowCount && cur.next(b, e); ++r) {
        parseRow(b, e, values.data(), values.size());
        const double* v = values.constData();
        if constexpr (std::is_same<decltype(f(v)), bool>::value) {
            if (!f(v))
                break;
        } else {
            f(v);
        }
    }
}
