#pragma once

#include <QPointF>

// Values taken through single precision (32-bit float) and back, as the measurements store
// their cursor and place their items. The round trip goes through a volatile float: GCC 12 at
// -O2 drops a plain double(float(x)) when two such values are built into a pair.
inline double toSingle(double v)
{
    volatile float f = static_cast<float>(v);
    return f;
}

inline QPointF toSingle(QPointF p)
{
    return QPointF(toSingle(p.x()), toSingle(p.y()));
}
