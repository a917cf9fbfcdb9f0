/*
 * Computes how strongly a sample at distance x counts in resampling, for five kernel shapes. A
 * kernel's constructor turns the sharpness into fRadius, and Weight passes that radius to the
 * static WeightAt, which can also be called with a radius of the caller's own and no object.
 * Beyond the radius the weight is 0. Weights are not scaled to sum to 1, so a caller that needs
 * unit gain divides by their sum.
 */
#pragma once
// Resampling kernels of the filtered scaler; the sharpness p (-100..100)
// widens or narrows each kernel's support radius.
#include <cmath>

class CGenericFilter
{
public:
    CGenericFilter() = default;
    // Width 2 at p = 50 gives 3, and p = -100 gives 0; the derived kernels set fRadius themselves
    // in the same proportion.
    CGenericFilter(double width, int p) : fRadius(width + width * p * 0.01) {}
    virtual ~CGenericFilter() = default;
    virtual double Weight(double x) const = 0;
    double Radius() const { return fRadius; }

protected:
    double fRadius = 0;
};

class CBoxFilter : public CGenericFilter
{
public:
    explicit CBoxFilter(int p) { fRadius = 0.5 + 0.005 * p; }
    static double WeightAt(double x, double r) { return std::fabs(x) <= r ? 1.0 : 0.0; }
    double Weight(double x) const override { return WeightAt(x, fRadius); }
};

class CBilinearFilter : public CGenericFilter
{
public:
    explicit CBilinearFilter(int p) { fRadius = 1 + 0.01 * p; }
    static double WeightAt(double x, double r)
    {
        double a = std::fabs(x);
        // A triangle whose peak is r rather than 1: with r = 1.5 the weight is 1.5 at x = 0 and
        // 0.5 at x = 1.
        return a < r ? r - a : 0.0;
    }
    double Weight(double x) const override { return WeightAt(x, fRadius); }
};

class CGaussianFilter : public CGenericFilter
{
public:
    explicit CGaussianFilter(int p) { fRadius = 3 + 0.03 * p; }
    static double WeightAt(double x, double r)
    {
        if (std::fabs(x) > r)
            return 0.0;
        // The constant is 1/ln 2, so this equals exp(-x*x/2), about 0.61 at x = 1.
        return std::pow(2.0, -x * x / 2 * 1.4426950408889634);
    }
    double Weight(double x) const override { return WeightAt(x, fRadius); }
};

class CHammingFilter : public CGenericFilter
{
public:
    explicit CHammingFilter(int p) { fRadius = 0.5 + 0.005 * p; }
    static double WeightAt(double x, double r)
    {
        if (std::fabs(x) > r)
            return 0.0;
        const double pi = 3.14159265358979323846;
        // The limit at 0 is given outright, since 0/0 would be NaN.
        double sinc = x == 0 ? 1.0 : std::sin(pi * x) / (pi * x);
        return (0.54 + 0.46 * std::cos(2 * pi * x)) * sinc;
    }
    double Weight(double x) const override { return WeightAt(x, fRadius); }
};

class CBlackmanFilter : public CGenericFilter
{
public:
    explicit CBlackmanFilter(int p) { fRadius = 0.5 + 0.005 * p; }
    static double WeightAt(double x, double r)
    {
        if (std::fabs(x) > r)
            return 0.0;
        if (r <= 0)
            return 1.0; // only x = 0 lies inside
        const double pi = 3.14159265358979323846;
        // The window stretches with r: 1 at the centre, 0.42 - 0.5 + 0.08 = 0 at x = r.
        return 0.42 + 0.5 * std::cos(2 * pi * x / (2 * r)) + 0.08 * std::cos(4 * pi * x / (2 * r));
    }
    double Weight(double x) const override { return WeightAt(x, fRadius); }
};
