#include "profilereadhost.h"

#include "ui_profileanalisiswidget.h"

#include "curvesaway.h"
#include "profileanalisiswidget.h"
#include "tracegraphsholder.h"
#include "tracelist.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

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
    // The list takes the keyboard, where the trace read is selected: a box of the processing
    // controls that got the focus meanwhile (its text selected) would change with the next key,
    // and a button that lost it to the lock leaves it nowhere. Only a field the operator types
    // into (a name, a comment, a value of the settings) keeps it. The window may not be the active one (a
    // message box of the read is still open, or just closed and the window not yet active again): the focus
    // is then the one it gets back when it is, and the list is set there for it.
    QWidget* window = w.window();
    QWidget* focus = window->isActiveWindow() ? QApplication::focusWidget() : window->focusWidget();
    if (focus && !window->isAncestorOf(focus) && focus != window)
        focus = nullptr;
    const QList<QAbstractSpinBox*> boxes{w.histogramDensitySpinBox, w.medianFilterSpinBox,
                                         w.threadAngleSpinBox};
    auto* box = focus ? qobject_cast<QAbstractSpinBox*>(focus) : nullptr;
    if (!box && focus && qobject_cast<QAbstractSpinBox*>(focus->parentWidget()))
        box = qobject_cast<QAbstractSpinBox*>(focus->parentWidget());
    if (box) {
        if (!boxes.contains(box))
            return; // a value the operator types elsewhere
        if (auto* edit = box->findChild<QLineEdit*>())
            edit->deselect();
    } else if (auto* field = qobject_cast<QLineEdit*>(focus)) {
        if (field->isEnabled() && !field->isReadOnly())
            return;
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(focus)) {
        if (text->isEnabled() && !text->isReadOnly())
            return;
    } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        if (text->isEnabled() && !text->isReadOnly())
            return;
    }
    w.traceList()->focusEntries();
}
