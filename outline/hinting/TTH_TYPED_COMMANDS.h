/*
 * Declares a family class for each kind of command, which holds the behaviour, and thin leaf
 * classes that fix the type code and give the parameters an order. A command's state is its type
 * and its parameters array; the leaf constructors fill that array by position, and Execute,
 * MovesPoint and ReferencesPoint read it by index, so a change of order has to be made in all of
 * them together. Direction is not stored but worked out from the type by IsHorizontal.
 */
#pragma once
// The typed visual hint commands the simulator creates: each knows its axis,
// the points it moves and refers to, and how it moves them at one size.
#include <initializer_list>

#include "outline/hinting/TTH_COMMAND.h"

// Constructors are protected here, and stay so where the families inherit them, so a command is
// created through a leaf class that supplies a matching type code.
class TTH_BASIC_COMMAND : public TTH_COMMAND
{
public:
    // Both checks, like the stem distances below, read points from parameters 0 and 1 and a stem
    // from parameter 2, so they suit the link layouts and not, for example, an align command,
    // whose parameter 1 is a rounding mode.
    virtual void CheckStemH(TTH_INTERPRETER& interpreter);
    virtual void CheckStemV(TTH_INTERPRETER& interpreter);

    void OffsetPoints(int32_t delta) override;
    // Follows from IsHorizontal, so a family overrides just that one and the two cannot disagree.
    int32_t IsVertical() const override { return IsHorizontal() ? 0 : 1; }

    // Rounds a point's coordinate by a mode and (for modes 0 and above)
    // touches it along that axis.
    static void RoundX(TTH_INTERPRETER& interpreter, int32_t point, int32_t mode);
    static void RoundY(TTH_INTERPRETER& interpreter, int32_t point, int32_t mode);
    // The hinted length of a distance for this command's stem reference.
    int32_t StemDistanceH(TTH_INTERPRETER& interpreter, int32_t distance) const;
    int32_t StemDistanceV(TTH_INTERPRETER& interpreter, int32_t distance) const;

protected:
    TTH_BASIC_COMMAND(int32_t typeCode);
    // Fills parameters from index 0 upwards; the parameter count still comes from the type code,
    // not from the length of the list.
    TTH_BASIC_COMMAND(int32_t typeCode, std::initializer_list<int32_t> values);
    // Takes a pixel width that is already looked up, so one rule serves both axes. A negative
    // width means there is nothing to snap to.
    int32_t StemDistance(int32_t stemWidthPx, int32_t distance) const;
};

// Parameters: point, zone. Zones act along y alone, so the direction is fixed instead of being
// read from the type; the type decides whether a top or a bottom zone is looked up.
class TTH_ZONE_COMMAND : public TTH_BASIC_COMMAND
{
public:
    void Execute(TTH_INTERPRETER& interpreter) override;
    int32_t MovesPoint(int32_t q) const override { return q == parameters[0]; }
    int32_t IsHorizontal() const override { return 0; }

protected:
    using TTH_BASIC_COMMAND::TTH_BASIC_COMMAND;
};

class TTH_COMMAND_ALIGNTOP : public TTH_ZONE_COMMAND
{
public:
    TTH_COMMAND_ALIGNTOP() : TTH_ZONE_COMMAND(TTH_ALIGNTOP) {}
    TTH_COMMAND_ALIGNTOP(int32_t point, int32_t zone) : TTH_ZONE_COMMAND(TTH_ALIGNTOP, {point, zone}) {}
};

// Execute tests for the top type, and this one takes the other branch.
class TTH_COMMAND_ALIGNBOTTOM : public TTH_ZONE_COMMAND
{
public:
    TTH_COMMAND_ALIGNBOTTOM() : TTH_ZONE_COMMAND(TTH_ALIGNBOTTOM) {}
    TTH_COMMAND_ALIGNBOTTOM(int32_t point, int32_t zone) : TTH_ZONE_COMMAND(TTH_ALIGNBOTTOM, {point, zone}) {}
};

// Parameters: parent, child, stem, round. The parent is read but not moved, so commands that place
// it have to run first; otherwise the child is hung from the parent's old position.
class TTH_SINGLELINK_COMMAND : public TTH_BASIC_COMMAND
{
public:
    void Execute(TTH_INTERPRETER& interpreter) override;
    // Can turn a stem of -2 into -1 for points that almost coincide, so the command may differ
    // after the check and Execute then behaves differently.
    void CheckStems(TTH_INTERPRETER& interpreter) override;
    int32_t ReferencesPoint(int32_t q) const override { return q == parameters[0]; }
    int32_t MovesPoint(int32_t q) const override { return q == parameters[1]; }
    int32_t IsHorizontal() const override { return type == TTH_SINGLELINKH; }

protected:
    using TTH_BASIC_COMMAND::TTH_BASIC_COMMAND;
};

class TTH_COMMAND_SINGLELINKH : public TTH_SINGLELINK_COMMAND
{
public:
    TTH_COMMAND_SINGLELINKH() : TTH_SINGLELINK_COMMAND(TTH_SINGLELINKH) {}
    // A stem of 0 or above names a stem whose pixel width may be used, -2 asks for whole pixels,
    // and other negative values keep the measured distance.
    TTH_COMMAND_SINGLELINKH(int32_t parent, int32_t child, int32_t stem, int32_t round)
        : TTH_SINGLELINK_COMMAND(TTH_SINGLELINKH, {parent, child, stem, round}) {}
};

class TTH_COMMAND_SINGLELINKV : public TTH_SINGLELINK_COMMAND
{
public:
    TTH_COMMAND_SINGLELINKV() : TTH_SINGLELINK_COMMAND(TTH_SINGLELINKV) {}
    TTH_COMMAND_SINGLELINKV(int32_t parent, int32_t child, int32_t stem, int32_t round)
        : TTH_SINGLELINK_COMMAND(TTH_SINGLELINKV, {parent, child, stem, round}) {}
};

// Parameters: a, b, stem. There is no fixed parent: Execute picks the anchor by rounding error, so
// both points count as moved. There is no rounding mode either, because the anchor is always put
// on the grid.
class TTH_DOUBLELINK_COMMAND : public TTH_BASIC_COMMAND
{
public:
    void Execute(TTH_INTERPRETER& interpreter) override;
    void CheckStems(TTH_INTERPRETER& interpreter) override;
    int32_t MovesPoint(int32_t q) const override { return q == parameters[0] || q == parameters[1]; }
    int32_t IsHorizontal() const override { return type == TTH_DOUBLELINKH; }

protected:
    using TTH_BASIC_COMMAND::TTH_BASIC_COMMAND;
};

class TTH_COMMAND_DOUBLELINKH : public TTH_DOUBLELINK_COMMAND
{
public:
    TTH_COMMAND_DOUBLELINKH() : TTH_DOUBLELINK_COMMAND(TTH_DOUBLELINKH) {}
    TTH_COMMAND_DOUBLELINKH(int32_t a, int32_t b, int32_t stem) : TTH_DOUBLELINK_COMMAND(TTH_DOUBLELINKH, {a, b, stem}) {}
};

class TTH_COMMAND_DOUBLELINKV : public TTH_DOUBLELINK_COMMAND
{
public:
    TTH_COMMAND_DOUBLELINKV() : TTH_DOUBLELINK_COMMAND(TTH_DOUBLELINKV) {}
    TTH_COMMAND_DOUBLELINKV(int32_t a, int32_t b, int32_t stem) : TTH_DOUBLELINK_COMMAND(TTH_DOUBLELINKV, {a, b, stem}) {}
};

// Parameters: point, round. The mode sits at index 1 here, but at index 3 in single links and
// interpolations.
class TTH_ALIGN_COMMAND : public TTH_BASIC_COMMAND
{
public:
    void Execute(TTH_INTERPRETER& interpreter) override;
    int32_t MovesPoint(int32_t q) const override { return q == parameters[0]; }
    int32_t IsHorizontal() const override { return type == TTH_ALIGNH; }

protected:
    using TTH_BASIC_COMMAND::TTH_BASIC_COMMAND;
};

class TTH_COMMAND_ALIGNH : public TTH_ALIGN_COMMAND
{
public:
    TTH_COMMAND_ALIGNH() : TTH_ALIGN_COMMAND(TTH_ALIGNH) {}
    TTH_COMMAND_ALIGNH(int32_t point, int32_t round) : TTH_ALIGN_COMMAND(TTH_ALIGNH, {point, round}) {}
};

class TTH_COMMAND_ALIGNV : public TTH_ALIGN_COMMAND
{
public:
    TTH_COMMAND_ALIGNV() : TTH_ALIGN_COMMAND(TTH_ALIGNV) {}
    TTH_COMMAND_ALIGNV(int32_t point, int32_t round) : TTH_ALIGN_COMMAND(TTH_ALIGNV, {point, round}) {}
};

// Parameters: point, a, b, round. The point is placed by comparing current and reference positions
// of a and b, so both should have been moved to their places before this runs.
class TTH_INTERPOLATE_COMMAND : public TTH_BASIC_COMMAND
{
public:
    void Execute(TTH_INTERPRETER& interpreter) override;
    int32_t ReferencesPoint(int32_t q) const override { return q == parameters[1] || q == parameters[2]; }
    int32_t MovesPoint(int32_t q) const override { return q == parameters[0]; }
    int32_t IsHorizontal() const override { return type == TTH_INTERPOLATEH; }

protected:
    using TTH_BASIC_COMMAND::TTH_BASIC_COMMAND;
};

class TTH_COMMAND_INTERPOLATEH : public TTH_INTERPOLATE_COMMAND
{
public:
    TTH_COMMAND_INTERPOLATEH() : TTH_INTERPOLATE_COMMAND(TTH_INTERPOLATEH) {}
    TTH_COMMAND_INTERPOLATEH(int32_t point, int32_t a, int32_t b, int32_t round)
        : TTH_INTERPOLATE_COMMAND(TTH_INTERPOLATEH, {point, a, b, round}) {}
};

class TTH_COMMAND_INTERPOLATEV : public TTH_INTERPOLATE_COMMAND
{
public:
    TTH_COMMAND_INTERPOLATEV() : TTH_INTERPOLATE_COMMAND(TTH_INTERPOLATEV) {}
    TTH_COMMAND_INTERPOLATEV(int32_t point, int32_t a, int32_t b, int32_t round)
        : TTH_INTERPOLATE_COMMAND(TTH_INTERPOLATEV, {point, a, b, round}) {}
};

// Parameters: point, shift, first, last. The shift is in eighths of a pixel, and first and last
// bound the ppem range with both ends included.
class TTH_DELTA_COMMAND : public TTH_BASIC_COMMAND
{
public:
    void Execute(TTH_INTERPRETER& interpreter) override;
    // The type carries two facts, the axis and whether the delta is a middle or a final one; this
    // reads the first, and Execute uses the second to decide on touching.
    int32_t IsHorizontal() const override { return type == TTH_MIDDLEDELTAH || type == TTH_FINALDELTAH; }

protected:
    using TTH_BASIC_COMMAND::TTH_BASIC_COMMAND;
};

class TTH_COMMAND_MIDDLEDELTAH : public TTH_DELTA_COMMAND
{
public:
    TTH_COMMAND_MIDDLEDELTAH() : TTH_DELTA_COMMAND(TTH_MIDDLEDELTAH) {}
    TTH_COMMAND_MIDDLEDELTAH(int32_t point, int32_t shift, int32_t first, int32_t last)
        : TTH_DELTA_COMMAND(TTH_MIDDLEDELTAH, {point, shift, first, last}) {}
};

class TTH_COMMAND_MIDDLEDELTAV : public TTH_DELTA_COMMAND
{
public:
    TTH_COMMAND_MIDDLEDELTAV() : TTH_DELTA_COMMAND(TTH_MIDDLEDELTAV) {}
    TTH_COMMAND_MIDDLEDELTAV(int32_t point, int32_t shift, int32_t first, int32_t last)
        : TTH_DELTA_COMMAND(TTH_MIDDLEDELTAV, {point, shift, first, last}) {}
};

// Built from the type code alone, so point, shift and size range have to be stored in the
// parameters afterwards.
class TTH_COMMAND_FINALDELTAH : public TTH_DELTA_COMMAND
{
public:
    TTH_COMMAND_FINALDELTAH() : TTH_DELTA_COMMAND(TTH_FINALDELTAH) {}
};

class TTH_COMMAND_FINALDELTAV : public TTH_DELTA_COMMAND
{
public:
    TTH_COMMAND_FINALDELTAV() : TTH_DELTA_COMMAND(TTH_FINALDELTAV) {}
};
