#pragma once

#include <QByteArray>

#include <optional>

// The contour instrument's calibration coefficient block: 30 signed 32-bit little-endian
// integers; the first four are the x and y compression ratios and the displacement coefficient
// (× 1 000 000) and the rack perpendicularity (× 100), the rest are zero.
constexpr int kCoefficientBlockSize = 120;

struct Coefficients {
    double xCompression = 1.0;
    double yCompression = 1.0;
    double displacement = 0.0;
    double rackPerpendicular = 0.0;

    bool operator==(const Coefficients& o) const
    {
        return xCompression == o.xCompression && yCompression == o.yCompression &&
               displacement == o.displacement && rackPerpendicular == o.rackPerpendicular;
    }
};

// The 120-byte block; values are rounded to their scale. nullopt when a scaled value does not
// fit a signed 32-bit integer or is not a number (such a block would carry a wrong value).
std::optional<QByteArray> encodeCoefficientBlock(const Coefficients& c);

// The four values of a block; nullopt when fewer than 120 bytes are given.
std::optional<Coefficients> decodeCoefficientBlock(const QByteArray& block);
