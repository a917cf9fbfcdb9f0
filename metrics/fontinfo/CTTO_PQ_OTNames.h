#pragma once
// The "BDF/ABF" page: the X11 registry and encoding, the version prefix and
// the X11 font name of the format record, and the naming record's flag for
// making Unicode values from the encoding.
#include <string>

#include "metrics/fontinfo/CTTO_PQ_Core.h"

constexpr UINT kIdOTNamesPage = 27455;
constexpr UINT kIdOTNamesCodePage = 1138;
constexpr UINT kIdOTNamesVersion = 1135;
constexpr UINT kIdOTNamesFontName = 1141;
constexpr UINT kIdOTNamesGenerate = 1022;
constexpr UINT kIdOTNamesAuto = 1143;

class CTTO_PQ_OTNames : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_OTNames(CWnd* parent) : CTTO_PQ_Core(kIdOTNamesPage, parent) {}
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;
    void ApplyTargetFormat(uint32_t type) override;
    // The "Auto" button: the X11 name built from the records.
    void BuildFontName();

    std::string m_codePage;
    std::string m_version;
    std::string m_fontName;
    int m_generateUnicodes = 0;

protected:
    // The set as shown when loaded: the font's properties change only when
    // the user changes it.
    std::string m_loadedCodePage;
    bool OnControl(UINT id, UINT code) override;
};
