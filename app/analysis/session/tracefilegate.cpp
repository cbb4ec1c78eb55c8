/*
 * Writes trace files through a one-thread pool and keeps, in m_files, a record of what each file
 * was last read or written with, so the next write can tell whether the disk or the trace changed
 * since. write takes the trace's image and its prints, compares them with that record, asks the
 * operator when the road calls for it, and enqueue records the new content before a pool task
 * writes it. Each path carries a generation count: finished runs on this object's thread, and only
 * the newest write of a path may update or restore the record. Because a main trace and its
 * repeats share one file, a cut-off change and a new file path reach the whole group.
 */
#include "tracefilegate.h"

#include "abstracttrace.h"
#include "constants.h"
#include "logger.h"
#include "profiletrace.h"
#include "threadhandoff.h"
#include "tracelistrules.h"
#include "tracestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace
{

// The absolute path with the platform's separators, as the messages and the log show it.
QString shown(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace

TraceFileGate::TraceFileGate(TraceStore& store, QObject* parent) : QObject(parent), m_store(store)
{
    // One writer: writes of one file end in the order they were asked for.
    m_pool.setMaxThreadCount(1);
    // A negative expiry timeout keeps the single pool thread alive between writes instead of
    // letting it end when idle.
    m_pool.setExpiryTimeout(-1);
}

TraceFileGate::~TraceFileGate()
{
    // Queued tasks capture `this`, so every one must end before the object goes.
    m_pool.waitForDone();
}

// Sets the cut-off on trace `id` and, when its file's owner (the parent for a repeat, else the
// trace itself) is still held, on the owner and every held sibling. Without `write` only these
// fields change and Queued is returned. With `write` the owner's file is written on the
// CutoffChange road, or Kept is returned when the owner is not held.
TraceFileGate::Result TraceFileGate::setCutoff(int id, double cutoffUm, bool write)
{
    auto* trace = dynamic_cast<ProfileTrace*>(m_store.trace(id));
    if (!trace)
        return Result::Kept;
    trace->filter = cutoffUm;
    // A repeat lives in its parent's file, together with its siblings: one file, one cut-off,
    // so the main trace and every repeat of it take it (each header says the same).
    const bool repeat = trace->getType() == AT_ADDITIONAL_TRACE;
    AbstractTrace* owner = repeat ? trace->parentTrace : trace;
    // Held means the store maps the owner's id to this very object; a parent pointer the store no
    // longer holds is left untouched.
    const bool ownerHeld = owner && m_store.trace(owner->id) == owner;
    if (ownerHeld) {
        if (auto* main = dynamic_cast<ProfileTrace*>(owner)) {
            main->filter = cutoffUm;
            for (AbstractTrace* t : main->additionalTraces)
                if (auto* sibling = dynamic_cast<ProfileTrace*>(t);
                    sibling && m_store.trace(sibling->id) == sibling)
                    sibling->filter = cutoffUm;
        }
    }
    if (!write)
        return Result::Queued;
    if (!ownerHeld)
        return Result::Kept;
    return this->write(owner->id, Road::CutoffChange);
}

// Records the trace's current image, its prints and `facts` as what its file holds; a trace
// without a file path is not recorded.
void TraceFileGate::remember(int id, const FileFacts& facts)
{
    AbstractTrace* trace = m_store.trace(id);
    if (trace && !trace->getFilePath().isEmpty()) {
        const TraceFileImage image = imageOf(trace);
        const TraceFiles::SectionPrints prints = printsOf(image);
        m_files.remember(trace->getFilePath(), image, facts, &prints);
    }
}

// One print per section, in section order. When the trace can hash the section's raw columns
// itself, the print takes that hash and the longest column's size as its row count (columns of
// 100, 100 and 98 points give 100 rows). Otherwise TraceFiles::printOf computes the print from the
// columns.
TraceFiles::SectionPrints TraceFileGate::printsOf(const TraceFileImage& image) const
{
    TraceFiles::SectionPrints prints;
    prints.reserve(image.sections.size());
    for (const TraceFileImage::Section& s : image.sections) {
        const AbstractTrace* trace = m_store.trace(s.traceId);
        uint hash = 0;
        if (trace && trace->rawHashOf(s.raw, hash)) {
            TraceFiles::Print print;
            for (const QVector<double>& column : s.raw)
                print.rows = std::max(print.rows, int(column.size()));
            print.hash = hash;
            prints.append(print);
        } else {
            prints.append(TraceFiles::printOf(s.raw));
        }
    }
    return prints;
}

// A null entry in the repeat list is skipped.
void TraceFileGate::setFileOf(AbstractTrace* trace, const QString& path)
{
    // A main trace's repeats live in its file.
    trace->setFilePath(path);
    if (auto* profile = dynamic_cast<ProfileTrace*>(trace))
        for (AbstractTrace* repeat : profile->additionalTraces)
            if (repeat)
                repeat->setFilePath(path);
}

// A trace still growing gives an empty image, which is also what write and keepsPoints then
// compare.
TraceFileImage TraceFileGate::imageOf(AbstractTrace* trace) const
{
    if (!trace || trace->isGrowing())
        return {};
    TraceFileImage image = traceFileImage(trace);
    // A repeat still being recorded is no part of any file yet.
    for (int i = image.sections.size() - 1; i > 0; --i) {
        AbstractTrace* section = m_store.trace(image.sections.at(i).traceId);
        if (section && section->isGrowing())
            image.sections.remove(i);
    }
    return image;
}

// True when the file would be new or would keep the same points. An id the store does not hold
// counts as keeping them. No section is dropped from the comparison.
bool TraceFileGate::keepsPoints(int id) const
{
    AbstractTrace* trace = m_store.trace(id);
    if (!trace)
        return true;
    const TraceFileImage image = imageOf(trace);
    const TraceFiles::SectionPrints prints = printsOf(image);
    const TraceFiles::Change c = m_files.change(trace->getFilePath(), image, {}, &prints);
    return c == TraceFiles::Change::NewFile || c == TraceFiles::Change::SamePoints;
}

// True when the image has a section with at least one x value and the recorded file does not hold
// it. An id not held gives false.
bool TraceFileGate::onlyInWindow(int id) const
{
    AbstractTrace* trace = m_store.trace(id);
    if (!trace)
        return false;
    const TraceFileImage image = imageOf(trace);
    const bool anyPoint =
        std::any_of(image.sections.cbegin(), image.sections.cend(),
                    [](const TraceFileImage::Section& s) { return !s.raw.value(0).isEmpty(); });
    // A profile trace's header states the cut-off the operator chose for it; a contour trace's
    // states the calibration, which is the instrument's, not work on the trace.
    const bool profile = dynamic_cast<ProfileTrace*>(trace) != nullptr;
    const TraceFiles::SectionPrints prints = printsOf(image);
    return anyPoint && !m_files.holds(trace->getFilePath(), image, profile, &prints);
}

// Returns Failed without a target path or while the trace grows, and Kept when the operator
// refuses or the trace vanished while asked. Otherwise it returns Queued once the write is
// enqueued. On the Save road the operator is asked unless the file is new. On the AutomaticCopy
// road the operator is never asked, and the copy goes to a free path when the file would not keep
// its points. The other roads ask only then.
TraceFileGate::Result TraceFileGate::write(int id, Road road, const QString& path, const QSet<int>& dropping)
{
    AbstractTrace* trace = m_store.trace(id);
    if (!trace)
        return Result::Kept;
    QString target = path.isEmpty() ? trace->getFilePath() : path;
    if (target.isEmpty()) {
        if (m_prompts.warning)
            m_prompts.warning(QStringLiteral("Ошибка записи трассы"),
                              QStringLiteral("Трасса не записана: у неё нет файла. Сохраните её командой "
                                             "«Сохранить трассы»."));
        return Result::Failed;
    }
    if (trace->isGrowing()) {
        // Its points are not complete yet; the window writes it when its recording has ended.
        if (m_prompts.warning)
            m_prompts.warning(QStringLiteral("Ошибка записи трассы"),
                              QStringLiteral("Трасса ещё записывается: её файл будет записан, когда запись "
                                             "закончится."));
        return Result::Failed;
    }
    // The image and its prints (every point read) are taken once for what follows.
    TraceFileImage image = imageOf(trace);
    TraceFiles::SectionPrints prints = printsOf(image);
    // `change` judges the file at `target`; `pointsChanged` only chooses the question's wording.
    const TraceFiles::Change change = m_files.change(target, image, dropping, &prints);
    const bool keeps = change == TraceFiles::Change::NewFile || change == TraceFiles::Change::SamePoints;
    // Whether the trace's own points differ from those its file held as it was read or written
    // here (only the file may have changed since).
    const bool pointsChanged = !m_files.keepsKnownPoints(target, image, dropping, &prints);
    bool asked = false;
    switch (road) {
    case Road::Save:
        // The operator is asked about the very path that will be written.
        if (change != TraceFiles::Change::NewFile) {
            if (!ask(road, target, change, pointsChanged))
                return Result::Kept;
            asked = true;
        }
        break;
    case Road::AutomaticCopy:
        // A copy made in passing never replaces a file it does not already hold.
        if (!keeps)
            target = freePath(target);
        break;
    case Road::CutoffChange:
    case Road::RepeatRemoved:
    case Road::RepeatRecorded:
        if (!keeps) {
            if (!ask(road, target, change, pointsChanged))
                return Result::Kept;
            asked = true;
        }
        break;
    }
    // The comparison made before asking stays as it was; only the image and prints are taken
    // again.
    if (asked) {
        // The question waited for the operator: the trace may have gone or changed.
        trace = m_store.trace(id);
        if (!trace)
            return Result::Kept;
        image = imageOf(trace);
        prints = printsOf(image);
    }
    QString previousPath;
    // Only Save and AutomaticCopy move the trace, with its repeats, to `target`. `previousPath`
    // lets a failed write move it back (finished).
    const bool moved = (road == Road::Save || road == Road::AutomaticCopy) && trace->getFilePath() != target;
    if (moved) {
        previousPath = trace->getFilePath();
        setFileOf(trace, target);
    }
    enqueue(id, target, image, prints, previousPath);
    // Emitted after enqueue, so the new path's record already holds the image.
    if (moved)
        emit fileChanged(id, target);
    return Result::Queued;
}

// Builds the question from two parts: `differ` says how the file differs, chosen by `change`, and
// the road chooses the title, the closing question and the button texts. Without an ask prompt the
// answer is no, so write returns Kept.
bool TraceFileGate::ask(Road road, const QString& path, TraceFiles::Change change, bool pointsChanged)
{
    if (!m_prompts.ask)
        return false; // without a way to ask, the file stays as it is
    const QString file = shown(path);
    QString title = QStringLiteral("Перезапись файла трассы");
    QString text;
    QString yes = QStringLiteral("Перезаписать");
    QString no = QStringLiteral("Оставить файл как есть");
    QString differ;
    switch (change) {
    case TraceFiles::Change::ChangedOutside:
        differ = QStringLiteral("Файл «%1» изменён другой программой после того, как был прочитан или "
                                "записан здесь.")
                     .arg(file);
        break;
    case TraceFiles::Change::DropsContent:
        differ = QStringLiteral("Файл «%1» содержит строки, которые программа не прочитала (сверх указанного "
                                "в нём числа точек или доп. трасс): при перезаписи они пропадут.")
                     .arg(file);
        break;
    case TraceFiles::Change::UnknownFile:
        differ = QStringLiteral("Файл «%1» содержит не эти точки трассы.").arg(file);
        break;
    case TraceFiles::Change::ChangedByOther: {
        // The entry that wrote it, by the name the list shows ("Деталь (2)").
        const int writer = m_files.known(path).lastEntry;
        const QString by = m_store.trace(writer)
                               ? QStringLiteral("из записи «%1»").arg(listedTraceName(m_store, writer))
                               : QStringLiteral("из другой записи");
        differ =
            QStringLiteral("Файл «%1» открыт в списке трасс ещё раз, и после того, как эта запись списка "
                           "его прочитала или записала, его перезаписали %2: в нём другие точки или другая "
                           "отсечка.")
                .arg(file, by);
        break;
    }
    default:
        differ =
            QStringLiteral("Точки трассы отличаются от записанных в файле «%1» (например, трасса обрезана).")
                .arg(file);
        break;
    }
    switch (road) {
    case Road::Save:
        title = QStringLiteral("Сохранение трассы");
        text = QStringLiteral("Файл «%1» уже существует.").arg(file);
        // On the Save road only these three changes add the difference; for the others it is
        // enough that the file exists.
        if (change == TraceFiles::Change::DropsContent || change == TraceFiles::Change::ChangedOutside ||
            change == TraceFiles::Change::ChangedByOther)
            text += QLatin1Char('\n') + differ;
        text += QStringLiteral("\nЗаменить его?");
        yes = QStringLiteral("Заменить");
        no = QStringLiteral("Отмена");
        break;
    case Road::CutoffChange:
    case Road::AutomaticCopy:
        text = differ + (pointsChanged
                             ? QStringLiteral("\nПерезаписать файл изменёнными точками?")
                             : QStringLiteral("\nПерезаписать файл трассой, как она есть в окне программы?"));
        break;
    case Road::RepeatRemoved:
        text = differ +
               (pointsChanged
                    ? QStringLiteral("\nПерезаписать файл изменёнными точками без удалённой доп. трассы?")
                    : QStringLiteral("\nПерезаписать файл без удалённой доп. трассы?")) +
               QStringLiteral("\nЕсли оставить файл как есть, удалённая доп. трасса останется в нём.");
        break;
    case Road::RepeatRecorded:
        text = differ +
               (pointsChanged
                    ? QStringLiteral("\nПерезаписать файл изменёнными точками вместе с новой доп. трассой?")
                    : QStringLiteral("\nПерезаписать файл вместе с новой доп. трассой?")) +
               QStringLiteral("\nЕсли оставить файл как есть, новая доп. трасса в него не попадёт: "
                              "её можно сохранить командой «Сохранить трассы».");
        break;
    }
    return m_prompts.ask(title, text, yes, no);
}

// Tries base_N.suffix for N = 2, 3 and so on. Example: "/d/part.txt" gives "/d/part_2.txt", then
// "/d/part_3.txt". A candidate is skipped when it exists on disk or already has a generation here,
// that is, when it was written or queued in this run.
QString TraceFileGate::freePath(const QString& path) const
{
    const QFileInfo info(path);
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1_%2%3").arg(base).arg(n).arg(suffix);
        if (!QFileInfo::exists(candidate) && !m_generation.contains(TraceFiles::key(candidate)))
            return candidate;
    }
}

// The record is updated before the task runs, so a write asked right after compares with the
// queued content. `before` and `existed` let finished put back the record and word its message if
// the write fails. `hook` is copied now, so a later change does not reach a task already queued.
void TraceFileGate::enqueue(int id, const QString& path, const TraceFileImage& image,
                            const TraceFiles::SectionPrints& prints, const QString& previousPath)
{
    // What the file will hold counts from now on, so the next write compares with it; a
    // failure puts back what it held before.
    const TraceFiles::Known before = m_files.known(path);
    const bool existed = QFileInfo::exists(path);
    m_files.remember(path, image, {}, &prints);
    const quint64 generation = ++m_generation[TraceFiles::key(path)];
    ++m_pending;
    const std::function<void()> hook = m_hook;
    // The task and the image it writes are announced to the pool thread, the outcome to this
    // object's thread.
    ThreadHandOff::start(&m_pool, [this, hook, id, path, image, generation, before, existed, previousPath] {
        if (hook)
            hook();
        QString reason;
        const bool ok = writeTraceFile(path, image, &reason);
        // What the file holds now, as its bytes: the next write compares the disk with them. No
        // wait for the change time's tick: the identity follows (settleLater).
        const FileFacts facts = ok ? FileBytes::factsOf(path) : FileFacts();
        // The outcome is handed to this object's thread, where the record and the store are used.
        QMetaObject::invokeMethod(this, ThreadHandOff::announced([=] {
                                      finished(id, path, generation, before, existed, previousPath, ok,
                                               reason, facts);
                                  }),
                                  Qt::QueuedConnection);
    });
}

// Every outcome lowers the pending count, which waitForWrites waits on. When a newer write of the
// same path was queued meanwhile, this outcome neither updates the disk facts nor restores the
// record. The file path is moved back only when the trace still points at the path that failed.
void TraceFileGate::finished(int id, const QString& path, quint64 generation, const TraceFiles::Known& before,
                             bool existed, const QString& previousPath, bool ok, const QString& reason,
                             const FileFacts& facts)
{
    --m_pending;
    const bool latest = m_generation.value(TraceFiles::key(path)) == generation;
    if (ok && latest) {
        m_files.setDisk(path, facts);
        // Facts without an identity are checked once more after the change time's tick
        // (settleLater).
        if (facts.known() && !facts.hasIdentity())
            settleLater(path, generation, facts);
    }
    if (!ok) {
        logger.log(LogLevel::ERROR,
                   QStringLiteral("Trace file not written: %1: %2").arg(shown(path), reason).toStdString());
        if (latest)
            m_files.restore(path, before);
        AbstractTrace* trace = m_store.trace(id);
        if (trace && !previousPath.isEmpty() && trace->getFilePath() == path) {
            setFileOf(trace, previousPath);
            emit fileChanged(id, previousPath);
        }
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

// The generation is checked twice: before the pool reads the facts, and again when they arrive.
// The read runs on the single write thread, so it comes after any write already queued. The new
// facts are taken only when they have an identity and their size and fingerprint still match the
// bytes written.
void TraceFileGate::settleLater(const QString& path, quint64 generation, const FileFacts& facts)
{
    const QString key = TraceFiles::key(path);
    QTimer::singleShot(FileBytes::kChangeTickMs + 5, this, [this, path, key, generation, facts] {
        if (m_generation.value(key) != generation)
            return; // written again meanwhile
        ThreadHandOff::start(&m_pool, [this, path, key, generation, facts] {
            const FileFacts now = FileBytes::factsOf(path);
            QMetaObject::invokeMethod(this,
                                      ThreadHandOff::announced([this, path, key, generation, facts, now] {
                                          // Still the bytes written, and nothing written since.
                                          if (m_generation.value(key) == generation && now.hasIdentity() &&
                                              now.size == facts.size && now.fingerprint == facts.fingerprint)
                                              m_files.setDisk(path, now);
                                      }),
                                      Qt::QueuedConnection);
        });
    });
}

// The warnings go to the log. The ask prompt is left empty, so any question during the wait is
// answered no. The quiet prompts stay in place after the wait.
void TraceFileGate::finishQuietly()
{
    Prompts quiet;
    quiet.warning = [](const QString& title, const QString& text) {
        logger.log(LogLevel::ERROR, (title + QStringLiteral(": ") + text).toStdString());
    };
    m_prompts = quiet;
    waitForWrites();
}

// Each round waits for the pool and then delivers this object's posted outcomes, which lower
// m_pending. The loop ends only when the count reaches zero.
void TraceFileGate::waitForWrites()
{
    while (m_pending > 0) {
        m_pool.waitForDone();
        QCoreApplication::sendPostedEvents(this);
    }
}
