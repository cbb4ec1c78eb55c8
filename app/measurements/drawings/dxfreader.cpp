#include "dxfreader.h"

#include <displayunit.h>
#include <numbertoken.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// One entity's group values, in file order, with the line of each value.
struct Group {
    int code;
    QByteArray value;
    int line;
};

// Scans the file's bytes, held whole in memory, line by line: a value is a view of its line
// (no copy), so a drawing of 10^5 entities is read without millions of small allocations.
class Reader
{
public:
    Reader(const QByteArray& text, double scale, WorkControl* control)
        : m_text(text), m_pos(text.constData()), m_end(text.constData() + text.size()), m_scale(scale),
          m_control(control)
    {
    }

    DxfImport run();

private:
    // Reads the next code/value pair; false at the end of the file (with `m_error` set when
    // the file ends between a code and its value, or a code line is no group code).
    bool nextPair(int* code, QByteArray* value);
    // The next line without its line end and surrounding blanks, a view of the text.
    QByteArray nextLine(bool* atEnd);
    // The progress told and the stop looked at, every few thousand lines.
    bool stopped();
    // The first failure is the one reported: its line (0 when none) and what is wrong there.
    void fail(int line, const QString& text)
    {
        if (!m_error.isEmpty())
            return;
        m_errorLine = line;
        m_error = line > 0 ? QStringLiteral("строка %1: %2").arg(line).arg(text) : text;
    }

    void takeEntity(const QByteArray& type, const std::vector<Group>& groups);
    // An empty or binary file, refused before any line is read; true when refused.
    bool refusedWhole(DxfImport& result) const;
    // The entity gathered taken, every coordinate finite; false when it failed.
    bool takeFinite(const QByteArray& type, const std::vector<Group>& groups);
    // The file as a whole: its ENTITIES section there, ended, and something in it to draw.
    void checkWhole(bool inEntities, bool entitiesDone);
    bool number(const Group& g, double* out);
    bool integer(const Group& g, qint64* out);

    void readLine(const std::vector<Group>& groups);
    void readCircle(const std::vector<Group>& groups, bool arc);
    void readEllipse(const std::vector<Group>& groups);
    void readPolyline(const std::vector<Group>& groups);

    // Fails with "строка N: объект TYPE без кода …" unless every code of `required` was met.
    bool hasCodes(const std::vector<Group>& groups, std::initializer_list<int> required);

    const QByteArray m_text; // shared with the caller's bytes: every line refers into it
    const char* m_pos;
    const char* m_end;
    double m_scale;
    WorkControl* m_control;
    int m_lineNo = 0;
    int m_pairs = 0;
    int m_entityLine = 0; // line of the type name of the entity being read
    QByteArray m_entityType;
    int m_entities = 0; // entities met in the ENTITIES section, of every kind
    QString m_error;
    int m_errorLine = 0;
    Drawing m_drawing;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A group code: an optional sign and decimal digits; false for anything else. A value beyond
// every group code is kept at 10^6 (refused by its range).
bool groupCode(const QByteArray& line, int* code)
{
    const char* p = line.constData();
    const char* end = p + line.size();
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (p == end)
        return false;
    int v = 0;
    for (; p != end; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        v = std::min(1000000, v * 10 + (*p - '0'));
    }
    *code = negative ? -v : v;
    return true;
}

QByteArray Reader::nextLine(bool* atEnd)
{
    if (m_pos == m_end) {
        *atEnd = true;
        return QByteArray();
    }
    *atEnd = false;
    ++m_lineNo;
    const char* begin = m_pos;
    const char* stop = static_cast<const char*>(std::memchr(m_pos, '\n', size_t(m_end - m_pos)));
    const char* lineEnd = stop ? stop : m_end;
    m_pos = stop ? stop + 1 : m_end;
    while (begin != lineEnd && isBlank(*begin))
        ++begin;
    while (lineEnd != begin && isBlank(lineEnd[-1]))
        --lineEnd;
    return QByteArray::fromRawData(begin, int(lineEnd - begin));
}

bool Reader::stopped()
{
    if (!m_control || (++m_pairs & 0x1fff) != 0)
        return false;
    const qint64 size = m_text.size();
    m_control->advanceTo(size > 0 ? int(1000 * (m_pos - m_text.constData()) / size) : 0);
    if (!m_control->stopped())
        return false;
    fail(0, QStringLiteral("чтение прервано"));
    return true;
}

bool Reader::nextPair(int* code, QByteArray* value)
{
    bool atEnd = false;
    QByteArray codeLine = nextLine(&atEnd);
    // Blank lines at the very end of a file are no pair.
    while (!atEnd && codeLine.isEmpty()) {
        codeLine = nextLine(&atEnd);
        if (!atEnd && !codeLine.isEmpty()) {
            fail(m_lineNo - 1, QStringLiteral("пустая строка вместо кода группы"));
            return false;
        }
    }
    if (atEnd || stopped())
        return false;
    int c = 0;
    const bool isNumber = groupCode(codeLine, &c);
    // The line itself is not quoted: in a file that is no text DXF it is raw bytes.
    if (!isNumber || c < -5 || c > 1071) {
        fail(m_lineNo, m_lineNo == 1 ? QStringLiteral("не код группы DXF: файл не текстовый DXF")
                                     : QStringLiteral("не код группы DXF"));
        return false;
    }
    *value = nextLine(&atEnd);
    if (atEnd) {
        fail(m_lineNo, QStringLiteral("файл обрывается после кода группы %1").arg(c));
        return false;
    }
    *code = c;
    return true;
}

bool Reader::number(const Group& g, double* out)
{
    // The program's one number reader, as for trace files: a number too small for a double is
    // zero, one too large is named as such.
    const QByteArray text = g.value.trimmed();
    double v = 0.0;
    switch (NumberToken::readToken(text.constData(), text.constData() + text.size(), v)) {
    case NumberToken::TokenRead::Number:
        *out = v;
        return true;
    case NumberToken::TokenRead::TooLarge:
        fail(g.line, QStringLiteral("значение кода %1 слишком велико для программы").arg(g.code));
        return false;
    case NumberToken::TokenRead::NotANumber:
        break;
    }
    fail(g.line, QStringLiteral("значение кода %1 не число").arg(g.code));
    return false;
}

bool Reader::integer(const Group& g, qint64* out)
{
    bool ok = false;
    const qint64 v = g.value.toLongLong(&ok);
    if (!ok) {
        fail(g.line, QStringLiteral("значение кода %1 не целое число").arg(g.code));
        return false;
    }
    *out = v;
    return true;
}

DxfImport Reader::run()
{
    DxfImport result;
    if (refusedWhole(result))
        return result;
    bool inSection = false;
    bool expectSectionName = false;
    bool inEntities = false;
    bool entitiesDone = false;
    QByteArray entityType;
    std::vector<Group> groups;

    int code = 0;
    QByteArray value;
    while (nextPair(&code, &value)) {
        if (expectSectionName) {
            expectSectionName = false;
            if (code == 2 && value == "ENTITIES")
                inEntities = true;
            continue;
        }
        if (code != 0) {
            if (inEntities && !entityType.isEmpty())
                groups.push_back(Group{code, value, m_lineNo});
            continue;
        }
        // Code 0 ends the entity being gathered.
        if (inEntities && !entityType.isEmpty() && !takeFinite(entityType, groups))
            break;
        entityType.clear();
        groups.clear();
        if (value == "SECTION") {
            inSection = true;
            expectSectionName = true;
        } else if (value == "ENDSEC") {
            inSection = false;
            if (inEntities) {
                entitiesDone = true;
                break;
            }
        } else if (value == "EOF") {
            break;
        } else if (inEntities) {
            entityType = value;
            m_entityLine = m_lineNo;
            ++m_entities;
        }
    }
    Q_UNUSED(inSection);
    checkWhole(inEntities, entitiesDone);
    if (!m_error.isEmpty()) {
        result.error = m_error;
        result.line = m_errorLine;
        return result;
    }
    result.drawing = std::move(m_drawing);
    return result;
}

bool Reader::refusedWhole(DxfImport& result) const
{
    if (m_text.isEmpty()) {
        result.error = QStringLiteral("файл пуст");
        return true;
    }
    if (m_text.startsWith("AutoCAD Binary DXF")) {
        result.line = 1;
        result.error =
            QStringLiteral("строка 1: двоичный DXF не поддерживается, сохраните чертёж как ASCII DXF");
        return true;
    }
    return false;
}

bool Reader::takeFinite(const QByteArray& type, const std::vector<Group>& groups)
{
    const int before = m_drawing.size();
    takeEntity(type, groups);
    for (int i = before; i < m_drawing.size() && m_error.isEmpty(); ++i)
        for (double v : m_drawing.entities[i].params)
            if (!std::isfinite(v))
                fail(m_entityLine, QStringLiteral("координаты объекта %1 вне допустимого диапазона")
                                       .arg(QString::fromLatin1(type)));
    return m_error.isEmpty();
}

void Reader::checkWhole(bool inEntities, bool entitiesDone)
{
    if (m_error.isEmpty() && inEntities && !entitiesDone)
        fail(m_lineNo, QStringLiteral("файл обрывается в разделе ENTITIES (нет ENDSEC)"));
    // A drawing with nothing to draw is no drawing to compare with.
    if (m_error.isEmpty() && !inEntities)
        fail(0, QStringLiteral("в файле нет раздела ENTITIES: чертить нечего"));
    if (m_error.isEmpty() && m_drawing.isEmpty())
        fail(0, m_entities == 0
                    ? QStringLiteral("раздел ENTITIES пуст: чертить нечего")
                    : QStringLiteral("в разделе ENTITIES нет ничего, что можно начертить (читаются "
                                     "отрезки, окружности, дуги, эллипсы и полилинии)"));
}

bool Reader::hasCodes(const std::vector<Group>& groups, std::initializer_list<int> required)
{
    QStringList missing;
    for (int code : required) {
        bool met = false;
        for (const Group& g : groups)
            met = met || g.code == code;
        if (!met)
            missing << QString::number(code);
    }
    if (missing.isEmpty())
        return true;
    fail(m_entityLine, QStringLiteral("объект %1 без %2 %3")
                           .arg(QString::fromLatin1(m_entityType))
                           .arg(missing.size() == 1 ? QStringLiteral("кода") : QStringLiteral("кодов"))
                           .arg(missing.join(QStringLiteral(", "))));
    return false;
}

void Reader::takeEntity(const QByteArray& type, const std::vector<Group>& groups)
{
    m_entityType = type;
    if (type == "LINE")
        readLine(groups);
    else if (type == "CIRCLE")
        readCircle(groups, false);
    else if (type == "ARC")
        readCircle(groups, true);
    else if (type == "ELLIPSE")
        readEllipse(groups);
    else if (type == "LWPOLYLINE")
        readPolyline(groups);
}

void Reader::readLine(const std::vector<Group>& groups)
{
    if (!hasCodes(groups, {10, 20, 11, 21}))
        return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (const Group& g : groups) {
        double* target = g.code == 10   ? &x1
                         : g.code == 20 ? &y1
                         : g.code == 11 ? &x2
                         : g.code == 21 ? &y2
                                        : nullptr;
        if (target && !number(g, target))
            return;
    }
    m_drawing.entities.append(makeLine(x1 * m_scale, y1 * m_scale, x2 * m_scale, y2 * m_scale));
}

void Reader::readCircle(const std::vector<Group>& groups, bool arc)
{
    if (!(arc ? hasCodes(groups, {10, 20, 40, 50, 51}) : hasCodes(groups, {10, 20, 40})))
        return;
    double cx = 0, cy = 0, r = 0, start = 0, end = 0;
    for (const Group& g : groups) {
        double* target = g.code == 10 ? &cx : g.code == 20 ? &cy : g.code == 40 ? &r : nullptr;
        if (arc && !target)
            target = g.code == 50 ? &start : g.code == 51 ? &end : nullptr;
        if (target && !number(g, target))
            return;
    }
    if (r < 0) {
        fail(m_entityLine, QStringLiteral("отрицательный радиус окружности"));
        return;
    }
    if (arc)
        m_drawing.entities.append(makeArc(cx * m_scale, cy * m_scale, r * m_scale, start, end));
    else
        m_drawing.entities.append(makeCircle(cx * m_scale, cy * m_scale, r * m_scale));
}

void Reader::readEllipse(const std::vector<Group>& groups)
{
    if (!hasCodes(groups, {10, 20, 11, 21, 40}))
        return;
    double cx = 0, cy = 0, dx = 0, dy = 0, ratio = 0;
    for (const Group& g : groups) {
        double* target = g.code == 10   ? &cx
                         : g.code == 20 ? &cy
                         : g.code == 11 ? &dx
                         : g.code == 21 ? &dy
                         : g.code == 40 ? &ratio
                                        : nullptr;
        if (target && !number(g, target))
            return;
    }
    // Kept with its axes along x and y: the major half-axis lies along the axis its end point
    // leans to.
    const double major = std::sqrt(dx * dx + dy * dy) * m_scale;
    const double minor = std::abs(ratio) * major;
    if (std::abs(dy) > std::abs(dx))
        m_drawing.entities.append(makeEllipse(cx * m_scale, cy * m_scale, minor, major));
    else
        m_drawing.entities.append(makeEllipse(cx * m_scale, cy * m_scale, major, minor));
}

void Reader::readPolyline(const std::vector<Group>& groups)
{
    if (!hasCodes(groups, {90}))
        return;
    qint64 count = -1;
    qint64 flags = 0;
    double x = 0;
    bool pendingX = false; // a vertex's x (10) waits for its y (20)
    QVector<QPointF> vertices;
    for (const Group& g : groups) {
        if (g.code == 90) {
            if (!integer(g, &count))
                return;
            if (count < 0) {
                fail(m_entityLine, QStringLiteral("отрицательное число вершин полилинии"));
                return;
            }
        } else if (g.code == 70) {
            if (!integer(g, &flags))
                return;
        } else if (g.code == 10) {
            if (pendingX) {
                fail(m_entityLine, QStringLiteral("у вершины полилинии нет кода 20"));
                return;
            }
            if (!number(g, &x))
                return;
            pendingX = true;
        } else if (g.code == 20) {
            if (!pendingX) {
                fail(m_entityLine, QStringLiteral("у вершины полилинии нет кода 10"));
                return;
            }
            double y = 0;
            if (!number(g, &y))
                return;
            pendingX = false;
            vertices << QPointF(x * m_scale, y * m_scale);
        }
    }
    if (pendingX) {
        fail(m_entityLine, QStringLiteral("у вершины полилинии нет кода 20"));
        return;
    }
    // The count is the polyline's own check: a file that lost vertices, or whose count was
    // damaged, is not read as a shorter or longer outline.
    if (count != vertices.size()) {
        fail(m_entityLine, QStringLiteral("число вершин полилинии (код 90) %1, а прочитано %2")
                               .arg(count)
                               .arg(vertices.size()));
        return;
    }
    for (int i = 0; i + 1 < vertices.size(); ++i)
        m_drawing.entities.append(
            makeLine(vertices[i].x(), vertices[i].y(), vertices[i + 1].x(), vertices[i + 1].y()));
    // Any flag closes the polyline.
    if ((flags & 0xFFFF) != 0 && !vertices.isEmpty())
        m_drawing.entities.append(
            makeLine(vertices.first().x(), vertices.first().y(), vertices.last().x(), vertices.last().y()));
}

} // namespace

DxfImport importDrawing(QIODevice& file, double unitScale, WorkControl* control)
{
    return importDrawing(file.readAll(), unitScale, control);
}

DxfImport importDrawing(const QByteArray& text, double unitScale, WorkControl* control)
{
    Reader reader(text, unitScale, control);
    DxfImport result = reader.run();
    if (control && !control->stopped())
        control->advanceTo(1000);
    return result;
}

double unitScaleFor(int axisUnit)
{
    return DisplayUnit::fromSetting(axisUnit).perMillimetre();
}

double unitScale()
{
    return DisplayUnit::current().perMillimetre();
}

QString drawingRefusalText(const QString& path, const QString& why)
{
    return QStringLiteral("Чертёж «%1» не импортирован: %2.").arg(QDir::toNativeSeparators(path), why);
}

QString drawingOpenFailure(const QString& path)
{
    const QFileInfo info(path);
    return !info.exists()       ? QStringLiteral("файл не найден")
           : info.isDir()       ? QStringLiteral("это папка, а не файл")
           : !info.isReadable() ? QStringLiteral("нет прав на чтение")
                                : QStringLiteral("система не дала открыть файл");
}
