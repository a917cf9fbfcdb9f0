#pragma once
// An image of p bit planes (a set bit means 1, most significant bit leftmost)
// whose pixel levels map to greys from 0 to 255.
#include <cstddef>
#include <cstdint>
#include <vector>


class CPlanesPixMap
{
public:
    // New planes are cleared; given data is copied when either copy flag is set
    // and adopted (not owned) otherwise.
    CPlanesPixMap(int width, int height, int rowBytes, int planes, void* data, int copy, int copyToo);
    virtual ~CPlanesPixMap();

    void SetPlanes(void* data, int copy);
    // Quantises grey values (complemented when inverting) to levels and sets their bits.
    void FromGrey8(int width, int rows, int stride, const uint8_t* values, int invert);
    void ToGrey8(int stride, uint8_t* out) const;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Planes() const { return m_planes; }
    const uint8_t* Plane(int k) const { return m_data + static_cast<size_t>(k) * m_height * m_rowBytes; }
    uint8_t GreyOfLevel(int level) const { return m_levelMap[static_cast<size_t>(level)]; }

private:
    void FreeOwned();

    int m_width, m_height, m_rowBytes, m_planes;
    uint8_t* m_data = nullptr;
    bool m_owns = false;
    std::vector<uint8_t> m_levelMap;
    int m_step;
};
