// One-pixel lines in every direction with the pixels they cover, written out
// from Bresenham's rule walked from the upper end point: where the true line
// passes midway between two pixels (the ties), the pixel nearer the upper
// end. Each line fits a 10 x 10 image and is drawn from both ends.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace onepixel
{

using Pixel = std::pair<int, int>; // x, y
using Pixels = std::set<Pixel>;

struct SLine
{
    const char* name;
    Pixel a, b;
    Pixels pixels;
};

// Slopes of 1/2 (and 2) pass midway at every other step; 1/4 twice.
inline const std::vector<SLine>& Lines()
{
    static const std::vector<SLine> lines = {
        {"east-south-east", {5, 5}, {9, 7}, {{5, 5}, {6, 5}, {7, 6}, {8, 6}, {9, 7}}},
        {"south-south-east", {5, 5}, {7, 9}, {{5, 5}, {5, 6}, {6, 7}, {6, 8}, {7, 9}}},
        {"south-south-west", {5, 5}, {3, 9}, {{5, 5}, {5, 6}, {4, 7}, {4, 8}, {3, 9}}},
        {"west-south-west", {5, 5}, {1, 7}, {{5, 5}, {4, 5}, {3, 6}, {2, 6}, {1, 7}}},
        {"west-north-west", {5, 5}, {1, 3}, {{1, 3}, {2, 3}, {3, 4}, {4, 4}, {5, 5}}},
        {"north-north-west", {5, 5}, {3, 1}, {{3, 1}, {3, 2}, {4, 3}, {4, 4}, {5, 5}}},
        {"north-north-east", {5, 5}, {7, 1}, {{7, 1}, {7, 2}, {6, 3}, {6, 4}, {5, 5}}},
        {"east-north-east", {5, 5}, {9, 3}, {{9, 3}, {8, 3}, {7, 4}, {6, 4}, {5, 5}}},
        {"slope 1/4", {1, 1}, {9, 3}, {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 3}, {9, 3}}},
        {"slope 2/5", {0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {"horizontal", {1, 5}, {9, 5}, {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}}},
        {"vertical", {5, 1}, {5, 9}, {{5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}, {5, 7}, {5, 8}, {5, 9}}},
        {"diagonal down-left", {4, 5}, {0, 9}, {{4, 5}, {3, 6}, {2, 7}, {1, 8}, {0, 9}}},
        {"diagonal down-right", {1, 1}, {8, 8}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}},
    };
    return lines;
}

// Whether every pixel of the line lies on a row, column or diagonal: such
// lines are the same drawn with or without anti-aliasing.
inline bool IsStraight(const SLine& line)
{
    const int dx = line.b.first - line.a.first, dy = line.b.second - line.a.second;
    return dx == 0 || dy == 0 || dx == dy || dx == -dy;
}

// The pixels as text, for the messages of a failing check.
inline std::string Text(const Pixels& pixels)
{
    std::string s;
    for (const Pixel& p : pixels)
        s += "(" + std::to_string(p.first) + "," + std::to_string(p.second) + ")";
    return s;
}

} // namespace onepixel
