#pragma once

#include "idatasinglepointprocessor.h"

// Turns a raw contour reading (x, probe, console) into calibrated coordinates with the
// compression ratios, the displacement coefficient and the rack perpendicularity of the
// settings store, read under its lock (the instrument's reader task writes them): once per run
// of points, or at the point itself outside a run. Points with fewer than three values are left
// unchanged.
class ContourConversionPointProcessor : public IDataSinglePointProcessor
{
public:
    ContourConversionPointProcessor() = default;
    void beginRun() override;
    void endRun() override;
    void process(QVector<double>& point) override;

private:
    struct Coefficients {
        double xRatio = 1.0;
        double yRatio = 1.0;
        double displacement = 0.0;
        double sinRack = 0.0; // of the rack perpendicularity, in degrees in the settings
        double cosRack = 1.0;
    };
    static Coefficients current();

    Coefficients m_run; // those of the run under way
    bool m_inRun = false;
};
