/*
 * Decides whether and where a trace is written to a file, asks the operator through optional
 * prompt callbacks when the file's recorded contents differ, and writes on a one-thread pool.
 * write picks the target, classifies it with TraceFiles::change and applies its road's rule: ask,
 * take a free sibling path, or just write. It may move the trace to the new path, then enqueue
 * records the new contents and a per-path generation before the worker writes. finished runs back
 * on the GUI thread as a queued call and, on failure, puts back the old record and path.
 * waitForWrites drains both the pool and those calls.
 */
#include "tracefilegate.h"

#include "abstracttrace.h"
#include "tracestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace

TraceFileGate::TraceFileGate(const TraceStore& store, QObject* parent) : QObject(parent), m_store(store)
{
    // One writer: writes of one file end in the order they were asked for.
    m_pool.setMaxThreadCount(1);
    // A negative timeout keeps the single thread alive between writes instead of letting it
    // expire.
    m_pool.setExpiryTimeout(-1);
}

TraceFileGate::~TraceFileGate()
{
    // Blocks until every started write has run, since the tasks capture this object.
    m_pool.waitForDone();
}

void TraceFileGate::remember(int id)
{
    AbstractTrace* trace = m_store.trace(id);
    // A trace with no file path has nothing to compare against, so nothing is recorded.
    if (trace && !trace->getFilePath().isEmpty())
        m_files.remember(trace->getFilePath(), traceFileImage(trace));
}

bool TraceFileGate::keepsPoints(int id) const
{
    AbstractTrace* trace = m_store.trace(id);
    // A trace that is gone counts as keeping its points.
    if (!trace)
        return true;
    const TraceFiles::Change c = m_files.change(trace->getFilePath(), traceFileImage(trace));
    return c == TraceFiles::Change::NewFile || c == TraceFiles::Change::SamePoints;
}

TraceFileGate::Result TraceFileGate::write(int id, Road road, const QString& path, const QSet<int>& dropping)
{
    AbstractTrace* trace = m_store.trace(id);
    if (!trace)
        return Result::Kept;
    QString target = path.isEmpty() ? trace->getFilePath() : path;
    // There is neither an explicit path nor a file of the trace's own, so nothing can be written.
    if (target.isEmpty()) {
        if (m_prompts.warning)
            m_prompts.warning(QStringLiteral("Ошибка записи трассы"),
                              QStringLiteral("Трасса не записана: у неё нет файла. Сохраните её командой "
                                             "«Сохранить трассы»."));
        return Result::Failed;
    }
    // `dropping` lists the trace ids that the file may lose without this counting as a change.
    const TraceFiles::Change change = m_files.change(target, traceFileImage(trace), dropping);
    bool asked = false;
    switch (road) {
    case Road::Save:
        // The operator is asked about the very path that will be written.
        if (change != TraceFiles::Change::NewFile) {
            // A new file is written without a question, but any existing file, even one with the
            // same points, is asked about.
            if (!ask(road, target, change))
                return Result::Kept;
            asked = true;
        }
        break;
    case Road::AutomaticCopy:
        // A copy made in passing never replaces a file it does not already hold.
        if (change == TraceFiles::Change::UnknownFile || change == TraceFiles::Change::PointsChange)
            target = freePath(target);
        break;
    case Road::CutoffChange:
    case Road::RepeatRemoved:
    case Road::RepeatRecorded:
        // SamePoints and NewFile go through without a question.
        if (change == TraceFiles::Change::UnknownFile || change == TraceFiles::Change::PointsChange) {
            if (!ask(road, target, change))
                return Result::Kept;
            asked = true;
        }
        break;
    }
    if (asked) {
        // The question waited for the operator: the trace may have gone or changed.
        trace = m_store.trace(id);
        if (!trace)
            return Result::Kept;
    }
    QString previousPath;
    // Only Save and AutomaticCopy move the trace to the target; previousPath lets a failed write
    // move it back.
    if ((road == Road::Save || road == Road::AutomaticCopy) && trace->getFilePath() != target) {
        previousPath = trace->getFilePath();
        trace->setFilePath(target);
    }
    // The image is taken again here, so the write carries the trace as it is after any question.
    enqueue(id, target, traceFileImage(trace), previousPath);
    return Result::Queued;
}

bool TraceFileGate::ask(Road road, const QString& path, TraceFiles::Change change)
{
    if (!m_prompts.ask)
        return false; // without a way to ask, the file stays as it is
    const QString file = shown(path);
    QString title = QStringLiteral("Перезапись файла трассы");
    QString text;
    QString yes = QStringLiteral("Перезаписать");
    QString no = QStringLiteral("Оставить файл как есть");
    // Only the in-passing roads use this wording; Save has its own text.
    const QString differ = change == TraceFiles::Change::UnknownFile
                               ? QStringLiteral("Файл «%1» содержит не эти точки трассы.").arg(file)
                               : QStringLiteral("Точки трассы отличаются от записанных в файле «%1» "
                                                "(например, трасса обрезана).")
                                     .arg(file);
    switch (road) {
    case Road::Save:
        title = QStringLiteral("Сохранение трассы");
        text = QStringLiteral("Файл «%1» уже существует.\nЗаменить его?").arg(file);
        yes = QStringLiteral("Заменить");
        no = QStringLiteral("Отмена");
        break;
    case Road::CutoffChange:
    case Road::AutomaticCopy:
        text = differ + QStringLiteral("\nПерезаписать файл изменёнными точками?");
        break;
    case Road::RepeatRemoved:
        text = differ + QStringLiteral("\nПерезаписать файл изменёнными точками без удалённой доп. трассы?\n"
                                       "Если оставить файл как есть, удалённая доп. трасса останется в нём.");
        break;
    case Road::RepeatRecorded:
        text = differ + QStringLiteral("\nПерезаписать файл изменёнными точками вместе с новой доп. трассой?\n"
                                       "Если оставить файл как есть, новая доп. трасса в него не попадёт: "
                                       "её можно сохранить командой «Сохранить трассы».");
        break;
    }
    return m_prompts.ask(title, text, yes, no);
}

QString TraceFileGate::freePath(const QString& path) const
{
    const QFileInfo info(path);
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    // For example, /data/run.tar.csv gives base /data/run.tar and suffix .csv, so the candidates
    // are /data/run.tar_2.csv, /data/run.tar_3.csv, and so on.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1_%2%3").arg(base).arg(n).arg(suffix);
        // A path this gate has ever queued a write to has a generation entry and is skipped, even
        // while its file is not on disk yet.
        if (!QFileInfo::exists(candidate) && !m_generation.contains(TraceFiles::key(candidate)))
            return candidate;
    }
}

void TraceFileGate::enqueue(int id, const QString& path, const TraceFileImage& image, const QString& previousPath)
{
    // What the file will hold counts from now on, so the next write compares with it; a
    // failure puts back what it held before.
    const TraceFiles::Prints before = m_files.known(path);
    // This is taken before the write, so a failure message can tell that the old file on disk
    // stayed as it was.
    const bool existed = QFileInfo::exists(path);
    m_files.remember(path, image);
    // Each write to a path bumps its generation. For example, with writes 1 and 2 queued and write
    // 1 failing, the generation is 2, so the record of write 2 is kept.
    const quint64 generation = ++m_generation[TraceFiles::key(path)];
    ++m_pending;
    // The hook is copied, so the task never reads m_hook from the worker thread.
    const std::function<void()> hook = m_hook;
    m_pool.start([this, hook, id, path, image, generation, before, existed, previousPath] {
        if (hook)
            hook();
        QString reason;
        const bool ok = writeTraceFile(path, image, &reason);
        // The result goes back to this object's thread as a queued call.
        QMetaObject::invokeMethod(
            this,
            [=] { finished(id, path, generation, before, existed, previousPath, ok, reason); },
            Qt::QueuedConnection);
    });
}

void TraceFileGate::finished(int id, const QString& path, quint64 generation, const TraceFiles::Prints& before,
                             bool existed, const QString& previousPath, bool ok, const QString& reason)
{
    --m_pending;
    if (!ok) {
        // The record is restored only when no later write to this path has been queued since.
        if (m_generation.value(TraceFiles::key(path)) == generation)
            m_files.restore(path, before);
        AbstractTrace* trace = m_store.trace(id);
        // The old path is put back only while the trace still points at the path that failed.
        if (trace && !previousPath.isEmpty() && trace->getFilePath() == path)
            trace->setFilePath(previousPath);
        if (m_prompts.warning) {
            QString text = QStringLiteral("Файл трассы «%1» не записан: %2.").arg(shown(path), reason);
            if (existed)
                text += QStringLiteral("\nФайл на диске остался прежним.");
            text += QStringLiteral("\nТрасса есть только в окне программы: сохраните её командой "
                                   "«Сохранить трассы» в другое место.");
            m_prompts.warning(QStringLiteral("Ошибка записи трассы"), text);
        }
    }
    emit written(path, ok);
}

void TraceFileGate::waitForWrites()
{
    while (m_pending > 0) {
        m_pool.waitForDone();
        // Delivering the posted finished calls is what brings m_pending down. The loop repeats
        // while any write is still counted.
        QCoreApplication::sendPostedEvents(this);
    }
}
