/*
 * Reads points of a plotted curve by index without reading outside its data. It provides
 * references to single points that remember their last coordinates, bounds-checked key and value
 * reads, and selection steps turned into pointer ranges over the curve's data.
 */
#include "curvepoints.h"

#include "selectionstep.h"

#include <algorithm>
#include <limits>

namespace
{

bool validIndex(QCPCurve* curve, qint64 index)
{
    return curve && index >= 0 && index < curve->data()->size();
}

} // namespace

CurvePointRef curvePointRef(QCPCurve* curve, qint64 index)
{
    CurvePointRef ref;
    // A negative index becomes −1, which isOnCurve rejects; an index beyond int's range stops at
    // its maximum instead of wrapping.
    ref.index = int(std::clamp<qint64>(index, -1, std::numeric_limits<int>::max()));
    ref.curve = curve;
    curvePoint(ref); // reads the coordinates now when the point exists
    return ref;
}

bool isOnCurve(const CurvePointRef& ref)
{
    return validIndex(ref.curve.data(), ref.index);
}

bool hasPosition(const CurvePointRef& ref)
{
    return ref.measured || isOnCurve(ref);
}

double curvePointKey(QCPCurve* curve, const int& index)
{
    return validIndex(curve, index) ? curve->data()->at(index)->key : 0.0;
}

double curvePointValue(QCPCurve* curve, const int& index)
{
    return validIndex(curve, index) ? curve->data()->at(index)->value : 0.0;
}

QPointF curvePoint(const CurvePointRef& ref)
{
    if (isOnCurve(ref)) {
        const auto it = ref.curve->data()->at(ref.index);
        // last and measured are mutable, so a read through a const reference still refreshes the
        // kept coordinates.
        ref.last = QPointF(it->key, it->value);
        ref.measured = true;
    }
    return ref.measured ? ref.last : QPointF(0.0, 0.0);
}

QCPCurveData curveDataAt(QCPCurve* curve, qint64 index)
{
    if (!curve || curve->data()->isEmpty())
        return QCPCurveData();
    const qint64 last = curve->data()->size() - 1;
    // Example: with 10 points, index 10 reads point 9 and index −3 reads point 0.
    return *curve->data()->at(int(std::clamp<qint64>(index, 0, last)));
}

CurveRange curveRange(const SelectionStep& step)
{
    CurveRange range;
    range.curve = qobject_cast<QCPCurve*>(step.plottable);
    if (!range.curve || range.curve->data()->isEmpty())
        return range;
    const qint64 count = range.curve->data()->size();
    // Example: with 100 points, begin −5 and end 120 give points 0 … 99. The curve stays set even
    // when the range comes back empty.
    const qint64 b = std::clamp<qint64>(step.begin, 0, count);
    const qint64 e = std::clamp<qint64>(step.end, 0, count);
    if (e <= b)
        return range;
    const QCPCurveData* base = &*range.curve->data()->constBegin();
    range.first = base + b;
    range.last = base + e;
    return range;
}
