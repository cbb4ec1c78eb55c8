/*
 * Builds an RMS object's coefficients with one LineSums fed every key/value pair of the first
 * range, plus the second range when both of its pointers are set and differ.
 */
#include "linesums.h"
#include "rms.h"

#include <qcustomplot.h>

namespace Algos
{

RMS::RMS(const QCPCurveData* first, const QCPCurveData* last, const QCPCurveData* first2,
         const QCPCurveData* last2)
{
    LineSums s;
    for (const QCPCurveData* p = first; p != last; ++p)
        s.add(p->key, p->value);
    if (first2 && last2 && first2 != last2)
        for (const QCPCurveData* p = first2; p != last2; ++p)
            s.add(p->key, p->value);
    coeffs = s.coefficients();
}

} // namespace Algos
