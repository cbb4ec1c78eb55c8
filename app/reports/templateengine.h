#pragma once

#include "templateerror.h"
#include "templatelexer.h"
#include "templatenodes.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace ReportTemplate
{

// Parses and renders templates of the report language: {{ expressions }}, {% statements %}
// (if / else if / else / endif, for / endfor, include, set), {# comments #} and line
// statements that take a whole line. Included templates are read relative to the include path.
class TemplateEngine
{
public:
    // `includePath` is the folder included templates are looked up in ("./": the current one).
    explicit TemplateEngine(std::string includePath = "./");

    // The marker of line statements; it must begin a line.
    void setLineStatement(const std::string& marker);

    // Parses `text` (UTF-8). Throws TemplateError.
    Template parse(std::string_view text);

    // Renders a template parsed by this engine. Throws TemplateError and the JSON library's errors.
    std::string render(const Template& tmpl, const nlohmann::json& data) const;

    // parse() and render() in one.
    std::string render(std::string_view text, const nlohmann::json& data);

private:
    LexerConfig m_config;
    std::string m_includePath;
    TemplateStorage m_storage;
};

} // namespace ReportTemplate
