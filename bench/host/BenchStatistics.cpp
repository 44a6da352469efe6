/*
 * Reduces lists of timings to single figures or a fitted line, each function working from its
 * arguments alone. The two that sort take their list by value, so the caller's order survives.
 */
#include "BenchStatistics.h"

#include <algorithm>
#include <cmath>

namespace BenchStatistics
{
double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double fastest (const std::vector<double>& values)
{
    return *std::min_element (values.begin(), values.end());
}

double percentile (std::vector<double> values, double fraction)
{
    std::sort (values.begin(), values.end());
    // With 1000 values and a fraction of 0.999, 0.999 x 999 = 998.001 rounds up to index 999, the
    // largest value.
    const auto index = (size_t)std::ceil (fraction * (double)(values.size() - 1));
    return values[std::min (index, values.size() - 1)];
}

LineFit fitLine (const std::vector<double>& x, const std::vector<double>& y)
{
    // Weighted least squares with weights 1 / y²: the normal equations of a line.
    double sw = 0.0, swx = 0.0, swy = 0.0, swxx = 0.0, swxy = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        // An error of 0.2 at y = 2 and one of 2 at y = 20 both add 0.01 to the sum. No y may be 0.
        const auto w = 1.0 / (y[i] * y[i]);
        sw += w;
        swx += w * x[i];
        swy += w * y[i];
        swxx += w * x[i] * x[i];
        swxy += w * x[i] * y[i];
    }
    const auto determinant = sw * swxx - swx * swx;
    LineFit fit;
    fit.perUnit = (sw * swxy - swx * swy) / determinant;
    fit.fixed = (swy - fit.perUnit * swx) / sw;
    return fit;
}
} // namespace BenchStatistics
