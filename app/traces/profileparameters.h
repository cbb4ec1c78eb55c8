#pragma once

#include "tracedata.h"

#include <QString>
#include <QVector>

// A profile-parameter function of the numeric library: (profile, cut-off λc) → value.
using ProfileParamFunction = double (*)(const TraceData&, double);

// The function computing the named parameter (one of the 41 names: "Ra", "Wz", "PΔq", "D", …),
// or null for any other name.
ProfileParamFunction profileParamFunction(const QString& name);

// Profile kind a parameter is computed on, from its first letter: 0 roughness ("R…"),
// 1 waviness ("W…"), 2 primary (anything else, "D" included).
int profileKindOfParam(const QString& name);

// The unit a parameter's value is in: "мкм" for the heights and the mean element widths
// (Ra, Rz, RSm, …), "°" for the slopes (RΔq, RΔa), "1/см" for the peak density D (peaks per
// 10000 µm); empty for the unitless Rsk and Rku (also W, P) and for a name that is no parameter.
QString profileParamUnit(const QString& name);

// Result text of parameter values over repeat measurements, this trace's value last, followed
// by `unit` when there is one (a blank before it, none before "°"): with one value the mean with
// three decimals ("0.812 мкм"); with more, "mean±sd(rel%)" with the population spread
// ("0.900±0.082(9.07%) мкм"; the relative spread left out for a mean of 0). A mean or spread
// that is not finite (Rsk of a flat profile) gives noValueText ("неизвестно").
QString formatParamText(const QVector<double>& values, const QString& unit = QString());

// Text of a parameter that cannot be computed because the trace is shorter than two cut-offs.
extern const QString tooShortTraceText;

// One parameter of a trace and its repeat measurements at one cut-off, as numbers. The texts
// shown in the parameter table and the report are made from it.
struct ProfileParamValue {
    enum State {
        NoValue,  // a name that is no parameter, or a cut-off that is no length
        TooShort, // the trace is shorter than two cut-offs
        Computed,
    };
    State state = NoValue;
    QVector<double> values; // the repeat measurements' values in link order, the trace's own last
    QString unit;           // profileParamUnit of the parameter

    // The text shown for it: formatParamText of the values, tooShortTraceText or noValueText.
    QString text() const;
};

// A value as its text shows it: rounded to three decimals the way the text rounds (the decimal
// nearest to the exact binary value); a non-finite value stays as it is.
double roundedAsShown(double value);
