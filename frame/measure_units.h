// Speeds and pressures in the units a person may choose, converted
// exactly from the unit the service gave.
#pragma once

enum class SpeedUnit { MetresPerSecond, KilometresPerHour, MilesPerHour, Knots };
enum class PressureScale { Hectopascal, MillimetresOfMercury, InchesOfMercury };

// speed, given in from, in the unit to.
double ConvertSpeed(double speed, SpeedUnit from, SpeedUnit to);

// hPa in the scale to.
double ConvertPressure(double hectopascal, PressureScale to);

// The untranslated words shown after a number ("m/sec", "km/h", "mph",
// "kn"; "hPa", "mm Hg", "inHg").
const char *SpeedUnitWord(SpeedUnit unit);
const char *PressureScaleWord(PressureScale scale);

// The decimals a pressure shows with: two for inHg, none for the others.
int PressureDecimals(PressureScale scale);
