#pragma once

// A profile window stand-in with its three plots, and traces built from points, for the tests
// of the per-trace plot objects.

#include "iprofilewindow.h"
#include "plotwidget.h"

#include <constants.h>
#include <profiletrace.h>

#include <QWidget>
#include <memory>

class FakeProfileWindow : public IProfileWindow
{
public:
    FakeProfileWindow()
    {
        for (PlotWidget* p : {&profile, &histogram, &ratio}) {
            p->resize(600, 400);
            p->setViewport(QRect(0, 0, 600, 400));
        }
    }
    QWidget* dialogParent() override { return &widget; }
    QObject* keyReceiver() override { return &keys; }

    QWidget widget;
    QObject keys;
    PlotWidget profile, histogram, ratio;
};

inline std::unique_ptr<ProfileTrace> makeProfileTrace(const QVector<double>& xs, const QVector<double>& ys,
                                                      int type = AT_PROFILE)
{
    auto trace = std::make_unique<ProfileTrace>();
    trace->setType(type);
    for (int i = 0; i < xs.size(); ++i) {
        QVector<double> point{xs.at(i), ys.at(i)};
        trace->appendPoint(point);
    }
    trace->postProcess();
    return trace;
}
