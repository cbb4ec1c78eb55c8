#pragma once

#include "tracetextformat.h"

#include <QString>

#include <cstddef>

// What the operator is told when a trace file cannot be read: one Russian sentence naming the
// file and what is wrong with it. Plain functions, so every text can be checked without a read.
namespace ReadFailureText
{

// The file is missing, is a folder or cannot be opened for reading.
QString cantOpen(const QString& path);
// The file holds no point at all (no bytes, or blank lines only).
QString empty(const QString& path);
// The first line that is not blank is neither a trace header nor a row of numbers (a binary
// file, a drawing, a text of another program).
QString notATraceFile(const QString& path);
// The first line starts like a trace header ("trace_type") but names no known trace type.
QString damagedTypeLine(const QString& path);
// Rows of numbers up to line `line` (counted from 1), then a line that is not numbers.
QString unreadableLine(const QString& path, int line);
// Line `line` of a trace text file is no point: a value is not a number, is written with a
// decimal comma, or the row holds fewer values than the trace has columns.
QString unreadableRow(const QString& path, int line, TraceTextFormat::RowFault fault);
// The header ending at line `line` is followed by no point.
QString noRows(const QString& path, int line);
// A section holds `found` of the `announced` points; its last line is `line`.
QString fewerRows(const QString& path, int line, qint64 found, qint64 announced);
// The file holds `found` of the `announced` repeat measurements; it ends at line `line`.
QString fewerSections(const QString& path, int line, qint64 found, qint64 announced);
// Header line `line` gives a count (`key` "point_count" or "addittional_trace_count") that is
// no whole number from 0: `value`.
QString badCount(const QString& path, int line, const QString& key, const QString& value);
// The header of repeat measurement `repeat` (from 1) breaks off at line `line` before its count
// of points.
QString cutRepeatHeader(const QString& path, int line, qint64 repeat);
// The header names another kind of trace than the one opened from its first line.
QString otherTraceKind(const QString& path);
// A ".130" file of `size` bytes that the binary reader refused: empty, shorter than its header,
// or cut short or holding values that are no numbers.
QString damaged130(const QString& path, std::size_t size);

} // namespace ReadFailureText
