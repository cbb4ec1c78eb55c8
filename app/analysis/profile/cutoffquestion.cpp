#include "cutoffquestion.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

CutoffChoice::Answer askCutoffChangeBox(QWidget* parent, QObject* keysObject, int cutoffUm)
{
    QPointer<QObject> keys = keysObject;
    const bool wasBlocked = keys ? keys->blockSignals(true) : false;

    // On the heap: the window that parents it may go away while the box is open.
    QPointer<QMessageBox> box = new QMessageBox(parent);
    box->setWindowTitle(QStringLiteral("Изменение фильтра"));
    box->setText(QStringLiteral("Согласно текущему стандарту выбранный фильтр не соответствует измерению. "
                                "Сменить фильтр на %1 мм?")
                     .arg(cutoffUm / 1000.0, 0, 'f', 3));
    box->setIcon(QMessageBox::NoIcon);
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box->button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box->setDefaultButton(QMessageBox::Yes);
    auto* remember = new QCheckBox(QStringLiteral("Автоматически менять фильтр"), box);
    remember->setChecked(false);
    box->setCheckBox(remember);
    box->exec();

    CutoffChoice::Answer answer;
    if (box) {
        answer.change = box->clickedButton() == box->button(QMessageBox::Yes);
        answer.always = remember->isChecked();
        delete box.data();
    }
    // The key filter goes back to the state it was found in (a contour tab keeps it blocked).
    if (keys)
        keys->blockSignals(wasBlocked);
    return answer;
}
