// Guards the 41 parameter texts that the profile window's table and the profile report show (a change
// of where and when the values are kept must not change one character; each value carries its own
// unit, the same with and without repeat measurements).
#include "constants.h"
#include "profilereportdata.h"
#include "profiletrace.h"
#include "settings.h"
#include "traceregistry.h"

#include <QComboBox>
#include <QTreeWidget>
#include <QtTest>

#include <cmath>
#include <memory>

namespace
{

// A reproducible rough surface: waves of several lengths, a slope and a little pseudo-random
// noise, so that every parameter has a value of its own.
double surface(double x, quint32& seed, double scale, double phase)
{
    seed = seed * 1664525u + 1013904223u;
    const double noise = double(seed >> 8) / double(1u << 24) - 0.5;
    return scale * (1.8 * std::sin(2 * M_PI * (x + phase) / 85.0) + 0.6 * std::sin(2 * M_PI * x / 19.0) +
                    6.0 * std::sin(2 * M_PI * (x + phase) / 1500.0) + 0.0015 * x + 0.35 * noise);
}

std::unique_ptr<ProfileTrace> fixtureTrace(int type, double scale, double phase, quint32 seed)
{
    auto t = std::make_unique<ProfileTrace>();
    t->setType(type);
    for (int i = 0; i <= 9600; ++i) {
        const double x = i * 0.5;
        QVector<double> p{x, surface(x, seed, scale, phase)};
        t->appendPoint(p);
    }
    t->postProcess();
    t->filter = 800;
    t->medianFilterEnabled = true;
    t->medianFilterValue = 5;
    return t;
}

// All 41 parameters shown, in the order of the names table.
void enableAllParams()
{
    Settings& s = Settings::instance();
    s.enabledParams = profileParamNames;
    s.enabled_params_count = profileParamNames.size();
}

// The parameter table of the trace, after the settings were applied (the window does so when the
// settings dialog closes).
QStringList shownTexts(TraceList& list, int id)
{
    list.selectTrace(id);
    list.applySettings();
    auto* params = list.findChild<QTreeWidget*>("paramsListTreeWidget");
    QStringList texts;
    for (int i = 0; i < params->topLevelItemCount(); ++i)
        texts << params->topLevelItem(i)->text(0) + "=" + params->topLevelItem(i)->text(1);
    return texts;
}

QStringList reportTexts(AbstractTrace* trace)
{
    QStringList texts;
    for (const auto& p : profileReportInput(trace).params)
        texts << p.first + "=" + p.second;
    return texts;
}

// "name=value" rows with each value's unit: none for the unitless skewness and kurtosis, "°" for
// the slopes, "1/см" for the peak density D (peaks per 10000 µm), "мкм" for the rest.
QStringList withUnits(const QStringList& rows)
{
    static const QStringList unitless{"Rsk", "Rku", "Wsk", "Wku", "Psk", "Pku"};
    static const QStringList degrees{"RΔq", "RΔa", "WΔq", "WΔa", "PΔq", "PΔa"};
    QStringList out;
    for (const QString& row : rows) {
        const QString name = row.section('=', 0, 0);
        if (unitless.contains(name))
            out << row;
        else if (degrees.contains(name))
            out << row + "°";
        else if (name == "D")
            out << row + " 1/см";
        else
            out << row + " мкм";
    }
    return out;
}

// The numbers of the fixture before the values were kept as numbers.
const QStringList singleTexts = withUnits(
    {"Ra=1.176",  "Rmax=6.420",  "Rp=2.713",   "Rv=2.647",    "Rz=5.360",     "R3z=5.325", "Rc=4.262",
     "Rt=6.984",  "Rq=1.343",    "Rsk=0.003",  "Rku=1.831",   "RSm=65.800",   "RΔq=9.793", "RΔa=7.976",
     "D=240.000", "Wa=0.424",    "Wmax=3.811", "Wp=1.025",    "Wv=0.984",     "Wz=2.009",  "Wc=1.115",
     "Wt=4.599",  "Wq=0.523",    "Wsk=0.246",  "Wku=3.270",   "WSm=1519.750", "WΔq=0.370", "WΔa=0.332",
     "Pa=1.644",  "Pmax=13.811", "Pp=4.690",   "Pv=4.499",    "Pz=9.189",     "Pc=3.536",  "Pt=17.755",
     "Pq=2.024",  "Psk=-0.092",  "Pku=2.595",  "PSm=185.250", "PΔq=19.240",   "PΔa=15.671"});

} // namespace

class TestParamTexts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        enableAllParams();
    }

    void allTextsOfTableAndReport()
    {
        TraceRegistry reg;
        TraceList& list = reg.list;
        auto* t = reg.own(fixtureTrace(AT_PROFILE, 1.0, 0.0, 7));
        list.addMainTrace(t);
        const QStringList table = shownTexts(list, t->id);
        if (table != singleTexts)
            qWarning().noquote() << table.join("\", \"");
        QCOMPARE(table, singleTexts);
        QCOMPARE(reportTexts(t), singleTexts);
    }

    void repeatMeasurementsAndTooShortTexts()
    {
        TraceRegistry reg;
        TraceList& list = reg.list;
        auto* t = reg.own(fixtureTrace(AT_PROFILE, 1.0, 0.0, 7));
        auto* r1 = reg.own(fixtureTrace(AT_ADDITIONAL_TRACE, 0.9, 11.0, 13));
        auto* r2 = reg.own(fixtureTrace(AT_ADDITIONAL_TRACE, 1.15, 27.0, 21));
        t->addAdditionalTrace(r1);
        t->addAdditionalTrace(r2);
        list.addMainTrace(t);
        list.addAdditionalTrace(r1, false);
        list.addAdditionalTrace(r2, false);
        const QStringList expected =
            withUnits({"Ra=1.197±0.128(10.72%)",    "Rmax=6.524±0.732(11.22%)",  "Rp=2.778±0.381(13.71%)",
                       "Rv=2.693±0.334(12.42%)",    "Rz=5.471±0.715(13.07%)",    "R3z=5.423±0.708(13.05%)",
                       "Rc=4.304±0.431(10.02%)",    "Rt=7.122±0.772(10.84%)",    "Rq=1.371±0.147(10.72%)",
                       "Rsk=0.003±0.001(41.04%)",   "Rku=1.840±0.006(0.34%)",    "RSm=68.818±2.354(3.42%)",
                       "RΔq=9.948±0.984(9.89%)",    "RΔa=8.112±0.829(10.22%)",   "D=270.000±28.062(10.39%)",
                       "Wa=0.449±0.058(12.87%)",    "Wmax=3.806±0.345(9.06%)",   "Wp=1.080±0.134(12.42%)",
                       "Wv=1.010±0.107(10.57%)",    "Wz=2.090±0.240(11.50%)",    "Wc=1.153±0.130(11.26%)",
                       "Wt=4.663±0.463(9.93%)",     "Wq=0.552±0.069(12.48%)",    "Wsk=0.232±0.013(5.43%)",
                       "Wku=3.136±0.117(3.73%)",    "WSm=1519.083±0.624(0.04%)", "WΔq=0.377±0.038(10.21%)",
                       "WΔa=0.338±0.035(10.20%)",   "Pa=1.677±0.172(10.23%)",    "Pmax=14.398±1.638(11.38%)",
                       "Pp=4.911±0.573(11.67%)",    "Pv=4.701±0.527(11.21%)",    "Pz=9.612±1.100(11.45%)",
                       "Pc=3.527±0.294(8.34%)",     "Pt=18.208±1.861(10.22%)",   "Pq=2.078±0.223(10.74%)",
                       "Psk=-0.125±0.026(-20.52%)", "Pku=2.706±0.099(3.67%)",    "PSm=209.344±21.563(10.30%)",
                       "PΔq=19.419±1.974(10.17%)",  "PΔa=15.766±1.618(10.26%)"});
        const QStringList table = shownTexts(list, t->id);
        if (table != expected)
            qWarning().noquote() << table.join("\", \"");
        QCOMPARE(table, expected);
        QCOMPARE(reportTexts(r1), expected); // a repeat's report is its parent's

        // A repeat measurement shown alone has its own single values.
        QCOMPARE(shownTexts(list, r1->id).first(), QString("Ra=1.051 мкм"));

        // 2500 µm needs 5000 µm of trace: every text says the trace is too short.
        list.selectTrace(t->id);
        list.findChild<QComboBox*>("filterComboBox")->setCurrentIndex(1);
        QCOMPARE(t->filter, 2500.0);
        for (const QString& row : shownTexts(list, t->id))
            QVERIFY2(row.endsWith("=Недостаточная длина измерения"), qPrintable(row));
        for (const QString& row : reportTexts(t))
            QVERIFY2(row.endsWith("=Недостаточная длина измерения"), qPrintable(row));
    }
};

QTEST_MAIN(TestParamTexts)
#include "tst_paramtexts.moc"
