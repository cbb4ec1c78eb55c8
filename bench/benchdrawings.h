#pragma once

// Drawings for the benchmarks: a long stepped contour and its DXF text.

#include "drawingmodel.h"

#include <QByteArray>

// A contour of `entities` pieces along x, in mm: steps of lines with an arc every tenth piece,
// the arcs running from `arcFrom` to `arcTo` degrees.
inline Drawing steppedContourDrawing(int entities, double arcFrom, double arcTo)
{
    Drawing d;
    double x = 0, y = 0;
    for (int i = 0; i < entities; ++i) {
        if (i % 10 == 9) {
            d.entities << makeArc(x + 0.5, y, 0.5, arcFrom, arcTo);
            x += 1;
        } else if (i % 2 == 0) {
            d.entities << makeLine(x, y, x + 1, y);
            x += 1;
        } else {
            const double ny = (i % 4 == 1) ? y + 0.5 : y - 0.5;
            d.entities << makeLine(x, y, x, ny);
            y = ny;
        }
    }
    return d;
}

// The ENTITIES section of a DXF file holding the lines and arcs of `d`.
inline QByteArray dxfText(const Drawing& d)
{
    QByteArray t = "  0\nSECTION\n  2\nENTITIES\n";
    for (const DrawingEntity& e : d.entities) {
        const QVector<double>& v = e.params;
        if (e.kind == DrawingKind::Line)
            t += "  0\nLINE\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n" +
                 QByteArray::number(v[0], 'g', 17) + "\n 20\n" + QByteArray::number(v[1], 'g', 17) +
                 "\n 30\n0\n 11\n" + QByteArray::number(v[2], 'g', 17) + "\n 21\n" +
                 QByteArray::number(v[3], 'g', 17) + "\n 31\n0\n";
        else
            t += "  0\nARC\n100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 10\n" +
                 QByteArray::number(v[0], 'g', 17) + "\n 20\n" + QByteArray::number(v[1], 'g', 17) +
                 "\n 30\n0\n 40\n" + QByteArray::number(v[2], 'g', 17) + "\n100\nAcDbArc\n 50\n" +
                 QByteArray::number(v[3]) + "\n 51\n" + QByteArray::number(v[4]) + "\n";
    }
    return t + "  0\nENDSEC\n  0\nEOF\n";
}
