#pragma once
// The makers of the Font Info pages (each in its own file pair) and the
// registration of their templates.
#include <vector>

#include "platform/CDialog.h"

class CTTO_PQ_Core;
class CWnd;

CTTO_PQ_Core* MakeKeyNamesPage(CWnd* parent);
CTTO_PQ_Core* MakeCopyrightPage(CWnd* parent);
CTTO_PQ_Core* MakeDesignerPage(CWnd* parent);
CTTO_PQ_Core* MakeVersionPage(CWnd* parent);
CTTO_PQ_Core* MakeUPMPage(CWnd* parent);
CTTO_PQ_Core* MakeSuperscriptPage(CWnd* parent);
CTTO_PQ_Core* MakeWidthsPage(CWnd* parent);
CTTO_PQ_Core* MakeOTNamesPage(CWnd* parent);
CTTO_PQ_Core* MakeAFPPage(CWnd* parent);
CTTO_PQ_Core* MakeNotePage(CWnd* parent);
CTTO_PQ_Core* MakePropertiesPage(CWnd* parent);
CTTO_PQ_Core* MakeBlackWhitePage(CWnd* parent);
CTTO_PQ_Core* MakeFormatPage(CWnd* parent);
CTTO_PQ_Core* MakeIdentPage(CWnd* parent);
CTTO_PQ_Core* MakeCodepagesPage(CWnd* parent);
CTTO_PQ_Core* MakeFONFNTPage(CWnd* parent);
CTTO_PQ_Core* MakeEncodingMorePage(CWnd* parent);
CTTO_PQ_Core* MakeCmapPage(CWnd* parent);
CTTO_PQ_Core* MakeHPSFPage(CWnd* parent);
CTTO_PQ_Core* MakeDimensionsPage(CWnd* parent);
CTTO_PQ_Core* MakeFileLocationPage(CWnd* parent);
CTTO_PQ_Core* MakeRangesPage(CWnd* parent);

void RegisterFontInfoPageTemplates();

// A page template: a child dialog of 280 dialog units' width with the
// hidden caption static first.
DLGTEMPLATEDEF FontInfoPageTemplate(UINT id, const char* caption, int16_t cy, std::vector<DLGITEMDEF> items);

// Template items of the pages.
namespace FontInfoLayout
{
DLGITEMDEF Label(const char* text, int16_t x, int16_t y, int16_t cx, int16_t cy = 10);
DLGITEMDEF Edit(UINT id, int16_t x, int16_t y, int16_t cx, uint32_t flags = 0);
DLGITEMDEF MultiEdit(UINT id, int16_t x, int16_t y, int16_t cx, int16_t cy);
DLGITEMDEF Check(UINT id, const char* text, int16_t x, int16_t y, int16_t cx);
DLGITEMDEF Button(UINT id, const char* text, int16_t x, int16_t y, int16_t cx);
DLGITEMDEF AutoButton(UINT id, int16_t x, int16_t y);
DLGITEMDEF DropList(UINT id, int16_t x, int16_t y, int16_t cx);
DLGITEMDEF DropDown(UINT id, int16_t x, int16_t y, int16_t cx);
DLGITEMDEF Group(const char* text, int16_t x, int16_t y, int16_t cx, int16_t cy);
// An up-down control that steps the number of the control before it.
DLGITEMDEF Spin(UINT id, int16_t x, int16_t y);
} // namespace FontInfoLayout
