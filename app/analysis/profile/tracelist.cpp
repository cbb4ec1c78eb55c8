#include "tracelist.h"

#include "abstracttrace.h"
#include "constants.h"
#include "joindialog.h"
#include "logger.h"
#include "paramjobs.h"
#include "paramsdialog.h"
#include "profilesession.h"
#include "profiletrace.h"
#include "settings.h"
#include "tracejoin.h"
#include "tracelistrules.h"
#include "tracestore.h"
#include "ui_tracelist.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace
{

// The trace id stored in an entry; -1 when the entry carries none.
int entryId(const QTreeWidgetItem* entry)
{
    if (!entry)
        return -1;
    bool ok = false;
    const int id = entry->data(0, Qt::UserRole).toInt(&ok);
    return ok ? id : -1;
}

// The width a value gets in one line: a plain value with its unit ("0.0000 мкм"), so that the
// window still fits a 1024 px screen.
int valueLineWidth(const QFontMetrics& metrics)
{
    return metrics.horizontalAdvance(QStringLiteral("0.0000 мкм"));
}

// A value in lines no wider than `width` where it can be broken: after the "±", before the
// spread's "(" and at a space (the one before the unit, those of a message) ("0.641±0.116(18.11%) мкм" reads
// "0.641±0.116", "(18.11%) мкм" where that fits); a part that cannot be broken keeps its line.
// The lines are joined by line separators, as an item view draws them.
QString wrappedValue(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QChar plusMinus(0x00B1);
    QStringList lines;
    QString line;
    for (int i = 0; i < text.size();) {
        // The next part: up to the next "(" or space, or past the next "±".
        int end = i + 1;
        while (end < text.size() && text.at(end) != QLatin1Char('(') && text.at(end) != QLatin1Char(' ') &&
               text.at(end - 1) != plusMinus)
            ++end;
        const QString part = text.mid(i, end - i);
        const QString joined = line + part;
        if (line.isEmpty() || metrics.horizontalAdvance(joined) <= width) {
            line = joined;
        } else {
            lines << line;
            line = part.startsWith(QLatin1Char(' ')) ? part.mid(1) : part;
        }
        i = end;
    }
    lines << line;
    return lines.join(QChar::LineSeparator);
}

// The room a value's text has in the value column: the column's width less the cell's margins
// on either side of its text (as the style lays it out), and never less than a plain value
// with its unit.
int valueRoom(const QTreeWidget* table, const QFontMetrics& metrics)
{
    const int textMargins =
        2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    return std::max(valueLineWidth(metrics), table->columnWidth(1) - textMargins);
}

// Draws a value of the parameter table (a number or a message) whole, broken over further lines
// only where the value column cannot hold it in one; the item's text stays as the trace gives it.
class ParamValueDelegate : public QStyledItemDelegate
{
public:
    explicit ParamValueDelegate(QTreeWidget* table) : QStyledItemDelegate(table), m_table(table) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == 1 && !option->text.isEmpty())
            option->text =
                wrappedValue(option->text, option->fontMetrics, valueRoom(m_table, option->fontMetrics));
    }

private:
    QTreeWidget* m_table;
};

// The parameter table at least as wide as its names and its values need where they break at
// every place they can: a value is read whole with its unit, the mean-and-spread form of a
// trace with repeats ("0.641±0.116(18.11%) мкм", the unit telling µm from degrees) over as
// many lines as its column needs, in one where the panel gives it the room; a longer message
// ("Недостаточная длина измерения") breaks at its spaces the same way (and is read whole in
// its tool tip too). So the window still fits a 1024 px screen, and a wider one shows every
// value on one line.
void fitParameterTable(QTreeWidget* table)
{
    table->resizeColumnToContents(0);
    const QFontMetrics metrics = table->fontMetrics();
    const int lineWidth = valueLineWidth(metrics);
    int widest = 0;
    for (int i = 0; i < table->topLevelItemCount(); ++i) {
        const QString text = table->topLevelItem(i)->text(1);
        for (const QString& line : wrappedValue(text, metrics, lineWidth).split(QChar::LineSeparator))
            widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    const int cellMargins = 16;
    const int scrollBar = table->verticalScrollBar()->sizeHint().width();
    table->setMinimumWidth(table->columnWidth(0) + widest + cellMargins + scrollBar +
                           2 * table->frameWidth());
    // The rows' heights follow the value column's width.
    table->doItemsLayout();
}

// The tree shows one column, often narrower than a name ("Деталь_2025_08_15_14_03_07" at
// 1024x768): the entry's tool tip gives the whole name and, below it, the creation date.
void showEntryToolTip(QTreeWidgetItem* entry)
{
    const QString date = entry->text(1);
    entry->setToolTip(0, date.isEmpty() ? entry->text(0) : entry->text(0) + QLatin1Char('\n') + date);
}

const ProfileTrace* asProfile(const AbstractTrace* trace)
{
    return dynamic_cast<const ProfileTrace*>(trace);
}

// The profile traces of the store, in id order.
QVector<const ProfileTrace*> profileTraces(const TraceStore& store)
{
    QVector<const ProfileTrace*> result;
    for (const AbstractTrace* t : store.traces()) {
        if (!isProfileTraceType(t->getType()))
            continue;
        if (const ProfileTrace* trace = asProfile(t))
            result.append(trace);
    }
    return result;
}

} // namespace

TraceList::TraceList(QWidget* parent)
    : QWidget(parent), ui(new Ui::traceList), m_prompts(TraceListPrompts::standard())
{
    ui->setupUi(this);
    ui->tracesListTreeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->tracesListTreeWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->tracesListTreeWidget->setFont(plotFont);
    // A long name keeps its start and its end (a date, a number) in sight.
    ui->tracesListTreeWidget->setTextElideMode(Qt::ElideMiddle);
    fitEntries();
    ui->paramsListTreeWidget->setHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Значение")});
    ui->paramsListTreeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->paramsListTreeWidget->setItemDelegate(new ParamValueDelegate(ui->paramsListTreeWidget));
    // A wider or narrower value column breaks the values anew: the rows take their new heights.
    connect(ui->paramsListTreeWidget->header(), &QHeaderView::sectionResized, this,
            [table = ui->paramsListTreeWidget](int column) {
                if (column == 1)
                    table->doItemsLayout();
            });
    setInfoVisible(false);

    connect(ui->tracesListTreeWidget, &QTreeWidget::customContextMenuRequested, this,
            &TraceList::onTraceMenu);
    connect(ui->tracesListTreeWidget, &QTreeWidget::itemSelectionChanged, this,
            &TraceList::onSelectionChanged);
    connect(ui->tracesListTreeWidget, &QTreeWidget::itemChanged, this, &TraceList::onItemChanged);
    connect(ui->paramsListTreeWidget, &QTreeWidget::customContextMenuRequested, this,
            &TraceList::onParamsMenu);
    connect(ui->filterComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TraceList::onCutoffChosen);
}

TraceList::~TraceList()
{
    // The entries go with the form; no signal of theirs may reach a half-destroyed list.
    ui->tracesListTreeWidget->blockSignals(true);
    delete ui;
}

void TraceList::setSession(ProfileSession* session)
{
    if (m_session)
        disconnect(&m_session->paramJobs(), nullptr, this, nullptr);
    m_session = session;
    if (m_session)
        connect(&m_session->paramJobs(), &ParamJobs::done, this, &TraceList::onParamsDone);
}

const AbstractTrace* TraceList::traceOf(int id) const
{
    return m_session ? m_session->store().trace(id) : nullptr;
}

bool TraceList::isReading(int id) const
{
    return m_session && id >= 0 && m_session->store().readingId() == id;
}

QTreeWidgetItem* TraceList::createTraceItem(const AbstractTrace* trace, const QString& name, bool checked)
{
    auto* entry = new QTreeWidgetItem();
    entry->setText(0, name);
    entry->setData(0, Qt::UserRole, trace ? trace->id : -1);
    entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
    entry->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    entry->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    entry->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    if (trace)
        entry->setText(1, QString::fromStdString(trace->creationDateString()));
    showEntryToolTip(entry);
    return entry;
}

void TraceList::addMainTrace(const AbstractTrace* trace)
{
    if (!trace)
        return;
    QTreeWidgetItem* entry = createTraceItem(trace, mainTraceEntryName(trace->getFilePath()), true);
    ui->tracesListTreeWidget->addTopLevelItem(entry);
    nameMainEntries();
    logger.log(LogLevel::INFO, "End of adding new trace");
}

bool TraceList::listAgain(const AbstractTrace* trace)
{
    if (!trace || findEntry(trace->id))
        return false;
    auto* profile = dynamic_cast<const ProfileTrace*>(trace);
    auto* parent = profile ? dynamic_cast<const ProfileTrace*>(profile->parent()) : nullptr;
    QTreeWidgetItem* parentEntry = parent ? findEntry(parent->id) : nullptr;
    if (trace->getType() == AT_ADDITIONAL_TRACE && parent && parentEntry) {
        if (m_session)
            m_session->joinGroup(parent->id, trace->id);
        parentEntry->addChild(
            createTraceItem(trace, additionalTraceEntryName(parentEntry->childCount()), true));
        fitEntries();
    } else {
        addMainTrace(trace);
    }
    return true;
}

void TraceList::addAdditionalTrace(const AbstractTrace* trace, bool unchecked)
{
    if (!trace)
        return;
    QTreeWidget* tree = ui->tracesListTreeWidget;
    auto* profile = dynamic_cast<const ProfileTrace*>(trace);
    QTreeWidgetItem* parentEntry = profile && profile->parent() ? findEntry(profile->parent()->id) : nullptr;
    if (parentEntry && parentEntry->parent())
        parentEntry = nullptr;
    if (!parentEntry && tree->topLevelItemCount() > 0) {
        QTreeWidgetItem* last = tree->topLevelItem(tree->topLevelItemCount() - 1);
        const AbstractTrace* lastTrace = traceOf(entryId(last));
        if (!lastTrace || lastTrace->getType() != AT_ADDITIONAL_TRACE)
            parentEntry = last;
    }
    const int childCount = parentEntry ? parentEntry->childCount() : 0;
    QTreeWidgetItem* entry = createTraceItem(trace, additionalTraceEntryName(childCount), !unchecked);
    if (parentEntry) {
        parentEntry->addChild(entry);
        fitEntries();
        if (!unchecked && m_session)
            m_session->joinGroup(entryId(parentEntry), trace->id);
    } else {
        // Without a main entry the trace is listed on its own.
        tree->addTopLevelItem(entry);
    }
}

void TraceList::onItemChanged(QTreeWidgetItem* entry, int column)
{
    if (column != 0)
        return;
    const int id = entryId(entry);
    if (id < 0)
        return;
    emit setGraphVisible(id, entry->checkState(0) == Qt::Checked);
}

void TraceList::uncheckProfileTraces()
{
    QTreeWidget* tree = ui->tracesListTreeWidget;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        const AbstractTrace* trace = traceOf(entryId(top));
        if (trace && trace->getType() == AT_PROFILE)
            top->setCheckState(0, Qt::Unchecked);
        for (int c = 0; c < top->childCount(); ++c) {
            QTreeWidgetItem* child = top->child(c);
            if (traceOf(entryId(child)))
                child->setCheckState(0, Qt::Unchecked);
        }
    }
}

void TraceList::dropShortcut(QShortcut* shortcut)
{
    // The shortcut may be the one whose activated signal is being delivered right now: it is
    // switched off at once and deleted once control is back in the event loop.
    shortcut->setEnabled(false);
    shortcut->deleteLater();
}

void TraceList::onSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = ui->tracesListTreeWidget->selectedItems();
    if (selected.isEmpty()) {
        if (m_session)
            m_session->select(-1);
        setInfoVisible(false);
    }
    const QList<int> ids = m_session ? m_session->store().ids() : QList<int>();
    for (int other : ids) {
        emit setGraphSelected(other, false);
        if (!deleteShortcuts.isEmpty())
            dropShortcut(deleteShortcuts.takeFirst());
    }
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* entry = selected.first();
    const int id = entryId(entry);
    const AbstractTrace* trace = traceOf(id);
    if (!trace)
        return;
    m_session->select(id);
    if (isReading(id)) {
        entry->setSelected(false);
        return;
    }
    if (isProfileTraceType(trace->getType()))
        showTraceInfo(id);
    emit setGraphSelected(id, true);

    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Delete), this, nullptr, nullptr, Qt::WindowShortcut);
    deleteShortcuts.append(shortcut);
    connect(shortcut, &QShortcut::activated, this, [this, id]() {
        // The entry is looked up again: it may have gone since the shortcut was made.
        if (QTreeWidgetItem* e = findEntry(id))
            removeTraceItem(e, id);
    });
}

void TraceList::fitEntries()
{
    // Repeats are told apart by their entry names alone: the list is always wide enough to show
    // a repeat's name whole ("Доп. трасса 10"), with or without repeats listed, so the window
    // keeps its width when they come; a longer name is cut in the middle, whole in its tool tip.
    QTreeWidget* tree = ui->tracesListTreeWidget;
    const int name = tree->fontMetrics().horizontalAdvance(additionalTraceEntryName(9));
    const int indicator = tree->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, tree);
    const int margins = 16;
    tree->setMinimumWidth(2 * tree->indentation() + indicator + name + margins + 2 * tree->frameWidth());
}

QTreeWidgetItem* TraceList::findEntry(int id) const
{
    QTreeWidget* tree = ui->tracesListTreeWidget;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        if (entryId(top) == id)
            return top;
        for (int c = 0; c < top->childCount(); ++c)
            if (entryId(top->child(c)) == id)
                return top->child(c);
    }
    return nullptr;
}

void TraceList::setEntryName(int id, const QString& name)
{
    if (QTreeWidgetItem* entry = findEntry(id)) {
        entry->setText(0, name);
        // A file's reader sets the trace's creation date only after its entry was made.
        if (const AbstractTrace* trace = traceOf(id))
            entry->setText(1, QString::fromStdString(trace->creationDateString()));
        showEntryToolTip(entry);
    }
}

void TraceList::nameMainEntries()
{
    if (!m_session)
        return;
    QTreeWidget* tree = ui->tracesListTreeWidget;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const int id = entryId(tree->topLevelItem(i));
        const AbstractTrace* trace = traceOf(id);
        if (trace && trace->getType() != AT_ADDITIONAL_TRACE)
            setEntryName(id, listedTraceName(m_session->store(), id));
    }
}

void TraceList::focusEntries()
{
    ui->tracesListTreeWidget->setFocus(Qt::OtherFocusReason);
}

void TraceList::selectTrace(int id)
{
    QTreeWidgetItem* entry = findEntry(id);
    if (!entry)
        return;
    QTreeWidget* tree = ui->tracesListTreeWidget;
    tree->clearSelection();
    tree->setCurrentItem(entry);
    entry->setSelected(true);
    tree->scrollToItem(entry);
}

void TraceList::setInfoVisible(bool visible)
{
    ui->filterLabel->setVisible(visible);
    ui->filterComboBox->setVisible(visible);
    ui->speedLable->setVisible(visible);
    ui->speedValueLable->setVisible(visible);
    ui->traceLenghtLabel->setVisible(visible);
    ui->traceLengthValuLabel->setVisible(visible);
    ui->paramsListTreeWidget->setVisible(visible);
}

void TraceList::showTraceInfo(int id)
{
    const ProfileTrace* trace = asProfile(traceOf(id));
    if (!trace)
        return;
    ui->paramsListTreeWidget->clear();
    setInfoVisible(true);
    ui->speedValueLable->setText(speedText(trace->speed));

    {
        const QSignalBlocker block(ui->filterComboBox);
        ui->filterComboBox->setCurrentIndex(cutoffIndexOf(trace->filter));
    }

    // A trace without points (a file that failed to open) has no length to show.
    ui->traceLengthValuLabel->setText(
        traceLengthText(traceLengthOf(trace->rawCopy()), Settings::instance().axis_unit));

    // The values of a trace still being read are not computed yet; those of a long trace are
    // computed away from the window's thread when they are not at hand (the session decides).
    bool values = !isReading(trace->id);
    if (values && m_session->computeParamsAway(id))
        values = false;
    const Settings& settings = Settings::instance();
    for (int i = 0; i < settings.enabled_params_count; ++i) {
        const QString name = settings.enabledParams.value(i);
        auto* row = new QTreeWidgetItem();
        row->setText(0, name);
        row->setText(1, values ? m_session->paramText(id, name) : QString());
        row->setToolTip(0, row->text(0));
        row->setToolTip(1, row->text(1));
        ui->paramsListTreeWidget->addTopLevelItem(row);
    }
    fitParameterTable(ui->paramsListTreeWidget);
    if (values)
        emit parametersShown(id);
}

void TraceList::onParamsDone(int id, bool newest)
{
    // Shown when that trace is still the one shown and no later computation was asked for.
    if (newest && m_session && m_session->store().selectedId() == id && traceOf(id))
        showTraceInfo(id);
}

void TraceList::onCutoffChosen(int index)
{
    const ProfileTrace* trace = m_session ? asProfile(m_session->store().selected()) : nullptr;
    if (!trace || !isProfileTraceType(trace->getType()) || index < 0 || index >= cutoffLengths.size())
        return;
    const int id = trace->id;
    // The session's gate sets the cut-off and writes the file the trace lives in (its parent's
    // for a repeat), asking first when needed: the trace is looked up again afterwards.
    m_session->setCutoff(id, cutoffLengths[index]);
    trace = asProfile(traceOf(id));
    if (!trace)
        return;
    showTraceInfo(trace->id);
    emit fileterChanged();
}

void TraceList::showParamsAgain()
{
    if (!m_session)
        return;
    for (const ProfileTrace* trace : profileTraces(m_session->store()))
        if (trace->id == m_session->store().selectedId())
            showTraceInfo(trace->id);
}

void TraceList::applySettings()
{
    showParamsAgain();
}

void TraceList::setMedianFilter(bool enabled, int window)
{
    if (m_session)
        m_session->setMedian(enabled, window);
    showParamsAgain();
}

void TraceList::onTraceMenu(const QPoint& pos)
{
    QTreeWidgetItem* entry = ui->tracesListTreeWidget->itemAt(pos);
    const int id = entryId(entry);
    if (!entry || !traceOf(id) || isReading(id))
        return;

    QList<int> types;
    for (const AbstractTrace* t : m_session->store().traces())
        types.append(t->getType());

    QMenu menu(this);
    for (TraceMenuEntry e : traceMenuEntries(types)) {
        QAction* action = menu.addAction(traceMenuEntryText(e));
        switch (e) {
        case TraceMenuEntry::Remove:
            connect(action, &QAction::triggered, this, [this, id]() {
                if (QTreeWidgetItem* found = findEntry(id))
                    removeTraceItem(found, id);
            });
            break;
        case TraceMenuEntry::ShowFile:
            connect(action, &QAction::triggered, this, [this, id]() { showTraceFile(id); });
            break;
        case TraceMenuEntry::Join:
            connect(action, &QAction::triggered, this, [this, id]() { showJoinDialog(id); });
            break;
        }
    }
    m_prompts.execMenu(&menu, ui->tracesListTreeWidget->viewport()->mapToGlobal(pos));
}

void TraceList::onParamsMenu(const QPoint& pos)
{
    if (!ui->paramsListTreeWidget->itemAt(pos))
        return;
    QMenu menu(this);
    QAction* choose = menu.addAction(QStringLiteral("Отображённые параметры"));
    connect(choose, &QAction::triggered, this, [this]() {
        auto* dialog = new ParamsDialog(this);
        dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        m_prompts.execDialog(dialog);
        delete dialog;
    });
    m_prompts.execMenu(&menu, ui->paramsListTreeWidget->viewport()->mapToGlobal(pos));
    showParamsAgain();
}

void TraceList::showTraceFile(int id)
{
    const AbstractTrace* trace = traceOf(id);
    if (!trace)
        return;
    const QString path = trace->getFilePath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    if (!m_prompts.showInFileManager(path))
        m_prompts.warning(this, QStringLiteral("Ошибка"),
                          QStringLiteral("Не удалось открыть файловый менеджер. Файл трассы:\n") +
                              QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

void TraceList::removeTraceItem(QTreeWidgetItem* entry, int id)
{
    if (!entry)
        return;
    // The check may open a box: the entry is found again afterwards, by id.
    auto allowed = [this, &entry, id]() {
        if (!m_removalCheck)
            return true;
        if (!m_removalCheck(id))
            return false;
        entry = findEntry(id);
        return entry && traceOf(id);
    };

    if (entry->parent()) {
        logger.log(LogLevel::INFO, "Remove additional trace with ID " + std::to_string(id + 1));
        if (!traceOf(id) || !allowed())
            return;
        QTreeWidgetItem* parentEntry = entry->parent();
        if (!parentEntry)
            return;
        m_session->leaveGroup(entryId(parentEntry), id);
        parentEntry->removeChild(entry);
        delete entry;
        // The parent stays listed while the receiver handles the signal: it rewrites the
        // parent's file without this repeat.
        emit traceDeleted(id);
        return;
    }

    logger.log(LogLevel::INFO, "Remove main trace with ID " + std::to_string(id + 1));
    const bool listed = traceOf(id) != nullptr;
    // A refused removal changes nothing: neither the trace nor its repeats leave.
    if (listed && !allowed())
        return;
    // The main entry leaves the tree before its repeats' signals: while the receiver handles
    // them the main trace counts as being removed, and its file is left as it is.
    QTreeWidget* tree = ui->tracesListTreeWidget;
    const int index = tree->indexOfTopLevelItem(entry);
    if (index >= 0)
        tree->takeTopLevelItem(index);
    const QList<QTreeWidgetItem*> children = entry->takeChildren();
    for (QTreeWidgetItem* child : children) {
        const int childId = entryId(child);
        if (traceOf(childId))
            emit traceDeleted(childId);
    }
    qDeleteAll(children);
    if (listed)
        emit traceDeleted(id);
    if (index >= 0)
        delete entry;
    nameMainEntries();
}

void TraceList::removeTrace(const AbstractTrace* trace)
{
    if (!trace || traceOf(trace->id) != trace)
        return;
    if (QTreeWidgetItem* entry = findEntry(trace->id))
        removeTraceItem(entry, trace->id);
}

void TraceList::showJoinDialog(int leftId)
{
    if (!traceOf(leftId))
        return;
    QMap<int, int> types;
    const QMap<int, const AbstractTrace*>& traces = m_session->store().traces();
    for (auto it = traces.cbegin(); it != traces.cend(); ++it)
        types.insert(it.key(), it.value()->getType());

    JoinDialog dialog(
        joinCandidates(types, leftId), m_prompts, [this](int id) { return traceOf(id) != nullptr; },
        [this, leftId](int rightId, double overlapMm) {
            const AbstractTrace* left = traceOf(leftId);
            const AbstractTrace* right = traceOf(rightId);
            return left && right && joinTraces(left, right, overlapMm);
        },
        this);
    m_prompts.execDialog(&dialog);
}

bool TraceList::joinTraces(const AbstractTrace* left, const AbstractTrace* right, double overlapMm)
{
    if (!left || !right || left == right)
        return false;
    // The columns are copied one trace at a time, and both locked views are released before
    // anything is emitted: the receivers delete these traces.
    TraceData l, r;
    {
        ConstTraceDataView view = left->getData();
        l = *view;
    }
    {
        ConstTraceDataView view = right->getData();
        r = *view;
    }
    TraceJoin::Result result = TraceJoin::join(l, r, overlapMm);
    if (!result.ok) {
        m_prompts.warning(this, QStringLiteral("Ошибка"), result.error);
        return false;
    }
    const int leftId = left->id, rightId = right->id;
    emit createTrace(result.joined);
    // By id: the receivers may have deleted either trace meanwhile.
    if (const AbstractTrace* r = traceOf(rightId))
        removeTrace(r);
    if (const AbstractTrace* l = traceOf(leftId))
        removeTrace(l);
    return true;
}
