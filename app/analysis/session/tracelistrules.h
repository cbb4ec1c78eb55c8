#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVector>

class TraceStore;

// The trace list's decisions and texts as plain functions (no widgets).

// Profile or additional trace (types 2, 3): has speed, cut-off and parameters.
bool isProfileTraceType(int type);
// Contour trace (types 0, 1): can be joined.
bool isContourTraceType(int type);

// Entry name of a main trace: the file's name without folder and last extension.
QString mainTraceEntryName(const QString& filePath);
// Entry name of main trace `id` of `store` as the list and the window's questions show it: its
// file's name (mainTraceEntryName), followed by " (n)" when n - 1 main traces of lower id carry
// that name too (the same file opened twice: "Деталь", "Деталь (2)"). Empty for an unknown id.
QString listedTraceName(const TraceStore& store, int id);
// Entry name of an additional trace whose parent entry already has `childCount` children:
// "Доп. трасса " followed by childCount + 1.
QString additionalTraceEntryName(int childCount);

// Position of a cut-off (µm) in the cut-off table (exact equality); -1 when not there.
int cutoffIndexOf(double cutoffUm);
// "<speed> мм/с", the speed with 6 significant digits.
QString speedText(double speedMmPerS);
// The length "Длина трассы" shows, in µm: the stretch the trace was measured over, from the first
// to the last x of its raw points (`raw`, column 0 the x), the same in every display mode and at
// every cut-off (a roughness or waviness profile is shorter by its filter's ends), as the
// protocol states it; NaN without points.
double traceLengthOf(const QVector<QVector<double>>& raw);
// The trace length (µm) in the display unit of `axisUnit` ("view/axis_unit"), 6 significant
// digits and the unit after a blank, e.g. "4 мм", "4e+06 нм"; "неизвестно" when not finite (a
// trace without points).
QString traceLengthText(double lengthUm, int axisUnit);

// Entries of a trace entry's context menu, in menu order.
enum class TraceMenuEntry { Remove, ShowFile, Join };
// "Удалить трассу" and "Перейти к файлу трассы" always; "Соединить трассы" only when more than
// one trace is listed and none of them is a profile or additional trace. `listedTypes` holds
// the type of every listed trace.
QVector<TraceMenuEntry> traceMenuEntries(const QList<int>& listedTypes);
QString traceMenuEntryText(TraceMenuEntry entry);

// Right-trace candidates of a join: every contour trace other than the left one, ascending
// id. `typesById` maps every listed trace id to its type.
QList<int> joinCandidates(const QMap<int, int>& typesById, int leftId);
// A candidate's button text, "Трасса " followed by id + 1.
QString joinCandidateText(int id);
// The trace id back from a candidate's text; false when the text does not carry one.
bool joinCandidateId(const QString& text, int* id);
