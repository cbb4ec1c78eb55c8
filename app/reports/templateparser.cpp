/*
 * Turns a template text into a tree of nodes by looping over lexer tokens and appending text,
 * expression, if, for, include and set nodes to the block being filled. Two stacks of open if and
 * for nodes record which block to resume at endif and endfor. Expressions use an operator stack
 * and an argument list in shunting-yard fashion; string, number, array and object literals are
 * handed whole to nlohmann::json::parse. Included files are read from disk and stored under a
 * folder-relative key before a fresh parser sharing the storage parses them, so a key already
 * stored is not read again. Errors are thrown as TemplateError carrying the lexer's position.
 */
#include "templateparser.h"

#include <fstream>
#include <iterator>

namespace ReportTemplate
{

using nlohmann::json;

namespace
{

// The operator a symbol stands for in an expression; Op::Function when it is none.
Op symbolOperator(Token::Kind kind)
{
    switch (kind) {
    case Token::Kind::Equal:
        return Op::Equal;
    case Token::Kind::NotEqual:
        return Op::NotEqual;
    case Token::Kind::GreaterThan:
        return Op::Greater;
    case Token::Kind::GreaterEqual:
        return Op::GreaterEqual;
    case Token::Kind::LessThan:
        return Op::Less;
    case Token::Kind::LessEqual:
        return Op::LessEqual;
    case Token::Kind::Plus:
        return Op::Add;
    case Token::Kind::Minus:
        return Op::Subtract;
    case Token::Kind::Times:
        return Op::Multiplication;
    case Token::Kind::Slash:
        return Op::Division;
    case Token::Kind::Power:
        return Op::Power;
    case Token::Kind::Percent:
        return Op::Modulo;
    case Token::Kind::Dot:
        return Op::AtId;
    // Op::Function serves here as the "no operator" answer.
    default:
        return Op::Function;
    }
}

// The operator a word stands for ("and", "or", "in", "not"); Op::Function when it is none.
Op wordOperator(std::string_view word)
{
    if (word == "and")
        return Op::And;
    if (word == "or")
        return Op::Or;
    if (word == "in")
        return Op::In;
    if (word == "not")
        return Op::Not;
    return Op::Function;
}

} // namespace

TemplateParser::TemplateParser(const LexerConfig& config, TemplateStorage& storage)
    : m_config(config), m_storage(storage), m_lexer(config)
{
}

void TemplateParser::nextToken()
{
    // One token of lookahead: a token fetched by peekToken is handed out here before the lexer is
    // asked again, so peeking never skips a token.
    if (m_havePeek) {
        m_tok = m_peek;
        m_havePeek = false;
    } else {
        m_tok = m_lexer.scan();
    }
}

void TemplateParser::peekToken()
{
    if (!m_havePeek) {
        m_peek = m_lexer.scan();
        m_havePeek = true;
    }
}

void TemplateParser::throwError(const std::string& message) const
{
    throw TemplateError(TemplateError::Kind::Parser, message, m_lexer.currentPosition());
}

std::size_t TemplateParser::offset(const Template& tmpl) const
{
    // The byte offset comes from pointer difference. It is correct only because token texts are
    // views into tmpl.content, the string parseInto hands to the lexer.
    return static_cast<std::size_t>(m_tok.text.data() - tmpl.content.data());
}

void TemplateParser::parseInto(Template& tmpl, std::string_view path)
{
    // The lexer views tmpl.content directly, so the content must not change while parsing. The
    // peek flag is cleared so no token from an earlier text is handed out.
    m_lexer.start(tmpl.content);
    m_currentBlock = &tmpl.root;
    m_havePeek = false;

    for (;;) {
        nextToken();
        switch (m_tok.kind) {
        case Token::Kind::Eof:
            // Open blocks still on a stack at end of input mean an endif or endfor is missing; the
            // if check comes first.
            if (!m_ifStack.empty())
                throwError("unmatched if");
            if (!m_forStack.empty())
                throwError("unmatched for");
            m_currentBlock = nullptr;
            return;
        case Token::Kind::Text: {
            // A text node keeps only its offset and length; the bytes stay in tmpl.content.
            appendNode(Node::Type::Text, tmpl)->length = m_tok.text.size();
            break;
        }
        case Token::Kind::StatementOpen:
            nextToken();
            // parseStatement leaves as current token whatever follows the statement, which must be
            // the matching close.
            if (!parseStatement(tmpl, Token::Kind::StatementClose, path))
                throwError("expected statement, got '" + m_tok.describe() + "'");
            if (m_tok.kind != Token::Kind::StatementClose)
                throwError("expected statement close, got '" + m_tok.describe() + "'");
            break;
        case Token::Kind::LineStatementOpen:
            nextToken();
            if (!parseStatement(tmpl, Token::Kind::LineStatementClose, path))
                throwError("expected statement, got '" + m_tok.describe() + "'");
            // A line statement may end the input without its closing token, so Eof is accepted
            // too.
            if (m_tok.kind != Token::Kind::LineStatementClose && m_tok.kind != Token::Kind::Eof)
                throwError("expected line statement close, got '" + m_tok.describe() + "'");
            break;
        case Token::Kind::ExpressionOpen: {
            nextToken();
            Node* node = appendNode(Node::Type::Expression, tmpl);
            // An empty expression passes and leaves node->expression null.
            if (!parseExpression(tmpl, Token::Kind::ExpressionClose, node->expression))
                throwError("expected expression, got '" + m_tok.describe() + "'");
            if (m_tok.kind != Token::Kind::ExpressionClose)
                throwError("expected expression close, got '" + m_tok.describe() + "'");
            break;
        }
        case Token::Kind::CommentOpen:
            nextToken();
            // Nothing may stand between a comment's opening and closing tokens.
            if (m_tok.kind != Token::Kind::CommentClose)
                throwError("expected comment close, got '" + m_tok.describe() + "'");
            break;
        default:
            throwError("unexpected token '" + m_tok.describe() + "'");
        }
    }
}

Node* TemplateParser::appendNode(Node::Type type, const Template& tmpl)
{
    auto node = std::make_unique<Node>();
    node->type = type;
    node->pos = offset(tmpl);
    // The raw pointer stays valid after the vector grows, because the node itself lives on the
    // heap under its unique_ptr. Callers use it to fill fields after appending.
    Node* raw = node.get();
    m_currentBlock->nodes.push_back(std::move(node));
    return raw;
}

void TemplateParser::openBlock(std::stack<OpenBlock>& open, Node* node)
{
    // The parent block is saved with the node so closeBlock can resume filling it; nodes after
    // this go into node->body.
    open.push({node, m_currentBlock});
    m_currentBlock = &node->body;
}

void TemplateParser::closeBlock(std::stack<OpenBlock>& open)
{
    m_currentBlock = open.top().parent;
    open.pop();
}

bool TemplateParser::parseIf(Template& tmpl, Token::Kind closing, bool nested)
{
    // Steps past "if". For an else-if, the node lands in the outer if's elseBody, which parseElse
    // made current.
    nextToken();
    Node* node = appendNode(Node::Type::If, tmpl);
    node->nestedIf = nested;
    openBlock(m_ifStack, node);
    return parseExpression(tmpl, closing, node->expression);
}

std::string TemplateParser::expectId()
{
    if (m_tok.kind != Token::Kind::Id)
        throwError("expected id, got '" + m_tok.describe() + "'");
    const std::string id(m_tok.text);
    nextToken();
    return id;
}

bool TemplateParser::parseStatement(Template& tmpl, Token::Kind closing, std::string_view path)
{
    if (m_tok.kind != Token::Kind::Id)
        return false;
    if (m_tok.text == "if")
        return parseIf(tmpl, closing, false);
    if (m_tok.text == "else")
        return parseElse(tmpl, closing);
    if (m_tok.text == "endif") {
        if (m_ifStack.empty())
            throwError("endif without matching if");
        // A chain of if, else if and else shares one endif, so nested else-if entries are dropped
        // first and then the outer if is closed. For "if a", "else if b", "endif", the stack holds
        // A and nested B: B is popped, A is closed, and filling resumes in A's parent block.
        while (m_ifStack.top().node->nestedIf)
            m_ifStack.pop();
        nextToken();
        closeBlock(m_ifStack);
        return true;
    }
    if (m_tok.text == "for")
        return parseFor(tmpl, closing);
    if (m_tok.text == "endfor") {
        if (m_forStack.empty())
            throwError("endfor without matching for");
        nextToken();
        closeBlock(m_forStack);
        return true;
    }
    if (m_tok.text == "include") {
        nextToken();
        // addToStorage may rewrite name to its storage key, and that key is what the node records.
        std::string name = parseFileName();
        addToStorage(path, name);
        appendNode(Node::Type::Include, tmpl)->file = name;
        // Steps past the file-name string so the current token is the statement's close.
        nextToken();
        return true;
    }
    if (m_tok.text == "set")
        return parseSet(tmpl, closing);
    return false;
}

bool TemplateParser::parseElse(Template& tmpl, Token::Kind closing)
{
    if (m_ifStack.empty())
        throwError("else without matching if");
    // else applies to the innermost open if; nodes after it go into that if's elseBody until
    // endif.
    Node* ifNode = m_ifStack.top().node;
    nextToken();
    ifNode->hasElse = true;
    m_currentBlock = &ifNode->elseBody;
    // "else if" opens a new if inside the else branch, marked nested so the single endif also
    // removes it.
    if (m_tok.kind == Token::Kind::Id && m_tok.text == "if")
        return parseIf(tmpl, closing, true);
    return true;
}

bool TemplateParser::parseFor(Template& tmpl, Token::Kind closing)
{
    nextToken();
    std::string keyName;
    std::string valueName = expectId();
    // A comma after the first name makes an object loop. "for k, v in obj" gives keyName k and
    // valueName v, while "for x in list" is an array loop with only valueName.
    const bool overObject = m_tok.kind == Token::Kind::Comma;
    if (overObject) {
        nextToken();
        keyName = std::move(valueName);
        valueName = expectId();
    }
    // Errors about the list point at "in".
    Node* node = appendNode(overObject ? Node::Type::ForObject : Node::Type::ForArray, tmpl);
    node->keyName = std::move(keyName);
    node->valueName = std::move(valueName);
    openBlock(m_forStack, node);

    if (m_tok.kind != Token::Kind::Id || m_tok.text != "in")
        throwError("expected 'in', got '" + m_tok.describe() + "'");
    nextToken();
    return parseExpression(tmpl, closing, node->expression);
}

bool TemplateParser::parseSet(Template& tmpl, Token::Kind closing)
{
    nextToken();
    if (m_tok.kind != Token::Kind::Id)
        throwError("expected variable name, got '" + m_tok.describe() + "'");
    const std::string name(m_tok.text);
    nextToken();
    Node* node = appendNode(Node::Type::Set, tmpl);
    node->valueName = name;
    // Any token whose text is "=" is accepted, whatever its kind.
    if (m_tok.text != "=")
        throwError("expected '=', got '" + m_tok.describe() + "'");
    nextToken();
    return parseExpression(tmpl, closing, node->expression);
}

std::string TemplateParser::parseFileName() const
{
    if (m_tok.kind != Token::Kind::String)
        throwError("expected string, got '" + m_tok.describe() + "'");
    if (m_tok.text.size() < 2)
        throwError("expected filename, got '" + std::string(m_tok.text) + "'");
    // The string token includes its quotes, which are cut off here: "\"a.tpl\"" gives a.tpl.
    return std::string(m_tok.text.substr(1, m_tok.text.size() - 2));
}

void TemplateParser::addToStorage(std::string_view path, std::string& name)
{
    // A name already stored exactly as written is used as is.
    if (m_storage.count(name))
        return;

    // Otherwise the name is taken relative to the including template's folder. A leading "./" is
    // dropped, so "./x.tpl" with an empty path becomes x.tpl.
    name = std::string(path) + name;
    if (name.compare(0, 2, "./") == 0)
        name.erase(0, 2);
    if (m_storage.count(name))
        return;

    std::ifstream file(name, std::ios::binary);
    // Built once and thrown both when opening fails and when reading fails.
    TemplateError unreadable(TemplateError::Kind::File, "failed accessing file at '" + name + "'");
    unreadable.setFileIfUnknown(name);
    if (!file)
        throw unreadable;
    // Reads the whole file with its bytes unchanged, since the stream is binary.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        throw unreadable;

    // Stored before parsing, so a template that includes itself is parsed only once.
    Template& included = m_storage[name];
    included.content = std::move(text);
    included.name = name;
    // The folder keeps its trailing separator so it can prefix names directly: "sub/a.tpl" gives
    // "sub/". A name with no separator gives an empty folder, because npos plus one wraps to zero.
    const std::string folder = name.substr(0, name.find_last_of("/\\") + 1);
    // A separate parser has its own lexer, token and block stacks, so parsing the include leaves
    // this parser's state untouched; storage and config are shared.
    TemplateParser sub(m_config, m_storage);
    try {
        sub.parseInto(included, folder);
    } catch (TemplateError& e) {
        // Only an error with no file yet gets this name, so the innermost included file is the one
        // reported.
        e.setFileIfUnknown(name);
        throw;
    }
}

void TemplateParser::addLiteral(const Template& tmpl, Arguments& arguments, std::string_view literalStart)
{
    // The literal runs from its first token to the end of the current one, both views into
    // tmpl.content; for "[1, 2]" that is from '[' to ']'. nlohmann::json::parse throws on text
    // that is not valid JSON.
    const char* begin = literalStart.data();
    const char* end = m_tok.text.data() + m_tok.text.size();
    const std::string_view text(begin, static_cast<std::size_t>(end - begin));
    arguments.push_back(
        Expr::makeLiteral(json::parse(text), static_cast<std::size_t>(begin - tmpl.content.data())));
}

void TemplateParser::addOperator(Arguments& arguments, OperatorStack& operators)
{
    // Moves the operator's last argCount arguments into it, inserting each at the front to keep
    // written order: for a - b, arguments [a, b] become args [a, b]. The finished node then
    // becomes an argument for the next operator.
    std::shared_ptr<Expr> function = operators.top();
    operators.pop();
    if (static_cast<int>(arguments.size()) < function->argCount)
        throwError("too few arguments");
    for (int i = 0; i < function->argCount; ++i) {
        function->args.insert(function->args.begin(), arguments.back());
        arguments.pop_back();
    }
    arguments.push_back(function);
}

bool TemplateParser::parseExpression(Template& tmpl, Token::Kind closing, std::shared_ptr<Expr>& target)
{
    // Operands go to st.arguments and operators wait on st.operators until a weaker one arrives;
    // each pop builds one node. The loop stops at the closing token or Eof and leaves that token
    // current.
    ExpressionState st;
    while (m_tok.kind != closing && m_tok.kind != Token::Kind::Eof) {
        Op op = symbolOperator(m_tok.kind);
        bool isOperator = op != Op::Function;
        switch (m_tok.kind) {
        case Token::Kind::String:
        case Token::Kind::Number:
            if (!st.insideLiteral()) {
                // A string or number both starts and ends its literal, so it is parsed at once.
                st.literalStart = m_tok.text;
                addLiteral(tmpl, st.arguments, st.literalStart);
            }
            break;
        case Token::Kind::LeftBracket:
            openNested(st, st.bracketLevel);
            break;
        case Token::Kind::LeftBrace:
            openNested(st, st.braceLevel);
            break;
        case Token::Kind::RightBracket:
            closeNested(tmpl, st, st.bracketLevel);
            break;
        case Token::Kind::RightBrace:
            closeNested(tmpl, st, st.braceLevel);
            break;
        case Token::Kind::Id:
            takeIdentifier(tmpl, st, op, isOperator);
            break;
        case Token::Kind::Comma:
            // A comma outside a literal adds one argument to the innermost open function call.
            if (!st.insideLiteral()) {
                if (st.functions.empty())
                    throwError("unexpected ','");
                st.functions.top().first->argCount += 1;
            }
            break;
        case Token::Kind::Colon:
            // Outside a literal a colon has no meaning.
            if (!st.insideLiteral())
                throwError("unexpected ':'");
            break;
        case Token::Kind::LeftParen:
            openParen(tmpl, st);
            break;
        case Token::Kind::RightParen:
            closeParen(st);
            break;
        default:
            break;
        }
        // Operators met while insideLiteral() holds are part of the literal's text and are not
        // pushed.
        if (isOperator && !st.insideLiteral())
            pushOperator(tmpl, st, op);
        nextToken();
    }

    if (st.parenLevel != 0)
        throwError("unmatched parenthesis");
    while (!st.operators.empty())
        addOperator(st.arguments, st.operators);

    // With no arguments, target is left unchanged, so an empty expression yields no tree. More
    // than one means some operands were never joined by an operator, as in "a b".
    if (st.arguments.size() == 1)
        target = st.arguments.front();
    else if (st.arguments.size() > 1)
        throwError("malformed expression");
    // Returns true on every path that does not throw.
    return true;
}

// Array and object literals are taken whole: from their first bracket to the matching one.
void TemplateParser::openNested(ExpressionState& st, int& level)
{
    // Only the outermost bracket or brace records where the literal starts; inner ones just raise
    // the level.
    if (!st.insideLiteral())
        st.literalStart = m_tok.text;
    level += 1;
}

void TemplateParser::closeNested(const Template& tmpl, ExpressionState& st, int& level)
{
    if (level == 0)
        throwError("unexpected '" + std::string(m_tok.text) + "'");
    level -= 1;
    // Once the outermost bracket or brace closes, the whole literal text is parsed as one JSON
    // value.
    if (!st.insideLiteral())
        addLiteral(tmpl, st.arguments, st.literalStart);
}

void TemplateParser::takeIdentifier(const Template& tmpl, ExpressionState& st, Op& op, bool& isOperator)
{
    // Peeking tells a call, a name followed by '(', from a data lookup without consuming the '('.
    peekToken();
    if (m_tok.text == "true" || m_tok.text == "false" || m_tok.text == "null") {
        if (!st.insideLiteral()) {
            st.literalStart = m_tok.text;
            addLiteral(tmpl, st.arguments, st.literalStart);
        }
    } else if (wordOperator(m_tok.text) != Op::Function) {
        // Word operators are reported back through op and isOperator, so parseExpression pushes
        // them like symbol operators.
        op = wordOperator(m_tok.text);
        isOperator = true;
    } else if (m_peek.kind == Token::Kind::LeftParen) {
        // The call waits on the operator stack and is recorded with the paren level outside its
        // '('. That lets closeParen tell the call's own ')' from inner ones.
        st.operators.push(Expr::makeFunction(std::string(m_tok.text), offset(tmpl)));
        st.functions.emplace(st.operators.top().get(), st.parenLevel);
    } else if (!st.insideLiteral()) {
        st.arguments.push_back(Expr::makeData(std::string(m_tok.text), offset(tmpl)));
    }
}

void TemplateParser::openParen(const Template& tmpl, ExpressionState& st)
{
    // The ParenLeft marker stops pushOperator and closeParen from popping past this parenthesis.
    st.parenLevel += 1;
    st.operators.push(Expr::makeOperation(Op::ParenLeft, offset(tmpl)));
    peekToken();
    // A ')' right after a function's own '(' means no arguments; otherwise the count starts at one
    // and commas add more. "length()" gets 0 and "round(x, 2)" gets 2.
    if (m_peek.kind == Token::Kind::RightParen && !st.functions.empty() &&
        st.functions.top().second == st.parenLevel - 1)
        st.functions.top().first->argCount = 0;
}

void TemplateParser::closeParen(ExpressionState& st)
{
    st.parenLevel -= 1;
    // Operators pushed since the matching '(' are applied first, then the marker itself is
    // dropped.
    while (!st.operators.empty() && st.operators.top()->op != Op::ParenLeft)
        addOperator(st.arguments, st.operators);
    if (!st.operators.empty() && st.operators.top()->op == Op::ParenLeft)
        st.operators.pop();
    // When this ')' closes a function's own parenthesis, the name and argument count pick the
    // built-in. round called with one argument is unknown, because only its two-argument form is
    // listed.
    if (!st.functions.empty() && st.functions.top().second == st.parenLevel) {
        Expr* function = st.functions.top().first;
        const Op found = findFunction(function->name, function->argCount);
        if (found == Op::Function)
            throwError("unknown function " + function->name);
        function->op = found;
        // With the marker gone, the function node should be on top of the stack, where addOperator
        // gives it its arguments.
        if (st.operators.empty())
            throwError("internal error at function " + function->name);
        addOperator(st.arguments, st.operators);
        st.functions.pop();
    }
}

void TemplateParser::pushOperator(const Template& tmpl, ExpressionState& st, Op op)
{
    // Pops operators that bind tighter, or equally tight when the new one groups left, so a - b -
    // c becomes (a - b) - c. Two Power operators in a row group from the right instead. Popping
    // stops at a ParenLeft marker.
    auto node = Expr::makeOperation(op, offset(tmpl));
    while (!st.operators.empty() &&
           (st.operators.top()->precedence > node->precedence ||
            (st.operators.top()->precedence == node->precedence && !node->rightAssociative)) &&
           st.operators.top()->op != Op::ParenLeft)
        addOperator(st.arguments, st.operators);
    st.operators.push(node);
}

} // namespace ReportTemplate
