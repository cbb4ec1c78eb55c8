#pragma once

#include "templatenodes.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace ReportTemplate
{

// Renders a parsed template with a JSON data root into text.
class TemplateRenderer
{
public:
    // Includes deeper than this end in a render error instead of exhausting the stack.
    static constexpr int maxIncludeDepth = 64;

    explicit TemplateRenderer(const TemplateStorage& storage);

    // Appends the rendering of `tmpl` to `out`. `variables` (loop variables and "set" values)
    // start as a copy of `*outerVariables` when given. Throws TemplateError; the JSON library's
    // own errors (a value of the wrong type for an operation) pass through.
    void render(std::string& out, const Template& tmpl, const nlohmann::json& data,
                const nlohmann::json* outerVariables = nullptr, int depth = 0);

private:
    // An evaluated operand: a value, or the data node that was not found.
    struct Value {
        const nlohmann::json* ref = nullptr;
        nlohmann::json own;
        const Expr* missing = nullptr;

        const nlohmann::json& get() const { return ref ? *ref : own; }
    };

    void renderBlock(const Block& block);
    void renderFor(const Node& node);
    nlohmann::json evalTop(const std::shared_ptr<Expr>& expr, const Node& node);
    Value eval(const Expr& expr);
    Value evalOperation(const Expr& expr);
    // The operation families; each gives no value for an operator not its own.
    std::optional<Value> evalLogic(const Expr& expr);
    std::optional<Value> evalArithmetic(const Expr& expr);
    std::optional<Value> evalAccess(const Expr& expr);
    std::optional<Value> evalTextOrTest(const Expr& expr);
    // Evaluates `count` arguments from `first`; a missing one is an error when `required`.
    std::vector<Value> evalArgs(const Expr& expr, std::size_t first, std::size_t count, bool required);
    // The argument at `index`, required, kept alive in `holder`.
    const nlohmann::json& evalOne(const Expr& expr, std::size_t index, Value& holder);
    static Value result(nlohmann::json v);
    void argumentsPresent(const Expr& expr, std::size_t count);
    [[noreturn]] void throwError(const std::string& message, std::size_t pos) const;
    void print(const nlohmann::json& value);
    static bool truthy(const nlohmann::json& value);

    const TemplateStorage& m_storage;
    const Template* m_tmpl = nullptr;
    const nlohmann::json* m_data = nullptr;
    nlohmann::json m_variables;
    std::string* m_out = nullptr;
    int m_depth = 0;
};

} // namespace ReportTemplate
