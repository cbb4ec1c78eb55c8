#pragma once

#include "idatasinglepointprocessor.h"

// Turns a raw contour reading (x, probe, console) into calibrated coordinates with the
// compression ratios, the displacement coefficient and the rack perpendicularity read from the
// settings store (under its lock: the reader task writes them) at every point. Points with fewer than three
// values are left unchanged.
class ContourConversionPointProcessor : public IDataSinglePointProcessor
{
public:
    ContourConversionPointProcessor() = default;
    void process(QVector<double>& point) override;
};
