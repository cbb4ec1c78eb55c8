/*
 * Builds the nodes of expression trees: literal values, data lookups whose dotted names become
 * JSON pointers, operators, and named calls. Each operator gets its operand count, precedence and
 * associativity. Named calls are resolved later against a table of built-ins, looked up by name
 * and exact argument count. The parser's operator stack relies on these precedence values when
 * deciding which waiting operator to apply before pushing a new one.
 */
#include "templatenodes.h"

namespace ReportTemplate
{

std::string dotsToPointer(const std::string& name)
{
    // "a.b.0" -> "/a/b/0"; every part, empty ones included, is one step.
    std::string result;
    // Each dot ends one part, and a dot at the very end adds no step. So "a." gives "/a", while
    // ".a" gives "//a".
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = name.find('.', start);
        result += '/';
        if (dot == std::string::npos) {
            result.append(name, start, std::string::npos);
            break;
        }
        result.append(name, start, dot - start);
        start = dot + 1;
        if (start >= name.size())
            break;
    }
    return result;
}

namespace
{

// One built-in, found only when both its name and its argument count match a call.
struct FunctionEntry {
    const char* name;
    int argCount;
    Op op;
};

// The same name with a different count is a different entry. A name listed once accepts only that
// count.
const FunctionEntry functions[] = {
    {"at", 2, Op::At},
    {"default", 2, Op::Default},
    {"divisibleBy", 2, Op::DivisibleBy},
    {"even", 1, Op::Even},
    {"exists", 1, Op::Exists},
    {"existsIn", 2, Op::ExistsIn},
    {"first", 1, Op::First},
    {"last", 1, Op::Last},
    {"length", 1, Op::Length},
    {"lower", 1, Op::Lower},
    {"upper", 1, Op::Upper},
    {"odd", 1, Op::Odd},
    {"round", 2, Op::Round},
    {"join", 2, Op::Join},
    {"isArray", 1, Op::IsArray},
    {"isBoolean", 1, Op::IsBoolean},
    {"isNumber", 1, Op::IsNumber},
    {"isObject", 1, Op::IsObject},
    {"isString", 1, Op::IsString},
};

} // namespace

Op findFunction(const std::string& name, int argCount)
{
    // Linear search where the first entry matching both name and count wins. Op::Function means
    // nothing matched, and the parser's closeParen turns that into an "unknown function" error.
    for (const FunctionEntry& entry : functions)
        if (name == entry.name && argCount == entry.argCount)
            return entry.op;
    return Op::Function;
}

std::shared_ptr<Expr> Expr::makeLiteral(nlohmann::json value, std::size_t pos)
{
    auto expr = std::make_shared<Expr>();
    expr->type = Type::Literal;
    expr->pos = pos;
    expr->literal = std::move(value);
    return expr;
}

std::shared_ptr<Expr> Expr::makeData(const std::string& name, std::size_t pos)
{
    auto expr = std::make_shared<Expr>();
    expr->type = Type::Data;
    expr->pos = pos;
    expr->name = name;
    expr->pointer = nlohmann::json::json_pointer(dotsToPointer(name));
    return expr;
}

std::shared_ptr<Expr> Expr::makeOperation(Op op, std::size_t pos)
{
    auto expr = std::make_shared<Expr>();
    expr->type = Type::Operation;
    expr->pos = pos;
    expr->op = op;
    // Operands, binding strength (higher binds tighter) and grouping of each operator.
    auto shape = [&expr](int argCount, int precedence, bool rightAssociative = false) {
        expr->argCount = argCount;
        expr->precedence = precedence;
        expr->rightAssociative = rightAssociative;
    };
    // Multiplication (4) binds tighter than Add (3), so in a + b * c the b * c stays together. Not
    // shares level 4 with Multiplication. The default case gives the ParenLeft marker and the
    // named built-ins one operand at the lowest level.
    switch (op) {
    case Op::Not:
        shape(1, 4);
        break;
    case Op::And:
    case Op::Or:
        shape(2, 1);
        break;
    case Op::In:
    case Op::Equal:
    case Op::NotEqual:
    case Op::Greater:
    case Op::GreaterEqual:
    case Op::Less:
    case Op::LessEqual:
        shape(2, 2);
        break;
    case Op::Add:
    case Op::Subtract:
        shape(2, 3);
        break;
    case Op::Multiplication:
    case Op::Division:
    case Op::Modulo:
        shape(2, 4);
        break;
    case Op::Power:
        shape(2, 5, true);
        break;
    // AtId, the operator the parser makes from a '.' token, binds tightest of all operators.
    case Op::AtId:
        shape(2, 8);
        break;
    default:
        shape(1, 1);
        break;
    }
    return expr;
}

std::shared_ptr<Expr> Expr::makeFunction(const std::string& name, std::size_t pos)
{
    auto expr = std::make_shared<Expr>();
    expr->type = Type::Operation;
    expr->pos = pos;
    expr->op = Op::Function;
    expr->name = name;
    // Starts at one argument: the parser adds one per comma, sets zero for an empty "()", and
    // swaps Op::Function for the matching built-in at the closing ')'. Precedence 8 matches AtId.
    expr->argCount = 1;
    expr->precedence = 8;
    return expr;
}

} // namespace ReportTemplate
