#pragma once

#include "drawingmodel.h"

#include <QByteArray>
#include <QString>

#include <workcontrol.h>

class QIODevice;

// Reading an ASCII DXF drawing: the entities LINE, CIRCLE, ARC, ELLIPSE and LWPOLYLINE of the
// ENTITIES section (blocks, tables and everything else are not read). Lengths are taken as
// millimetres and multiplied by `unitScale`; angles are kept in degrees.
//
// The file is read as group-code / value line pairs. A file that is not such a sequence (a
// code line that is not a group code, a number that does not read as one, binary DXF) or that
// ends inside the ENTITIES section is refused: `error` says why and the drawing is empty, so
// nothing of a damaged file is imported. So is a damaged entity: one that lacks a code that
// defines it (LINE 10, 20, 11, 21; CIRCLE 10, 20, 40; ARC those and 50, 51; ELLIPSE 10, 20,
// 11, 21, 40; LWPOLYLINE 90 and a 20 after every 10), a negative radius, or an LWPOLYLINE whose
// count (90) differs from the vertices it holds. Nothing is ever read as 0 in place of a
// missing value. A drawing with nothing to draw is refused as well: an empty file, one without
// an ENTITIES section, or one whose section holds none of the entities read.
struct DxfImport {
    Drawing drawing;
    // Empty on success; else why, in Russian, beginning with "строка N: " when a line is to
    // blame. It quotes nothing of the file (a file that is no text DXF would show raw bytes).
    QString error;
    int line = 0; // the line to blame, counted from 1; 0 when none is

    bool ok() const { return error.isEmpty(); }
};

// The file is read whole (from where it stands) and scanned in memory. With a `control`, the
// progress goes from 0 to 1000 over the file's bytes and a stop ends the read, refused ("чтение
// прервано"); any thread.
DxfImport importDrawing(QIODevice& file, double unitScale, WorkControl* control = nullptr);
DxfImport importDrawing(const QByteArray& text, double unitScale, WorkControl* control = nullptr);

// What the operator is told of a drawing file that was not imported: the file and why
// ("Чертёж «/home/a.dxf» не импортирован: строка 12: значение кода 11 не число.").
QString drawingRefusalText(const QString& path, const QString& why);
// Why a file could not be opened for reading ("файл не найден", "это папка, а не файл", …).
QString drawingOpenFailure(const QString& path);

// 1 mm in the display unit of `axisUnit` ("view/axis_unit"): 1 for mm, 1000 for µm, 1000000
// for nm.
double unitScaleFor(int axisUnit);
// The same for the current setting.
double unitScale();
