#pragma once

#include <QByteArray>

// Number texts of trace files.
namespace NumberText
{

// Appends the shortest text that reads back to exactly `value` ("10", "0.5", "1e+06",
// "1234.5678901"); NaN and infinities as "nan", "inf", "-inf".
void appendShortest(QByteArray& out, double value);

// Reads one blank-free token [begin, end) as a finite number. The whole token must be the
// number: an optional sign, digits with an optional '.', an optional exponent. Returns false
// for anything else (empty, "1,5", "12abc", "nan", "inf", out of range).
bool parseToken(const char* begin, const char* end, double& value);

} // namespace NumberText
