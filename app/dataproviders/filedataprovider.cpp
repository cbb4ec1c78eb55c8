#include "filedataprovider.h"

#include "abstracttrace.h"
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
// The first line of a typed text file is short; a longer one names no type.
constexpr qint64 kFirstLineLimit = 4096;
} // namespace

FileDataProvider::FileDataProvider(QString p) : DataProvider(p), path(std::move(p)) {}

FileDataProvider::~FileDataProvider()
{
    stopAndWait();
}

void FileDataProvider::prepare()
{
    trace()->setName(QFileInfo(path).fileName());
    trace()->clearSinglePointProcessors();
}

void FileDataProvider::reportCantOpen(const QString& p)
{
    qDebug() << "Can't open file " << p;
    logger.log(LogLevel::ERROR, ("Can't open file " + p).toStdString());
    emit dataReadError(ReadFailureText::cantOpen(p));
}

void FileDataProvider::reportError(const QString& p, const QString& text)
{
    logger.log(LogLevel::ERROR, ("Error in " + p).toStdString());
    emit dataReadError(text);
}

void FileDataProvider::reservePoints(int count)
{
    trace()->reservePoints(count);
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
    if (appended % kBatch == 0) {
        flushPending();
        // A cancelled read (its source released or deleted) ends at the batch's end.
        if (m_cancelled)
            return false;
        emit dataBatchReady(appended - kBatch, kBatch);
    }
    return true;
}

void FileDataProvider::flushPending()
{
    if (m_pendingCount == 0)
        return;
    for (QVector<double>& column : m_pending)
        column.resize(m_pendingCount); // keeps the capacity
    trace()->appendPoints(m_pending);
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
    QFile file(path);
    if (!FileBytes::isRegularFile(path) || !file.open(QIODevice::ReadOnly)) {
        reportCantOpen(path);
        return false;
    }
    const QByteArray firstLine = file.readLine(kFirstLineLimit);
    file.close();

    switch (TraceTextFormat::typeOfFirstLine(firstLine)) {
    case AT_PROFILE:
    case AT_ADDITIONAL_TRACE:
        return readProfileTextTrace(path);
    case AT_CONTOUR:
    case AT_CONTOUR_PROFILE:
        return readContourTextTrace(path);
    default:
        break;
    }
    if (path.endsWith(QLatin1String(".130")))
        return read130Trace(path);
    return readPlainTrace(path);
}

bool FileDataProvider::readContourTextTrace(QString p)
{
    trace()->addSinglePointProcessor(new ContourConversionPointProcessor());
    return readTextTrace(p);
}

bool FileDataProvider::readProfileTextTrace(QString p)
{
    return readTextTrace(p);
}

bool FileDataProvider::readTextTrace(QString p)
{
    const PendingFlush flush{this}; // the points of an unfinished batch, on every way out
    FileBytes bytes(p);
    if (!bytes.isOpen()) {
        reportCantOpen(p);
        return false;
    }
    AbstractTrace* t = trace();
    const int columns = t->columnCount();
    const TraceTextFormat::File file = TraceTextFormat::parse(bytes.data(), bytes.size());
    m_facts = bytes.facts();
    m_facts.unreadContent = file.unreadContent;

    // The trace was built from the first line; a header that names another kind of trace
    // (a later "trace_type" line) cannot be read into it.
    auto* profile = dynamic_cast<ProfileTrace*>(t);
    auto* contour = dynamic_cast<ContourTrace*>(t);
    const bool wantsProfile = file.type == AT_PROFILE || file.type == AT_ADDITIONAL_TRACE;
    if ((wantsProfile && !profile) || (!wantsProfile && (!contour || columns < 3))) {
        reportError(p, ReadFailureText::otherTraceKind(p));
        return false;
    }
    t->setType(file.type);
    if (profile)
        TextTraceHeader::applyProfile(profile, file.main.header);
    else
        TextTraceHeader::applyContour(contour, file.main.header);
    // A joined trace was saved as its final contour: its points get no conversion.
    if (contour && contour->preparedPoints)
        t->clearSinglePointProcessors();
    TextTraceHeader::applyInspectorAndDate(t, file.main.header);
    t->setFilePath(p);

    int appended = 0;
    reservePoints(file.main.rowCount);
    {
        // All rows read at once (in parallel for a long file, into memory the reading threads
        // touch first), then appended batch by batch.
        std::vector<std::unique_ptr<double[]>> parsed;
        std::vector<double*> at;
        for (int c = 0; c < columns; ++c) {
            const std::size_t rows = std::size_t(std::max(file.main.rowCount, 1));
            parsed.emplace_back(new double[rows]);
            Algos::mapLargeBuffer(parsed.back().get(), rows * sizeof(double));
            at.push_back(parsed.back().get());
        }
        const int n = TraceTextFormat::readRows(file.main, columns, at.data());
        const std::vector<double*>& from = at;
        std::vector<double> point(static_cast<std::size_t>(columns));
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < columns; ++c)
                point[std::size_t(c)] = from[std::size_t(c)][r];
            if (!appendCounted(point.data(), columns, appended))
                break;
        }
    }
    if (m_cancelled)
        return false;

    for (const TraceTextFormat::Section& section : file.additional) {
        auto* child = new ProfileTrace();
        child->setType(AT_ADDITIONAL_TRACE);
        TextTraceHeader::applyProfile(child, section.header);
        TextTraceHeader::applyInspectorAndDate(child, section.header);
        child->setName(p);
        child->setFilePath(p);
        child->parentTrace = t;
        // Rows of a repeat section have the main trace's column count.
        const int childColumns = child->columnCount();
        QVector<double> cp(childColumns);
        TraceTextFormat::forEachRow(section, columns, [&](const double* v) {
            for (int c = 0; c < childColumns; ++c)
                cp[c] = c < columns ? v[c] : 0.0;
            child->appendPoint(cp);
        });
        TextTraceHeader::addAdditionalTraceChain(child);
        profile->addAdditionalTrace(child);
    }
    return true;
}

ContourTrace* FileDataProvider::beginContourRead(const QString& p, const FileBytes& bytes)
{
    AbstractTrace* t = trace();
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
    t->setType(AT_CONTOUR);
    contour->needlePressing = Settings::instance().needle_pressing;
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
            if (anyPoint)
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
