#pragma once

#include "templatelexer.h"
#include "templatenodes.h"

#include <stack>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ReportTemplate
{

// Builds the node tree of a template text. Included templates are read from files,
// relative to the including template's folder, parsed once and kept in the storage.
class TemplateParser
{
public:
    TemplateParser(const LexerConfig& config, TemplateStorage& storage);

    // Parses tmpl.content into tmpl.root; `path` is the folder of the template ("./" or "" for
    // the current directory). Throws TemplateError.
    void parseInto(Template& tmpl, std::string_view path);

private:
    using Arguments = std::vector<std::shared_ptr<Expr>>;
    using OperatorStack = std::stack<std::shared_ptr<Expr>>;

    void nextToken();
    void peekToken();
    [[noreturn]] void throwError(const std::string& message) const;

    // What an expression's parse has gathered so far (shunting-yard stacks and nesting levels).
    struct ExpressionState {
        Arguments arguments;
        OperatorStack operators;
        std::stack<std::pair<Expr*, int>> functions; // open calls and the paren level they opened at
        int parenLevel = 0;
        int braceLevel = 0;
        int bracketLevel = 0;
        std::string_view literalStart;

        // Inside an array or object literal, which is taken whole when it closes.
        bool insideLiteral() const { return braceLevel != 0 || bracketLevel != 0; }
    };

    bool parseStatement(Template& tmpl, Token::Kind closing, std::string_view path);
    bool parseIf(Template& tmpl, Token::Kind closing, bool nested);
    bool parseElse(Template& tmpl, Token::Kind closing);
    bool parseFor(Template& tmpl, Token::Kind closing);
    bool parseSet(Template& tmpl, Token::Kind closing);
    // The current Id token's text, moving past it; a parser error for any other token.
    std::string expectId();
    bool parseExpression(Template& tmpl, Token::Kind closing, std::shared_ptr<Expr>& target);
    void openNested(ExpressionState& st, int& level);
    void closeNested(const Template& tmpl, ExpressionState& st, int& level);
    // An identifier: a literal word, a word operator, a function call's name or a data name.
    void takeIdentifier(const Template& tmpl, ExpressionState& st, Op& op, bool& isOperator);
    void openParen(const Template& tmpl, ExpressionState& st);
    void closeParen(ExpressionState& st);
    void pushOperator(const Template& tmpl, ExpressionState& st, Op op);
    void addLiteral(const Template& tmpl, Arguments& arguments, std::string_view literalStart);
    void addOperator(Arguments& arguments, OperatorStack& operators);
    std::string parseFileName() const;
    void addToStorage(std::string_view path, std::string& name);
    std::size_t offset(const Template& tmpl) const;

    struct OpenBlock {
        Node* node;
        Block* parent;
    };

    // A new node of `type` at the current token, appended to the current block.
    Node* appendNode(Node::Type type, const Template& tmpl);
    // Makes `node`'s body the current block until closeBlock() on the same stack.
    void openBlock(std::stack<OpenBlock>& open, Node* node);
    void closeBlock(std::stack<OpenBlock>& open);

    const LexerConfig& m_config;
    TemplateStorage& m_storage;
    TemplateLexer m_lexer;
    Token m_tok;
    Token m_peek;
    bool m_havePeek = false;
    Block* m_currentBlock = nullptr;
    std::stack<OpenBlock> m_ifStack;
    std::stack<OpenBlock> m_forStack;
};

} // namespace ReportTemplate
