/*
 * Holds version and revision as separate numbers beside the text made from them. FormatVersion is
 * static and builds that text from its arguments alone, and the numbers are what gets stored.
 */
#pragma once
// The "Version" page: the style record's version and revision (0 to 999),
// shown together as "001.002".
#include <string>

#include "metrics/fontinfo/CTTO_PQ_Core.h"

constexpr UINT kIdVersionPage = 27461;
constexpr UINT kIdVersionText = 1290;
constexpr UINT kIdVersionVersion = 1291;
constexpr UINT kIdVersionRevision = 1292;
// The spins sit beside the two edits above; OnInitDialog gives them their range.
constexpr UINT kIdVersionVersionSpin = 1089;
constexpr UINT kIdVersionRevisionSpin = 1211;

class CTTO_PQ_Version : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_Version(CWnd* parent) : CTTO_PQ_Core(kIdVersionPage, parent) {}
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;

    std::string m_text;
    uint32_t m_revision = 0;
    uint32_t m_version = 0;

    static std::string FormatVersion(uint32_t version, uint32_t revision);

protected:
    bool OnControl(UINT id, UINT code) override;
};
