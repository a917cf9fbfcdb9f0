#pragma once
// The relief kernel of Emboss: K(i, j) = i sin(-a) + j cos(-a) over a square of
// radius r, with the divisor n x n - 1.
#include <cstddef>
#include <cstdint>
#include <vector>

class CPixMap;


class CPixMapEmbosser
{
public:
    CPixMapEmbosser(double angle, uint16_t radius);
    virtual ~CPixMapEmbosser() = default;

    void Apply(CPixMap& pixmap, int amount) const;

    int32_t Size() const { return m_size; }
    double Weight(int32_t i, int32_t j) const { return m_kernel[static_cast<size_t>(i * m_size + j)]; }
    double Divisor() const { return m_divisor; }

private:
    int32_t m_radius, m_size;
    std::vector<double> m_kernel;
    double m_divisor;
};
