#pragma once

#include <QDialog>
#include <QMap>
#include <QString>
#include <QVector>

#include <functional>

class EditableList;
class QListWidgetItem;
class QPushButton;

// "Выбор консоли": the probe-arm names of the settings in an editable list that the operator
// extends ("Добавить"), renames, shortens (Delete) and chooses from ("Выбрать"). Choosing
// rewrites the console list and the per-console calibration map from the list (a renamed
// console keeps its values, an added one gets the defaults, a removed one loses them), saves
// the settings and hands the chosen name back in selectedConsole(). "Отмена" restores the list
// from the calibration map as it was; Escape leaves everything as it is.
class ConsoleSelectDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ConsoleSelectDialog(QWidget* parent = nullptr);

    // The item data role holding the console name an item had when the dialog was built; items
    // added later have none. Kept in the item itself, so an item made at a freed item's address
    // never inherits another console's values.
    static constexpr int OriginalNameRole = Qt::UserRole + 1;

    QString selectedConsole() const { return m_selectedConsole; }
    EditableList* consoleList() const { return m_list; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* selectButton() const { return m_select; }
    QPushButton* cancelButton() const { return m_cancel; }

public slots:
    void updateSelectButton();
    void addConsole();
    void selectConsole();
    void cancelSelection();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    EditableList* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_select = nullptr;
    QPushButton* m_cancel = nullptr;
    QString m_selectedConsole;
    QMap<QString, QVector<double>> m_initialCalibrations;
};

// Runs "Выбор консоли" modally with `parent`; true with the chosen name when a console was
// chosen. The calibration asks through this; tests replace it.
using ConsoleChooser = std::function<bool(QWidget* parent, QString* chosen)>;
ConsoleChooser& consoleChooser();
