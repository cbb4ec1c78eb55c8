#pragma once

#include "settings.h"

#include <QString>

// The unit lengths are shown in on the trace plots and in measurement values, chosen by the
// setting "view/axis_unit": 0 millimetres, 1 micrometres, 2 nanometres. Traces store
// micrometres, a measurement keeps its cursor in millimetres and a drawing is read in
// millimetres; every conversion between those and the display unit, and every unit text, comes
// from here. A setting value outside 0 … 2 is taken as the store's default, millimetres.
//
// The factors are the exact powers of 1000 written out (1000, 0.001, 0.000001, …), never
// computed, so each conversion multiplies by the same double wherever it is made.
class DisplayUnit
{
public:
    enum Code { Millimetre = 0, Micrometre = 1, Nanometre = 2 };

    constexpr DisplayUnit() = default; // millimetres
    constexpr DisplayUnit(Code code) : unit(code) {}

    static constexpr DisplayUnit fromSetting(int axisUnit)
    {
        return axisUnit == Micrometre  ? DisplayUnit(Micrometre)
               : axisUnit == Nanometre ? DisplayUnit(Nanometre)
                                       : DisplayUnit(Millimetre);
    }
    // The unit of the current setting.
    static DisplayUnit current() { return fromSetting(Settings::instance().axis_unit); }
    // The unit of a profile-window holder code ("mm", "mkm", "nm"); false for any other text.
    static bool fromHolderCode(const QString& code, DisplayUnit* result)
    {
        for (Code c : {Millimetre, Micrometre, Nanometre}) {
            if (code == DisplayUnit(c).holderCode()) {
                *result = DisplayUnit(c);
                return true;
            }
        }
        return false;
    }

    constexpr Code code() const { return unit; }
    // The value of "view/axis_unit" for this unit.
    constexpr int setting() const { return int(unit); }

    // Display units per micrometre (0.001, 1, 1000) and micrometres per display unit.
    constexpr double perMicrometre() const { return powerOf1000(int(unit) - Micrometre); }
    constexpr double micrometresPer() const { return powerOf1000(Micrometre - int(unit)); }
    // Display units per millimetre (1, 1000, 1000000) and millimetres per display unit.
    constexpr double perMillimetre() const { return powerOf1000(int(unit) - Millimetre); }
    constexpr double millimetresPer() const { return powerOf1000(Millimetre - int(unit)); }
    // The factor that carries a length in this unit into `to`.
    constexpr double factorTo(DisplayUnit to) const { return powerOf1000(int(to.unit) - int(unit)); }

    // "мм", "мкм", "нм": written right after the digits of a value.
    QString suffix() const
    {
        switch (unit) {
        case Micrometre:
            return QStringLiteral("мкм");
        case Nanometre:
            return QStringLiteral("нм");
        case Millimetre:
            break;
        }
        return QStringLiteral("мм");
    }
    // " мм", " мкм", " нм": the unit after a blank, as the tick labels carry it.
    QString tickSuffix() const { return QLatin1Char(' ') + suffix(); }
    // "mm", "mkm", "nm": the unit as the profile window's trace holders take it.
    QString holderCode() const
    {
        switch (unit) {
        case Micrometre:
            return QStringLiteral("mkm");
        case Nanometre:
            return QStringLiteral("nm");
        case Millimetre:
            break;
        }
        return QStringLiteral("mm");
    }

    constexpr bool operator==(DisplayUnit other) const { return unit == other.unit; }
    constexpr bool operator!=(DisplayUnit other) const { return unit != other.unit; }

private:
    static constexpr double powerOf1000(int exponent)
    {
        return exponent == -2   ? 0.000001
               : exponent == -1 ? 0.001
               : exponent == 1  ? 1000.0
               : exponent == 2  ? 1000000.0
                                : 1.0;
    }

    Code unit = Millimetre;
};
