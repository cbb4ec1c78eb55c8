#include "tracefilewriter.h"

#include "abstracttrace.h"
#include "constants.h"
#include "contourtrace.h"
#include "numbertext.h"
#include "profiletrace.h"
#include "writefailuretext.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

namespace
{

QString number(double v)
{
    return QString::number(v, 'g', 6);
}

QString oneLine(QString s)
{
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
    int n = data[0].size();
    for (const auto& col : data)
        n = std::min(n, col.size());
    return n;
}

// The system's error number of the last failed step of a write (0: none known). The file is
// written unbuffered, so a refused write is seen, with its reason, at the write itself.
thread_local int lastWriteError = 0;

bool failed()
{
    lastWriteError = errno;
    return false;
}

// Writes the rows in pieces so the buffer stays small.
bool writeRows(QSaveFile& file, const TraceData& data, int columns, int rows)
{
    constexpr int kChunk = 32768;
    QByteArray buf;
    buf.reserve(kChunk * (columns * 8 + 2));
    for (int from = 0; from < rows; from += kChunk) {
        buf.clear();
        appendTraceRows(buf, data, columns, from, std::min(kChunk, rows - from));
        errno = 0;
        if (file.write(buf) != buf.size())
            return failed();
    }
    return true;
}

bool writeText(QSaveFile& file, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    errno = 0;
    return file.write(bytes) == bytes.size() || failed();
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A file whose permission bits let nobody write it. The superuser may write it all the same,
// and a write would put a new, writable file in its place: it is left as it is.
bool markedReadOnly(const QFileInfo& file)
{
    constexpr QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return file.exists() && !file.isDir() && !(file.permissions() & anyWrite);
}

// Why a file at `path` could not be written, judged from what is on disk now.
QString failureReason(const QString& path, const QSaveFile& file)
{
    const QFileInfo target(path);
    // The nearest part of the folder path that exists tells a missing folder from a file that
    // stands where a folder should be.
    QFileInfo folder(target.absolutePath());
    QString missing;
    while (!folder.exists() && !folder.isRoot() && folder.absoluteFilePath() != folder.absolutePath()) {
        missing = folder.absoluteFilePath();
        folder = QFileInfo(folder.absolutePath());
    }
    if (folder.exists() && !folder.isDir())
        return QStringLiteral("«%1» — это файл, а не папка").arg(shown(folder.absoluteFilePath()));
    if (!missing.isEmpty())
        return QStringLiteral("папки «%1» нет").arg(shown(missing));
    if (target.isDir())
        return QStringLiteral("по этому пути находится папка");
    // A read-only or full file system says so whatever the permissions say.
    const QString fileSystem = WriteFailureText::fileSystemReason(folder.absoluteFilePath());
    if (!fileSystem.isEmpty() && !(target.exists() && markedReadOnly(target)))
        return fileSystem;
    if (target.exists() && (!target.isWritable() || markedReadOnly(target)))
        return QStringLiteral("файл защищён от записи");
    if (!folder.isWritable())
        return QStringLiteral("нет права записи в папку «%1»").arg(shown(folder.absoluteFilePath()));
    const QString system = WriteFailureText::systemReason(lastWriteError);
    if (!system.isEmpty())
        return system;
    if (file.error() == QFileDevice::ResourceError)
        return QStringLiteral("на диске нет места");
    return QStringLiteral("ошибка записи (%1)").arg(file.errorString());
}

bool writeImage(QSaveFile& file, const TraceFileImage& image)
{
    for (int i = 0; i < image.sections.size(); ++i) {
        const TraceFileImage::Section& s = image.sections[i];
        QString text = s.header;
        if (i == 0 && image.withRepeatCount)
            text += QStringLiteral("addittional_trace_count:%1\n").arg(image.sections.size() - 1);
        const int rows = rowCount(s.raw);
        text += QStringLiteral("point_count:%1\n").arg(rows);
        if (!writeText(file, text) || !writeRows(file, s.raw, image.columns, rows))
            return false;
    }
    return true;
}

} // namespace

QString traceHeaderText(const AbstractTrace* trace)
{
    QString out;
    const int type = trace->getType();
    addLine(out, "trace_type", traceTypeName(type));
    if (type == AT_PROFILE || type == AT_ADDITIONAL_TRACE) {
        if (auto* p = dynamic_cast<const ProfileTrace*>(trace)) {
            addLine(out, "speed", number(p->speed));
            addLine(out, "filter", number(p->filter));
        }
    } else if (auto* c = dynamic_cast<const ContourTrace*>(trace)) {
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
            if (c < data.size() && r < data[c].size())
                NumberText::appendShortest(out, data[c][r]);
            else
                out.append('0');
            out.append('\t');
        }
        out.append('\n');
    }
}

TraceFileImage traceFileImage(const AbstractTrace* trace)
{
    TraceFileImage image;
    if (!trace)
        return image;
    auto* profile = trace->getType() == AT_PROFILE ? dynamic_cast<const ProfileTrace*>(trace) : nullptr;
    image.withRepeatCount = profile != nullptr;
    QVector<const AbstractTrace*> traces{trace};
    if (profile)
        for (const AbstractTrace* child : profile->repeats())
            if (child && child != trace)
                traces.append(child);
    for (const AbstractTrace* t : traces) {
        TraceFileImage::Section section;
        section.traceId = t->id;
        section.header = traceHeaderText(t);
        {
            ConstTraceDataView raw = t->getRawData();
            section.raw = *raw; // shares the columns; the trace copies them when it changes them
            // Under the lock too: a reading task sets the working set under it.
            if (t == trace)
                image.columns = t->columnCount();
        }
        image.sections.append(section);
    }
    return image;
}

bool writeTraceFile(const QString& path, const TraceFileImage& image, QString* reason)
{
    if (path.isEmpty()) {
        if (reason)
            *reason = QStringLiteral("путь к файлу не задан");
        return false;
    }
    QSaveFile file(path);
    lastWriteError = 0;
    const auto step = [](bool done) { return done || failed(); };
    errno = 0;
    const bool ok = !markedReadOnly(QFileInfo(path)) &&
                    step(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) &&
                    writeImage(file, image) && (errno = 0, step(file.commit()));
    if (!ok) {
        if (reason)
            *reason = failureReason(path, file);
        file.cancelWriting();
    }
    return ok;
}

bool saveTraceToFile(QString path, const AbstractTrace* trace)
{
    if (!trace)
        return false;
    return writeTraceFile(path, traceFileImage(trace));
}
