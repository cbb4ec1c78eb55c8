/*
 * Lets the operator edit the console names kept in the settings and choose one of them. The
 * constructor fills an EditableList from the settings and copies the per-console calibration map.
 * Each item keeps the name it started with, so selectConsole can rebuild the settings from the
 * list, carry a renamed console's calibration over to its new name and save everything.
 * cancelSelection puts the copied calibrations back. consoleChooser gives callers a replaceable
 * function that runs the dialog modally.
 */
#include "consoleselectdialog.h"

#include "editablelist.h"
#include "settings.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

ConsoleSelectDialog::ConsoleSelectDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Выбор консоли"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    const Settings& s = Settings::instance();
    // This copy is the state cancelSelection restores, taken before any edit.
    m_initialCalibrations = s.consoleCalibrations;

    m_list = new EditableList(this);
    for (const QString& name : s.consoles) {
        auto* item = new QListWidgetItem(name, m_list);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        // selectConsole reads this back to find a renamed console's old calibration; items added
        // later have no such data.
        item->setData(OriginalNameRole, name);
    }

    m_add = new QPushButton(QStringLiteral("Добавить"), this);
    m_select = new QPushButton(QStringLiteral("Выбрать"), this);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_select->setEnabled(false);
    // No button becomes the dialog's default, so pressing Return while editing a name does not
    // click one.
    m_add->setAutoDefault(false);
    m_select->setAutoDefault(false);
    m_cancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addStretch();
    buttons->addWidget(m_select);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    connect(m_list, &QListWidget::itemSelectionChanged, this, &ConsoleSelectDialog::updateSelectButton);
    connect(m_add, &QPushButton::clicked, this, &ConsoleSelectDialog::addConsole);
    connect(m_select, &QPushButton::clicked, this, &ConsoleSelectDialog::selectConsole);
    connect(m_cancel, &QPushButton::clicked, this, &ConsoleSelectDialog::cancelSelection);
}

void ConsoleSelectDialog::updateSelectButton()
{
    m_select->setEnabled(!m_list->selectedItems().isEmpty());
}

void ConsoleSelectDialog::addConsole()
{
    // EditableList makes the name unique when its editor closes, so a second new entry becomes
    // "Новая консоль1".
    m_list->addNewItem(QStringLiteral("Новая консоль"));
}

void ConsoleSelectDialog::keyPressEvent(QKeyEvent* event)
{
    // Delete is handled here and not passed on to QDialog.
    if (event->key() == Qt::Key_Delete) {
        m_list->removeCurrentItem();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ConsoleSelectDialog::selectConsole()
{
    // With no current item the settings are still rewritten and saved, but the dialog stays open.
    QListWidgetItem* chosen = m_list->currentItem();
    Settings::instance().changeAndSave([&](Settings& s) {
        // The map and current name are copied first because the loop below clears the originals.
        const QMap<QString, QVector<double>> previous = s.consoleCalibrations;
        const QString current = s.current_console;
        s.consoles.clear();
        s.consoleCalibrations.clear();
        for (int i = 0; i < m_list->count(); ++i) {
            const QListWidgetItem* item = m_list->item(i);
            const QString text = item->text();
            s.consoles << text;
            const QVariant original = item->data(OriginalNameRole);
            if (original.isValid()) {
                const QString old = original.toString();
                // When the current console was renamed, the current name follows the rename.
                if (old == current)
                    s.current_console = text;
                // A console that had no calibration entry gets the defaults.
                s.consoleCalibrations[text] = previous.value(old, defaultConsoleCalibration());
            } else {
                s.consoleCalibrations[text] = defaultConsoleCalibration();
            }
        }
        // The chosen item overrides the renamed current console set above.
        if (chosen)
            s.current_console = chosen->text();
    });
    if (chosen) {
        m_selectedConsole = chosen->text();
        accept();
    }
}

void ConsoleSelectDialog::cancelSelection()
{
    Settings::instance().changeUnsaved([this](Settings& s) {
        // The names come from the map's keys, so they appear in QMap key order.
        s.consoles = m_initialCalibrations.keys();
        s.consoleCalibrations = m_initialCalibrations;
    });
    reject();
}

ConsoleChooser& consoleChooser()
{
    // The default chooser lives in a static, and callers reach it through the returned reference.
    static ConsoleChooser chooser = [](QWidget* parent, QString* chosen) {
        ConsoleSelectDialog dialog(parent);
        // Cancel or Escape returns false and leaves `*chosen` untouched.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *chosen = dialog.selectedConsole();
        return true;
    };
    return chooser;
}
