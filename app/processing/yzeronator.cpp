#include "yzeronator.h"

#include "largebuffer.h"
#include "parallelfor.h"

YZeronator::YZeronator() : IDataPostProcessor(QStringLiteral("YZeronator")) {}

void YZeronator::process(TraceData& data)
{
    if (data.size() < 2 || data[1].isEmpty())
        return;
    // The smallest height, read without touching the column: the first height, replaced by
    // every smaller one in order (a NaN first stays; later NaNs are passed over).
    const QVector<double>& column = qAsConst(data)[1];
    const double* y = column.constData();
    const int n = column.size();
    double m = y[0];
    for (int i = 0; i < n; ++i)
        if (y[i] < m)
            m = y[i];

    constexpr int kLong = 1 << 16;
    if (n < kLong || column.isDetached()) {
        for (double& v : data[1])
            v -= m;
        return;
    }
    // The heights are still those of the point set (shared): the new column is written on
    // several threads into pages mapped beforehand, instead of a copy and a second pass.
    QVector<double> shifted;
    shifted.reserve(n);
    Algos::mapLargeBuffer(shifted.data(), std::size_t(n) * sizeof(double));
    shifted.resize(n);
    double* to = shifted.data();
    Algos::parallelFor(n, 1 << 15, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            to[i] = y[i] - m;
    });
    data[1] = shifted;
}
