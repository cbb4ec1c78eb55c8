#include "yzeronator.h"

YZeronator::YZeronator() : IDataPostProcessor(QStringLiteral("YZeronator")) {}

void YZeronator::process(TraceData& data)
{
    if (data.size() < 2 || data[1].isEmpty())
        return;
    QVector<double>& y = data[1];
    double m = y.first();
    for (double v : qAsConst(y))
        if (v < m)
            m = v;
    for (double& v : y)
        v -= m;
}
