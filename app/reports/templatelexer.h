#pragma once

#include "templateerror.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ReportTemplate
{

// Delimiters of the template language. The defaults are the usual ones:
// "{{ }}" expressions, "{% %}" statements, "{# #}" comments, "##" line statements;
// a '-' inside a delimiter ("{%-", "-%}") strips the blanks on that side.
struct LexerConfig {
    std::string statementOpen = "{%";
    std::string statementOpenNoLstrip = "{%+";
    std::string statementOpenForceLstrip = "{%-";
    std::string statementClose = "%}";
    std::string statementCloseForceRstrip = "-%}";
    std::string lineStatement = "##";
    std::string expressionOpen = "{{";
    std::string expressionOpenForceLstrip = "{{-";
    std::string expressionClose = "}}";
    std::string expressionCloseForceRstrip = "-}}";
    std::string commentOpen = "{#";
    std::string commentOpenForceLstrip = "{#-";
    std::string commentClose = "#}";
    std::string commentCloseForceRstrip = "-#}";
    // Remove the first newline after a block; strip blanks before a block on its line.
    bool trimBlocks = false;
    bool lstripBlocks = false;

    // First characters of every opening delimiter; call after changing one.
    std::string openChars() const;
};

struct Token {
    enum class Kind {
        Text,
        ExpressionOpen,
        ExpressionClose,
        LineStatementOpen,
        LineStatementClose,
        StatementOpen,
        StatementClose,
        CommentOpen,
        CommentClose,
        Id,
        Number,
        String,
        Plus,
        Minus,
        Times,
        Slash,
        Percent,
        Power,
        Comma,
        Dot,
        Colon,
        LeftParen,
        RightParen,
        LeftBracket,
        RightBracket,
        LeftBrace,
        RightBrace,
        Equal,
        NotEqual,
        GreaterThan,
        GreaterEqual,
        LessThan,
        LessEqual,
        Unknown,
        Eof
    };

    Kind kind = Kind::Unknown;
    std::string_view text;

    // The token as error messages quote it: its text, or "<text>", "<eol>", "<eof>".
    std::string describe() const;
};

// Splits a template text into tokens, one scan() at a time. The text must outlive the lexer.
class TemplateLexer
{
public:
    explicit TemplateLexer(const LexerConfig& config);

    void start(std::string_view input);
    Token scan();

    // Position of the token scanned last, for error messages.
    SourceLocation currentPosition() const { return sourceLocation(m_in, m_tokStart); }

private:
    enum class State {
        Text,
        ExpressionStart,
        ExpressionStartForceLstrip,
        ExpressionBody,
        LineStart,
        LineBody,
        StatementStart,
        StatementStartNoLstrip,
        StatementStartForceLstrip,
        StatementBody,
        CommentStart,
        CommentStartForceLstrip,
        CommentBody
    };
    // Whether a '-' starts a negative number or is the minus operator.
    enum class MinusState { Operator, Number };

    // Text up to the next opening delimiter; nothing when there is no text token to give yet.
    std::optional<Token> scanText();
    // Enters the start state of the delimiter `open` begins with; false when it begins with none.
    bool enterOpening(std::string_view open, bool& mustLstrip);
    // The token of a delimiter or of the body it opened.
    Token scanDelimited();
    Token scanComment();
    // Skips blanks (and newlines) in a body; the closing delimiter's token or Eof when there.
    std::optional<Token> skipToBodyToken(std::string_view close, Token::Kind closeKind,
                                         std::string_view closeTrim, bool trim);
    // An operator, bracket, string or identifier starting with `ch`.
    Token scanSymbol(char ch);
    // Returns the opening delimiter `open` (at the current position) and enters `body`.
    Token enterBody(State body, std::string_view open, Token::Kind kind);
    Token scanBody(std::string_view close, Token::Kind closeKind, std::string_view closeTrim, bool trim);
    // A two-character token when `second` follows, else the one character alone.
    Token scanPair(char second, Token::Kind pairKind, Token::Kind singleKind);
    Token scanId();
    Token scanNumber();
    Token scanString();
    Token makeToken(Token::Kind kind) const;
    void skipBlanksAndNewlines();
    void skipBlanksAndFirstNewline();
    static std::string_view clearFinalLineIfBlank(std::string_view text);

    const LexerConfig& m_config;
    std::string m_openChars;
    std::string_view m_in;
    std::size_t m_tokStart = 0;
    std::size_t m_pos = 0;
    State m_state = State::Text;
    MinusState m_minusState = MinusState::Number;
};

} // namespace ReportTemplate
