/*
 * Fills two list widgets from the settings' shown and hidden parameter maps, which are keyed by
 * position and come with counts. The arrow buttons move the selected names between the lists. Ок
 * runs both lists through completeParamLists and writes them back as fresh position maps with
 * their sizes as counts, then saves. Отмена only rejects, so the settings stay as they were.
 */
#include "paramsdialog.h"

#include "paramsdialoglists.h"
#include "settings.h"
#include "ui_paramsdialog.h"

#include <QListWidget>

namespace
{

// Moves the selected items of `from`, in the order the list reports them, to the end of `to`.
void moveSelected(QListWidget* from, QListWidget* to)
{
    // The selection is copied before anything is taken, and each item's row is looked up again on
    // every pass because earlier takes shift the rows. For example, with rows 1 and 3 selected,
    // taking row 1 moves the second item to row 2, and row() finds it there.
    const QList<QListWidgetItem*> items = from->selectedItems();
    for (QListWidgetItem* item : items) {
        QListWidgetItem* taken = from->takeItem(from->row(item));
        // row() gives -1 for an item no longer in the list, and takeItem then returns null, so
        // nothing is added.
        if (taken)
            to->addItem(taken);
    }
}

QStringList texts(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names.append(list->item(i)->text());
    return names;
}

} // namespace

ParamsDialog::ParamsDialog(QWidget* parent) : QDialog(parent), ui(new Ui::ParamsDialog)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Настройки"));
    const Settings& settings = Settings::instance();
    // Only keys 0 … count − 1 are read, so a map entry beyond the stored count is not shown.
    ui->enabledList->addItems(paramNamesInOrder(settings.enabledParams, settings.enabled_params_count));
    ui->disabledList->addItems(paramNamesInOrder(settings.disabledParams, settings.disabled_params_count));

    connect(ui->toDisabledPushButton, &QPushButton::clicked, this, &ParamsDialog::moveToDisabled);
    connect(ui->toEnabledPushButton, &QPushButton::clicked, this, &ParamsDialog::moveToEnabled);
    connect(ui->okPushButton, &QPushButton::released, this, &ParamsDialog::acceptLists);
    connect(ui->cancelPushButton, &QPushButton::clicked, this, &QDialog::reject);
}

ParamsDialog::~ParamsDialog()
{
    delete ui;
}

QListWidget* ParamsDialog::enabledList() const
{
    return ui->enabledList;
}
QListWidget* ParamsDialog::disabledList() const
{
    return ui->disabledList;
}
QPushButton* ParamsDialog::okButton() const
{
    return ui->okPushButton;
}
QPushButton* ParamsDialog::cancelButton() const
{
    return ui->cancelPushButton;
}
QPushButton* ParamsDialog::toDisabledButton() const
{
    return ui->toDisabledPushButton;
}
QPushButton* ParamsDialog::toEnabledButton() const
{
    return ui->toEnabledPushButton;
}

void ParamsDialog::moveToDisabled()
{
    moveSelected(ui->enabledList, ui->disabledList);
}

void ParamsDialog::moveToEnabled()
{
    moveSelected(ui->disabledList, ui->enabledList);
}

void ParamsDialog::acceptLists()
{
    // Normalising first makes each of the written counts equal its map's size, which is what
    // paramNamesInOrder relies on the next time the dialog opens.
    const ParamLists lists = completeParamLists(texts(ui->enabledList), texts(ui->disabledList));
    Settings::instance().changeAndSave([&lists](Settings& settings) {
        settings.enabledParams = paramMapFromList(lists.enabled);
        // Without this count, the next opening would read the wrong number of keys from the new
        // map.
        settings.enabled_params_count = lists.enabled.size();
        settings.disabledParams = paramMapFromList(lists.disabled);
        settings.disabled_params_count = lists.disabled.size();
    });
    accept();
}
