/*
 * Evaluates a parsed template's node tree against a JSON data root and appends the text to an
 * output string. render fixes the template, data, output and a variables object that holds loop
 * and "set" values, then renderBlock walks the nodes. Expressions go through eval, which resolves
 * literals and data names to references and hands operators to four family methods tried in turn.
 * Values travel as Value, either a pointer to an existing JSON node or an owned result, so names
 * are looked up without copying until evalTop takes a top-level result. An include renders with a
 * fresh renderer that gets a copy of the current variables and a depth one higher.
 */
#include "templaterenderer.h"

#include "templateerror.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ReportTemplate
{

using nlohmann::json;

namespace
{

// Converts only ASCII bytes, so the bytes of multibyte UTF-8 sequences pass through unchanged;
// handing them over as unsigned char keeps the C character functions within their defined input
// range.
std::string mapAscii(std::string text, int (*convert)(int))
{
    for (char& ch : text)
        if (static_cast<unsigned char>(ch) < 0x80)
            ch = static_cast<char>(convert(static_cast<unsigned char>(ch)));
    return text;
}

// Integer arithmetic wraps around on overflow instead of being undefined.
std::int64_t wrapAdd(std::int64_t a, std::int64_t b)
{
    // Adding as unsigned and casting back gives two's-complement wrapping, so INT64_MAX + 1
    // becomes INT64_MIN.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

std::int64_t wrapSubtract(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

std::int64_t wrapMultiply(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// Square-and-multiply: each set bit of the exponent, from the lowest, multiplies the result by the
// current square. For 3^5 (binary 101) the result becomes 3 and the base 9, the zero bit only
// squares the base to 81, and the last bit gives 3 * 81 = 243. An exponent of 0 returns 1; the
// only caller passes non-negative exponents.
std::int64_t integerPower(std::int64_t base, std::int64_t exponent)
{
    std::int64_t result = 1;
    while (exponent > 0) {
        if (exponent & 1)
            result = wrapMultiply(result, base);
        base = wrapMultiply(base, base);
        exponent >>= 1;
    }
    return result;
}

} // namespace

TemplateRenderer::TemplateRenderer(const TemplateStorage& storage) : m_storage(storage) {}

void TemplateRenderer::render(std::string& out, const Template& tmpl, const json& data,
                              const json* outerVariables, int depth)
{
    m_tmpl = &tmpl;
    m_data = &data;
    m_out = &out;
    m_depth = depth;
    // The variables are a copy, so a "set" in an included template changes only that renderer's
    // values and never the includer's. Input that is not an object is replaced so that keys can be
    // assigned.
    m_variables = outerVariables ? *outerVariables : json::object();
    if (!m_variables.is_object())
        m_variables = json::object();
    if (!m_variables.contains("loop"))
        m_variables["loop"] = nullptr; // "loop" is always known, null outside any loop
    renderBlock(tmpl.root);
}

void TemplateRenderer::throwError(const std::string& message, std::size_t pos) const
{
    // The position becomes a location within this template's own content, and this template's name
    // is attached unless the error already carries a file.
    TemplateError error(TemplateError::Kind::Render, message, sourceLocation(m_tmpl->content, pos));
    error.setFileIfUnknown(m_tmpl->name);
    throw error;
}

// Booleans count as themselves, numbers when nonzero, null as false, and arrays and objects when
// they have at least one member.
bool TemplateRenderer::truthy(const json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value != 0;
    if (value.is_null())
        return false;
    return !value.empty(); // strings count as non-empty whatever they hold
}

void TemplateRenderer::print(const json& value)
{
    // Strings are written raw without quotes and integers in decimal; null writes nothing; floats,
    // booleans, arrays and objects are written as their JSON text.
    if (value.is_string())
        *m_out += value.get_ref<const json::string_t&>();
    else if (value.is_number_unsigned())
        *m_out += std::to_string(value.get<json::number_unsigned_t>());
    else if (value.is_number_integer())
        *m_out += std::to_string(value.get<json::number_integer_t>());
    else if (!value.is_null())
        *m_out += value.dump();
}

void TemplateRenderer::renderBlock(const Block& block)
{
    for (const auto& node : block.nodes) {
        switch (node->type) {
        case Node::Type::Text:
            // Text nodes are slices of the template's content, copied by offset and length.
            m_out->append(m_tmpl->content, node->pos, node->length);
            break;
        case Node::Type::Expression:
            print(evalTop(node->expression, *node));
            break;
        case Node::Type::If:
            if (truthy(evalTop(node->expression, *node)))
                renderBlock(node->body);
            else if (node->hasElse)
                renderBlock(node->elseBody);
            break;
        case Node::Type::ForArray:
        case Node::Type::ForObject:
            renderFor(*node);
            break;
        case Node::Type::Include: {
            const auto it = m_storage.find(node->file);
            if (it == m_storage.end())
                throwError("include '" + node->file + "' not found", node->pos);
            // With a top level of 0, includes nested 64 deep still render and the 65th fails,
            // which also stops a template that includes itself.
            if (m_depth + 1 > maxIncludeDepth)
                throwError("include '" + node->file + "' nested too deeply", node->pos);
            // The sub-renderer shares the output string and the data root, and starts from a copy
            // of this renderer's variables.
            TemplateRenderer sub(m_storage);
            sub.render(*m_out, it->second, *m_data, &m_variables, m_depth + 1);
            break;
        }
        case Node::Type::Set: {
            // A dotted name becomes a JSON pointer, so "a.b" becomes "/a/b"; assigning through
            // operator[] with a pointer creates the missing objects on the way.
            std::string pointer = node->valueName;
            std::replace(pointer.begin(), pointer.end(), '.', '/');
            m_variables[json::json_pointer("/" + pointer)] = evalTop(node->expression, *node);
            break;
        }
        }
    }
}

void TemplateRenderer::renderFor(const Node& node)
{
    const bool overObject = node.type == Node::Type::ForObject;
    // The list is a copy, so a "set" inside the body cannot change what is being iterated.
    const json list = evalTop(node.expression, node);
    if (overObject && !list.is_object())
        throwError("object must be an object", node.pos);
    if (!overObject && !list.is_array())
        throwError("object must be an array", node.pos);

    // The enclosing loop's variables stay reachable as loop.parent.
    if (!m_variables["loop"].empty()) {
        json outer = m_variables["loop"];
        m_variables["loop"]["parent"] = std::move(outer);
    }

    // is_first starts true and turns false at index 1; is_last starts true only for a list of zero
    // or one items and turns true at the last index. For three items, is_last reads false, false,
    // true.
    std::size_t index = 0;
    m_variables["loop"]["is_first"] = true;
    m_variables["loop"]["is_last"] = list.size() <= 1;
    for (auto it = list.begin(); it != list.end(); ++it) {
        // For an object both the key name and the value name are bound; for an array only the
        // value name.
        if (overObject) {
            m_variables[node.keyName] = it.key();
            m_variables[node.valueName] = it.value();
        } else {
            m_variables[node.valueName] = *it;
        }
        json& loop = m_variables["loop"];
        // index is zero-based and index1 one-based, so the second item has index 1 and index1 2.
        loop["index"] = index;
        loop["index1"] = index + 1;
        if (index == 1)
            loop["is_first"] = false;
        if (index == list.size() - 1)
            loop["is_last"] = true;
        renderBlock(node.body);
        ++index;
    }

    // The names are emptied, not erased, so after the loop they stay among the variables and are
    // found before data of the same name.
    if (overObject)
        m_variables[node.keyName].clear();
    m_variables[node.valueName].clear();
    // Back to the enclosing loop's variables. Looking "parent" up leaves it behind as null when
    // there is none, so a later loop's loop.parent.parent is null rather than unknown.
    json& loop = m_variables["loop"];
    if (loop.is_object()) {
        json& parent = loop["parent"];
        if (!parent.empty()) {
            json outer = std::move(parent);
            loop = std::move(outer);
        }
    }
}

json TemplateRenderer::evalTop(const std::shared_ptr<Expr>& expr, const Node& node)
{
    if (!expr)
        throwError("empty expression", node.pos);
    Value value = eval(*expr);
    // A name found in neither variables nor data is an error only here, at the top; inside
    // operators evalArgs decides, which lets Default test for absence.
    if (value.missing)
        throwError("variable '" + value.missing->name + "' not found", value.missing->pos);
    // The result is copied out of the referenced node, or moved when the value was computed.
    return value.ref ? *value.ref : std::move(value.own);
}

TemplateRenderer::Value TemplateRenderer::eval(const Expr& expr)
{
    Value value;
    switch (expr.type) {
    case Expr::Type::Literal:
        value.ref = &expr.literal;
        return value;
    case Expr::Type::Data:
        // Variables are searched before data, so a loop or "set" name shadows a data entry at the
        // same pointer. The Value points into the JSON where the name was found; nothing is
        // copied.
        if (m_variables.contains(expr.pointer))
            value.ref = &m_variables.at(expr.pointer);
        else if (m_data->contains(expr.pointer))
            value.ref = &m_data->at(expr.pointer);
        else
            value.missing = &expr;
        return value;
    case Expr::Type::Operation:
        return evalOperation(expr);
    }
    return value;
}

void TemplateRenderer::argumentsPresent(const Expr& expr, std::size_t count)
{
    if (expr.args.size() < count)
        throwError("too few arguments", expr.pos);
}

std::vector<TemplateRenderer::Value> TemplateRenderer::evalArgs(const Expr& expr, std::size_t first,
                                                                std::size_t count, bool required)
{
    // Too few arguments is an error before any argument is evaluated.
    argumentsPresent(expr, first + count);
    std::vector<Value> values;
    values.reserve(count);
    for (std::size_t i = first; i < first + count; ++i)
        values.push_back(eval(*expr.args[i]));
    if (required) {
        // The last missing argument is the one reported.
        for (std::size_t i = values.size(); i-- > 0;)
            if (values[i].missing)
                throwError("variable '" + values[i].missing->name + "' not found", values[i].missing->pos);
    }
    return values;
}

const json& TemplateRenderer::evalOne(const Expr& expr, std::size_t index, Value& holder)
{
    // Moving the Value into the caller's holder keeps a computed result alive after the vector is
    // gone; a reference result still points at its original node.
    holder = std::move(evalArgs(expr, index, 1, true)[0]);
    return holder.get();
}

TemplateRenderer::Value TemplateRenderer::result(json v)
{
    Value value;
    value.own = std::move(v);
    return value;
}

TemplateRenderer::Value TemplateRenderer::evalOperation(const Expr& expr)
{
    // The families are tried in this order; each gives no value for operators it does not handle,
    // and an operator none of them takes is a render error.
    if (auto value = evalLogic(expr))
        return std::move(*value);
    if (auto value = evalArithmetic(expr))
        return std::move(*value);
    if (auto value = evalAccess(expr))
        return std::move(*value);
    if (auto value = evalTextOrTest(expr))
        return std::move(*value);
    throwError("unknown operator in renderer", expr.pos);
}

std::optional<TemplateRenderer::Value> TemplateRenderer::evalLogic(const Expr& expr)
{
    // Both operands evaluated and compared as JSON values (numbers by value, whatever their kind).
    auto compare = [&](auto relation) {
        const auto a = evalArgs(expr, 0, 2, true);
        return result(relation(a[0].get(), a[1].get()));
    };
    Value first, second;
    switch (expr.op) {
    case Op::Not:
        return result(!truthy(evalOne(expr, 0, first)));
    case Op::And:
        // The built-in && and || short-circuit, so when the first operand already decides, the
        // second is never evaluated and a missing name in it is no error.
        return result(truthy(evalOne(expr, 0, first)) && truthy(evalOne(expr, 1, second)));
    case Op::Or:
        return result(truthy(evalOne(expr, 0, first)) || truthy(evalOne(expr, 1, second)));
    case Op::In: {
        // The first operand is searched among the second's elements by JSON equality; for an
        // object its values are searched, not its keys.
        const auto a = evalArgs(expr, 0, 2, true);
        const json& list = a[1].get();
        return result(std::find(list.begin(), list.end(), a[0].get()) != list.end());
    }
    case Op::Equal:
        return compare(std::equal_to<>());
    case Op::NotEqual:
        return compare(std::not_equal_to<>());
    case Op::Greater:
        return compare(std::greater<>());
    case Op::GreaterEqual:
        return compare(std::greater_equal<>());
    case Op::Less:
        return compare(std::less<>());
    case Op::LessEqual:
        return compare(std::less_equal<>());
    default:
        return std::nullopt;
    }
}

std::optional<TemplateRenderer::Value> TemplateRenderer::evalArithmetic(const Expr& expr)
{
    // Two integers give an integer (wrapping around on overflow), anything else a double.
    auto arithmetic = [&](const json& x, const json& y,
                          std::int64_t (*onIntegers)(std::int64_t, std::int64_t), auto onDoubles) {
        // For example 2 + 3 gives the integer 5 while 2 + 0.5 gives 2.5.
        if (x.is_number_integer() && y.is_number_integer())
            return result(onIntegers(x.get<std::int64_t>(), y.get<std::int64_t>()));
        return result(onDoubles(x.get<double>(), y.get<double>()));
    };
    switch (expr.op) {
    case Op::Add: {
        const auto a = evalArgs(expr, 0, 2, true);
        const json& x = a[0].get();
        const json& y = a[1].get();
        // Only two strings concatenate; any other pair takes the numeric path.
        if (x.is_string() && y.is_string())
            return result(x.get_ref<const json::string_t&>() + y.get_ref<const json::string_t&>());
        return arithmetic(x, y, wrapAdd, std::plus<double>());
    }
    case Op::Subtract: {
        const auto a = evalArgs(expr, 0, 2, true);
        return arithmetic(a[0].get(), a[1].get(), wrapSubtract, std::minus<double>());
    }
    case Op::Multiplication: {
        const auto a = evalArgs(expr, 0, 2, true);
        return arithmetic(a[0].get(), a[1].get(), wrapMultiply, std::multiplies<double>());
    }
    case Op::Division: {
        const auto a = evalArgs(expr, 0, 2, true);
        // Division always gives a double, so 7 / 2 is 3.5 and 4 / 2 is 2.0; a zero divisor of
        // either kind is an error.
        if (a[1].get().get<double>() == 0)
            throwError("division by zero", expr.pos);
        return result(a[0].get().get<double>() / a[1].get().get<double>());
    }
    case Op::Power: {
        const auto a = evalArgs(expr, 0, 2, true);
        const json& x = a[0].get();
        const json& y = a[1].get();
        // A non-negative integer exponent keeps the result integral; a negative or fractional
        // exponent goes through std::pow, so 2 ^ -1 is 0.5.
        if (x.is_number_integer() && y.is_number_integer() && y.get<std::int64_t>() >= 0)
            return result(integerPower(x.get<std::int64_t>(), y.get<std::int64_t>()));
        return result(std::pow(x.get<double>(), y.get<double>()));
    }
    case Op::Modulo: {
        const auto a = evalArgs(expr, 0, 2, true);
        // Both operands are read as int. A divisor of -1 yields 0 directly, which sidesteps
        // INT_MIN % -1, whose result does not fit in an int.
        const int divisor = a[1].get().get<int>();
        if (divisor == 0)
            throwError("division by zero", expr.pos);
        if (divisor == -1)
            return result(0);
        return result(a[0].get().get<int>() % divisor);
    }
    default:
        return std::nullopt;
    }
}

std::optional<TemplateRenderer::Value> TemplateRenderer::evalAccess(const Expr& expr)
{
    Value holder;
    switch (expr.op) {
    case Op::AtId: {
        // The second argument is never evaluated; only its name serves as the member key, so in
        // a.b the key is "b" even when a variable b exists, and at() throws the library's error
        // when there is no such member.
        const json& container = evalOne(expr, 0, holder);
        argumentsPresent(expr, 2);
        const Expr& id = *expr.args[1];
        if (id.type != Expr::Type::Data)
            throwError("could not find element with given name", expr.pos);
        return result(container.at(id.name));
    }
    case Op::At: {
        const auto a = evalArgs(expr, 0, 2, true);
        const json& container = a[0].get();
        // Objects are indexed by a string key, anything else by a size_t index; a missing key or
        // an index out of range makes the library's at() throw.
        if (container.is_object())
            return result(container.at(a[1].get().get<std::string>()));
        return result(container.at(a[1].get().get<std::size_t>()));
    }
    case Op::Default: {
        // The test argument skips the required check, so a missing name selects the fallback
        // instead of failing; the fallback itself is required.
        const auto test = evalArgs(expr, 0, 1, false);
        if (!test[0].missing)
            return result(test[0].get());
        return result(evalOne(expr, 1, holder));
    }
    case Op::Exists: {
        // Looks only in the data root, never among loop or "set" variables; the dotted name is
        // turned into a pointer by dotsToPointer.
        const std::string& name = evalOne(expr, 0, holder).get_ref<const json::string_t&>();
        return result(m_data->contains(json::json_pointer(dotsToPointer(name))));
    }
    case Op::ExistsIn: {
        const auto a = evalArgs(expr, 0, 2, true);
        const std::string& name = a[1].get().get_ref<const json::string_t&>();
        // Searches the first operand's members by key; on a value that is not an object find gives
        // end, so the answer is false.
        return result(a[0].get().find(name) != a[0].get().end());
    }
    case Op::First:
    case Op::Last: {
        const json& list = evalOne(expr, 0, holder);
        // Empty arrays and objects are rejected before front() or back() is called.
        if ((list.is_array() || list.is_object()) && list.empty())
            throwError("empty list", expr.pos);
        return result(expr.op == Op::First ? list.front() : list.back());
    }
    case Op::Length: {
        const json& value = evalOne(expr, 0, holder);
        // A string's length is its byte count; arrays and objects give their number of elements or
        // members.
        if (value.is_string())
            return result(value.get_ref<const json::string_t&>().size());
        return result(value.size());
    }
    default:
        return std::nullopt;
    }
}

std::optional<TemplateRenderer::Value> TemplateRenderer::evalTextOrTest(const Expr& expr)
{
    Value holder;
    switch (expr.op) {
    case Op::DivisibleBy: {
        const auto a = evalArgs(expr, 0, 2, true);
        // A divisor of -1 is true without dividing, which avoids the overflow of the smallest
        // integer % -1; a zero divisor is false.
        const auto divisor = a[1].get().get<json::number_integer_t>();
        return result(divisor == -1 ||
                      (divisor != 0 && a[0].get().get<json::number_integer_t>() % divisor == 0));
    }
    case Op::Even:
        return result(evalOne(expr, 0, holder).get<json::number_integer_t>() % 2 == 0);
    case Op::Odd:
        // Negative odd numbers leave a remainder of -1, which is still nonzero and so counts as
        // odd.
        return result(evalOne(expr, 0, holder).get<json::number_integer_t>() % 2 != 0);
    case Op::Lower:
        return result(mapAscii(evalOne(expr, 0, holder).get<std::string>(), ::tolower));
    case Op::Upper:
        return result(mapAscii(evalOne(expr, 0, holder).get<std::string>(), ::toupper));
    case Op::Round: {
        const auto a = evalArgs(expr, 0, 2, true);
        const int precision = a[1].get().get<int>();
        // Rounds at a decimal place: with precision 2, 3.14159 * 100 = 314.159 rounds to 314 and
        // divides back to 3.14. Precision 0 gives an integer when it fits below the int64 limit of
        // about 9.22e18, so 2.6 prints as 3 rather than 3.0.
        const double scale = std::pow(10.0, precision);
        const double rounded = std::round(a[0].get().get<double>() * scale) / scale;
        if (precision == 0 && std::fabs(rounded) < 9.0e18)
            return result(static_cast<std::int64_t>(rounded));
        return result(rounded);
    }
    case Op::Join: {
        const auto a = evalArgs(expr, 0, 2, true);
        const std::string separator = a[1].get().get<std::string>();
        std::string joined;
        std::string sep;
        // The separator goes before every item but the first, and items that are not strings use
        // their JSON text, so ["a", 1] joined with ", " gives a, 1.
        for (const json& item : a[0].get()) {
            joined += sep;
            joined += item.is_string() ? item.get<std::string>() : item.dump();
            sep = separator;
        }
        return result(joined);
    }
    case Op::IsArray:
        return result(evalOne(expr, 0, holder).is_array());
    case Op::IsBoolean:
        return result(evalOne(expr, 0, holder).is_boolean());
    case Op::IsNumber:
        return result(evalOne(expr, 0, holder).is_number());
    case Op::IsObject:
        return result(evalOne(expr, 0, holder).is_object());
    case Op::IsString:
        return result(evalOne(expr, 0, holder).is_string());
    default:
        return std::nullopt;
    }
}

} // namespace ReportTemplate
