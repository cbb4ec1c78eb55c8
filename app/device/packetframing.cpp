/*
 * Makes one decision at a time on the unconsumed stream bytes. It skips to a start byte and checks
 * the front frame. It then collects the frames opened by a 'B' inside that frame and picks among
 * them, first by the last packet's x and otherwise by a score. Candidates are decoded only through
 * instrumentFrame, so each one has already passed isInstrumentPacket.
 */
#include "packetframing.h"

#include <cstdlib>
#include <limits>
#include <vector>

namespace
{

FrameDecision drop(int count)
{
    FrameDecision d;
    d.kind = FrameDecision::Kind::Drop;
    d.count = count;
    return d;
}

FrameDecision wait(int count)
{
    FrameDecision d;
    d.kind = FrameDecision::Kind::Wait;
    d.count = count;
    return d;
}

// The frame at `at` when its bytes are all there, starts with 'B' and holds a status and an alarm
// byte that the instrument sends.
std::optional<PointPacket> instrumentFrame(const QByteArray& bytes, int at)
{
    if (bytes.size() < at + kFramedPacketSize || bytes[at] != kPacketStart)
        return std::nullopt;
    const std::optional<PointPacket> p = decodePacket(bytes.mid(at + 1, kPacketSize));
    if (!p || !isInstrumentPacket(*p))
        return std::nullopt;
    return p;
}

bool sameState(const PointPacket& p, int alarm, int status)
{
    return p.alarm == alarm && p.status == status;
}

struct Candidate {
    int at = 0;
    PointPacket packet;
    bool nearX = false; // within kFramingXStep of the last packet's x
};

} // namespace

FrameDecision decidePacketFrame(const QByteArray& bytes, const FramingHistory& history, bool complete)
{
    const int start = bytes.indexOf(kPacketStart);
    // With no 'B' anywhere, every byte goes, except that an empty buffer waits for one byte.
    if (start < 0)
        return bytes.isEmpty() ? wait(1) : drop(bytes.size());
    if (start > 0)
        return drop(start);
    // A front frame cut short by the time-out loses only its 'B', so its other bytes are scanned
    // again.
    if (bytes.size() < kFramedPacketSize)
        return complete ? drop(1) : wait(kFramedPacketSize);

    const std::optional<PointPacket> front = instrumentFrame(bytes, 0);
    // The front frame has an unknown status or alarm, so only its 'B' goes.
    if (!front)
        return drop(1);

    std::vector<Candidate> candidates{{0, *front}};
    for (int at = 1; at < kFramedPacketSize; ++at) {
        if (bytes[at] != kPacketStart)
            continue;
        // A 'B' at offset `at` needs at + 14 bytes to be weighed: at 5 the decision waits for 19
        // bytes. After the time-out, a cut candidate just fails instrumentFrame.
        if (bytes.size() < at + kFramedPacketSize && !complete)
            return wait(at + kFramedPacketSize);
        if (const std::optional<PointPacket> p = instrumentFrame(bytes, at))
            candidates.push_back({at, *p});
    }

    int chosen = 0;
    if (candidates.size() > 1) {
        // The carriage moves a little from packet to packet; a false frame's x is made of other
        // fields. One candidate near the last x decides at once.
        int nearCount = 0;
        for (Candidate& c : candidates) {
            // Before the first packet there is no last x, so no candidate is near and the score
            // decides.
            c.nearX = history.x && std::llabs(qint64(c.packet.xpos) - *history.x) <= kFramingXStep;
            if (c.nearX) {
                ++nearCount;
                chosen = c.at;
            }
        }
        if (nearCount != 1) {
            // Leaves room for the frame after each candidate: a last candidate at 6 needs 6 + 28 =
            // 34 bytes.
            const int needed = candidates.back().at + 2 * kFramedPacketSize;
            if (bytes.size() < needed && !complete)
                return wait(needed);
            auto score = [&](const Candidate& c) {
                const std::optional<PointPacket> next = instrumentFrame(bytes, c.at + kFramedPacketSize);
                const bool followed = next && sameState(*next, c.packet.alarm, c.packet.status) &&
                                      std::llabs(qint64(next->xpos) - c.packet.xpos) <= kFramingXStep;
                // The smallest qint32 as lastX drops the lower x bound, so only the height limits
                // and the upper x limit count.
                const bool plausible = isPointValid(c.packet, std::numeric_limits<qint32>::min());
                const bool keeps = sameState(c.packet, history.alarm, history.status);
                return (c.nearX ? 3 : 0) + (followed ? 2 : 0) + (plausible ? 2 : 0) + (keeps ? 1 : 0);
            };
            chosen = 0;
            int best = score(candidates[0]);
            for (const Candidate& c : candidates) {
                const int points = score(c);
                // The strict comparison keeps the earliest of equal scores, so the front frame
                // wins ties.
                if (points > best) { // the earliest of equals
                    best = points;
                    chosen = c.at;
                }
            }
        }
    }
    // Dropping the bytes before the chosen candidate makes it the front frame of the next call,
    // which takes it.
    if (chosen > 0)
        return drop(chosen);
    FrameDecision d;
    d.kind = FrameDecision::Kind::Take;
    d.count = kFramedPacketSize;
    d.packet = *front;
    return d;
}
