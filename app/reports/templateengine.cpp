/*
 * Ties parsing and rendering together: parse() fills a Template from the text and records included
 * templates in the engine's storage, which render() then reads, so a template is rendered by the
 * engine that parsed it.
 */
#include "templateengine.h"

#include "templateparser.h"
#include "templaterenderer.h"

namespace ReportTemplate
{

TemplateEngine::TemplateEngine(std::string includePath) : m_includePath(std::move(includePath)) {}

void TemplateEngine::setLineStatement(const std::string& marker)
{
    m_config.lineStatement = marker;
}

Template TemplateEngine::parse(std::string_view text)
{
    Template tmpl;
    // The Template keeps its own copy of the text.
    tmpl.content = std::string(text);
    TemplateParser parser(m_config, m_storage);
    parser.parseInto(tmpl, m_includePath);
    return tmpl;
}

std::string TemplateEngine::render(const Template& tmpl, const nlohmann::json& data) const
{
    std::string out;
    TemplateRenderer renderer(m_storage);
    renderer.render(out, tmpl, data);
    return out;
}

std::string TemplateEngine::render(std::string_view text, const nlohmann::json& data)
{
    return render(parse(text), data);
}

} // namespace ReportTemplate
