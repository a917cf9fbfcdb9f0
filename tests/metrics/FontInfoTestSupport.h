#pragma once
// The Font Info dialog tests' fixture: a font, a receiver that counts what
// it is told, recorded message boxes and the dialog run by a test body.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "metrics/fontinfo/CNewFontInfoDlg.h"
#include "metrics/fontinfo/CTTO_PQ_Core.h"
#include "tests/common/WindowTestSupport.h"

namespace fontinfo_test
{
class Receiver : public CFontInfoReceiverMixIn
{
public:
    int applying = 0, applied = 0;
    void OnFontInfoApplying() override { ++applying; }
    void OnFontInfoApplied() override { ++applied; }
};

class FontInfoDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        LoadTestCatalogues();
        mPrevious = SetAppServices(&services);
        CNewFontInfoDlg::ResetRememberedState();
        mFont = std::make_unique<CBmpFont>();
        mFont->GetNaming().FAMILY_NAME = "Sample";
        mFont->GetStyle().FACE_NAME = "Sample Bold";
        mFont->GetDimensions().PIXEL_SIZE = 13;
        mFont->GetDimensions().POINT_SIZE = 100;
        mFont->GetDimensions().RESOLUTION_X = 96;
        mFont->GetDimensions().RESOLUTION_Y = 96;
    }
    void TearDown() override
    {
        CDialog::SetModalHook(nullptr);
        SetAppServices(mPrevious);
        CNewFontInfoDlg::ResetRememberedState();
    }
    // Every record of the font (the threshold with deep).
    SFontInfoSet WholeFont(bool deep = false)
    {
        SFontInfoSet set;
        set.naming = &mFont->GetNaming();
        set.style = &mFont->GetStyle();
        set.format = &mFont->GetFormat();
        set.dimensions = &mFont->GetDimensions();
        set.comments = &mFont->GetComments();
        set.properties = &mFont->GetProperties();
        set.threshold = deep ? &mFont->GetThreshold() : nullptr;
        set.standAlone = 1;
        return set;
    }
    intptr_t Run(const SFontInfoSet& set, const std::function<void(CNewFontInfoDlg&)>& body)
    {
        CDialog::SetModalHook([&](CDialog& d) {
            body(static_cast<CNewFontInfoDlg&>(d));
            if (!d.IsEnded())
                d.OnCancel();
        });
        CNewFontInfoDlg dialog(set, &receiver);
        const intptr_t result = dialog.DoModal();
        CDialog::SetModalHook(nullptr);
        return result;
    }
    // Shows the page of the type; null when the dialog has none.
    static CTTO_PQ_Core* Page(CNewFontInfoDlg& d, int32_t type)
    {
        const int32_t index = d.FindPageOfType(type);
        if (index < 0 || !d.SwitchToPage(index))
            return nullptr;
        return d.GetPage(index);
    }

    std::unique_ptr<CBmpFont> mFont;
    Receiver receiver;
    RecordingServices services;
    IAppServices* mPrevious = nullptr;
};

} // namespace fontinfo_test
