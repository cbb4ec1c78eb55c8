#include "filedataprovider.h"

#include "abstracttrace.h"
#include "byteblocks.h"
#include "constants.h"
#include "contourconversionpointprocessor.h"
#include "contourtrace.h"
#include "filebytes.h"
#include "largebuffer.h"
#include "linecursor.h"
#include "logger.h"
#include "plaincolumns.h"
#include "profiletrace.h"
#include "readfailuretext.h"
#include "settings.h"
#include "texttraceheader.h"
#include "trace130format.h"
#include "tracetextformat.h"
#include "wholetracechain.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <vector>

namespace
{
constexpr int kBatch = 500;
} // namespace

FileDataProvider::FileDataProvider(QString p) : DataProvider(p), path(std::move(p)) {}

FileDataProvider::FileDataProvider(QString p, const TraceFileKind& kind)
    : DataProvider(p), path(std::move(p)), m_kindKnown(true), m_kind(kind)
{
}

FileDataProvider::~FileDataProvider()
{
    stopAndWait();
}

void FileDataProvider::describeTrace()
{
    // Without a kind from the opener the first line is read here, once: the trace's type is
    // the one it names (a contour trace when it names none) from the start of the read.
    if (!m_kindKnown)
        m_kindKnown = readTraceFileKind(path, &m_kind);
    AbstractTrace* t = traceToFill();
    if (m_kindKnown)
        t->setType(m_kind.traceType);
    t->setName(QFileInfo(path).fileName());
    t->setFilePath(path);
}

void FileDataProvider::prepare()
{
    traceToFill()->clearSinglePointProcessors();
}

void FileDataProvider::reportCantOpen(const QString& p)
{
    qDebug() << "Can't open file " << p;
    const QFileInfo info(p);
    const QString why = !info.exists()       ? QStringLiteral("файл не найден")
                        : info.isDir()       ? QStringLiteral("это папка, а не файл")
                        : !info.isReadable() ? QStringLiteral("нет прав на чтение")
                                             : QStringLiteral("система не дала открыть файл");
    logger.log(LogLevel::ERROR, ("Can't open file " + p + ": " + why).toStdString());
    emit dataReadError(ReadFailureText::cantOpen(p));
}

void FileDataProvider::reportError(const QString& p, const QString& text)
{
    // What failed (the file) and why (the operator's message says it).
    logger.log(LogLevel::ERROR, ("Error in " + p + ": " + text).toStdString());
    emit dataReadError(text);
}

void FileDataProvider::reservePoints(int count)
{
    traceToFill()->reservePoints(count);
}

bool FileDataProvider::appendCounted(QVector<double>& point, int& appended)
{
    return appendCounted(point.constData(), point.size(), appended);
}

bool FileDataProvider::appendCounted(const double* point, int columns, int& appended)
{
    // The points are gathered and appended a batch at a time (one lock, block copies); the
    // batch's columns keep their size and are written through plain pointers.
    if (m_pending.size() != columns) {
        m_pending = TraceData(columns);
        m_pendingCount = 0;
        for (QVector<double>& column : m_pending)
            column.resize(kBatch);
        m_pendingAt.clear();
        for (QVector<double>& column : m_pending)
            m_pendingAt.push_back(column.data());
    }
    for (int i = 0; i < columns; ++i)
        m_pendingAt[std::size_t(i)][m_pendingCount] = point[i];
    ++m_pendingCount;
    ++appended;
    return appended % kBatch != 0 || endBatch(appended);
}

bool FileDataProvider::appendColumns(const double* const* from, int columns, int count, int& appended)
{
    // What appendCounted does point by point, a run up to the batch's end at a time.
    int r = 0;
    while (r < count) {
        if (m_pending.size() != columns) { // the batch's columns, made by appendCounted
            std::vector<double> point(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c)
                point[std::size_t(c)] = from[c][r];
            ++r;
            if (!appendCounted(point.data(), columns, appended))
                return false;
            continue;
        }
        const int take = std::min({count - r, kBatch - appended % kBatch, kBatch - m_pendingCount});
        for (int c = 0; c < columns; ++c)
            std::copy(from[c] + r, from[c] + r + take, m_pendingAt[std::size_t(c)] + m_pendingCount);
        m_pendingCount += take;
        appended += take;
        r += take;
        if (appended % kBatch == 0 && !endBatch(appended))
            return false;
    }
    return true;
}

bool FileDataProvider::endBatch(int appended)
{
    flushPending();
    // A cancelled read (its source released or deleted) ends at the batch's end.
    if (m_cancelled)
        return false;
    emit dataBatchReady(appended - kBatch, kBatch);
    return true;
}

void FileDataProvider::flushPending()
{
    if (m_pendingCount == 0)
        return;
    for (QVector<double>& column : m_pending)
        column.resize(m_pendingCount); // keeps the capacity
    traceToFill()->appendPoints(m_pending);
    m_pendingCount = 0;
    m_pendingAt.clear();
    for (QVector<double>& column : m_pending) {
        column.resize(kBatch);
        m_pendingAt.push_back(column.data());
    }
}

bool FileDataProvider::obtainData()
{
    logger.log(LogLevel::INFO, ("FileDataProvider obtain data from " + path).toStdString());
    if (!m_kindKnown) {
        reportCantOpen(path);
        return false;
    }
    switch (m_kind.reader) {
    case TraceFileKind::Reader::ProfileText:
        return readProfileTextTrace(path);
    case TraceFileKind::Reader::ContourText:
        return readContourTextTrace(path);
    case TraceFileKind::Reader::Binary130:
        return read130Trace(path);
    case TraceFileKind::Reader::PlainColumns:
        break;
    }
    return readPlainTrace(path);
}

bool FileDataProvider::readContourTextTrace(QString p)
{
    traceToFill()->addSinglePointProcessor(new ContourConversionPointProcessor());
    return readTextTrace(p);
}

bool FileDataProvider::readProfileTextTrace(QString p)
{
    return readTextTrace(p);
}

// The rows of a text file as numbers: the main section's columns side by side in one buffer,
// each repeat section's columns of its own.
struct FileDataProvider::TextRows {
    std::unique_ptr<double[]> buffer;
    std::vector<double*> at; // the main section's columns in `buffer`
    int count = 0;           // the main section's rows read
    QVector<TraceData> repeats;
};

bool FileDataProvider::readTextTrace(QString p)
{
    const PendingFlush flush{this}; // the points of an unfinished batch, on every way out
    FileBytes bytes(p);
    if (!bytes.isOpen()) {
        reportCantOpen(p);
        return false;
    }
    // One walk over the bytes, block by block on several threads, gives both the fingerprint
    // and the line ends and colons that let the parse step over whole blocks of rows.
    const ByteBlocks blocks = scanByteBlocks(bytes.data(), bytes.size());
    const TraceTextFormat::File file = TraceTextFormat::parse(bytes.data(), bytes.size(), &blocks);
    m_facts = bytes.facts(blocks);
    m_facts.unreadContent = file.beyond != nullptr;
    // A damaged file is refused whole: no point of it is taken.
    TextRows rows;
    if (!fitsTrace(p, file) || !refuseDamage(p, TraceTextFormat::damage(file)) ||
        !readTextRows(p, file, rows))
        return false;
    if (file.beyond) {
        m_lineBeyondCounts = TraceTextFormat::lineAt(file, file.beyond);
        logger.log(LogLevel::WARNING,
                   QStringLiteral("File %1 holds more than its header announces, from line %2")
                       .arg(p)
                       .arg(m_lineBeyondCounts.load())
                       .toStdString());
    }
    applyTextHeader(file);
    int appended = 0;
    reservePoints(rows.count);
    appendColumns(rows.at.data(), int(rows.at.size()), rows.count, appended);
    if (m_cancelled)
        return false;
    flushPending();
    // The profile window records what a file held by its points' hash: made here, not on the
    // window's thread.
    if (dynamic_cast<ProfileTrace*>(traceToFill()))
        traceToFill()->rawHash();
    addTextRepeats(p, file, rows.repeats);
    return true;
}

bool FileDataProvider::fitsTrace(const QString& p, const TraceTextFormat::File& file)
{
    // The trace was built from the first line; a header that names another kind of trace
    // (a later "trace_type" line) cannot be read into it.
    AbstractTrace* t = traceToFill();
    const bool wantsProfile = file.type == AT_PROFILE || file.type == AT_ADDITIONAL_TRACE;
    const bool fits = wantsProfile ? dynamic_cast<ProfileTrace*>(t) != nullptr
                                   : dynamic_cast<ContourTrace*>(t) != nullptr && t->columnCount() >= 3;
    if (!fits)
        reportError(p, ReadFailureText::otherTraceKind(p));
    return fits;
}

bool FileDataProvider::refuseDamage(const QString& p, const TraceTextFormat::Damage& damage)
{
    switch (damage.kind) {
    case TraceTextFormat::Damage::Kind::None:
        return true;
    case TraceTextFormat::Damage::Kind::NoRows:
        reportError(p, ReadFailureText::noRows(p, damage.line));
        break;
    case TraceTextFormat::Damage::Kind::FewerRows:
        reportError(p, ReadFailureText::fewerRows(p, damage.line, damage.found, damage.announced));
        break;
    case TraceTextFormat::Damage::Kind::FewerSections:
        reportError(p, ReadFailureText::fewerSections(p, damage.line, damage.found, damage.announced));
        break;
    case TraceTextFormat::Damage::Kind::BadCount:
        reportError(p, ReadFailureText::badCount(p, damage.line, damage.key, damage.value));
        break;
    case TraceTextFormat::Damage::Kind::HugeNumber:
        reportError(p, ReadFailureText::unreadableRow(p, damage.line, TraceTextFormat::RowFault::TooLarge));
        break;
    case TraceTextFormat::Damage::Kind::CutHeader:
        reportError(p, ReadFailureText::cutRepeatHeader(p, damage.line, damage.found));
        break;
    }
    return false;
}

bool FileDataProvider::readTextRows(const QString& p, const TraceTextFormat::File& file, TextRows& rows)
{
    const int columns = traceToFill()->columnCount();
    const auto refuseRow = [&](const TraceTextFormat::Section& section, int row) {
        LineCursor cur(section.rowsBegin, section.rowsSize);
        const char* b = section.rowsBegin;
        const char* e = section.rowsBegin;
        for (int r = 0; r <= row && cur.next(b, e); ++r) {
        }
        reportError(p, ReadFailureText::unreadableRow(p, TraceTextFormat::rowLine(file, section, row),
                                                      TraceTextFormat::rowFault(b, e, columns)));
        return false;
    };
    // All rows read at once (in parallel for a long file, into memory the reading threads touch
    // first), then appended batch by batch; every row is checked before the first is appended.
    // The columns side by side in one buffer, mapped at once.
    const std::size_t n = std::size_t(std::max(file.main.rowCount, 1));
    const std::size_t values = n * std::size_t(std::max(columns, 1));
    rows.buffer.reset(new double[values]);
    Algos::mapLargeBuffer(rows.buffer.get(), values * sizeof(double));
    for (int c = 0; c < columns; ++c)
        rows.at.push_back(rows.buffer.get() + std::size_t(c) * n);
    int badRow = -1;
    rows.count = TraceTextFormat::readRows(file.main, columns, rows.at.data(), &badRow);
    if (badRow >= 0)
        return refuseRow(file.main, badRow);
    // Rows of a repeat section have the main trace's column count.
    for (const TraceTextFormat::Section& section : file.additional) {
        rows.repeats.append(TraceTextFormat::rows(section, columns, &badRow));
        if (badRow >= 0)
            return refuseRow(section, badRow);
    }
    return true;
}

void FileDataProvider::applyTextHeader(const TraceTextFormat::File& file)
{
    AbstractTrace* t = traceToFill();
    if (auto* profile = dynamic_cast<ProfileTrace*>(t)) {
        TextTraceHeader::applyProfile(profile, file.main.header);
        // The trace is processed with the file's cut-off, not the one it was built with.
        setChainCutoff(profile, profile->filter);
    } else if (auto* contour = dynamic_cast<ContourTrace*>(t)) {
        TextTraceHeader::applyContour(contour, file.main.header);
        // A joined trace was saved as its final contour: its points get no conversion.
        if (contour->preparedPoints)
            t->clearSinglePointProcessors();
    }
    TextTraceHeader::applyInspectorAndDate(t, file.main.header);
}

void FileDataProvider::addTextRepeats(const QString& p, const TraceTextFormat::File& file,
                                      QVector<TraceData>& repeats)
{
    auto* profile = dynamic_cast<ProfileTrace*>(traceToFill());
    if (!profile)
        return;
    for (int i = 0; i < file.additional.size(); ++i) {
        const TraceTextFormat::Section& section = file.additional[i];
        auto* child = new ProfileTrace();
        child->setType(AT_ADDITIONAL_TRACE);
        TextTraceHeader::applyProfile(child, section.header);
        TextTraceHeader::applyInspectorAndDate(child, section.header);
        child->setName(p);
        child->setFilePath(p);
        child->parentTrace = profile;
        TraceData& points = repeats[i];
        const int count = points.isEmpty() ? 0 : points[0].size();
        points.resize(child->columnCount());
        for (QVector<double>& column : points)
            column.resize(count);
        if (count > 0)
            child->appendPoints(points);
        TextTraceHeader::addAdditionalTraceChain(child);
        // Its chain runs here, and its points' hash is made here, not on the window's thread at
        // the read's end.
        child->postProcess();
        child->rawHash();
        profile->addAdditionalTrace(child);
    }
}

ContourTrace* FileDataProvider::beginContourRead(const QString& p, const FileBytes& bytes)
{
    AbstractTrace* t = traceToFill();
    t->addSinglePointProcessor(new ContourConversionPointProcessor());
    if (!bytes.isOpen()) {
        reportCantOpen(p);
        return nullptr;
    }
    logger.log(LogLevel::INFO, ("Open file " + p).toStdString());
    auto* contour = dynamic_cast<ContourTrace*>(t);
    if (!contour || t->columnCount() < 3) {
        reportError(p, ReadFailureText::otherTraceKind(p));
        return nullptr;
    }
    contour->needlePressing = Settings::instance().read([](const Settings& s) { return s.needle_pressing; });
    return contour;
}

bool FileDataProvider::read130Trace(QString p)
{
    const PendingFlush flush{this}; // the points of an unfinished batch, on every way out
    const FileBytes bytes(p);
    ContourTrace* t = beginContourRead(p, bytes);
    if (!t)
        return false;
    const Trace130Format::Data d = Trace130Format::parse(bytes.data(), bytes.size());
    if (!d.ok) {
        reportError(p, ReadFailureText::damaged130(p, bytes.size()));
        return false;
    }

    QVector<double> point(t->columnCount());
    int appended = 0;
    reservePoints(d.samples.size());
    for (int i = 0; i < d.samples.size(); ++i) {
        point.fill(0.0);
        Trace130Format::point(d, i, point.data());
        if (!appendCounted(point, appended))
            return false;
    }
    logger.log(LogLevel::INFO, ("Close file " + p).toStdString());
    return true;
}

bool FileDataProvider::readPlainTrace(QString p)
{
    const PendingFlush flush{this}; // the points of an unfinished batch, on every way out
    const FileBytes bytes(p);
    ContourTrace* t = beginContourRead(p, bytes);
    if (!t)
        return false;
    const int columns = t->columnCount();

    const std::size_t bom = TraceTextFormat::bomLength(bytes.data(), bytes.size());
    LineCursor cur(bytes.data() + bom, bytes.size() - bom);
    QVector<double> point(columns);
    double previousX = DBL_MIN;
    int appended = 0;
    bool anyPoint = false;
    int line = 0; // for the operator's message
    const char* b;
    const char* e;
    while (cur.next(b, e)) {
        ++line;
        if (m_cancelled)
            return false;
        switch (PlainColumns::parseRow(b, e, point.data(), columns)) {
        case PlainColumns::Row::Blank:
            continue;
        case PlainColumns::Row::NotANumber:
            // Numbers written with a decimal comma or too large are named as such, never read as 0.
            if (const TraceTextFormat::RowFault fault = TraceTextFormat::rowFault(b, e, columns);
                fault == TraceTextFormat::RowFault::DecimalComma ||
                fault == TraceTextFormat::RowFault::TooLarge)
                reportError(p, ReadFailureText::unreadableRow(p, line, fault));
            else if (anyPoint)
                reportError(p, ReadFailureText::unreadableLine(p, line));
            else if (QByteArray::fromRawData(b, int(e - b)).startsWith("trace_type"))
                reportError(p, ReadFailureText::damagedTypeLine(p));
            else
                reportError(p, ReadFailureText::notATraceFile(p));
            return false;
        case PlainColumns::Row::Point:
            break;
        }
        anyPoint = true;
        if (point[0] == previousX)
            continue;
        previousX = point[0];
        if (!appendCounted(point, appended))
            return false;
    }
    // An empty file (or one of blank lines only) holds no trace at all.
    if (!anyPoint) {
        reportError(p, ReadFailureText::empty(p));
        return false;
    }
    logger.log(LogLevel::INFO, ("Close file " + p).toStdString());
    return true;
}
