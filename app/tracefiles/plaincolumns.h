#pragma once

// Plain numeric columns: one point per line, numbers separated by blanks or tabs.
namespace PlainColumns
{

enum class Row { Point, Blank, NotANumber };

// Reads `columns` values of one line: a value missing at the end is 0, values beyond `columns`
// are ignored (not even looked at). Blank: the line holds nothing but blanks. NotANumber: one
// of the first `columns` tokens is not a number.
Row parseRow(const char* begin, const char* end, double* out, int columns);

} // namespace PlainColumns
