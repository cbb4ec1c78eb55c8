/*
 * Lists inspector names (mode 1) or consoles (mode 0) from the Settings store as editable entries.
 * Each entry carries two roles: the name it had when loaded and its last accepted name.
 * keepNameUnique reacts to every item change, keeping names non-empty and distinct; m_fixingName
 * silences it while the code itself sets text or data. On OK, the accept handler for the mode
 * saves the list. The current inspector or console follows its entry's original name to the new
 * name, and console calibrations move with their consoles.
 */
#include "usersdialog.h"
#include "ui_usersdialog.h"

#include "consolecalibration.h"
#include "prompts.h"
#include "settings.h"
#include "shellservices.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

namespace
{

// The name an entry had when the dialog opened, kept on the entry itself: a map keyed by entry
// addresses would hand a deleted entry's name (and calibration) to a new entry made at the
// same address.
constexpr int originalNameRole = Qt::UserRole + 1;
// The name the entry had after its last edit: an emptied name takes it back.
constexpr int lastNameRole = Qt::UserRole + 2;

} // namespace

// Appends the lowest free number to the base. With "B" and {"B", "B1"} taken, this tries "B1" and
// then returns "B2"; a free base is returned as is.
QString uniqueListName(const QString& base, const QStringList& taken)
{
    QString name = base;
    for (int n = 1; taken.contains(name); ++n)
        name = base + QString::number(n);
    return name;
}

UsersDialog::UsersDialog(int mode, TraceLookup traces, QWidget* parent)
    : QDialog(parent), ui(new Ui::UsersDialog), m_mode(mode), m_traces(std::move(traces))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("UsersDialog"));
    ui->setupUi(this);
    connect(ui->listWidget, &QListWidget::customContextMenuRequested, this, &UsersDialog::showContextMenu);
    connect(ui->listWidget, &QListWidget::itemChanged, this, &UsersDialog::keepNameUnique);
    // Any other mode fills nothing and connects no accept handler, so OK saves nothing.
    if (mode == 0) {
        // Only console mode has a calibrate action, and it is owned by the dialog so it outlives
        // each context menu.
        m_calibrateAction = new QAction(QStringLiteral("Откалибровать"), this);
        connect(m_calibrateAction, &QAction::triggered, this, &UsersDialog::calibrateSelectedConsole);
        fillConsoles();
    } else if (mode == 1) {
        fillControllers();
    }
}

UsersDialog::~UsersDialog()
{
    delete ui;
}

QString UsersDialog::newEntryName() const
{
    return m_mode == 0 ? QStringLiteral("Новая консоль") : QStringLiteral("Новый контролёр");
}

QListWidgetItem* UsersDialog::appendEditableItem(const QString& name)
{
    // Creating the item in the list and setting its flags and data emit itemChanged; the flag
    // keeps keepNameUnique from renaming the entry while it is being built.
    m_fixingName = true;
    auto* item = new QListWidgetItem(name, ui->listWidget);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setData(lastNameRole, name);
    m_fixingName = false;
    return item;
}

void UsersDialog::addListItem(const QString& name)
{
    QListWidgetItem* item = appendEditableItem(name);
    m_fixingName = true;
    // Only entries loaded from the store get an original name; entries added in the dialog have
    // none.
    item->setData(originalNameRole, name);
    m_fixingName = false;
}

void UsersDialog::keepNameUnique(QListWidgetItem* changed)
{
    // Ignores the changes the dialog makes itself, including the setText below, which would
    // otherwise re-enter this handler.
    if (m_fixingName || !changed)
        return;
    QStringList others;
    for (int i = 0; i < ui->listWidget->count(); ++i)
        if (ui->listWidget->item(i) != changed)
            others << ui->listWidget->item(i)->text();
    // An emptied name takes back the one the entry had (an entry never had an empty name from
    // an edit, so only a blank name read from the file falls back to the new-entry name), and
    // a renamed entry never takes a name another entry has ("B" next to "B" becomes "B1").
    QString base = changed->text();
    if (base.trimmed().isEmpty())
        base = changed->data(lastNameRole).toString();
    if (base.trimmed().isEmpty())
        base = newEntryName();
    const QString unique = uniqueListName(base, others);
    m_fixingName = true;
    // The text is set only when it differs, but the last name is always updated, so the next
    // emptied edit falls back to this name.
    if (unique != changed->text())
        changed->setText(unique);
    changed->setData(lastNameRole, unique);
    m_fixingName = false;
}

void UsersDialog::fillControllers()
{
    for (const QString& name : Settings::instance().controllers)
        addListItem(name);
    connect(ui->addPushButton, &QPushButton::released, this, &UsersDialog::addController);
    connect(this, &QDialog::accepted, this, &UsersDialog::acceptControllers);
}

void UsersDialog::fillConsoles()
{
    setWindowTitle(QStringLiteral("Консоли"));
    ui->addPushButton->hide();
    for (const QString& name : Settings::instance().consoles)
        addListItem(name);
    connect(this, &QDialog::accepted, this, &UsersDialog::acceptConsoles);
}

void UsersDialog::addController()
{
    QStringList taken;
    for (int i = 0; i < ui->listWidget->count(); ++i)
        taken << ui->listWidget->item(i)->text();
    // The new entry gets the first free name, e.g. "Новый контролёр1" when the plain name is
    // taken, and opens at once for editing.
    QListWidgetItem* item = appendEditableItem(uniqueListName(newEntryName(), taken));
    ui->listWidget->setCurrentItem(item);
    ui->listWidget->editItem(item);
}

void UsersDialog::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Delete) {
        // With no current row, takeItem(-1) returns null and deleting it does nothing. The key is
        // consumed either way and never reaches QDialog.
        delete ui->listWidget->takeItem(ui->listWidget->currentRow());
        return;
    }
    QDialog::keyPressEvent(e);
}

void UsersDialog::acceptControllers()
{
    QStringList names;
    QStringList originals;
    for (int i = 0; i < ui->listWidget->count(); ++i) {
        const QListWidgetItem* item = ui->listWidget->item(i);
        names << item->text();
        const QVariant original = item->data(originalNameRole);
        // Entries added in the dialog get a null original name, which the loop below skips, so
        // they can never be taken for the current inspector.
        originals << (original.isValid() ? original.toString() : QString());
    }
    Settings::instance().changeAndSave([&](Settings& s) {
        s.controllers = names;
        // The first entry whose original name was the current inspector hands over its present
        // name.
        for (int i = 0; i < names.size(); ++i)
            if (!originals[i].isNull() && originals[i] == s.current_controller_name) {
                s.current_controller_name = names[i];
                break;
            }
        // An empty list resets the current inspector to "No name".
        if (s.controllers.isEmpty())
            s.current_controller_name = QStringLiteral("No name");
    });
}

void UsersDialog::acceptConsoles()
{
    QStringList names;
    QStringList olds;
    for (int i = 0; i < ui->listWidget->count(); ++i) {
        const QListWidgetItem* item = ui->listWidget->item(i);
        const QVariant original = item->data(originalNameRole);
        names << item->text();
        // Entries added in the dialog use their own text as the old name, so they pick up a stored
        // calibration only if one exists under that text.
        olds << (original.isValid() ? original.toString() : item->text());
    }
    Settings::instance().changeAndSave([&](Settings& s) {
        // Copied before clearing, so each calibration can be looked up by its entry's old name.
        const QMap<QString, QVector<double>> previous = s.consoleCalibrations;
        const QString current = s.current_console;
        s.consoles = names;
        s.consoleCalibrations.clear();
        for (int i = 0; i < names.size(); ++i) {
            if (olds[i] == current)
                s.current_console = names[i];
            // Every listed console keeps a complete vector, so the settings file stays consistent.
            s.consoleCalibrations[names[i]] = previous.value(olds[i], defaultConsoleCalibration());
        }
        // An empty list resets the current console to "No console".
        if (s.consoles.isEmpty())
            s.current_console = QStringLiteral("No console");
    });
}

void UsersDialog::calibrateSelectedConsole()
{
    const QList<QListWidgetItem*> selected = ui->listWidget->selectedItems();
    if (selected.isEmpty())
        return;
    const QString name = selected.first()->text();
    // Asked at click time, so traces the profile window deleted meanwhile are not passed on.
    const QList<TraceRef> traces = m_traces ? m_traces() : QList<TraceRef>();
    if (traces.isEmpty()) {
        prompts().warning(
            this, QStringLiteral("Ошибка"),
            QStringLiteral("Нет трассы для калибровки. Откройте или запишите хотя бы одну трассу"));
        return;
    }
    // The choice of console and its calibration are put in memory only, without a save.
    Settings::instance().changeUnsaved([&](Settings& s) {
        s.current_console = name;
        applyConsoleCalibration(s, name);
    });
    // Without a calibration service, the current console is changed but no window opens.
    if (shellServices().openContourCalibration)
        shellServices().openContourCalibration(this, traces);
}

QList<QAction*> UsersDialog::contextMenuActions(const QPoint& pos)
{
    QList<QAction*> actions;
    // With no entry under the cursor the list is empty, and showContextMenu then shows no menu.
    if (!ui->listWidget->itemAt(pos))
        return actions;
    if (m_calibrateAction)
        actions << m_calibrateAction;
    // Rename and remove are made anew for each menu and parented to the list until showContextMenu
    // releases them.
    auto* rename = new QAction(QStringLiteral("Переименовать"), ui->listWidget);
    connect(rename, &QAction::triggered, this, [this] {
        for (QListWidgetItem* item : ui->listWidget->selectedItems())
            ui->listWidget->editItem(item);
    });
    auto* remove = new QAction(QStringLiteral("Удалить"), ui->listWidget);
    connect(remove, &QAction::triggered, this,
            [this] { delete ui->listWidget->takeItem(ui->listWidget->currentRow()); });
    actions << rename << remove;
    return actions;
}

void UsersDialog::showContextMenu(const QPoint& pos)
{
    const QList<QAction*> actions = contextMenuActions(pos);
    if (actions.isEmpty())
        return;
    QMenu menu(this);
    menu.addActions(actions);
    menu.exec(ui->listWidget->viewport()->mapToGlobal(pos));
    // Each menu's own actions are released once the menu closes; the dialog's calibrate action is
    // kept for the next menu.
    for (QAction* a : actions)
        if (a != m_calibrateAction)
            a->deleteLater();
}
