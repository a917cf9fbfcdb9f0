#pragma once
// The pixel arithmetic of the canvas's smooth drawing: blending into a 32-bit
// top-down pixel buffer (blue, green, red, unused), sub-pixel splats, Wu's
// anti-aliased line, the sub-pixel line stepper and the curve-piece plotter.
// Plain code: the canvas hands it its buffer and draws devices through the
// plot callbacks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "ui/canvas/CDrawCanvasCurve.h"

// A view of a canvas's pixel buffer in device coordinates.
struct SCanvasPixels
{
    uint8_t* bits = nullptr;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t width = 0;
    int32_t height = 0; // rows, positive

    bool Contains(int32_t x, int32_t y) const
    {
        return bits && x >= originX && x < originX + width && y >= originY && y < originY + height;
    }
    // Each of blue, green and red becomes (old (255 - a) + new a) / 255; the
    // fourth byte is left alone. Alphas outside 0..255 are clamped.
    void Blend(int32_t x, int32_t y, int32_t alpha, uint32_t colour);
};

// Spreads one point given in units of 1/factor pixel over the pixels around
// it (four neighbours bilinearly, or a cross when crossSplat is set).
void PlotSubpixelInto(SCanvasPixels& pixels, int32_t x, int32_t y, int32_t alpha, uint32_t colour, int32_t factor,
                      bool crossSplat);

// The device blend of one pixel: the value written over the background, or
// false when nothing is drawn. needsBackground tells whether the background
// must be read (else white is assumed, or the pixel is simply set).
struct SDeviceBlend
{
    // 0 nothing, 1 set the colour, 2 blend with the read pixel, 3 blend with white.
    static int32_t Mode(int32_t alpha, int32_t percent);
    static uint32_t Mix(uint32_t colour, uint32_t background, int32_t alpha, int32_t percent);
};

// Wu's line with a 16-bit error accumulator and 8 intensity bits. plot(x, y,
// i) receives the intensity 0..255, or -1 for full intensity.
template <class Plot>
void WuLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Plot&& plot)
{
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    plot(x0, y0, -1);
    const int32_t xdir = x1 >= x0 ? 1 : -1;
    const int32_t dx = std::abs(x1 - x0);
    const int32_t dy = y1 - y0;
    int32_t x = x0, y = y0;
    if (dy == 0) {
        for (int32_t i = 0; i < dx; ++i)
            plot(x += xdir, y, -1);
        return;
    }
    if (dx == 0) {
        for (int32_t i = 0; i < dy; ++i)
            plot(x, ++y, -1);
        return;
    }
    if (dx == dy) {
        for (int32_t i = 0; i < dy; ++i) {
            x += xdir;
            plot(x, ++y, -1);
        }
        return;
    }
    uint16_t acc = 0;
    if (dy > dx) {
        const uint16_t adj = static_cast<uint16_t>((static_cast<uint32_t>(dx) << 16) / static_cast<uint32_t>(dy));
        for (int32_t i = 0; i < dy - 1; ++i) {
            const uint16_t old = acc;
            acc = static_cast<uint16_t>(acc + adj);
            if (acc <= old)
                x += xdir;
            ++y;
            const int32_t w = acc >> 8;
            plot(x, y, 255 - w);
            plot(x + xdir, y, w);
        }
        plot(x1, y1, -1);
        return;
    }
    const uint16_t adj = static_cast<uint16_t>((static_cast<uint32_t>(dy) << 16) / static_cast<uint32_t>(dx));
    for (int32_t i = 0; i < dx - 1; ++i) {
        const uint16_t old = acc;
        acc = static_cast<uint16_t>(acc + adj);
        if (acc <= old)
            ++y;
        x += xdir;
        const int32_t w = acc >> 8;
        plot(x, y, 255 - w);
        plot(x, y + 1, w);
    }
    if (x != x1 || y != y1)
        plot(x1, y1, -1);
}

// The line between two pixel points stepped in sub-pixel units of 1/f:
// plot(x, y, alpha) receives sub-pixel points.
template <class Plot>
void SubpixelLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t f, Plot&& plot)
{
    auto nearest = [](double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); };
    x0 *= f;
    y0 *= f;
    x1 *= f;
    y1 *= f;
    if (x0 == x1 && y0 == y1) {
        plot(x1, y1, 255);
        return;
    }
    if (std::abs(x1 - x0) < std::abs(y1 - y0)) {
        const double slope = static_cast<double>(x1 - x0) / (y1 - y0);
        auto at = [&](int32_t row) { plot(nearest(x0 + slope * (row - y0)), row, 255); };
        if (y1 > y0) {
            if (y1 / f >= y0 / f + 1) {
                for (int32_t k = 1; k <= y1 / f - y0 / f; ++k)
                    at(f * (y0 / f + k));
                plot(x1, y1, (y1 % f) * 160 / f);
            } else {
                plot(x1, y1, 255);
            }
        } else {
            const int32_t m = y1 / f;
            if (y0 / f >= m + 1) {
                for (int32_t k = 0; k < y0 / f - m; ++k)
                    at(f * (y0 / f - k));
                plot(x1, y1, (f * (m + 1) - y1) * 160 / f);
            } else {
                plot(x1, y1, 255);
            }
        }
        return;
    }
    const double slope = static_cast<double>(y1 - y0) / (x1 - x0);
    auto at = [&](int32_t col) { plot(col, nearest(y0 + slope * (col - x0)), 255); };
    if (x1 > x0) {
        if (x1 / f >= x0 / f + 1) {
            for (int32_t k = 1; k <= x1 / f - x0 / f; ++k)
                at(f * (x0 / f + k));
            plot(x1, y1, (x1 % f) * 160 / f);
        } else {
            plot(x1, y1, 255);
        }
    } else {
        const int32_t m = x1 / f;
        if (x0 / f >= m + 1) {
            for (int32_t k = 0; k < x0 / f - m; ++k)
                at(f * (x0 / f - k));
            plot(x1, y1, (f * (m + 1) - x1) * 160 / f);
        } else {
            plot(x1, y1, 255);
        }
    }
}

// The length of a cubic's control polygon, truncated.
int32_t CurveControlLength(const CanvasCurve& c);

// Plots one monotone piece of a cubic in sub-pixel units of 1/f at about one
// point per pixel; plot(x, y) receives sub-pixel points (alpha 255).
template <class Plot>
void PlotSmoothCurvePiece(const CanvasCurve& c, int32_t f, Plot&& plot)
{
    const int32_t length = CurveControlLength(c);
    if (f <= 0 || length <= 0)
        return;
    const int32_t n = length / f;
    if (n == 0)
        return;
    if (n == 1) {
        plot(c.p[3].x, c.p[3].y);
        return;
    }
    auto nearest = [](double v) { return std::ceil(v - 0.5); };
    double px = c.p[0].x, py = c.p[0].y;
    const double ex = c.p[3].x, ey = c.p[3].y;
    double t = 0;
    double dt = static_cast<double>(f) / length;
    // The step adapts by halves and half again; a bound on the attempts keeps
    // a pathological piece from looping.
    int64_t guard = int64_t{64} * (n + 4);
    while (t < 1 && guard-- > 0) {
        const DPOINT q = c.PointAt(t + dt);
        const double dx = nearest(q.x) - px;
        const double dy = nearest(q.y) - py;
        if (dx == 0 && dy == 0) {
            dt *= 1.5;
            continue;
        }
        const bool xMajor = std::fabs(dx) > std::fabs(dy);
        const double major = xMajor ? std::fabs(dx) : std::fabs(dy);
        if (major > f + 1) {
            dt *= 0.5;
            continue;
        }
        if (major < f - 1) {
            dt *= 1.5;
            continue;
        }
        const double e = f / major;
        dt *= e;
        px += nearest(dx * e);
        py += nearest(dy * e);
        t += dt;
        const double rest = xMajor ? std::fabs(ex - px) : std::fabs(ey - py);
        if (rest < (f >> 3)) {
            px = ex;
            py = ey;
            t = 1;
        }
        plot(static_cast<int32_t>(px), static_cast<int32_t>(py));
    }
}
