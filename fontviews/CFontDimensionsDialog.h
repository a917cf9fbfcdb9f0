#pragma once
// The font-dimensions part of a dialog: point size, pixel size, the two
// resolutions, Linked and Proportional, and how they follow each other as
// they are typed. A class template over the dialog base: Change
// Size/Resolution sits on the preview dialog, New Font on the colour-mode
// dialog. Derived dialogs say how their controls are read and written and
// may react to a changed pixel or point size.
#include <cstdint>
#include <string>

#include "fontviews/CFontDimensionsLogic.h"
#include "platform/CDataExchange.h"
#include "platform/PlatformTypes.h"

constexpr UINT kIdPointSize = 1041;
constexpr UINT kIdPixelSize = 1044;
constexpr UINT kIdLinked = 1047;
constexpr UINT kIdResolutionX = 1050;
constexpr UINT kIdResolutionY = 1053;
constexpr UINT kIdProportional = 1056;

// The step of the dimensions logic that a control notification asks for, or null.
using DimensionsChange = void (SFontDimensionsValues::*)();
DimensionsChange DimensionsChangeFor(UINT id, UINT code);

// "Please enter an integer between low and high."
std::string IntegerRangePrompt(int32_t low, int32_t high);

template <class Base>
class CFontDimensionsDialog : public Base
{
public:
    using Base::Base;

    const SFontDimensionsValues& Dimensions() const { return m_dims; }

    SFontDimensionsValues m_dims;

protected:
    // The sizes, resolutions, Linked and Proportional with their controls.
    void ExchangeDimensions(CDataExchange* pDX);
    // A notification of a dimensions control: the controls are read, the
    // fields follow the change, the hooks run and the controls are written.
    // False when the notification changes no dimension.
    bool OnDimensionsCommand(UINT id, UINT code);
    // The vertical resolution is typed only when Proportional is off.
    void EnableVerticalResolution();
    // The refusal of values a font cannot hold (its sizes and resolutions
    // are 16-bit), with the control to fix; empty when every value fits.
    virtual std::string CheckDimensions(UINT& control) const;

    virtual bool ReadDimensionControls() = 0;
    virtual void WriteDimensionControls() = 0;
    // After every change of the dimensions.
    virtual void OnDimensionsChanged() {}
    // The hooks of a changed pixel size, horizontal pixel size and point size.
    virtual void OnPixelSizeChanged() {}
    virtual void OnPixelSizeXChanged() {}
    virtual void OnPointSizeChanged() {}
};
