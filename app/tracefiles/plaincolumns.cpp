/*
 * Sorts a line into point, blank or not-a-number from the token count and bad flag that
 * NumberText::scanRow reports while it fills out.
 */
#include "plaincolumns.h"

#include "numbertext.h"

namespace PlainColumns
{

Row parseRow(const char* b, const char* e, double* out, int columns)
{
    const NumberText::RowScan scan = NumberText::scanRow(b, e, out, columns);
    if (scan.bad)
        return Row::NotANumber;
    return scan.tokens > 0 ? Row::Point : Row::Blank;
}

} // namespace PlainColumns
