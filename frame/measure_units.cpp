/*
 * Converts speeds by way of metres per second and pressures by way of pascals, and supplies the
 * unit words and decimals to show them with. The functions keep no state; metres per second and
 * hectopascal are the default case of each switch.
 */
#include "measure_units.h"

namespace {

// Metres per second in one unit of each speed, by definition: the mile
// is 1609.344 m, the nautical mile 1852 m.
double MetresPerSecondIn(SpeedUnit unit) {
    switch (unit) {
    case SpeedUnit::KilometresPerHour:
        return 1000.0 / 3600.0;
    case SpeedUnit::MilesPerHour:
        return 1609.344 / 3600.0;
    case SpeedUnit::Knots:
        return 1852.0 / 3600.0;
    default:
        return 1.0;
    }
}

constexpr double kPascalPerMillimetreOfMercury = 133.322387415;
constexpr double kPascalPerInchOfMercury = 3386.389;

} // namespace

double ConvertSpeed(double speed, SpeedUnit from, SpeedUnit to) {
    // Equal units return the number untouched, free of the rounding a multiplication and division
    // could add.
    if (from == to)
        return speed;
    // 36 km/h to m/s is 36 * 1000 / 3600 = 10.
    return speed * MetresPerSecondIn(from) / MetresPerSecondIn(to);
}

double ConvertPressure(double hectopascal, PressureScale to) {
    switch (to) {
    case PressureScale::MillimetresOfMercury:
        // A hectopascal is 100 Pa: 1013.25 hPa is 101325 Pa, about 760 mm Hg or 29.92 inHg.
        return hectopascal * 100.0 / kPascalPerMillimetreOfMercury;
    case PressureScale::InchesOfMercury:
        return hectopascal * 100.0 / kPascalPerInchOfMercury;
    default:
        return hectopascal;
    }
}

const char *SpeedUnitWord(SpeedUnit unit) {
    switch (unit) {
    case SpeedUnit::KilometresPerHour:
        return "km/h";
    case SpeedUnit::MilesPerHour:
        return "mph";
    case SpeedUnit::Knots:
        return "kn";
    default:
        return "m/sec";
    }
}

const char *PressureScaleWord(PressureScale scale) {
    switch (scale) {
    case PressureScale::MillimetresOfMercury:
        return "mm Hg";
    case PressureScale::InchesOfMercury:
        return "inHg";
    default:
        return "hPa";
    }
}

// One inHg is about 34 hPa, so whole inches would hide ordinary changes of the weather.
int PressureDecimals(PressureScale scale) { return scale == PressureScale::InchesOfMercury ? 2 : 0; }
