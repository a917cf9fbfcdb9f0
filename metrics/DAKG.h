#pragma once
// The "Automatic Kerning Generation" dialog: what to kern (the current pair,
// every pair of the sample string, or every pair of a pair-list file found
// in the data folders), the white space to leave, when to keep existing
// kerning, and the limits of the result.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/CDialog.h"

struct SAutoKerningChoice;

class DAKG : public CDialog
{
public:
    static constexpr UINT kTemplate = 192;
    explicit DAKG(CWnd* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;

    // The caller's part: the base spacing and whether a current pair exists.
    int32_t m_baseValue = 100;
    int32_t m_target = 0; // 1 preset: the current pair is offered

    // The result after OK.
    int32_t m_whiteSpace = 0;
    double m_keepTolerance = 0.0;
    int32_t m_resultTarget = 0; // 1 current pair, 2 the string, 3 the list
    int32_t m_listIndex = -1;
    uint32_t m_maxPairs = 0;
    int32_t m_positive = 0;
    uint32_t m_smallestKern = 0;

    // The pair lists offered, in the combo's order.
    std::vector<std::filesystem::path> m_listPaths;
    // The base folders scanned, the machine's first (empty: the program's
    // data folders).
    std::vector<std::filesystem::path> m_folders;

    // Kept for the run of the program.
    static uint32_t s_maxPairs;     // 1024
    static uint32_t s_smallestKern; // 10
    static uint32_t s_keepPercent;  // 10
    static int32_t s_customSpace;   // 40

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int32_t m_removed = 0;
    int32_t m_targetChoice = 0;
    int32_t m_spacingChoice = 2;
    int32_t m_keepChoice = 0;
    int32_t m_listChoice = -1;
};

// Runs the dialog for the document's Auto Kerning: false for Cancel.
bool RunAutoKerningDialog(SAutoKerningChoice& choice);
