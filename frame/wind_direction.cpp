/*
 * Rounds a bearing to the nearest of eight directions.
 */
#include "wind_direction.h"

#include <cmath>

WindDirection WindDirectionOfDegrees(double degrees) {
    // Clockwise from north, one sector each.
    static const WindDirection kClockwise[8] = {kWindNorth, kWindNorthEast, kWindEast, kWindSouthEast,
                                                kWindSouth, kWindSouthWest, kWindWest, kWindNorthWest};
    double bearing = std::fmod(degrees, 360.0);
    if (bearing < 0)
        bearing += 360.0;
    // Adding 22.5 centres the sectors: 350 gives 372.5 / 45 = 8.28, floored to 8, which % 8 wraps
    // to north.
    int sector = static_cast<int>(std::floor((bearing + 22.5) / 45.0)) % 8;
    return kClockwise[sector];
}
