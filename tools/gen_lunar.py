#!/usr/bin/python3
"""Generates the lunar calendar tables lock/LunarTables.h and lock/LunarTables.cpp.

The Vietnamese lunisolar calendar is computed here from astronomy, once, so that the lock
screens only look dates up:

  * a lunar month begins on the local day (UTC+7) that holds the astronomical new moon;
  * month 11 is the month that holds the December solstice;
  * when 13 months lie between two months 11, the first of them that holds no principal solar
    term (sun's apparent longitude a multiple of 30 degrees) is the leap month; it repeats the
    number of the month before it.

New moons come from the mean lunation with its periodic and planetary corrections (Meeus,
Astronomical Algorithms, ch. 49); the sun's apparent longitude from the truncated VSOP87 series
for the Earth with the FK5 correction, nutation (IAU 1980) and aberration (ch. 25, 22, 32).
Both are in dynamical time; Delta T turns them into UT.

Usage:
  /usr/bin/python3 tools/gen_lunar.py            write the two files into lock/
  /usr/bin/python3 tools/gen_lunar.py --check    exit non-zero when the files differ from a fresh run
  /usr/bin/python3 tools/gen_lunar.py --margins  list the events closest to local midnight

Before writing anything the result is compared with the dates that the calendar is known to
have (KNOWN_MONTHS, KNOWN_TET, KNOWN_LEAPS, KNOWN_DAYS below), and every day of the range is read
back from the records as the lock screens read them; any difference stops the run with exit
code 1.

Delta T past the measured years comes from the Espenak-Meeus polynomial expressions (NASA,
2006); see delta_t_at_year. Towards 2100 its uncertainty reaches a minute or more, so a new moon
listed by --margins within that distance of midnight may in truth fall on the other day.
"""

import argparse
import bisect
import math
import os
import sys

FIRST_YEAR = 2014
LAST_YEAR = 2100
ZONE_HOURS = 7.0

# ---------------------------------------------------------------------------------------------
# Calendar arithmetic on Julian day numbers (JDN: the integer day, noon based).


def jdn_from_date(y, m, d):
    a = (14 - m) // 12
    yy = y + 4800 - a
    mm = m + 12 * a - 3
    return d + (153 * mm + 2) // 5 + 365 * yy + yy // 4 - yy // 100 + yy // 400 - 32045


def date_from_jdn(jdn):
    a = jdn + 32044
    b = (4 * a + 3) // 146097
    c = a - 146097 * b // 4
    d = (4 * c + 3) // 1461
    e = c - 1461 * d // 4
    m = (5 * e + 2) // 153
    day = e - (153 * m + 2) // 5 + 1
    month = m + 3 - 12 * (m // 10)
    year = 100 * b + d - 4800 + m // 10
    return year, month, day


def days_in_month(y, month0):
    return (jdn_from_date(y + (month0 + 1) // 12, (month0 + 1) % 12 + 1, 1)
            - jdn_from_date(y, month0 + 1, 1))


# ---------------------------------------------------------------------------------------------
# Delta T = TT - UT, seconds. Measured values at the start of each year up to MEASURED_LAST; past
# them the polynomial expressions of Espenak and Meeus (NASA, 2006: "Polynomial Expressions for
# Delta T", the 2005..2050 and 2050..2150 pieces, which meet at 2050). Those expressions were
# fitted before the Earth's rotation sped up again after 2016 and lie some seconds above the
# measured values, so the gap at the last measured year is carried on and fades out linearly by
# 2050; from 2050 on the published expression stands alone. The guess is good to a few seconds
# in the 2030s and grows to roughly a minute or more towards 2100: the --margins list shows which
# days that could move.

DELTA_T = {
    2012: 66.60, 2013: 66.91, 2014: 67.28, 2015: 67.64, 2016: 68.10, 2017: 68.59,
    2018: 68.97, 2019: 69.22, 2020: 69.36, 2021: 69.36, 2022: 69.29, 2023: 69.20,
    2024: 69.18, 2025: 69.14,
}
MEASURED_LAST = max(DELTA_T)
FADE_END = 2050.0


def delta_t_polynomial(year):
    """Espenak-Meeus (2006) Delta T for a decimal year from 2005 to 2150, seconds."""
    if year < 2050.0:
        t = year - 2000.0
        return 62.92 + 0.32217 * t + 0.005589 * t * t
    u = (year - 1820.0) / 100.0
    return -20.0 + 32.0 * u * u - 0.5628 * (2150.0 - year)


def delta_t_at_year(year):
    lo = min(DELTA_T)
    if year <= lo:
        return DELTA_T[lo]
    if year <= MEASURED_LAST:
        y0 = int(math.floor(year))
        if y0 == MEASURED_LAST:
            return DELTA_T[y0]
        f = year - y0
        return DELTA_T[y0] + f * (DELTA_T[y0 + 1] - DELTA_T[y0])
    gap = DELTA_T[MEASURED_LAST] - delta_t_polynomial(float(MEASURED_LAST))
    fade = max(0.0, (FADE_END - year) / (FADE_END - MEASURED_LAST))
    return delta_t_polynomial(year) + gap * fade


def delta_t_seconds(jd):
    return delta_t_at_year(2000.0 + (jd - 2451544.5) / 365.2425)


def local_jdn(jde):
    """JDN of the UTC+7 civil day that holds the instant jde (dynamical time)."""
    jd_ut = jde - delta_t_seconds(jde) / 86400.0
    return int(math.floor(jd_ut + 0.5 + ZONE_HOURS / 24.0))


def seconds_from_local_midnight(jde):
    """Signed distance of the instant from the nearest UTC+7 midnight, in seconds."""
    jd_ut = jde - delta_t_seconds(jde) / 86400.0
    x = jd_ut + 0.5 + ZONE_HOURS / 24.0
    return (x - round(x)) * 86400.0


def local_time_text(jde):
    jd_ut = jde - delta_t_seconds(jde) / 86400.0
    x = jd_ut + 0.5 + ZONE_HOURS / 24.0
    day = int(math.floor(x))
    secs = int(round((x - day) * 86400.0))
    if secs == 86400:
        day, secs = day + 1, 0
    y, m, d = date_from_jdn(day)
    return "%04d-%02d-%02d %02d:%02d:%02d" % (y, m, d, secs // 3600, secs // 60 % 60, secs % 60)


# ---------------------------------------------------------------------------------------------
# New moons: mean lunation k (k = 0 near 2000-01-06) with the periodic terms of the true phase.

def _sin(deg):
    return math.sin(math.radians(deg))


# (coefficient, power of E, multiples of M, M', F, Omega)
NEW_MOON_TERMS = (
    (-0.40720, 0, 0, 1, 0, 0),
    (0.17241, 1, 1, 0, 0, 0),
    (0.01608, 0, 0, 2, 0, 0),
    (0.01039, 0, 0, 0, 2, 0),
    (0.00739, 1, -1, 1, 0, 0),
    (-0.00514, 1, 1, 1, 0, 0),
    (0.00208, 2, 2, 0, 0, 0),
    (-0.00111, 0, 0, 1, -2, 0),
    (-0.00057, 0, 0, 1, 2, 0),
    (0.00056, 1, 1, 2, 0, 0),
    (-0.00042, 0, 0, 3, 0, 0),
    (0.00042, 1, 1, 0, 2, 0),
    (0.00038, 1, 1, 0, -2, 0),
    (-0.00024, 1, -1, 2, 0, 0),
    (-0.00017, 0, 0, 0, 0, 1),
    (-0.00007, 0, 2, 1, 0, 0),
    (0.00004, 0, 0, 2, -2, 0),
    (0.00004, 0, 3, 0, 0, 0),
    (0.00003, 0, 1, 1, -2, 0),
    (0.00003, 0, 0, 2, 2, 0),
    (-0.00003, 0, 1, 1, 2, 0),
    (0.00003, 0, -1, 1, 2, 0),
    (-0.00002, 0, -1, 1, -2, 0),
    (-0.00002, 0, 1, 3, 0, 0),
    (0.00002, 0, 0, 4, 0, 0),
)

# Planetary arguments: (amplitude in days, angle at k = 0, degrees per lunation)
PLANETARY_TERMS = (
    (0.000325, 299.77, 0.107408),  # this one also has -0.009173 T^2
    (0.000165, 251.88, 0.016321),
    (0.000164, 251.83, 26.651886),
    (0.000126, 349.42, 36.412478),
    (0.000110, 84.66, 18.206239),
    (0.000062, 141.74, 53.303771),
    (0.000060, 207.14, 2.453732),
    (0.000056, 154.84, 7.306860),
    (0.000047, 34.52, 27.261239),
    (0.000042, 207.19, 0.121824),
    (0.000040, 291.34, 1.844379),
    (0.000037, 161.72, 24.198154),
    (0.000035, 239.56, 25.513099),
    (0.000023, 331.55, 3.592518),
)


def new_moon_jde(k):
    """Instant (JDE, dynamical time) of the new moon of integer lunation k."""
    t = k / 1236.85
    t2, t3, t4 = t * t, t * t * t, t * t * t * t
    jde = (2451550.09766 + 29.530588861 * k + 0.00015437 * t2 - 0.000000150 * t3
           + 0.00000000073 * t4)
    e = 1.0 - 0.002516 * t - 0.0000074 * t2
    m = 2.5534 + 29.10535670 * k - 0.0000014 * t2 - 0.00000011 * t3
    mp = 201.5643 + 385.81693528 * k + 0.0107582 * t2 + 0.00001238 * t3 - 0.000000058 * t4
    f = 160.7108 + 390.67050284 * k - 0.0016118 * t2 - 0.00000227 * t3 + 0.000000011 * t4
    om = 124.7746 - 1.56375588 * k + 0.0020672 * t2 + 0.00000215 * t3
    corr = 0.0
    for coef, epow, cm, cmp, cf, com in NEW_MOON_TERMS:
        corr += coef * (e ** epow) * _sin(cm * m + cmp * mp + cf * f + com * om)
    planets = 0.0
    for i, (amp, a0, rate) in enumerate(PLANETARY_TERMS):
        angle = a0 + rate * k
        if i == 0:
            angle -= 0.009173 * t2
        planets += amp * _sin(angle)
    return jde + corr + planets


def lunation_near(jd):
    return int(math.floor((jd - 2451550.09766) / 29.530588861 + 0.5))


# ---------------------------------------------------------------------------------------------
# The sun's apparent longitude. Earth's heliocentric longitude and radius (VSOP87D, truncated),
# units 1e-8 rad / 1e-8 au; each term A cos(B + C tau), tau in Julian millennia from J2000.

EARTH_L = (
    (  # L0
        (175347046, 0, 0), (3341656, 4.6692568, 6283.0758500), (34894, 4.62610, 12566.15170),
        (3497, 2.7441, 5753.3849), (3418, 2.8289, 3.5231), (3136, 3.6277, 77713.7715),
        (2676, 4.4181, 7860.4194), (2343, 6.1352, 3930.2097), (1324, 0.7425, 11506.7698),
        (1273, 2.0371, 529.6910), (1199, 1.1096, 1577.3435), (990, 5.233, 5884.927),
        (902, 2.045, 26.298), (857, 3.508, 398.149), (780, 1.179, 5223.694),
        (753, 2.533, 5507.553), (505, 4.583, 18849.228), (492, 4.205, 775.523),
        (357, 2.920, 0.067), (317, 5.849, 11790.629), (284, 1.899, 796.298),
        (271, 0.315, 10977.079), (243, 0.345, 5486.778), (206, 4.806, 2544.314),
        (205, 1.869, 5573.143), (202, 2.458, 6069.777), (156, 0.833, 213.299),
        (132, 3.411, 2942.463), (126, 1.083, 20.775), (115, 0.645, 0.980),
        (103, 0.636, 4694.003), (102, 0.976, 15720.839), (102, 4.267, 7.114),
        (99, 6.21, 2146.17), (98, 0.68, 155.42), (86, 5.98, 161000.69),
        (85, 1.30, 6275.96), (85, 3.67, 71430.70), (80, 1.81, 17260.15),
        (79, 3.04, 12036.46), (75, 1.76, 5088.63), (74, 3.50, 3154.69),
        (74, 4.68, 801.82), (70, 0.83, 9437.76), (62, 3.98, 8827.39),
        (61, 1.82, 7084.90), (57, 2.78, 6286.60), (56, 4.39, 14143.50),
        (56, 3.47, 6279.55), (52, 0.19, 12139.55), (52, 1.33, 1748.02),
        (51, 0.28, 5856.48), (49, 0.49, 1194.45), (41, 5.37, 8429.24),
        (41, 2.40, 19651.05), (39, 6.17, 10447.39), (37, 6.04, 10213.29),
        (37, 2.57, 1059.38), (36, 1.71, 2352.87), (36, 1.78, 6812.77),
        (33, 0.59, 17789.85), (30, 0.44, 83996.85), (30, 2.74, 1349.87),
        (25, 3.16, 4690.48),
    ),
    (  # L1
        (628331966747, 0, 0), (206059, 2.678235, 6283.075850), (4303, 2.6351, 12566.1517),
        (425, 1.590, 3.523), (119, 5.796, 26.298), (109, 2.966, 1577.344),
        (93, 2.59, 18849.23), (72, 1.14, 529.69), (68, 1.87, 398.15),
        (67, 4.41, 5507.55), (59, 2.89, 5223.69), (56, 2.17, 155.42),
        (45, 0.40, 796.30), (36, 0.47, 775.52), (29, 2.65, 7.11),
        (21, 5.34, 0.98), (19, 1.85, 5486.78), (19, 4.97, 213.30),
        (17, 2.99, 6275.96), (16, 0.03, 2544.31), (16, 1.43, 2146.17),
        (15, 1.21, 10977.08), (12, 2.83, 1748.02), (12, 3.26, 5088.63),
        (12, 5.27, 1194.45), (12, 2.08, 4694.00), (11, 0.77, 553.57),
        (10, 1.30, 6286.60), (10, 4.24, 1349.87), (9, 2.70, 242.73),
        (9, 5.64, 951.72), (8, 5.30, 2352.87), (6, 2.65, 9437.76),
        (6, 4.67, 4690.48),
    ),
    (  # L2
        (52919, 0, 0), (8720, 1.0721, 6283.0758), (309, 0.867, 12566.152),
        (27, 0.05, 3.52), (16, 5.19, 26.30), (16, 3.68, 155.42),
        (10, 0.76, 18849.23), (9, 2.06, 77713.77), (7, 0.83, 775.52),
        (5, 4.66, 1577.34), (4, 1.03, 7.11), (4, 3.44, 5573.14),
        (3, 5.14, 796.30), (3, 6.05, 5507.55), (3, 1.19, 242.73),
        (3, 6.12, 529.69), (3, 0.31, 398.15), (3, 2.28, 553.57),
        (2, 4.38, 5223.69), (2, 3.75, 0.98),
    ),
    (  # L3
        (289, 5.844, 6283.076), (35, 0, 0), (17, 5.49, 12566.15),
        (3, 5.20, 155.42), (1, 4.72, 3.52), (1, 5.30, 18849.23),
        (1, 5.97, 242.73),
    ),
    ((114, 3.142, 0), (8, 4.13, 6283.08), (1, 3.84, 12566.15)),  # L4
    ((1, 3.14, 0),),  # L5
)

EARTH_R = (
    (  # R0
        (100013989, 0, 0), (1670700, 3.0984635, 6283.0758500), (13956, 3.05525, 12566.15170),
        (3084, 5.1985, 77713.7715), (1628, 1.1739, 5753.3849), (1576, 2.8469, 7860.4194),
        (925, 5.453, 11506.770), (542, 4.564, 3930.210), (472, 3.661, 5884.927),
        (346, 0.964, 5507.553), (329, 5.900, 5223.694), (307, 0.299, 5573.143),
        (243, 4.273, 11790.629), (212, 5.847, 1577.344), (186, 5.022, 10977.079),
        (175, 3.012, 18849.228), (110, 5.055, 5486.778), (98, 0.89, 6069.78),
        (86, 5.69, 15720.84), (86, 1.27, 161000.69), (65, 0.27, 17260.15),
        (63, 0.92, 529.69), (57, 2.01, 83996.85), (56, 5.24, 71430.70),
        (49, 3.25, 2544.31), (47, 2.58, 775.52), (45, 5.54, 9437.76),
        (43, 6.01, 6275.96), (39, 5.36, 4694.00), (38, 2.39, 8827.39),
        (37, 0.83, 19651.05), (37, 4.90, 12139.55), (36, 1.67, 12036.46),
        (35, 1.84, 2942.46), (33, 0.24, 7084.90), (32, 0.18, 5088.63),
        (32, 1.78, 398.15), (28, 1.21, 6286.60), (28, 1.90, 6279.55),
        (26, 4.59, 10447.39),
    ),
    (  # R1
        (103019, 1.107490, 6283.075850), (1721, 1.0644, 12566.1517), (702, 3.142, 0),
        (32, 1.02, 18849.23), (31, 2.84, 5507.55), (25, 1.32, 5223.69),
        (18, 1.42, 1577.34), (10, 5.91, 10977.08), (9, 1.42, 6275.96),
        (9, 0.27, 5486.78),
    ),
    (  # R2
        (4359, 5.7846, 6283.0758), (124, 5.579, 12566.152), (12, 3.14, 0),
        (9, 3.63, 77713.77), (6, 1.87, 5573.14), (3, 5.47, 18849.23),
    ),
    ((145, 4.273, 6283.076), (7, 3.92, 12566.15)),  # R3
    ((4, 2.56, 6283.08),),  # R4
)

# Nutation in longitude, IAU 1980: multiples of D, M, M', F, Omega; coefficient in 0.0001"
# and its rate per Julian century.
NUTATION_TERMS = (
    (0, 0, 0, 0, 1, -171996, -174.2), (-2, 0, 0, 2, 2, -13187, -1.6),
    (0, 0, 0, 2, 2, -2274, -0.2), (0, 0, 0, 0, 2, 2062, 0.2),
    (0, 1, 0, 0, 0, 1426, -3.4), (0, 0, 1, 0, 0, 712, 0.1),
    (-2, 1, 0, 2, 2, -517, 1.2), (0, 0, 0, 2, 1, -386, -0.4),
    (0, 0, 1, 2, 2, -301, 0), (-2, -1, 0, 2, 2, 217, -0.5),
    (-2, 0, 1, 0, 0, -158, 0), (-2, 0, 0, 2, 1, 129, 0.1),
    (0, 0, -1, 2, 2, 123, 0), (2, 0, 0, 0, 0, 63, 0),
    (0, 0, 1, 0, 1, 63, 0.1), (2, 0, -1, 2, 2, -59, 0),
    (0, 0, -1, 0, 1, -58, -0.1), (0, 0, 1, 2, 1, -51, 0),
    (-2, 0, 2, 0, 0, 48, 0), (0, 0, -2, 2, 1, 46, 0),
    (2, 0, 0, 2, 2, -38, 0), (0, 0, 2, 2, 2, -31, 0),
    (0, 0, 2, 0, 0, 29, 0), (-2, 0, 1, 2, 2, 29, 0),
    (0, 0, 0, 2, 0, 26, 0), (-2, 0, 0, 2, 0, -22, 0),
    (0, 0, -1, 2, 1, 21, 0), (0, 2, 0, 0, 0, 17, -0.1),
    (2, 0, -1, 0, 1, 16, 0), (-2, 2, 0, 2, 2, -16, 0.1),
    (0, 1, 0, 0, 1, -15, 0), (-2, 0, 1, 0, 1, -13, 0),
    (0, -1, 0, 0, 1, -12, 0), (0, 0, 2, -2, 0, 11, 0),
    (2, 0, -1, 2, 1, -10, 0), (2, 0, 1, 2, 2, -8, 0),
    (0, 1, 0, 2, 2, 7, 0), (-2, 1, 1, 0, 0, -7, 0),
    (0, -1, 0, 2, 2, -7, 0), (2, 0, 0, 2, 1, -7, 0),
    (2, 0, 1, 0, 0, 6, 0), (-2, 0, 2, 2, 2, 6, 0),
    (-2, 0, 1, 2, 1, 6, 0), (2, 0, -2, 0, 1, -6, 0),
    (2, 0, 0, 0, 1, -6, 0), (0, -1, 1, 0, 0, 5, 0),
    (-2, -1, 0, 2, 1, -5, 0), (-2, 0, 0, 0, 1, -5, 0),
    (0, 0, 2, 2, 1, -5, 0), (-2, 0, 2, 0, 1, 4, 0),
    (-2, 1, 0, 2, 1, 4, 0), (0, 0, 1, -2, 0, 4, 0),
    (-1, 0, 1, 0, 0, -4, 0), (-2, 1, 0, 0, 0, -4, 0),
    (1, 0, 0, 0, 0, -4, 0), (0, 0, 1, 2, 0, 3, 0),
    (0, 0, -2, 2, 2, -3, 0), (-1, -1, 1, 0, 0, -3, 0),
    (0, 1, 1, 0, 0, -3, 0), (0, -1, 1, 2, 2, -3, 0),
    (2, -1, -1, 2, 2, -3, 0), (0, 0, 3, 2, 2, -3, 0),
    (2, -1, 0, 2, 2, -3, 0),
)


def _vsop(series, tau):
    total = 0.0
    for power, terms in enumerate(series):
        s = 0.0
        for a, b, c in terms:
            s += a * math.cos(b + c * tau)
        total += s * tau ** power
    return total * 1e-8


def nutation_longitude_arcsec(t):
    d = 297.85036 + 445267.111480 * t - 0.0019142 * t * t + t ** 3 / 189474.0
    m = 357.52772 + 35999.050340 * t - 0.0001603 * t * t - t ** 3 / 300000.0
    mp = 134.96298 + 477198.867398 * t + 0.0086972 * t * t + t ** 3 / 56250.0
    f = 93.27191 + 483202.017538 * t - 0.0036825 * t * t + t ** 3 / 327270.0
    om = 125.04452 - 1934.136261 * t + 0.0020708 * t * t + t ** 3 / 450000.0
    s = 0.0
    for cd, cm, cmp, cf, com, coef, rate in NUTATION_TERMS:
        s += (coef + rate * t) * _sin(cd * d + cm * m + cmp * mp + cf * f + com * om)
    return s * 1e-4


def sun_apparent_longitude(jde):
    """Apparent geocentric longitude of the sun, degrees 0..360, true equinox of date."""
    tau = (jde - 2451545.0) / 365250.0
    t = tau * 10.0
    lon = math.degrees(_vsop(EARTH_L, tau)) + 180.0
    r = _vsop(EARTH_R, tau)
    arcsec = -0.09033 + nutation_longitude_arcsec(t) - 20.4898 / r
    return (lon + arcsec / 3600.0) % 360.0


def sun_reaches(longitude, jde_guess):
    """Instant (JDE) near jde_guess when the sun's apparent longitude equals longitude."""
    jde = jde_guess
    for _ in range(20):
        diff = (longitude - sun_apparent_longitude(jde) + 180.0) % 360.0 - 180.0
        step = diff / 0.98564736 * (1.0 + 0.0334 * math.cos(math.radians(longitude - 283.0)))
        jde += step
        if abs(step) < 1e-7:
            break
    return jde


def principal_terms(first_year, last_year):
    """All principal solar terms of the years as (JDE, longitude), in time order."""
    out = []
    for year in range(first_year, last_year + 1):
        # Longitude 270 (December solstice) falls near Dec 21; step back from there.
        for i in range(12):
            lon = (270 + 30 * (i + 1)) % 360  # 300 (mid-January) ... 270 (December)
            guess = jdn_from_date(year, 1, 20) - 0.5 + 30.44 * i
            out.append((sun_reaches(lon, guess), lon))
    out.sort()
    return out


# ---------------------------------------------------------------------------------------------
# The calendar.

class LunarMonth:
    __slots__ = ("start", "end", "number", "leap", "year", "moon_jde")

    def __init__(self, start, moon_jde):
        self.start = start  # JDN of the first day (local)
        self.end = None     # JDN of the first day of the next month
        self.number = 0
        self.leap = False
        self.year = 0       # lunar year the month belongs to
        self.moon_jde = moon_jde


class Calendar:
    def __init__(self, first_year, last_year):
        # Months from the month 11 before first_year to the month 11 after last_year.
        y0, y1 = first_year - 2, last_year + 2
        k0 = lunation_near(jdn_from_date(y0, 10, 1))
        k1 = lunation_near(jdn_from_date(y1, 3, 1))
        self.months = []
        for k in range(k0, k1 + 1):
            jde = new_moon_jde(k)
            self.months.append(LunarMonth(local_jdn(jde), jde))
        for a, b in zip(self.months, self.months[1:]):
            a.end = b.start
        self.months.pop()
        self.starts = [mo.start for mo in self.months]
        self.terms = principal_terms(y0, y1)
        self.term_days = sorted(local_jdn(jde) for jde, _ in self.terms)
        self.solstices = {}
        for jde, lon in self.terms:
            if lon == 270:
                y, _, _ = date_from_jdn(local_jdn(jde))
                self.solstices[y] = jde
        self._number(first_year - 1, last_year + 1)

    def month_holding(self, jdn):
        i = bisect.bisect_right(self.starts, jdn) - 1
        if i < 0 or jdn >= self.months[i].end:
            raise ValueError("no lunar month holds JDN %d" % jdn)
        return i

    def holds_principal_term(self, mo):
        i = bisect.bisect_left(self.term_days, mo.start)
        return i < len(self.term_days) and self.term_days[i] < mo.end

    def _number(self, first, last):
        self.leap_months = []
        elevens = {y: self.month_holding(local_jdn(self.solstices[y])) for y in range(first - 1, last + 1)}
        for y in range(first, last + 1):
            a, b = elevens[y - 1], elevens[y]
            count = b - a
            if count not in (12, 13):
                raise SystemExit("gen_lunar: %d months between the months 11 of %d and %d"
                                 % (count, y - 1, y))
            leap_at = None
            if count == 13:
                for i in range(a + 1, b):
                    if not self.holds_principal_term(self.months[i]):
                        leap_at = i
                        break
                if leap_at is None:
                    raise SystemExit("gen_lunar: 13 months after month 11 of %d, none without "
                                     "a principal term" % (y - 1))
            number = 11
            year = y - 1
            for i in range(a, b):
                mo = self.months[i]
                if i == leap_at:
                    mo.leap = True
                    self.leap_months.append(i)
                elif i != a:
                    number = number % 12 + 1
                    if number == 1:
                        year = y
                mo.number = number
                mo.year = year

    def lunar_date(self, jdn):
        """(day, month, leap, lunar year) of a local civil day."""
        mo = self.months[self.month_holding(jdn)]
        return jdn - mo.start + 1, mo.number, mo.leap, mo.year

    def new_year(self, lunar_year):
        for mo in self.months:
            if mo.number == 1 and not mo.leap and mo.year == lunar_year:
                return date_from_jdn(mo.start)
        raise ValueError("no New Year for %d" % lunar_year)


def build_tables(cal):
    """The two tables as lists: month records (year, month, 4 values), New-Year records."""
    months = []
    for year in range(FIRST_YEAR, LAST_YEAR + 1):
        for m in range(1, 13):
            first = jdn_from_date(year, m, 1)
            length = days_in_month(year, m - 1)
            day1, month1, _, _ = cal.lunar_date(first)
            starts = [d for d in range(2, length + 1) if cal.lunar_date(first + d - 1)[0] == 1]
            if len(starts) == 2 and starts[0] == 2:
                # New moons on the 2nd and again on the 31st (a 29-day lunar month between): the
                # 1st closes the lunar month before and reads as the day after the last day of
                # the solar month before; lunarDayOnFirst 0 says so, and the rest reads as usual.
                day1, month1 = 0, cal.lunar_date(first + 1)[1]
                starts = starts[1:]
            if len(starts) > 1:
                raise SystemExit("gen_lunar: %04d-%02d holds %d lunar month starts after the 1st"
                                 % (year, m, len(starts)))
            if starts:
                s = starts[0]
                from_moon = length - s + 1
                month_from_moon = cal.lunar_date(first + s - 1)[1]
            else:
                from_moon = length + day1 - 1
                month_from_moon = month1
            months.append((year, m, (day1, month1, from_moon, month_from_moon)))
    tet = []
    for k in range(LAST_YEAR - FIRST_YEAR + 1):
        y, m, d = cal.new_year(FIRST_YEAR + 1 + k)
        tet.append((FIRST_YEAR + k, d, m))
    return months, tet


def decode(months, y, m, d):
    """(lunar day, lunar month) of a solar date read from the records alone, as the lock screens
    read it."""
    day1, month1, from_moon, month_from_moon = months[(y - FIRST_YEAR) * 12 + m - 1][2]
    split = days_in_month(y, m - 1) - from_moon
    if d > split:
        return d - split, month_from_moon
    if day1 == 0 and d == 1:
        py, pm = (y, m - 1) if m > 1 else (y - 1, 12)
        if py < FIRST_YEAR:
            return None
        last_day, last_month = decode(months, py, pm, days_in_month(py, pm - 1))
        return last_day + 1, last_month
    return day1 + d - 1, month1


# ---------------------------------------------------------------------------------------------
# Dates the calendar is known to have. The run fails on any difference.

# solar month -> (lunarDayOnFirst, lunarMonthOnFirst, daysFromNewMoon, lunarMonthFromNewMoon)
KNOWN_MONTHS = {
    (2014, 1): (1, 12, 1, 1),     # new moons on the 1st and on the 31st (New Year)
    (2014, 2): (2, 1, 29, 1),     # no new moon in the month
    (2014, 10): (8, 9, 8, 9),     # leap 9th month begins on the 24th
    (2016, 9): (1, 8, 30, 8),     # new moon on the 1st only
    (2020, 5): (9, 4, 9, 4),      # leap 4th month begins on the 23rd
    (2033, 11): (10, 10, 9, 11),  # 11th month begins on the 22nd
    (2033, 12): (10, 11, 10, 11),  # leap 11th month begins on the 22nd
    (2035, 12): (2, 11, 3, 12),   # 12th month begins on the 29th
}

# Solar date of the first day of each lunar year, as (day, month): the New Years as calendars
# print them, not taken from this program. From 2014 to 2100 the Vietnamese New Year falls on the
# same day as the one of the UTC+8 calendar except in 2030 and 2053, when the new moon comes in
# the hour between the two midnights: 2 February 2030 and 18 February 2053 here, the 3rd and the
# 19th at UTC+8.
KNOWN_TET = {
    2015: (19, 2), 2016: (8, 2), 2017: (28, 1), 2018: (16, 2), 2019: (5, 2), 2020: (25, 1),
    2021: (12, 2), 2022: (1, 2), 2023: (22, 1), 2024: (10, 2), 2025: (29, 1), 2026: (17, 2),
    2027: (6, 2), 2028: (26, 1), 2029: (13, 2), 2030: (2, 2), 2031: (23, 1), 2032: (11, 2),
    2033: (31, 1), 2034: (19, 2), 2035: (8, 2), 2036: (28, 1), 2037: (15, 2), 2038: (4, 2),
    2039: (24, 1), 2040: (12, 2), 2041: (1, 2), 2042: (22, 1), 2043: (10, 2), 2044: (30, 1),
    2045: (17, 2), 2046: (6, 2), 2047: (26, 1), 2048: (14, 2), 2049: (2, 2), 2050: (23, 1),
    2051: (11, 2), 2052: (1, 2), 2053: (18, 2), 2054: (8, 2), 2055: (28, 1), 2056: (15, 2),
    2057: (4, 2), 2058: (24, 1), 2059: (12, 2), 2060: (2, 2), 2061: (21, 1), 2062: (9, 2),
    2063: (29, 1), 2064: (17, 2), 2065: (5, 2), 2066: (26, 1), 2067: (14, 2), 2068: (3, 2),
    2069: (23, 1), 2070: (11, 2), 2071: (31, 1), 2072: (19, 2), 2073: (7, 2), 2074: (27, 1),
    2075: (15, 2), 2076: (5, 2), 2077: (24, 1), 2078: (12, 2), 2079: (2, 2), 2080: (22, 1),
    2081: (9, 2), 2082: (29, 1), 2083: (17, 2), 2084: (6, 2), 2085: (26, 1), 2086: (14, 2),
    2087: (3, 2), 2088: (24, 1), 2089: (10, 2), 2090: (30, 1), 2091: (18, 2), 2092: (7, 2),
    2093: (27, 1), 2094: (15, 2), 2095: (5, 2), 2096: (25, 1), 2097: (12, 2), 2098: (1, 2),
    2099: (21, 1), 2100: (9, 2),
}

# Lunar year -> number of its leap month, for every lunar year of the tables that has one.
KNOWN_LEAPS = {
    2014: 9, 2017: 6, 2020: 4, 2023: 2, 2025: 6, 2028: 5, 2031: 3, 2033: 11, 2036: 6, 2039: 5,
    2042: 2, 2044: 7, 2047: 5, 2050: 3, 2052: 8, 2055: 6, 2058: 4, 2061: 3, 2063: 7, 2066: 5,
    2069: 4, 2071: 8, 2074: 6, 2077: 4, 2080: 3, 2082: 7, 2085: 5, 2088: 4, 2090: 8, 2093: 6,
    2096: 4, 2099: 2,
}

# solar date -> (lunar day, lunar month, leap, lunar year)
KNOWN_DAYS = {
    (2014, 1, 1): (1, 12, False, 2013),
    (2014, 1, 30): (30, 12, False, 2013),
    (2014, 1, 31): (1, 1, False, 2014),
    (2014, 2, 3): (4, 1, False, 2014),
    (2014, 2, 4): (5, 1, False, 2014),
    (2014, 10, 24): (1, 9, True, 2014),
    (2015, 2, 18): (30, 12, False, 2014),
    (2015, 12, 24): (14, 11, False, 2015),
    (2015, 12, 25): (15, 11, False, 2015),
    (2016, 2, 7): (29, 12, False, 2015),
    (2020, 5, 23): (1, 4, True, 2020),
    (2033, 12, 22): (1, 11, True, 2033),
    (2034, 1, 5): (15, 11, True, 2033),
    (2035, 12, 31): (3, 12, False, 2035),
}


def check_known(cal, months, tet):
    errors = []
    by_month = {(y, m): rec for y, m, rec in months}
    for (y, m), want in sorted(KNOWN_MONTHS.items()):
        got = by_month[(y, m)]
        if got != want:
            errors.append("month row %04d-%02d: computed %s, expected %s" % (y, m, got, want))
    for k, (year, d, m) in enumerate(tet):
        want = KNOWN_TET.get(year + 1)
        if want is not None and (d, m) != want:
            errors.append("New-Year row k=%d (lunar year %d ends): computed %d/%d, expected %d/%d"
                          % (k, year, d, m, want[0], want[1]))
    first_day, last_day = jdn_from_date(FIRST_YEAR, 1, 1), jdn_from_date(LAST_YEAR, 12, 31)
    leaps = {cal.months[i].year: cal.months[i].number for i in cal.leap_months
             if first_day <= cal.months[i].start <= last_day}
    if leaps != KNOWN_LEAPS:
        errors.append("leap months (lunar year: month) computed %s, expected %s"
                      % (sorted(leaps.items()), sorted(KNOWN_LEAPS.items())))
    for (y, m, d), want in sorted(KNOWN_DAYS.items()):
        got = cal.lunar_date(jdn_from_date(y, m, d))
        if got != want:
            errors.append("date %04d-%02d-%02d: computed %s, expected %s" % (y, m, d, got, want))
    return errors


def check_structure(cal, months):
    """Each day of the range follows from the records alone, and the months are sound."""
    errors = []
    for i, mo in enumerate(cal.months):
        if mo.end is not None and mo.end - mo.start not in (29, 30):
            errors.append("lunar month at JDN %d has %d days" % (mo.start, mo.end - mo.start))
    for y, m, _ in months:
        for d in range(1, days_in_month(y, m - 1) + 1):
            got = decode(months, y, m, d)
            want = cal.lunar_date(jdn_from_date(y, m, d))[:2]
            if got != want:
                errors.append("%04d-%02d-%02d decodes as %s, calendar says %s" % (y, m, d, got, want))
    return errors


# ---------------------------------------------------------------------------------------------
# Output.

HEADER_NOTE = """\
// Generated by tools/gen_lunar.py from the astronomical new moons and solar terms (UTC+7).
// Do not edit: regenerate with  /usr/bin/python3 tools/gen_lunar.py"""


def render_header():
    n_years = LAST_YEAR - FIRST_YEAR + 1
    return HEADER_NOTE + """
#pragma once
// Constant tables of the Vietnamese lunisolar calendar for the solar years %(first)d..%(last)d.
#include <cstdint>

// One solar month, seen from the lunar calendar. D is the length of the solar month.
struct LunarMonthInfo {
  // Lunar day (1..30) of the 1st of the solar month. 0 when lunar months begin on the 2nd and
  // again later in the month: the 1st then closes the lunar month before and reads as the day
  // after the last day of the solar month before; the 2nd is day 1 of lunarMonthOnFirst.
  std::int32_t lunarDayOnFirst;
  std::int32_t lunarMonthOnFirst;  // lunar month (1..12) in force on the 1st (the 2nd for 0)
  // Days from the first day of the next lunar month to the last day of the solar month, both
  // included: that month begins on day D - daysFromNewMoon + 1. When no lunar month begins
  // after the 1st, D + lunarDayOnFirst - 1, so every day reads as lunarDayOnFirst + day - 1.
  std::int32_t daysFromNewMoon;
  std::int32_t lunarMonthFromNewMoon;  // number of that lunar month (lunarMonthOnFirst when none)
};

// Solar date of a lunar New Year.
struct TetDate {
  std::int32_t day;    // day of month
  std::int32_t month;  // solar month 1..12 (always 1 or 2)
};

// The first solar year of the tables; the last one follows from the size of kLunarMonths.
inline constexpr int kLunarFirstYear = %(first)d;

// Index (year - %(first)d) * 12 + month0, January %(first)d .. December %(last)d. A leap month
// carries the number of the month that it repeats.
extern const LunarMonthInfo kLunarMonths[%(months)d];

// Index k = lunar year - %(first)d: the first day of lunar year %(next)d + k.
extern const TetDate kTetDates[%(years)d];
""" % {"first": FIRST_YEAR, "last": LAST_YEAR, "next": FIRST_YEAR + 1, "months": 12 * n_years,
       "years": n_years}


def render_source(months, tet):
    lines = [HEADER_NOTE, '#include "lock/LunarTables.h"', "",
             "const LunarMonthInfo kLunarMonths[%d] = {" % len(months)]
    for y, m, rec in months:
        lines.append("    {%2d, %2d, %2d, %2d},  // %04d-%02d" % (rec + (y, m)))
    lines.append("};")
    lines.append("")
    lines.append("const TetDate kTetDates[%d] = {" % len(tet))
    for k, (year, d, m) in enumerate(tet):
        lines.append("    {%2d, %d},  // k = %2d: %04d-%02d-%02d, first day of lunar year %d"
                     % (d, m, k, year + 1, m, d, year + 1))
    lines.append("};")
    return "\n".join(lines) + "\n"


def margins(cal):
    """Events of the covered range that lie closest to a local midnight, as (|seconds|, what,
    JDE, note). A new moon always fixes the first day of a month; a principal term only matters
    when the day on the other side of that midnight lies in another lunar month."""
    lo = jdn_from_date(FIRST_YEAR - 1, 11, 1)
    hi = jdn_from_date(LAST_YEAR + 1, 3, 1)
    rows = []
    for mo in cal.months:
        if lo <= mo.start < hi:
            rows.append((abs(seconds_from_local_midnight(mo.moon_jde)), "new moon",
                         mo.moon_jde, "month %s%d" % ("leap " if mo.leap else "", mo.number)))
    for jde, lon in cal.terms:
        day = local_jdn(jde)
        if lo <= day < hi:
            secs = seconds_from_local_midnight(jde)
            other = day - 1 if secs >= 0 else day + 1
            same = cal.month_holding(other) == cal.month_holding(day)
            rows.append((abs(secs), "term %3d" % lon, jde,
                         "same month either side" if same else "at a month's edge"))
    rows.sort()
    return rows


def main(argv):
    ap = argparse.ArgumentParser(description="Generates lock/LunarTables.h and .cpp.")
    ap.add_argument("--out-dir", help="folder for the two files (default: lock/ of the tree)")
    ap.add_argument("--check", action="store_true",
                    help="only compare the files with a fresh run; exit 1 when they differ")
    ap.add_argument("--margins", type=int, nargs="?", const=12, metavar="N",
                    help="print the N events closest to local midnight")
    args = ap.parse_args(argv)

    cal = Calendar(FIRST_YEAR, LAST_YEAR)
    months, tet = build_tables(cal)
    errors = check_known(cal, months, tet) + check_structure(cal, months)
    if errors:
        for e in errors:
            print("gen_lunar: MISMATCH " + e, file=sys.stderr)
        return 1

    if args.margins:
        for secs, what, jde, note in margins(cal)[:args.margins]:
            print("%-9s %s (UTC+7)  %+8.1f s from midnight  Delta T %5.1f s  %s"
                  % (what, local_time_text(jde), seconds_from_local_midnight(jde),
                     delta_t_seconds(jde), note))
        return 0

    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out_dir = args.out_dir or os.path.join(root, "lock")
    files = {"LunarTables.h": render_header(), "LunarTables.cpp": render_source(months, tet)}
    if args.check:
        stale = []
        for name, text in files.items():
            path = os.path.join(out_dir, name)
            try:
                with open(path, encoding="utf-8") as fh:
                    if fh.read() != text:
                        stale.append(path)
            except OSError:
                stale.append(path)
        for path in stale:
            print("gen_lunar: %s differs from a fresh run" % path, file=sys.stderr)
        return 1 if stale else 0
    os.makedirs(out_dir, exist_ok=True)
    for name, text in files.items():
        with open(os.path.join(out_dir, name), "w", encoding="utf-8") as fh:
            fh.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
