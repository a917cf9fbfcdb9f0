#pragma once
// The "Reencode" dialog of Glyph > Reencode: the list of every code page,
// encoding or Unicode range, with the source one chosen, and texts that
// explain what the re-encoding of that kind does.
#include <cstdint>
#include <string>

#include "platform/CDialog.h"

class CReencodeFontDialog : public CDialog
{
public:
    static constexpr UINT kTemplate = 343;
    // kind: 0 code page, 1 encoding, 2 Unicode range; sourceIndex 1-based.
    // The reading-order flag is the Alt key's state now.
    CReencodeFontDialog(int32_t sourceIndex, int32_t kind, CWnd* parent);

    bool OnInitDialog() override;
    virtual void FillList();

    // The font's character set is Unicode (kind 0 only): no code page is
    // its source and none is chosen at first.
    void SetUnicodeSource(const std::string& charset) { m_unicodeCharset = charset; }

    int32_t GetSelection() const { return m_selection; }
    int32_t GetReadingOrder() const { return m_readingOrder; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool UnicodeSource() const { return m_kind == 0 && !m_unicodeCharset.empty(); }

    int32_t m_sourceIndex;
    int32_t m_kind;
    int32_t m_readingOrder;
    int32_t m_selection = -1;
    std::string m_unicodeCharset;
};

void RegisterReencodeFontDialogTemplate();
// The template, and the dialog installed for Glyph > Reencode.
void RegisterReencodeFontDialog();
