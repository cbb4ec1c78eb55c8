#pragma once

#include "streamdecoder.h"

#include <QByteArray>

#include <optional>

// Framing of the contour instruments' point packets in a stream that may carry stray bytes
// between them. Pure: Device::readPacket follows the decisions, the tests feed it streams.

// A whole packet on the line: the start byte and the 13 bytes after it.
constexpr int kFramedPacketSize = 1 + kPacketSize;

// What the framing knows of the packets taken so far.
struct FramingHistory {
    // Alarm and status bytes of the last packet taken (any value that no packet has before the
    // first one).
    int alarm = 1000000;
    int status = 1000000;
    // x position of the last packet taken; none before the first one.
    std::optional<qint32> x;
};

// What to do with the bytes at the front of the contour stream (see decidePacketFrame).
struct FrameDecision {
    enum class Kind {
        Drop, // drop `count` bytes: they start no packet (or start a false one)
        Wait, // the decision needs `count` bytes in all: read more, with the normal read time-out
        Take, // the first kFramedPacketSize bytes are a packet, `packet`
    };
    Kind kind = Kind::Wait;
    int count = 0;
    PointPacket packet;
};

// Largest x step between two packets taken one after the other that still counts as the
// carriage's own travel (µm); a frame opened by a stray 'B' has an x made of other fields.
constexpr qint32 kFramingXStep = 5000;

// Decides on the bytes at the front of the stream. `bytes` are the unconsumed bytes, oldest first;
// `complete` tells that no more bytes came within the read time-out, so the decision is made on
// what is there.
//
// Bytes before a start byte 'B' are dropped, and so is a frame (the start byte and 13 bytes) whose
// status or alarm byte the instrument never sends. About 2 % of real packets carry 0x42 ('B') as
// data, and a stray 'B' before a packet opens a false frame made of the stray byte and the packet's
// first 13 bytes; the false frame's status and alarm are then the packet's x high byte and status,
// which may well be a pair the instrument sends, even the pair in force. So the frame at the front
// is weighed against every frame that starts at a 'B' inside it, the candidates; each one is the
// packet if the frame at the front was opened by a stray byte. When one candidate alone has an x
// within kFramingXStep of the last packet's, it is taken: the carriage moves a little from packet
// to packet, a false frame's x is made of other fields. Else the candidate with the most evidence
// is taken, the frame at the front of equals: three points for an x that near; two when the next
// packet follows it at once (the frame after it starts with 'B' and goes on with the same alarm
// and status at an x within kFramingXStep of its own; a false frame ends inside the real packet,
// whose last byte, the alarm, is never 0x42); two when its heights and x are within the limits of
// a point that is passed on (a false frame's fields are shifted bytes); one when it keeps the
// alarm and status in force.
// The decision waits for the bytes it weighs (up to two packets past the front) unless the frame
// at the front has no candidate against it or the x alone decides; bytes that do not come within
// the read time-out are no evidence. A frame cut short by the time-out is dropped by its start byte
// (its other bytes are scanned again), so no field is ever decoded from bytes that did not arrive.
FrameDecision decidePacketFrame(const QByteArray& bytes, const FramingHistory& history, bool complete);
