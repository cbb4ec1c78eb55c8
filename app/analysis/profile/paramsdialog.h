#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace Ui
{
class ParamsDialog;
}

// "Настройки": the shown and the hidden profile parameters as two lists whose names the
// operator moves with "->" / "<-" or by dragging (between the lists and within one). "Ок"
// writes both lists back into the settings store and saves it; "Отмена" writes nothing.
class ParamsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ParamsDialog(QWidget* parent = nullptr);
    ~ParamsDialog() override;

    QListWidget* enabledList() const;
    QListWidget* disabledList() const;
    QPushButton* okButton() const;
    QPushButton* cancelButton() const;
    QPushButton* toDisabledButton() const;
    QPushButton* toEnabledButton() const;

    // Writes both lists into the settings (renumbered from 0, every one of the 41 names once),
    // saves them and accepts the dialog.
    void acceptLists();

private slots:
    void moveToDisabled();
    void moveToEnabled();

private:
    Ui::ParamsDialog* ui;
};
