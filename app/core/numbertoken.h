#pragma once

// The one reader of a number's text for every file the program reads (trace files, drawings):
// the number a token stands for, read as Python's float() reads it where both take the token.
namespace NumberToken
{

enum class TokenRead {
    Number,     // a finite number (one too small for a double reads as zero with its sign)
    NotANumber, // empty, "1,5", "12abc", "nan", "inf", a sign alone
    TooLarge,   // a well-formed number beyond the largest double ("1e400")
};

// Reads one blank-free token [begin, end) as a finite number. The whole token must be the
// number: an optional sign, digits with an optional '.', an optional exponent. `value` is set
// only for a number.
TokenRead readToken(const char* begin, const char* end, double& value);
// True when readToken reads a number.
bool parseToken(const char* begin, const char* end, double& value);

} // namespace NumberToken
