// The goals the benchmarks print beside their figures. A figure is checked
// as it is printed, at the precision printed: a missed one gets " MISSED"
// behind its line and is counted, and main's exit code is then 1, so that
// scripts/bench.sh fails.
#ifndef BENCH_GOALS_H
#define BENCH_GOALS_H

#include <cmath>
#include <cstdio>

inline int &goalsMissed()
{
    static int missed = 0;
    return missed;
}

// Rounded as "%.2f" prints it.
inline double goalFigure(double figure)
{
    return std::round(figure * 100) / 100;
}

// "" when the figure is at most the goal, else " MISSED" (counted).
inline const char *goalAtMost(double figure, double goal)
{
    if (goalFigure(figure) <= goal)
        return "";
    goalsMissed()++;
    return " MISSED";
}

// "" when the figure is at least the goal, else " MISSED" (counted).
inline const char *goalAtLeast(double figure, double goal)
{
    if (goalFigure(figure) >= goal)
        return "";
    goalsMissed()++;
    return " MISSED";
}

// "" when every check passed (figures below goals, counts as they should
// be), else " MISSED" (counted once).
inline const char *goalAll(bool met)
{
    if (met)
        return "";
    goalsMissed()++;
    return " MISSED";
}

// main's exit code: 0 when every goal printed was met, else 1 after a line
// that says how many were missed.
inline int goalsExitCode()
{
    if (goalsMissed() == 0)
        return 0;
    printf("%d goal%s missed\n", goalsMissed(), goalsMissed() == 1 ? "" : "s");
    return 1;
}

#endif
