#pragma once
// The "Encoding and Unicode" page: the encoding mode, the code page or
// named encoding it uses and the default character of the naming record,
// with "Reencode..." for the fonts of a project.
#include <functional>
#include <string>

#include "metrics/fontinfo/CTTO_PQ_Core.h"

constexpr UINT kIdCmapPage = 27444;
constexpr UINT kIdCmapMode = 1265;
constexpr UINT kIdCmapCodePage = 1006;
constexpr UINT kIdCmapEncoding = 1266;
constexpr UINT kIdCmapReencode = 1028;
constexpr UINT kIdCmapDefaultChar = 1024;

// Encoding modes.
constexpr int32_t kEncodingCustom = 0;
constexpr int32_t kEncodingNameTable = 1;
constexpr int32_t kEncodingCodePage = 2;

// The project's re-encoding of a family's, style's or font's fonts to a code
// page the user picks: the 1-based code page chosen, or -1.
using FontInfoReencoder =
    std::function<int32_t(void* owner, int32_t codePage, int32_t familyId, int32_t styleId, int32_t fontId)>;

class CTTO_PQ_Cmap : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_Cmap(CWnd* parent) : CTTO_PQ_Core(kIdCmapPage, parent) {}
    // Set by the project document; without it "Reencode..." stays disabled.
    static void SetReencoder(FontInfoReencoder reencoder);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;
    void ApplyTargetFormat(uint32_t type) override;

    void Reencode();
    bool CanReencode() const;

    std::string m_defaultChar;
    uint16_t m_defaultValue = 0xFFFF;
    int m_codePage = 0; // 1-based
    int m_mode = 0;
    int m_encoding = 1; // 1-based
    // A Unicode font's row after the code pages ("Unicode (ISO10646-1)"),
    // which stands for the default code page no one chose; 0 for none.
    int m_unicodeRow = 0;

protected:
    bool OnControl(UINT id, UINT code) override;

private:
    void UpdateModeControls();
};
