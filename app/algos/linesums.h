#pragma once

#include <QVector>

namespace Algos
{

// Running sums of the least-squares line; points are added in order.
struct LineSums {
    double n = 0;
    double sx = 0;
    double sy = 0;
    double sxy = 0;
    double sxx = 0;

    void add(double x, double y)
    {
        n += 1;
        sx += x;
        sy += y;
        sxy += x * y;
        sxx += x * x;
    }

    // [c0, c1] with c1 = (nΣxy − ΣxΣy)/(nΣx² − (Σx)²) and c0 = (Σy − Σx·c1)/n.
    QVector<double> coefficients() const
    {
        const double c1 = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        const double c0 = (sy - sx * c1) / n;
        return {c0, c1};
    }
};

} // namespace Algos
