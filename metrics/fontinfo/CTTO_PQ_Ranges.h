#pragma once
// The "Unicode ranges" page: which blocks of the OpenType Unicode-range
// table the font's characters cover. The checks live only while the
// dialog is open; nothing of them is stored.
#include <functional>

#include "metrics/fontinfo/CTTO_PQ_Core.h"
#include "platform/CCheckListBox.h"

constexpr UINT kIdRangesPage = 27457;
constexpr UINT kIdRangesList = 1766;
constexpr UINT kIdRangesNone = 1768;
constexpr UINT kIdRangesAuto = 1767;

// The project's count of its style's characters per block (counts has n slots).
using FontInfoRangeCounter =
    std::function<void(void* owner, int32_t familyId, int32_t styleId, int32_t* counts, int32_t n)>;

class CTTO_PQ_Ranges : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_Ranges(CWnd* parent) : CTTO_PQ_Core(kIdRangesPage, parent) {}
    // Set by the project document.
    static void SetProjectCounter(FontInfoRangeCounter counter);
    // The share of a block's codes (percent) that checks it; 0: any one.
    static int32_t s_threshold;

    bool OnInitDialog() override;
    void LoadFromFontInfo() override;

    void DeselectAll();
    void Auto();
    CCheckListBox& GetList() { return m_list; }

protected:
    bool OnControl(UINT id, UINT code) override;

private:
    CCheckListBox m_list;
};
