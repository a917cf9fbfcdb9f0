#pragma once
// The "Supported codepages" page: the 64 OpenType code-page range bits of
// the style record as two lists, available and supported, with Add,
// Delete, Reset and Auto (the bits the font's characters cover).
#include <cstdint>
#include <vector>

#include "metrics/fontinfo/CTTO_PQ_Core.h"

class CListBox;

constexpr UINT kIdCodepagesPage = 27446;
constexpr UINT kIdCodepagesAvailable = 1267;
constexpr UINT kIdCodepagesSupported = 1268;
constexpr UINT kIdCodepagesAdd = 1269;
constexpr UINT kIdCodepagesDelete = 1270;
constexpr UINT kIdCodepagesReset = 1271;
constexpr UINT kIdCodepagesAuto = 1272;
// The pictures of "Add" and "Delete".
constexpr UINT kAddPicture = 473, kDeletePicture = 522;

class CTTO_PQ_Codepages : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_Codepages(CWnd* parent) : CTTO_PQ_Core(kIdCodepagesPage, parent) {}
    bool OnInitDialog() override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;
    void ApplyTargetFormat(uint32_t type) override;

    void Add();
    void Delete();
    void Reset();
    void Auto();

    // Display positions (0 to 63) of the two lists.
    std::vector<int32_t> m_available, m_supported;
    uint32_t m_range1 = 0, m_range2 = 0;

protected:
    bool OnControl(UINT id, UINT code) override;

private:
    void Rebuild();
    void UpdateButtons();
    CListBox* List(UINT id) const;
};
