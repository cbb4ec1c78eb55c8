/*
 * Splits a template into tokens with a state machine driven by scan(). Text mode jumps to the next
 * character that can begin an opening delimiter. A real opening sets a start state, so the next
 * scan() emits the opening and enters the body. The body's names, numbers, strings and operators
 * follow until the close returns to text. Comments are passed over whole.
 */
#include "templatelexer.h"

#include <cctype>
#include <optional>

namespace ReportTemplate
{

namespace
{

// An empty prefix never matches, so a delimiter left empty in the config is never recognised.
bool startsWith(std::string_view text, std::string_view prefix)
{
    return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

bool isAlpha(char ch)
{
    return std::isalpha(static_cast<unsigned char>(ch)) != 0;
}

bool isAlnum(char ch)
{
    return std::isalnum(static_cast<unsigned char>(ch)) != 0;
}

bool isDigit(char ch)
{
    return std::isdigit(static_cast<unsigned char>(ch)) != 0;
}

} // namespace

// First byte of each non-empty opening, once each, e.g. "#{" for "#!#!", "{%", "{{", "{#"; forced
// variants are found only through the plain opening they begin with.
std::string LexerConfig::openChars() const
{
    std::string chars;
    for (const std::string* open : {&lineStatement, &statementOpen, &expressionOpen, &commentOpen})
        if (!open->empty() && chars.find((*open)[0]) == std::string::npos)
            chars += (*open)[0];
    return chars;
}

std::string Token::describe() const
{
    switch (kind) {
    case Kind::Text:
        return "<text>";
    case Kind::LineStatementClose:
        return "<eol>";
    case Kind::Eof:
        return "<eof>";
    default:
        return std::string(text);
    }
}

TemplateLexer::TemplateLexer(const LexerConfig& config) : m_config(config), m_openChars(config.openChars()) {}

void TemplateLexer::start(std::string_view input)
{
    m_in = input;
    m_tokStart = 0;
    m_pos = 0;
    m_state = State::Text;
    m_minusState = MinusState::Number;
}

Token TemplateLexer::makeToken(Token::Kind kind) const
{
    return Token{kind, m_in.substr(m_tokStart, m_pos - m_tokStart)};
}

Token TemplateLexer::scan()
{
    m_tokStart = m_pos;
    // Repeats only in text mode when scanText() gave no token: past a false opening the same text
    // token grows, and after an empty text the opening comes next.
    for (;;) {
        if (m_tokStart >= m_in.size())
            return makeToken(Token::Kind::Eof);
        if (m_state != State::Text)
            return scanDelimited();
        if (const auto token = scanText())
            return *token;
    }
}

std::optional<Token> TemplateLexer::scanText()
{
    const std::size_t openStart = m_in.find_first_of(m_openChars, m_pos);
    if (openStart == std::string_view::npos) {
        m_pos = m_in.size();
        return makeToken(Token::Kind::Text);
    }
    m_pos = openStart;

    bool mustLstrip = false;
    if (!enterOpening(m_in.substr(m_pos), mustLstrip)) {
        m_pos += 1; // not an opening delimiter after all
        return std::nullopt;
    }
    std::string_view text = m_in.substr(m_tokStart, m_pos - m_tokStart);
    // Stripped blanks belong to no token: "a\n  {%" gives "a\n", while "a  {%" keeps its blanks.
    if (mustLstrip)
        text = clearFinalLineIfBlank(text);
    if (text.empty())
        return std::nullopt; // no empty text tokens
    return Token{Token::Kind::Text, text};
}

// Variants are tried only after their plain opening matched. Expressions strip the line before
// only in their forced form; statements and comments also strip it by lstripBlocks, unless the
// statement opening is the no-lstrip one.
bool TemplateLexer::enterOpening(std::string_view open, bool& mustLstrip)
{
    if (startsWith(open, m_config.expressionOpen)) {
        mustLstrip = startsWith(open, m_config.expressionOpenForceLstrip);
        m_state = mustLstrip ? State::ExpressionStartForceLstrip : State::ExpressionStart;
    } else if (startsWith(open, m_config.statementOpen)) {
        if (startsWith(open, m_config.statementOpenNoLstrip)) {
            m_state = State::StatementStartNoLstrip;
        } else if (startsWith(open, m_config.statementOpenForceLstrip)) {
            m_state = State::StatementStartForceLstrip;
            mustLstrip = true;
        } else {
            m_state = State::StatementStart;
            mustLstrip = m_config.lstripBlocks;
        }
    } else if (startsWith(open, m_config.commentOpen)) {
        if (startsWith(open, m_config.commentOpenForceLstrip)) {
            m_state = State::CommentStartForceLstrip;
            mustLstrip = true;
        } else {
            m_state = State::CommentStart;
            mustLstrip = m_config.lstripBlocks;
        }
    } else if ((m_pos == 0 || m_in[m_pos - 1] == '\n') && startsWith(open, m_config.lineStatement)) {
        m_state = State::LineStart;
    } else {
        return false;
    }
    return true;
}

Token TemplateLexer::scanDelimited()
{
    // Start states emit their own opening, plain or variant, and enter the body; body states scan
    // up to their close.
    switch (m_state) {
    case State::Text:
        break;
    case State::ExpressionStart:
        return enterBody(State::ExpressionBody, m_config.expressionOpen, Token::Kind::ExpressionOpen);
    case State::ExpressionStartForceLstrip:
        return enterBody(State::ExpressionBody, m_config.expressionOpenForceLstrip,
                         Token::Kind::ExpressionOpen);
    case State::LineStart:
        return enterBody(State::LineBody, m_config.lineStatement, Token::Kind::LineStatementOpen);
    case State::StatementStart:
        return enterBody(State::StatementBody, m_config.statementOpen, Token::Kind::StatementOpen);
    case State::StatementStartNoLstrip:
        return enterBody(State::StatementBody, m_config.statementOpenNoLstrip, Token::Kind::StatementOpen);
    case State::StatementStartForceLstrip:
        return enterBody(State::StatementBody, m_config.statementOpenForceLstrip, Token::Kind::StatementOpen);
    case State::CommentStart:
        return enterBody(State::CommentBody, m_config.commentOpen, Token::Kind::CommentOpen);
    case State::CommentStartForceLstrip:
        return enterBody(State::CommentBody, m_config.commentOpenForceLstrip, Token::Kind::CommentOpen);
    case State::ExpressionBody:
        return scanBody(m_config.expressionClose, Token::Kind::ExpressionClose,
                        m_config.expressionCloseForceRstrip, false);
    case State::LineBody:
        // The newline that ends a line statement is its close token; nothing after it is trimmed.
        return scanBody("\n", Token::Kind::LineStatementClose, std::string_view(), false);
    case State::StatementBody:
        return scanBody(m_config.statementClose, Token::Kind::StatementClose,
                        m_config.statementCloseForceRstrip, m_config.trimBlocks);
    case State::CommentBody:
        return scanComment();
    }
    return makeToken(Token::Kind::Eof);
}

// Comments yield no inner tokens: the close token spans the body and the close, and an unclosed
// comment yields Eof.
Token TemplateLexer::scanComment()
{
    const std::size_t end = m_in.find(m_config.commentClose, m_pos);
    if (end == std::string_view::npos) {
        m_pos = m_in.size();
        return makeToken(Token::Kind::Eof);
    }
    // The forced close is looked for one byte before the plain close; `end > 0` keeps that byte
    // inside the input.
    const bool mustRstrip = end > 0 && startsWith(m_in.substr(end - 1), m_config.commentCloseForceRstrip);
    m_state = State::Text;
    m_pos = end + m_config.commentClose.size();
    const Token token = makeToken(Token::Kind::CommentClose);
    // Even forced, a comment drops only blanks and one line break after it, not every newline as a
    // forced statement close does.
    if (mustRstrip || m_config.trimBlocks)
        skipBlanksAndFirstNewline();
    return token;
}

Token TemplateLexer::enterBody(State body, std::string_view open, Token::Kind kind)
{
    m_state = body;
    m_minusState = MinusState::Number;
    m_pos += open.size();
    return makeToken(kind);
}

Token TemplateLexer::scanBody(std::string_view close, Token::Kind closeKind, std::string_view closeTrim,
                              bool trim)
{
    if (const auto token = skipToBodyToken(close, closeKind, closeTrim, trim))
        return *token;

    const char ch = m_in[m_tokStart];
    m_pos = m_tokStart + 1;
    if (isAlpha(ch)) {
        m_minusState = MinusState::Operator;
        return scanId();
    }

    // After a name, an unsigned number or ')', ']', '}', Operator holds for one token: "x - 1"
    // gives Id, Minus, Number, but "( -1" gives LeftParen and Number "-1".
    const MinusState minusState = m_minusState;
    if (m_minusState == MinusState::Operator)
        m_minusState = MinusState::Number;
    if (ch == '-')
        return minusState == MinusState::Operator ? makeToken(Token::Kind::Minus) : scanNumber();
    if (ch >= '0' && ch <= '9') {
        m_minusState = MinusState::Operator;
        return scanNumber();
    }
    return scanSymbol(ch);
}

// Skips blanks and newlines before a body token; the close is tested first, so a line statement's
// newline closes it. Gives a close, Eof for an open body, or nothing with m_tokStart on the next
// token.
std::optional<Token> TemplateLexer::skipToBodyToken(std::string_view close, Token::Kind closeKind,
                                                    std::string_view closeTrim, bool trim)
{
    for (;;) {
        if (m_tokStart >= m_in.size())
            return makeToken(Token::Kind::Eof);
        const char ch = m_in[m_tokStart];
        if (ch == ' ' || ch == '\t' || ch == '\r') {
            m_tokStart += 1;
            continue;
        }
        const std::string_view rest = m_in.substr(m_tokStart);
        // The forced close is tested first and drops every following blank and newline; an empty
        // one, as for line statements, never matches.
        if (startsWith(rest, closeTrim)) {
            m_state = State::Text;
            m_pos = m_tokStart + closeTrim.size();
            const Token token = makeToken(closeKind);
            skipBlanksAndNewlines();
            return token;
        }
        if (startsWith(rest, close)) {
            m_state = State::Text;
            m_pos = m_tokStart + close.size();
            const Token token = makeToken(closeKind);
            // Only statements pass trimBlocks: blanks and one line break after the close go.
            if (trim)
                skipBlanksAndFirstNewline();
            return token;
        }
        if (ch != '\n')
            return std::nullopt;
        m_tokStart += 1;
    }
}

// '=' and '!' alone are Unknown, since only "==" and "!=" exist; '"' starts a string, and '_', '@'
// and '$' start a name. Any other byte is a one-byte Unknown token for the parser.
Token TemplateLexer::scanSymbol(char ch)
{
    switch (ch) {
    case '+':
        return makeToken(Token::Kind::Plus);
    case '*':
        return makeToken(Token::Kind::Times);
    case '/':
        return makeToken(Token::Kind::Slash);
    case '^':
        return makeToken(Token::Kind::Power);
    case '%':
        return makeToken(Token::Kind::Percent);
    case '.':
        return makeToken(Token::Kind::Dot);
    case ',':
        return makeToken(Token::Kind::Comma);
    case ':':
        return makeToken(Token::Kind::Colon);
    case '(':
        return makeToken(Token::Kind::LeftParen);
    case ')':
        m_minusState = MinusState::Operator;
        return makeToken(Token::Kind::RightParen);
    case '[':
        return makeToken(Token::Kind::LeftBracket);
    case ']':
        m_minusState = MinusState::Operator;
        return makeToken(Token::Kind::RightBracket);
    case '{':
        return makeToken(Token::Kind::LeftBrace);
    case '}':
        m_minusState = MinusState::Operator;
        return makeToken(Token::Kind::RightBrace);
    case '>':
        return scanPair('=', Token::Kind::GreaterEqual, Token::Kind::GreaterThan);
    case '<':
        return scanPair('=', Token::Kind::LessEqual, Token::Kind::LessThan);
    case '=':
        return scanPair('=', Token::Kind::Equal, Token::Kind::Unknown);
    case '!':
        return scanPair('=', Token::Kind::NotEqual, Token::Kind::Unknown);
    case '"':
        return scanString();
    case '_':
    case '@':
    case '$':
        m_minusState = MinusState::Operator;
        return scanId();
    default:
        return makeToken(Token::Kind::Unknown);
    }
}

Token TemplateLexer::scanPair(char second, Token::Kind pairKind, Token::Kind singleKind)
{
    if (m_pos < m_in.size() && m_in[m_pos] == second) {
        m_pos += 1;
        return makeToken(pairKind);
    }
    return makeToken(singleKind);
}

Token TemplateLexer::scanId()
{
    while (m_pos < m_in.size()) {
        const char ch = m_in[m_pos];
        // '.', '/' and '-' continue a name, so "a.b" and "a-1" are each one Id token; subtraction
        // needs a blank before the '-'.
        if (!isAlnum(ch) && ch != '.' && ch != '/' && ch != '_' && ch != '-')
            break;
        m_pos += 1;
    }
    return makeToken(Token::Kind::Id);
}

Token TemplateLexer::scanNumber()
{
    // Permissive here: the literal is checked when it is converted.
    while (m_pos < m_in.size()) {
        const char ch = m_in[m_pos];
        const char prev = m_in[m_pos - 1];
        // A sign counts only right after 'e' or 'E', so "1.5e-3" is one token but "1-2" stops
        // before the '-'.
        const bool exponentSign = (ch == '+' || ch == '-') && (prev == 'e' || prev == 'E');
        if (!(isDigit(ch) || ch == '.' || ch == 'e' || ch == 'E' || exponentSign))
            break;
        m_pos += 1;
    }
    return makeToken(Token::Kind::Number);
}

// Ends at a quote like the opening one that no odd run of backslashes precedes. The token keeps
// both quotes, e.g. "a\"b" is 6 bytes, and an unclosed string takes the rest of the input.
Token TemplateLexer::scanString()
{
    bool escape = false;
    while (m_pos < m_in.size()) {
        const char ch = m_in[m_pos++];
        if (ch == '\\')
            escape = !escape;
        else if (!escape && ch == m_in[m_tokStart])
            break;
        else
            escape = false;
    }
    return makeToken(Token::Kind::String);
}

void TemplateLexer::skipBlanksAndNewlines()
{
    while (m_pos < m_in.size() &&
           (m_in[m_pos] == ' ' || m_in[m_pos] == '\t' || m_in[m_pos] == '\n' || m_in[m_pos] == '\r'))
        m_pos += 1;
}

// At most one line break goes, "\n", "\r\n" or a lone "\r"; a blank line after it stays.
void TemplateLexer::skipBlanksAndFirstNewline()
{
    while (m_pos < m_in.size() && (m_in[m_pos] == ' ' || m_in[m_pos] == '\t'))
        m_pos += 1;
    if (m_pos < m_in.size()) {
        if (m_in[m_pos] == '\n') {
            m_pos += 1;
        } else if (m_in[m_pos] == '\r') {
            m_pos += 1;
            if (m_pos < m_in.size() && m_in[m_pos] == '\n')
                m_pos += 1;
        }
    }
}

// Only the part after the last line break counts: if it is all spaces and tabs they go, "a\n \t"
// giving "a\n"; otherwise the text is unchanged. Blanks alone become empty.
std::string_view TemplateLexer::clearFinalLineIfBlank(std::string_view text)
{
    std::string_view result = text;
    while (!result.empty()) {
        const char ch = result.back();
        if (ch == ' ' || ch == '\t')
            result.remove_suffix(1);
        else if (ch == '\n' || ch == '\r')
            break;
        else
            return text;
    }
    return result;
}

} // namespace ReportTemplate
