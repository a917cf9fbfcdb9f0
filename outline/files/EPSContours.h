#pragma once
// Outlines of simple Encapsulated PostScript files: the compact path dialect
// of drawing programs (one-letter path operators after the prolog), read
// into engine contours and written from them. The file is tokenised and its
// path operators are followed; nothing of it is executed.
#include <cstdint>
#include <filesystem>
#include <streambuf>

class CONTOUR;
class FONT;
class ipsstream;

// What an EPS body reader hands on: points in the file's user space (scale
// and translation applied); false from a call stops the reading as failed.
class EPSPathSink
{
public:
    virtual ~EPSPathSink() = default;
    virtual bool MoveTo(double x, double y) = 0;
    // lowerCase: written with a lower-case operator (a smooth point).
    virtual bool LineTo(double x, double y, bool lowerCase) = 0;
    virtual bool CurveTo(double x1, double y1, double x2, double y2, double x3, double y3, bool lowerCase) = 0;
    // True while no subpath has been begun since the last paint or discard.
    virtual bool NoSubpath() const = 0;
    // Sets or clears the open mark of the current subpath; with all, of
    // every subpath of the path.
    virtual void MarkOpen(bool open, bool all) = 0;
    virtual void Paint() = 0;
    virtual void Discard() = 0;
};

struct EPSHeader
{
    double llx = 0, lly = 0, urx = 0, ury = 0;
};

// Finds "%!PS" (within searchLimit characters; 0: anywhere), the
// "!PS-Adobe-" header comment, the four numbers of "%%BoundingBox:" and
// "%%EndProlog"; false when one is missing.
bool ReadEPSHeader(ipsstream& in, int32_t searchLimit, EPSHeader& header);

// The body after the prolog: 1 at "%%Trailer" or the end of the stream,
// -1 for a "%%BeginSetup" without "%%EndSetup", -2 for a path operator
// without its operands or without a current point, or a sink that refused.
int32_t ReadEPSBody(ipsstream& in, EPSPathSink& sink);

// The scale the last import used (file units to contour units).
struct EPSImportInfo
{
    double scale = 10.0;
    EPSHeader header;
};

// Reads the painted paths into a new contour for the master count (every
// master the same), or null. Size 0 keeps the file's units times ten (less
// when the box would pass 30000); another size scales the box height to it.
CONTOUR* ImportEPSContours(std::streambuf* buffer, int32_t masters, int32_t size, EPSImportInfo* info = nullptr);
CONTOUR* ImportEPSFile(const std::filesystem::path& path, int32_t masters, int32_t size);

// Writes one master as EPS; 1 when written and the stream stayed good, 0
// for a missing or empty contour or a stream not good at the start. With a
// font, points are scaled from its units per em (or its ascender with
// height scaling on) to 1000.
int32_t WriteContourEPS(std::streambuf* buffer, FONT* font, const CONTOUR* contour, int32_t master);
// Through the safe writer; 0 when the contour is empty or the file could not be saved.
int32_t WriteContourEPSFile(const std::filesystem::path& path, FONT* font, const CONTOUR* contour, int32_t master);

// Whether the export scales by the ascender (400 units) rather than the em.
bool& EPSHeightScaling();

// Moves the contour so that master 0's exact bounds start at (0, 0).
void MoveContourToOrigin(CONTOUR* contour);
