/*
 * Finds line and column positions in template text and builds the engine's error messages, each
 * prefixed with its kind's name and, when known, its position.
 */
#include "templateerror.h"

namespace ReportTemplate
{

SourceLocation sourceLocation(std::string_view content, std::size_t pos)
{
    const std::string_view before = content.substr(0, pos);
    const std::size_t lastNewline = before.rfind('\n');
    // With no newline before `pos`, e.g. pos 4, the answer is 1:5.
    if (lastNewline == std::string_view::npos)
        return {1, before.size() + 1};
    std::size_t lines = 0;
    for (const char ch : before)
        if (ch == '\n')
            ++lines;
    // Worked: in "ab\ncd", pos 4 gives before "ab\nc", one newline at offset 2, so 2:2, the 'd'.
    return {lines + 1, before.size() - lastNewline};
}

const char* TemplateError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Parser:
        return "parser_error";
    case Kind::Render:
        return "render_error";
    case Kind::File:
        return "file_error";
    }
    // Reached only for a value outside the three named kinds.
    return "error";
}

TemplateError::TemplateError(Kind kind, const std::string& message)
    : std::runtime_error(std::string("[inja.exception.") + kindName(kind) + "] " + message), m_kind(kind),
      m_message(message)
{
}

TemplateError::TemplateError(Kind kind, const std::string& message, SourceLocation location)
    : std::runtime_error(std::string("[inja.exception.") + kindName(kind) + "] (at " +
                         std::to_string(location.line) + ":" + std::to_string(location.column) + ") " +
                         message),
      m_kind(kind), m_message(message), m_location(location)
{
}

} // namespace ReportTemplate
