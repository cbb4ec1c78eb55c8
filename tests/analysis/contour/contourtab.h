#pragma once

// The contour tab the window tests drive: a contour trace made from points, the display unit
// restored after a test, and a shown contour window with one trace, driven by real mouse events
// on its plot (moves of 4 px or more; offscreen, QTest::mouseMove delivers nothing).

#include "contouranalisiswidget.h"
#include "contourtrace.h"
#include "measurementsmanager.h"
#include "measurementtreewidget.h"
#include "plotwidget.h"
#include "settings.h"
#include "ui_contouranalisiswidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>
#include <memory>

// A contour trace whose points are already the part's contour, `micrometresPerUnit` micrometres
// per unit of the points (1000: given in millimetres).
inline std::unique_ptr<ContourTrace> contourTrace(const QVector<QPointF>& points,
                                                  double micrometresPerUnit = 1000.0, int pressing = 1,
                                                  int type = 0)
{
    auto t = std::make_unique<ContourTrace>();
    t->preparedPoints = true;
    t->needlePressing = pressing;
    t->setType(type);
    for (const QPointF& p : points) {
        QVector<double> row = {p.x() * micrometresPerUnit, p.y() * micrometresPerUnit, 0.0};
        t->appendPoint(row);
    }
    t->postProcess();
    return t;
}

// A roof in millimetres: up with slope 0.4 to x = 5, down again to 10; `points` + 1 points.
inline QVector<QPointF> roofMm(int points = 200)
{
    QVector<QPointF> pts;
    for (int i = 0; i <= points; ++i) {
        const double x = i * (10.0 / points);
        pts.append({x, x <= 5 ? 0.4 * x : 0.4 * (10 - x)});
    }
    return pts;
}

// The display unit of the settings for the life of the object.
class ScopedUnit
{
public:
    explicit ScopedUnit(int unit) : old(Settings::instance().axis_unit)
    {
        Settings::instance().axis_unit = unit;
    }
    ~ScopedUnit() { Settings::instance().axis_unit = old; }

private:
    int old;
};

// The row of measurement `id` in the tree; null when it has none.
inline QTreeWidgetItem* rowOf(MeasurementTreeWidget* tree, int id)
{
    for (int g = 0; g < tree->topLevelItemCount(); ++g)
        for (int c = 0; c < tree->topLevelItem(g)->childCount(); ++c)
            if (tree->topLevelItem(g)->child(c)->data(0, Qt::UserRole).toInt() == id)
                return tree->topLevelItem(g)->child(c);
    return nullptr;
}

// A shown contour window (1200 x 800) with one trace; positions are plot coordinates.
struct ContourTab {
    explicit ContourTab(std::unique_ptr<ContourTrace> t) : trace(std::move(t))
    {
        w.setTraces({trace.get()});
        w.resize(1200, 800);
        w.show();
    }
    ContourTab(const ContourTab&) = delete;
    ContourTab& operator=(const ContourTab&) = delete;
    virtual ~ContourTab() = default;

    PlotWidget* plot() const { return w.plot(); }
    Ui::ContourAnalisisWidget* ui() const { return w.form(); }
    MeasurementsManager* manager() const { return w.measurementsManager(); }
    QString status() const { return ui()->statusbar->currentMessage(); }
    QPoint px(QPointF c) const
    {
        return QPoint(qRound(plot()->xAxis->coordToPixel(c.x())), qRound(plot()->yAxis->coordToPixel(c.y())));
    }
    void send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(pos), QPointF(plot()->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(plot(), &e);
    }
    // Two moves onto a pixel (the first may only make the selection marker).
    void settle(QPoint p)
    {
        send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    }
    void clickPx(QPoint p)
    {
        settle(p);
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    // Moves onto the curve's point nearest c, then presses and releases there.
    void clickAt(QPointF c) { clickPx(px(c)); }
    // A drag from pixel `from` to `to` in `steps` moves (0: about one per 6 px, 1 … 12), released
    // at `to`.
    void dragPx(QPoint from, QPoint to, int steps = 0)
    {
        settle(from);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        const QPoint d = to - from;
        if (steps <= 0)
            steps = std::max(1, std::min(12, d.manhattanLength() / 6));
        for (int i = 1; i <= steps; ++i)
            send(QEvent::MouseMove, from + d * i / steps, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // A drag along the curve from a to b, released at b.
    void drag(QPointF a, QPointF b) { dragPx(px(a), px(b)); }
    // A pointer move without a button (the moves between a release and the placing click).
    void hover(QPointF c) { send(QEvent::MouseMove, px(c), Qt::NoButton, Qt::NoButton); }
    void choose(QAction* panel, QPushButton* tool)
    {
        panel->setChecked(true);
        tool->click();
    }

    std::unique_ptr<ContourTrace> trace;
    ContourAnalisisWidget w{nullptr, false};
};
