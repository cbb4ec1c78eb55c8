#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ReportTemplate
{

// Operators and built-in functions of expressions.
enum class Op {
    Not,
    And,
    Or,
    In,
    Equal,
    NotEqual,
    Greater,
    GreaterEqual,
    Less,
    LessEqual,
    Add,
    Subtract,
    Multiplication,
    Division,
    Power,
    Modulo,
    AtId,
    At,
    Default,
    DivisibleBy,
    Even,
    Exists,
    ExistsIn,
    First,
    Last,
    Length,
    Lower,
    Upper,
    Odd,
    Round,
    Join,
    IsArray,
    IsBoolean,
    IsNumber,
    IsObject,
    IsString,
    ParenLeft, // marker while parsing
    Function   // a named call not yet resolved
};

// The JSON pointer of a dotted name: "a.b.0" -> "/a/b/0".
std::string dotsToPointer(const std::string& name);

// Built-in function for `name` taking `argCount` arguments; Op::Function when there is none.
Op findFunction(const std::string& name, int argCount);

// One node of an expression tree. `pos` is the byte offset in its template text.
struct Expr {
    enum class Type { Literal, Data, Operation };

    Type type = Type::Literal;
    std::size_t pos = 0;

    nlohmann::json literal; // Literal

    std::string name;                     // Data: "a.b.0" as written; Operation: function name
    nlohmann::json::json_pointer pointer; // Data: "/a/b/0"

    Op op = Op::Function;
    int argCount = 1;
    int precedence = 1;
    bool rightAssociative = false;
    std::vector<std::shared_ptr<Expr>> args;

    static std::shared_ptr<Expr> makeLiteral(nlohmann::json value, std::size_t pos);
    static std::shared_ptr<Expr> makeData(const std::string& name, std::size_t pos);
    static std::shared_ptr<Expr> makeOperation(Op op, std::size_t pos);
    static std::shared_ptr<Expr> makeFunction(const std::string& name, std::size_t pos);
};

struct Node;

// A sequence of template nodes.
struct Block {
    std::vector<std::unique_ptr<Node>> nodes;
};

// One node of a parsed template.
struct Node {
    enum class Type { Text, Expression, If, ForArray, ForObject, Include, Set };

    Type type = Type::Text;
    std::size_t pos = 0; // byte offset in the template text

    std::size_t length = 0; // Text: the bytes [pos, pos + length)

    std::shared_ptr<Expr> expression; // Expression, If, For*, Set; null when empty

    Block body;     // If (the true branch), For*
    Block elseBody; // If
    bool hasElse = false;
    bool nestedIf = false; // an "else if": closed together with its parent if

    std::string valueName; // For*: loop variable; Set: variable
    std::string keyName;   // ForObject
    std::string file;      // Include: key of the included template
};

// A template text and its parsed tree.
struct Template {
    std::string content;
    std::string name; // the storage key of an included template; empty for the rendered one
    Block root;
};

// Templates by name: the included ones, parsed once.
using TemplateStorage = std::map<std::string, Template>;

} // namespace ReportTemplate
