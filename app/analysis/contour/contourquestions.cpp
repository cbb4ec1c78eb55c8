#include "contourquestions.h"

#include "contouranalisiswidget.h"

#include <QMessageBox>

QString discardQuestionText(const QString& tabName, int count)
{
    const QString whose = tabName.isEmpty() ? QStringLiteral("Измерения этой вкладки")
                                            : QStringLiteral("Измерения вкладки «%1»").arg(tabName);
    return whose + QStringLiteral(" (%1) нигде не сохранены и будут потеряны. Закрыть?").arg(count);
}

bool askDiscardWithBox(QWidget* parent, const QString& tabName, int count)
{
    const QMessageBox::StandardButton answer = QMessageBox::question(
        parent, QStringLiteral("Закрыть измерения"), discardQuestionText(tabName, count),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

QString contourSaveNoticeTitle()
{
    return QStringLiteral("Сохранить трассы");
}

QString contourSaveNoticeText()
{
    return QStringLiteral("На этой вкладке ничего не записано.\n"
                          "Трассы вкладки хранятся в своих файлах: их сохраняет вкладка «ПРОФИЛЬ».\n"
                          "Измерения и чертежи вкладки в файлы трасс не входят: они сохраняются "
                          "в протоколе («Отчет → Сохранить», Ctrl+P).");
}

void showNoticeBox(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

ContourAnalisisWidget::DiscardQuestion ContourAnalisisWidget::askDiscardMeasurements = askDiscardWithBox;
ContourAnalisisWidget::Notice ContourAnalisisWidget::showNotice = showNoticeBox;
