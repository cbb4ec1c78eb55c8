#pragma once

// A stepped outline in mm (a step up and down between flat stretches), the trace's points along
// it, and a DXF drawing of its lines placed where the test wants it.

#include "measurementtestkit.h"

#include <QDir>
#include <QFile>
#include <QPointF>
#include <QVector>

#include <functional>

namespace SteppedOutline
{

inline const QVector<QPointF> corners{{0, 0}, {10, 0}, {10, 4}, {20, 4}, {20, 0}, {30, 0}};

// The outline's points, 41 a side, each corner once.
inline QVector<QPointF> points()
{
    QVector<QPointF> all;
    for (int i = 0; i + 1 < corners.size(); ++i)
        for (const QPointF& p : MeasurementTest::linePoints(corners[i], corners[i + 1], 41))
            if (all.isEmpty() || all.last() != p)
                all << p;
    return all;
}

// The outline's lines with each corner p drawn at `at(p)`, written as a DXF file `name` in the
// current directory; returns its path.
inline QString writeDrawing(const QString& name, const std::function<QPointF(QPointF)>& at)
{
    QByteArray text = "  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i + 1 < corners.size(); ++i) {
        const QPointF p = at(corners[i]), q = at(corners[i + 1]);
        text += "  0\nLINE\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n";
        text += " 10\n" + QByteArray::number(p.x(), 'g', 17) + "\n 20\n" +
                QByteArray::number(p.y(), 'g', 17) + "\n";
        text += " 11\n" + QByteArray::number(q.x(), 'g', 17) + "\n 21\n" +
                QByteArray::number(q.y(), 'g', 17) + "\n";
    }
    text += "  0\nENDSEC\n  0\nEOF\n";
    QFile f(QDir::current().absoluteFilePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return f.fileName();
}

} // namespace SteppedOutline
