#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ReportTemplate
{

// 1-based line and byte column inside a template text.
struct SourceLocation {
    std::size_t line = 0;
    std::size_t column = 0;
};

// Line and column of byte offset `pos` in `content` (1:1 is the first byte).
SourceLocation sourceLocation(std::string_view content, std::size_t pos);

// The one error type of the template engine. what() reads
// "[inja.exception.<kind>] (at L:C) <message>", or without the position when none is known.
class TemplateError : public std::runtime_error
{
public:
    enum class Kind { Parser, Render, File };

    TemplateError(Kind kind, const std::string& message);
    TemplateError(Kind kind, const std::string& message, SourceLocation location);

    Kind kind() const { return m_kind; }
    const std::string& message() const { return m_message; }
    // {0, 0} when the error has no position (file errors).
    SourceLocation location() const { return m_location; }
    // The included template the error is in, or the one that could not be read; empty for the
    // template being rendered itself.
    const std::string& file() const { return m_file; }
    // Names the file once: the innermost include that knows it first keeps it.
    void setFileIfUnknown(const std::string& file)
    {
        if (m_file.empty())
            m_file = file;
    }

    static const char* kindName(Kind kind);

private:
    Kind m_kind;
    std::string m_message;
    SourceLocation m_location;
    std::string m_file;
};

} // namespace ReportTemplate
