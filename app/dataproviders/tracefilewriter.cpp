/*
 * Writes traces as text. Each section holds "key:value" header lines, then count lines, then
 * tab-separated rows. A profile trace is followed by one section for each of its repeat traces.
 * saveTraceToFile sends everything through a QSaveFile and commits it only at the end, so each
 * early false return leaves the target file as it was.
 */
#include "tracefilewriter.h"

#include "abstracttrace.h"
#include "constants.h"
#include "contourtrace.h"
#include "numbertext.h"
#include "profiletrace.h"

#include <QSaveFile>

#include <algorithm>

namespace
{

QString number(double v)
{
    // The 'g' format with 6 significant digits gives 0.123456789 → "0.123457" and 1234567 →
    // "1.23457e+06". Header numbers can lose precision; the rows written by appendTraceRows do
    // not.
    return QString::number(v, 'g', 6);
}

QString oneLine(QString s)
{
    // A line break inside a value would start a new header line. Replacing it keeps exactly one
    // key on each line.
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

void addLine(QString& out, const char* key, const QString& value)
{
    out += QLatin1String(key);
    out += QLatin1Char(':');
    out += oneLine(value);
    out += QLatin1Char('\n');
}

// Rows in the column set: the shortest column, so a row never reads past a column.
int rowCount(const TraceData& data)
{
    if (data.isEmpty())
        return 0;
    // Columns of 5, 3 and 4 values give 3 rows.
    int n = data[0].size();
    for (const auto& col : data)
        n = std::min(n, col.size());
    return n;
}

// Writes the rows in pieces so the buffer stays small.
bool writeRows(QSaveFile& file, const TraceData& data, int columns, int rows)
{
    // 32768 rows go into each write. The reserve assumes about 8 characters per value plus 2 per
    // row; with 3 columns that is 32768 × 26 bytes. Longer values simply make the buffer grow.
    constexpr int kChunk = 32768;
    QByteArray buf;
    buf.reserve(kChunk * (columns * 8 + 2));
    for (int from = 0; from < rows; from += kChunk) {
        buf.clear();
        appendTraceRows(buf, data, columns, from, std::min(kChunk, rows - from));
        // A short write returns false before commit, so the temporary file is discarded.
        if (file.write(buf) != buf.size())
            return false;
    }
    return true;
}

bool writeText(QSaveFile& file, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size();
}

} // namespace

QString traceHeaderText(AbstractTrace* trace)
{
    QString out;
    const int type = trace->getType();
    addLine(out, "trace_type", traceTypeName(type));
    // Speed and filter are written only when a type-2 or type-3 trace is a ProfileTrace. The
    // contour keys are written only for a ContourTrace of any other type. When neither cast
    // succeeds, only the type, controller name and date are written.
    if (type == AT_PROFILE || type == AT_ADDITIONAL_TRACE) {
        if (auto* p = dynamic_cast<ProfileTrace*>(trace)) {
            addLine(out, "speed", number(p->speed));
            addLine(out, "filter", number(p->filter));
        }
    } else if (auto* c = dynamic_cast<ContourTrace*>(trace)) {
        // A nonzero pressing is written "d" and zero is written "u".
        addLine(out, "needle_pressing", c->needlePressing != 0 ? QStringLiteral("d") : QStringLiteral("u"));
        addLine(out, "tool_head_radius_down", number(c->toolHeadRadiusDown));
        addLine(out, "tool_head_radius_up", number(c->toolHeadRadiusUp));
        addLine(out, "double_sided_probe_high", number(c->doubleSidedProbeHigh));
        addLine(out, "needle_bias", number(c->needleBias));
        addLine(out, "rack_perpendicular", number(c->rackPerpendicular));
        addLine(out, "x_axis_compression_ratio", number(c->xAxisCompressionRatio));
        addLine(out, "y_axis_compression_ratio", number(c->yAxisCompressionRatio));
        addLine(out, "displacement_coefficient", number(c->displacementCoefficient));
        addLine(out, "roughness_ratio", number(c->roughnessRatio));
        addLine(out, "measurement_mode", QString::number(c->measurementMode));
        if (c->preparedPoints)
            addLine(out, "prepared_points", QStringLiteral("1"));
    }
    addLine(out, "controler_name", QString::fromStdString(trace->controllerName));
    addLine(out, "creation_date", QString::fromStdString(trace->creationDateString()));
    return out;
}

void appendTraceRows(QByteArray& out, const TraceData& data, int columns, int from, int rows)
{
    for (int r = from; r < from + rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // A cell the data lacks is written as '0', so every row has exactly `columns` values.
            // Each value ends with a tab, the last one too: "1.5\t2\t0\t\n".
            if (c < data.size() && r < data[c].size())
                NumberText::appendShortest(out, data[c][r]);
            else
                out.append('0');
            out.append('\t');
        }
        out.append('\n');
    }
}

bool saveTraceToFile(QString path, AbstractTrace* trace)
{
    if (!trace || path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!writeText(file, traceHeaderText(trace)))
        return false;

    const int columns = trace->columnCount();
    TraceDataView raw = trace->getRawData();
    // Only a trace of type AT_PROFILE writes its repeat traces. A type-3 trace is saved as a
    // single section.
    auto* profile = trace->getType() == AT_PROFILE ? dynamic_cast<ProfileTrace*>(trace) : nullptr;
    QVector<AbstractTrace*> children;
    // Null entries and the trace itself are skipped. The count line uses this filtered list, so it
    // matches the number of sections that follow.
    if (profile)
        for (AbstractTrace* child : profile->additionalTraces)
            if (child && child != trace)
                children.append(child);
    QString counts;
    if (profile)
        counts += QStringLiteral("addittional_trace_count:%1\n").arg(children.size());
    // Both the point_count line and writeRows use rowCount, so the count announced is exactly the
    // number of rows written.
    const int rows = rowCount(*raw);
    counts += QStringLiteral("point_count:%1\n").arg(rows);
    if (!writeText(file, counts) || !writeRows(file, *raw, columns, rows))
        return false;

    for (AbstractTrace* child : children) {
        {
            if (!writeText(file, traceHeaderText(child)))
                return false;
            TraceDataView childRaw = child->getRawData();
            const int childRows = rowCount(*childRaw);
            // Repeat traces use the parent's column count, so a column a repeat trace lacks is
            // written as 0.
            if (!writeText(file, QStringLiteral("point_count:%1\n").arg(childRows)) ||
                !writeRows(file, *childRaw, columns, childRows))
                return false;
        }
    }
    // Only the commit replaces `path`; any earlier return leaves it untouched.
    return file.commit();
}
