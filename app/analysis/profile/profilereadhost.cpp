#include "profilereadhost.h"

#include "ui_profileanalisiswidget.h"

#include "curvesaway.h"
#include "profileanalisiswidget.h"
#include "tracegraphsholder.h"
#include "tracelist.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>

TraceGraphsHolder* ProfileReadHost::makeHolder(const AbstractTrace* trace)
{
    return w.makeHolder(trace);
}

void ProfileReadHost::draw(TraceGraphsHolder* holder)
{
    w.drawCurve(holder);
}

void ProfileReadHost::drawAway(const QVector<int>& ids, std::function<void()> shown)
{
    for (int id : ids)
        if (TraceGraphsHolder* holder = w.m_graphs.holder(id))
            holder->setScatterMode(w.ui->actionPTS->isChecked());
    drawCurvesAway(w.m_graphs, ids, w.ui->actionRLine->isChecked(), w.ui->actionRFit->isChecked(), &w,
                   std::move(shown));
}

void ProfileReadHost::setLocked(bool locked)
{
    if (locked) {
        emit w.lockButtons();
    } else {
        emit w.unlockButtons();
        focusAfterRead();
    }
}

void ProfileReadHost::refreshAfterRead()
{
    // A read changes no setting: the instrument's pressing, the quick settings, the unit and the
    // keyboard stay as they are; the list shows the values of the traces read.
    w.traceList()->applySettings();
}

void ProfileReadHost::resetView()
{
    w.resetView();
}

ProcessingControls ProfileReadHost::controls() const
{
    return w.processingControls();
}

void ProfileReadHost::discard(int id)
{
    w.discardTrace(id);
}

void ProfileReadHost::warning(const QString& title, const QString& text)
{
    w.showWarning(title, text);
}

void ProfileReadHost::focusAfterRead()
{
    // A box of the processing controls that got the focus meanwhile, its text selected, would
    // change with the next key.
    QWidget* focus = QApplication::focusWidget();
    const QList<QAbstractSpinBox*> boxes{w.histogramDensitySpinBox, w.medianFilterSpinBox,
                                         w.threadAngleSpinBox};
    auto* box = qobject_cast<QAbstractSpinBox*>(focus);
    if (box && boxes.contains(box)) {
        if (auto* edit = box->findChild<QLineEdit*>())
            edit->deselect();
    } else if (focus || !w.isActiveWindow()) {
        return;
    }
    w.traceList()->focusEntries();
}
