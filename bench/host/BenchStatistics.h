#pragma once

// Summaries of the benchmark's timings.

#include <vector>

namespace BenchStatistics
{
double median (std::vector<double> values);
double fastest (const std::vector<double>& values);

// The value below which the given fraction (0..1) of the values lie: the sorted values' element at
// that fraction of the way from the first to the last, rounded up.
double percentile (std::vector<double> values, double fraction);

// A straight line through points (x, y): y = fixed + perUnit × x.
struct LineFit
{
    double fixed = 0.0;
    double perUnit = 0.0;
};

// The line that minimises the relative errors (each point's error over its own y), so that the small
// blocks, whose time is mostly the fixed cost, weigh as much as the long ones. Needs two distinct x.
LineFit fitLine (const std::vector<double>& x, const std::vector<double>& y);
} // namespace BenchStatistics
