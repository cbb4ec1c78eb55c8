#pragma once

#include "numbertoken.h"

#include <QByteArray>

// Number texts of trace files.
namespace NumberText
{

// Blanks between the values of a row ("\r" of a CRLF line end among them).
inline bool isBlankChar(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Appends the shortest text that reads back to exactly `value` ("10", "0.5", "1e+06",
// "1234.5678901"); NaN and infinities as "nan", "inf", "-inf".
void appendShortest(QByteArray& out, double value);

// Reads one blank-free token [begin, end) as a finite number: the program's one number reader
// (NumberToken). Returns false for anything else (empty, "1,5", "12abc", "nan", "inf", too large).
using NumberToken::parseToken;
using NumberToken::readToken;
using NumberToken::TokenRead;

// What scanRow found on a line.
struct RowScan {
    int tokens = 0;   // values present among the first `columns` (0: a blank line)
    bool bad = false; // one of them is not a number
};

// Reads up to `columns` values of one line, separated by blanks or tabs ("\r" counts as a
// blank). A missing value is 0; a value that is not a number is 0 and so is every value after
// it; tokens beyond `columns` are not looked at.
RowScan scanRow(const char* begin, const char* end, double* out, int columns);

} // namespace NumberText
