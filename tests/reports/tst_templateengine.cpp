// Guards against report templates rendering differently from the template language they are written in.
#include "templateengine.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using nlohmann::json;
using ReportTemplate::TemplateEngine;
using ReportTemplate::TemplateError;

namespace
{

// Shared input for every row. Several values pin down formatting: y is 2.0 and must print as
// "2.0". The row names begin with a space and are kept as such. value "1,5" is a string, not a
// number. s is an empty string and nul is null.
const char* const sampleData = R"({
  "name": "Деталь", "n": 3, "x": 1.5, "y": 2.0, "f": false, "t": true, "nul": null, "s": "",
  "list": [1, 2, 3], "one": ["only"], "empty": [], "obj": {"a": 1, "b": "two"},
  "rows": [{"name": " L_1", "value": "1,5"}, {"name": " L_2", "value": "2"}],
  "groups": [{"name": "ДЛИНЫ", "measurements": [{"name": " L_1", "value": "12,5 мм"}]}]
})";

// A fresh engine is built for each call, so no state carries over from one row to the next. Every
// template goes through this one set-up.
std::string render(const QByteArray& text, const json& data)
{
    // "./" is the engine's base directory, against which the include rows look up the file names
    // written in initTestCase.
    TemplateEngine engine("./");
    // This marker, at the very start of a line, turns the rest of that line into a statement. The
    // rows from "line statements keep a table whole" on depend on it.
    engine.setLineStatement("#!#!");
    return engine.render(text.toStdString(), data);
}

} // namespace

// Each private slot runs as a QtTest test function, and each slot ending in _data supplies the
// rows for the slot of the same name without that suffix. initTestCase runs once, before any of
// them.
class TestTemplateEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        writeFile("part.md", "P{{ name }}");
        writeFile("row.md", "{{ r.name }}={{ r.value }};");
        // outer.md names "inner.md" without "sub/". The "include relative to including file" row
        // gives "<in>" only if the name is resolved against the directory of the file that
        // includes it.
        writeFile("sub/outer.md", "<{% include \"inner.md\" %}>");
        writeFile("sub/inner.md", "in");
        // The zz error is reported at 2:4, a position counted inside broken.md, as the "error
        // inside include" row expects.
        writeFile("broken.md", "x\n{{ zz }}");
        // Including itself must end in the "nested too deeply" error rather than in endless
        // recursion.
        writeFile("self.md", "{% include \"self.md\" %}");
    }

    void renders_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");

        // A leading '#' is plain text here. Only the line-statement marker at column one is
        // special.
        QTest::newRow("plain text") << QByteArray("Протокол\n# Заголовок\n")
                                    << QByteArray("Протокол\n# Заголовок\n");
        QTest::newRow("string raw") << QByteArray("{{ name }}") << QByteArray("Деталь");
        QTest::newRow("numbers") << QByteArray("{{ n }}|{{ x }}|{{ y }}|{{ -4 }}")
                                 << QByteArray("3|1.5|2.0|-4");
        QTest::newRow("null prints nothing") << QByteArray("[{{ nul }}]") << QByteArray("[]");
        QTest::newRow("booleans") << QByteArray("{{ t }} {{ f }}") << QByteArray("true false");
        // Arrays and objects print as compact JSON with no spaces, and an empty array prints as
        // "[]".
        QTest::newRow("array and object compact") << QByteArray("{{ list }} {{ obj }} {{ empty }}")
                                                  << QByteArray(R"([1,2,3] {"a":1,"b":"two"} [])");
        // Numeric path segments index arrays, so rows.1.value reaches the second row and gives
        // "2".
        QTest::newRow("dotted path with index")
            << QByteArray("{{ rows.1.value }}/{{ obj.b }}/{{ groups.0.measurements.0.value }}")
            << QByteArray("2/two/12,5 мм");
        QTest::newRow("no spaces in braces") << QByteArray("{{name}}") << QByteArray("Деталь");

        // loop.index counts from 0 and loop.index1 from 1. The names keep their leading space,
        // which gives "0: L_1".
        QTest::newRow("for with index")
            << QByteArray("{% for r in rows %}{{ loop.index }}:{{ r.name }}={{ r.value }};{% endfor %}")
            << QByteArray("0: L_1=1,5;1: L_2=2;");
        QTest::newRow("for first last index1")
            << QByteArray("{% for i in list %}{{ loop.index1 }}{% if loop.is_first %}F{% endif %}"
                          "{% if loop.is_last %}L{% endif %} {% endfor %}")
            << QByteArray("1F 2 3L ");
        QTest::newRow("for one element is first and last")
            << QByteArray("{% for i in one %}{{ i }}{{ loop.is_first }}{{ loop.is_last }}{% endfor %}")
            << QByteArray("onlytruetrue");
        QTest::newRow("for over empty list")
            << QByteArray("a{% for i in empty %}x{% endfor %}b") << QByteArray("ab");
        QTest::newRow("nested for with parent")
            << QByteArray("{% for a in list %}{% for b in rows %}{{ loop.parent.index1 }}.{{ loop.index1 }} "
                          "{% endfor %}{% endfor %}")
            << QByteArray("1.1 1.2 2.1 2.2 3.1 3.2 ");
        // After the inner loop ends, loop.index is the outer index again, giving "#0" and "#1".
        // r.value "1,5" is joined with each i, giving "1,51".
        QTest::newRow("nested for sees outer variable and restores index")
            << QByteArray("{% for r in rows %}{% for i in list %}{{ r.value }}{{ i }}{% endfor %}#{{ "
                          "loop.index }};{% endfor %}")
            << QByteArray("1,511,521,53#0;212223#1;");
        // Traced: inside the second loop, loop.parent.index1 is 1 and loop.parent.parent prints
        // nothing, so the three passes give "11", "12" and "13". After that loop, loop.index1 is
        // 1, which makes "1112131".
        QTest::newRow("loop after a finished loop")
            << QByteArray("{% for i in one %}{% endfor %}{% for j in list %}{{ loop.parent.index1 }}{{ "
                          "loop.parent.parent }}{{ loop.index1 }}{% endfor %}{{ loop.index1 }}")
            << QByteArray("1112131");
        // After its loop, r reads as an empty object and i as 0, rather than raising a
        // missing-variable error.
        QTest::newRow("loop variable after its loop")
            << QByteArray("{% for r in rows %}{% endfor %}[{{ r }}]{% for i in list %}{% endfor %}[{{ i }}]")
            << QByteArray("[{}][0]");
        QTest::newRow("for over object")
            << QByteArray("{% for k, v in obj %}{{ k }}={{ v }};{% endfor %}") << QByteArray("a=1;b=two;");
        QTest::newRow("for over literal")
            << QByteArray("{% for i in [5, 6] %}{{ i }}{% endfor %}") << QByteArray("56");

        QTest::newRow("if true") << QByteArray("{% if t %}yes{% endif %}") << QByteArray("yes");
        QTest::newRow("if else") << QByteArray("{% if f %}yes{% else %}no{% endif %}") << QByteArray("no");
        QTest::newRow("else if chain")
            << QByteArray("{% if n == 1 %}one{% else if n == 3 %}three{% else %}other{% endif %}")
            << QByteArray("three");
        QTest::newRow("else if falls to else")
            << QByteArray("{% if n == 1 %}one{% else if n == 2 %}two{% else if n == 4 %}four{% else "
                          "%}other{% endif %}!")
            << QByteArray("other!");
        QTest::newRow("nested if in else if")
            << QByteArray("{% if f %}a{% else if t %}{% if n > 2 %}b{% endif %}c{% endif %}d")
            << QByteArray("bcd");
        // Traced: an empty array, null and 0 are false. x, the empty string s and the non-empty
        // obj are true, so "6" is printed and the result is "2567".
        QTest::newRow("truthiness")
            << QByteArray("{% if empty %}1{% endif %}{% if list %}2{% endif %}{% if nul %}3{% endif %}"
                          "{% if 0 %}4{% endif %}{% if x %}5{% endif %}{% if s %}6{% endif %}{% if obj %}7{% "
                          "endif %}")
            << QByteArray("2567");
        QTest::newRow("not and or") << QByteArray("{% if not f and t %}1{% endif %}{% if f or n > 2 %}2{% "
                                                  "endif %}{% if not t %}3{% endif %}")
                                    << QByteArray("12");
        // There is no precedence of and over or. "t or f" gives true, and "true and f" gives
        // false, so the output is "n".
        QTest::newRow("and or left to right")
            << QByteArray("{% if t or f and f %}y{% else %}n{% endif %}") << QByteArray("n");
        // The right operand is not evaluated once the left one decides the result, so missing
        // never raises an error.
        QTest::newRow("short circuit skips missing")
            << QByteArray("{% if f and missing %}y{% else %}n{% endif %}{% if t or missing %}y{% endif %}")
            << QByteArray("ny");
        // Integers and floats compare by value, so y == 2 holds although y is 2.0.
        QTest::newRow("comparisons")
            << QByteArray(
                   "{{ n > 2 }} {{ n <= 2 }} {{ x >= 1.5 }} {{ name != \"a\" }} {{ n < 3.5 }} {{ y == 2 }}")
            << QByteArray("true false true true true true");
        QTest::newRow("parentheses") << QByteArray(
                                            "{% if not (f or t) %}y{% else %}n{% endif %}{{ (n + 1) * 2 }}")
                                     << QByteArray("n8");
        // exists takes a dotted path as a string. An index past the end, as in rows.5, gives
        // false.
        QTest::newRow("exists")
            << QByteArray(
                   "{% if exists(\"obj.a\") %}1{% endif %}{% if exists(\"missing\") %}2{% endif %}"
                   "{% if exists(\"rows.1.name\") %}3{% endif %}{% if not exists(\"rows.5\") %}4{% endif %}")
            << QByteArray("134");
        // Division always yields a float: 7 / 2 gives 3.5 and 4 / 2 gives "2.0". The + operator
        // also joins strings.
        QTest::newRow("arithmetic") << QByteArray("{{ n + 1 }} {{ n * x }} {{ 7 / 2 }} {{ 4 / 2 }} {{ n - 5 "
                                                  "}} {{ 2 ^ 3 }} {{ 7 % 3 }} {{ \"a\" + \"b\" }}")
                                    << QByteArray("4 4.5 3.5 2.0 -2 8 1 ab");
        // An odd power of -1 stays -1. A negative exponent gives a float, so 2 ^ -1 is 0.5.
        QTest::newRow("powers") << QByteArray("{{ (0 - 1) ^ 65 }} {{ 2 ^ 10 }} {{ 2 ^ -1 }} {{ 1 ^ 1000 }}")
                                << QByteArray("-1 1024 0.5 1");
        // first and last print "13". at(rows, 0).name is " L_1" with its leading space, which is
        // why the expected text has two spaces before L_1.
        QTest::newRow("functions")
            << QByteArray("{{ length(list) }} {{ length(\"abc\") }} {{ default(missing, \"d\") }} {{ "
                          "upper(\"ab\") }} "
                          "{{ first(list) }}{{ last(list) }} {{ at(rows, 0).name }} {{ round(3.14159, 2) }}")
            << QByteArray("3 3 d AB 13  L_1 3.14");
        QTest::newRow("set") << QByteArray("{% set v = n + 1 %}{{ v }}") << QByteArray("4");
        // The body of a comment is not evaluated, so missing inside it raises no error.
        QTest::newRow("comment") << QByteArray("a{# note {{ missing }} #}b") << QByteArray("ab");
        QTest::newRow("braces alone are text") << QByteArray("{ a } # b } %") << QByteArray("{ a } # b } %");

        // The statement lines give no output, not even their newline. This keeps the table rows
        // next to each other so the Markdown table is not broken.
        QTest::newRow("line statements keep a table whole")
            << QByteArray(
                   "| Имя | Значение |\n|---|---|\n#!#! for r in rows\n| {{ r.name }} | {{ r.value }} |\n"
                   "#!#! endfor\nконец\n")
            << QByteArray("| Имя | Значение |\n|---|---|\n|  L_1 | 1,5 |\n|  L_2 | 2 |\nконец\n");
        // distances is absent from the data, so exists fails, n == 3 matches and only "N" is kept.
        QTest::newRow("line statement if else")
            << QByteArray(
                   "#!#! if exists(\"distances\")\nD\n#!#! else if n == 3\nN\n#!#! else\nE\n#!#! endif\nZ")
            << QByteArray("N\nZ");
        // A final statement line with no newline is still recognised, and the body keeps its own
        // newline.
        QTest::newRow("line statement at end without newline")
            << QByteArray("#!#! if t\nA\n#!#! endif") << QByteArray("A\n");
        QTest::newRow("marker inside a line is text")
            << QByteArray("x #!#! y\n  #!#! z") << QByteArray("x #!#! y\n  #!#! z");
        QTest::newRow("markdown headings are text")
            << QByteArray("## Итоги\n### {{ name }}\n") << QByteArray("## Итоги\n### Деталь\n");
        QTest::newRow("nested line loops")
            << QByteArray("#!#! for g in groups\n## {{ g.name }}\n#!#! for m in g.measurements\n"
                          "{{ loop.parent.index1 }}.{{ loop.index1 }}{{ m.name }} {{ m.value }}\n#!#! "
                          "endfor\n#!#! endfor\n")
            << QByteArray("## ДЛИНЫ\n1.1 L_1 12,5 мм\n");

        // The minus removes the three spaces before the tag because only blanks separate them from
        // the newline. The spaces after the tag stay, since it has no closing minus.
        QTest::newRow("strip before statement only on a blank line")
            << QByteArray("Test\n   {%- if t %}{{ name }}{% endif %}   ") << QByteArray("Test\nДеталь   ");
        QTest::newRow("strip both sides of statements")
            << QByteArray("   {%- if t %}{{ name }}{% endif -%}   \n   ") << QByteArray("Деталь");
        QTest::newRow("strip both sides of expression")
            << QByteArray("   {{- name -}}   \n   ") << QByteArray("Деталь");
        QTest::newRow("strip after comment")
            << QByteArray("{{ name }}{# note -#}    !") << QByteArray("Деталь!");
        // Traced: "-#}" removes the two spaces and the first newline only, leaving "\n!".
        QTest::newRow("comment strip takes blanks and one newline")
            << QByteArray("{# note -#}  \n\n!") << QByteArray("\n!");
        QTest::newRow("no strip without minus")
            << QByteArray("   {% if t %}{{ name }}{% endif %}\n ") << QByteArray("   Деталь\n ");

        QTest::newRow("include") << QByteArray("{% include \"part.md\" %}!") << QByteArray("PДеталь!");
        // An included file sees the variables in scope where it is included, here the loop
        // variable r.
        QTest::newRow("include sees loop variable")
            << QByteArray("{% for r in rows %}{% include \"row.md\" %}{% endfor %}")
            << QByteArray(" L_1=1,5; L_2=2;");
        QTest::newRow("include relative to including file")
            << QByteArray("{% include \"sub/outer.md\" %}") << QByteArray("<in>");
        // imgs is added in renders, not in sampleData, so this row is the only one that depends on
        // it.
        QTest::newRow("image data uri") << QByteArray("![]({{ \"data:image/png;base64,\" + imgs.0 }})")
                                        << QByteArray("![](data:image/png;base64,QUJD)");
    }

    void renders()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        json data = json::parse(sampleData);
        // The errors rows parse sampleData alone and never see this key.
        data["imgs"] = json::array({"QUJD"});
        try {
            // A row that throws fails with the engine's message instead of escaping the slot.
            QCOMPARE(QByteArray::fromStdString(render(text, data)), expected);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    // The expected messages take the form "[inja.exception.kind] (at line:column) text". Columns
    // count from 1: "{{ missing }}" is reported at 1:4, where the name starts.
    void errors_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");

        QTest::newRow("missing variable")
            << QByteArray("{{ missing }}")
            << "[inja.exception.render_error] (at 1:4) variable 'missing' not found";
        QTest::newRow("missing variable in condition")
            << QByteArray("line\n{% if nope %}x{% endif %}")
            << "[inja.exception.render_error] (at 2:7) variable 'nope' not found";
        QTest::newRow("missing member")
            << QByteArray("ab {{ obj.zz }}")
            << "[inja.exception.render_error] (at 1:7) variable 'obj.zz' not found";
        // Both operands are missing, but the message names b at 1:8.
        QTest::newRow("last missing operand is named")
            << QByteArray("{{ a + b }}") << "[inja.exception.render_error] (at 1:8) variable 'b' not found";
        QTest::newRow("missing in loop body")
            << QByteArray("#!#! for r in rows\n{{ r.unit }}\n#!#! endfor\n")
            << "[inja.exception.render_error] (at 2:4) variable 'r.unit' not found";
        QTest::newRow("loop over a number")
            << QByteArray("{%for r in n%}{% endfor %}")
            << "[inja.exception.render_error] (at 1:9) object must be an array";
        QTest::newRow("loop over an array as an object")
            << QByteArray("x\n{% for k, v in list %}{% endfor %}")
            << "[inja.exception.render_error] (at 2:13) object must be an object";
        QTest::newRow("missing loop list")
            << QByteArray("{% for r in nolist %}{% endfor %}")
            << "[inja.exception.render_error] (at 1:13) variable 'nolist' not found";
        QTest::newRow("for without in") << QByteArray("{% for name ins rows %}a{% endfor %}")
                                        << "[inja.exception.parser_error] (at 1:13) expected 'in', got 'ins'";
        // An empty expression is reported as a render_error, not a parser_error.
        QTest::newRow("empty expression")
            << QByteArray("{{ }}") << "[inja.exception.render_error] (at 1:4) empty expression";
        QTest::newRow("unmatched parenthesis")
            << QByteArray("{{ (n + 1 }}") << "[inja.exception.parser_error] (at 1:11) unmatched parenthesis";
        QTest::newRow("misspelt endif")
            << QByteArray("{% if t %}{% else if f %}{% end if %}")
            << "[inja.exception.parser_error] (at 1:29) expected statement, got 'end'";
        QTest::newRow("division by zero")
            << QByteArray("{{ n / 0 }}") << "[inja.exception.render_error] (at 1:6) division by zero";
        QTest::newRow("unmatched if")
            << QByteArray("{% if t %}x") << "[inja.exception.parser_error] (at 1:12) unmatched if";
        // The unclosed for is reported at 3:1, the position just past the final newline.
        QTest::newRow("unmatched for") << QByteArray("#!#! for r in rows\nx\n")
                                       << "[inja.exception.parser_error] (at 3:1) unmatched for";
        QTest::newRow("endif without if")
            << QByteArray("{% endif %}")
            << "[inja.exception.parser_error] (at 1:4) endif without matching if";
        QTest::newRow("unclosed expression")
            << QByteArray("{{ name ")
            << "[inja.exception.parser_error] (at 1:9) expected expression close, got '<eof>'";
        QTest::newRow("unknown statement")
            << QByteArray("a\n{% foo %}")
            << "[inja.exception.parser_error] (at 2:4) expected statement, got 'foo'";
        QTest::newRow("unknown line statement")
            << QByteArray("#!#! foo\n")
            << "[inja.exception.parser_error] (at 1:6) expected statement, got 'foo'";
        QTest::newRow("unclosed comment")
            << QByteArray("{# open")
            << "[inja.exception.parser_error] (at 1:3) expected comment close, got '<eof>'";
        QTest::newRow("malformed expression")
            << QByteArray("{{ a b }}") << "[inja.exception.parser_error] (at 1:8) malformed expression";
        QTest::newRow("unknown function")
            << QByteArray("{{ unknownfn(1) }}")
            << "[inja.exception.parser_error] (at 1:15) unknown function unknownfn";
        // A file_error carries no position, unlike the other kinds.
        QTest::newRow("missing include")
            << QByteArray("{% include \"nofile.md\" %}")
            << "[inja.exception.file_error] failed accessing file at 'nofile.md'";
        QTest::newRow("error inside include")
            << QByteArray("{% include \"broken.md\" %}")
            << "[inja.exception.render_error] (at 2:4) variable 'zz' not found";
        QTest::newRow("include of itself")
            << QByteArray("{% include \"self.md\" %}")
            << "[inja.exception.render_error] (at 1:12) include 'self.md' nested too deeply";
    }

    void errors()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        try {
            // Only TemplateError is caught below. Any other exception type makes the row fail
            // instead of matching.
            render(text, json::parse(sampleData));
            // Reached only when the template renders without throwing.
            QFAIL("no error");
        } catch (const TemplateError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    // Damaged templates end in an error, never in a crash or a hang.
    void damagedTemplatesFailCleanly()
    {
        // Each source is a valid template that mixes line statements, conditions, functions, set,
        // comments, includes and stripping. Small edits to these land close to many different
        // parser states.
        const QByteArray sources[] = {
            "| a | b |\n#!#! for r in rows\n| {{ r.name }} | {{ loop.index1 }} |\n#!#! endfor\n",
            "{% if n > 2 and not f %}{{ (n + 1) * x }}{% else if exists(\"obj.a\") %}{{ obj }}{% else %}-{% "
            "endif %}",
            "{% for k, v in obj %}{{ k }}{# c #}{{ at(list, 1) }}{% set z = [1, {\"a\": 2}] %}{{ z.1.a }}{% "
            "endfor %}",
            "{% include \"part.md\" %}{{- name -}}{{ round(x, 1) }}{{ default(q, length(\"ab\")) }}",
        };
        const json data = json::parse(sampleData);
        // The characters are tag delimiters, operators, keyword letters and digits. sizeof minus
        // one below leaves out the terminating NUL.
        const char alphabet[] = "{}%#!()[]\",.-+*/^<>=: \nabcnotandor0123456789";
        // A fixed seed gives the same sequence of edits on every run, so a failing mutation can be
        // reproduced.
        quint32 seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            // The shift and mask keep bits 16 to 30, so each value lies in 0 to 32767.
            return (seed >> 16) & 0x7fff;
        };
        int failures = 0;
        for (const QByteArray& source : sources) {
            // Four sources with 400 rounds each give 1600 mutated templates.
            for (int round = 0; round < 400; ++round) {
                QByteArray text = source;
                // Each round applies 1 to 4 edits to a fresh copy of the source.
                const int edits = 1 + int(next() % 4);
                for (int e = 0; e < edits; ++e) {
                    // at can equal size, which allows an insertion at the very end.
                    const int at = int(next() % quint32(text.size() + 1));
                    // Each edit removes 1 to 3 bytes, inserts one character or overwrites one
                    // character.
                    switch (next() % 3) {
                    case 0:
                        text.remove(at, 1 + int(next() % 3));
                        break;
                    case 1:
                        text.insert(at, alphabet[next() % (sizeof(alphabet) - 1)]);
                        break;
                    default:
                        // Overwriting needs an existing byte, so nothing is overwritten when at is
                        // the end position.
                        if (at < text.size())
                            text[at] = alphabet[next() % (sizeof(alphabet) - 1)];
                    }
                }
                try {
                    // Any std::exception counts as a clean failure. A crash or a hang would stop
                    // the test run instead.
                    render(text, data);
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        }
        // The templates come out of the edits with no check that they are valid, so this only
        // confirms that some edits were rejected.
        QVERIFY(failures > 0); // the mutations did reach the error paths
    }

    // Values of the wrong type are the JSON library's errors, not the template's.
    void typeErrorsAreNotTemplateErrors()
    {
        bool templateError = false;
        bool otherError = false;
        try {
            // name is a string, and multiplying it by 2 must throw something other than a
            // TemplateError.
            render("{{ name * 2 }}", json::parse(sampleData));
        } catch (const TemplateError&) {
            templateError = true;
        } catch (const std::exception&) {
            otherError = true;
        }
        QVERIFY(!templateError);
        QVERIFY(otherError);
    }
};

// Runs the slots with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestTemplateEngine)
#include "tst_templateengine.moc"
