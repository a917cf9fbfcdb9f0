#include "metrics/fontinfo/CTTO_PQ_Copyright.h"

#include <cstdio>
#include <ctime>

#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontNamingInfo.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "platform/CDataExchange.h"

namespace
{
// Converts the clock to local time; tm_year counts from 1900, so 120 gives 2020. A failure gives
// 0, the same value that LoadFromFontInfo takes for a missing year.
int32_t LocalYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == std::time_t(-1) || !localtime_r(&now, &local))
        return 0;
    return local.tm_year + 1900;
}

const UINT kControls[] = {kIdCopyrightBuild, kIdCopyrightCreatedBy, kIdCopyrightText, kIdCopyrightNotice,
                          kIdCopyrightTrademark, kIdCopyrightYear, kIdCopyrightNow};
} // namespace

int32_t (*CTTO_PQ_Copyright::s_currentYear)() = LocalYear;

bool CTTO_PQ_Copyright::OnInitDialog()
{
    // The pictures are set before the base call, which ends by remembering the controls' state.
    // Whatever they change on a button is then not taken for an edit.
    SetButtonPicture(kIdCopyrightNow, kAutoPicture);
    SetButtonPicture(kIdCopyrightBuild, kAutoPicture);
    return CTTO_PQ_Core::OnInitDialog();
}

void CTTO_PQ_Copyright::DoDataExchange(CDataExchange* pDX)
{
    CTTO_PQ_Core::DoDataExchange(pDX);
    DDX_Text(pDX, kIdCopyrightCreatedBy, m_createdBy);
    DDX_Text(pDX, kIdCopyrightText, m_copyright);
    DDX_Text(pDX, kIdCopyrightNotice, m_notice);
    DDX_Text(pDX, kIdCopyrightTrademark, m_trademark);
    DDX_PageInt(pDX, kIdCopyrightYear, m_year);
}

void CTTO_PQ_Copyright::LoadFromFontInfo()
{
    if (!m_set || !m_set->naming)
        return;
    const SFontNamingInfo& n = *m_set->naming;
    m_createdBy = n.FOUNDRY;
    m_copyright = n.COPYRIGHT;
    m_notice = n.NOTICE;
    m_year = n.CREATION_YEAR;
    m_trademark = n.TRADEMARK;
    // A record without a year shows the current one. The next store writes that year to the
    // record, even if the user never touched the field.
    if (m_year == 0)
        m_year = s_currentYear();
}

void CTTO_PQ_Copyright::StoreToFontInfo()
{
    if (!m_set || !m_set->naming)
        return;
    SFontNamingInfo& n = *m_set->naming;
    n.COPYRIGHT = m_copyright;
    n.NOTICE = m_notice;
    n.FOUNDRY = m_createdBy;
    n.TRADEMARK = m_trademark;
    n.CREATION_YEAR = m_year;
}

void CTTO_PQ_Copyright::BuildRecords()
{
    // If a field does not read, the user has been told and no text is replaced.
    if (!ReadControls())
        return;
    char text[2048];
    std::snprintf(text, sizeof text, "Copyright (c) %u, %s. All rights reserved.", unsigned(m_year),
                  m_createdBy.c_str());
    m_copyright = text;
    std::string name = m_set && m_set->naming ? m_set->naming->FAMILY_NAME : std::string();
    // With a style, its face name is used, or its font name if the face name is empty. The family
    // name serves only when there is no style.
    if (m_set && m_set->style)
        name = m_set->style->FACE_NAME.empty() ? m_set->style->FONT_NAME : m_set->style->FACE_NAME;
    std::snprintf(text, sizeof text, "%s is a trademark of the %s.", name.c_str(), m_createdBy.c_str());
    m_trademark = text;
    WriteControls();
}

bool CTTO_PQ_Copyright::OnControl(UINT id, UINT code)
{
    if (code != BN_CLICKED)
        return false;
    if (id == kIdCopyrightBuild)
    {
        BuildRecords();
        return true;
    }
    if (id == kIdCopyrightNow)
    {
        // The other fields are read before the year changes, because WriteControls overwrites all
        // controls and would lose unread typing.
        if (ReadControls())
        {
            m_year = s_currentYear();
            WriteControls();
        }
        return true;
    }
    return false;
}

void CTTO_PQ_Copyright::ApplyTargetFormat(uint32_t type)
{
    if (TypeIsOneOf(type, {FontFormatCode("AFP "), FontFormatCode("KVt5"), FontFormatCode("PDB "),
                           FontFormatCode("SFP ")}))
        EnableItems(kControls, false);
    else if (TypeIsOneOf(type, {FontFormatCode("FNT "), FontFormatCode("FON ")}))
    {
        EnableItems(kControls, false);
        for (UINT id : {kIdCopyrightText, kIdCopyrightBuild, kIdCopyrightNow})
            EnableItem(id, true);
    }
    else
    {
        EnableItems(kControls, true);
        if (type == FontFormatCode("LMG "))
            EnableItem(kIdCopyrightTrademark, false);
    }
}

CTTO_PQ_Core* MakeCopyrightPage(CWnd* parent) { return new CTTO_PQ_Copyright(parent); }

void RegisterCopyrightTemplate()
{
    using namespace FontInfoLayout;
    // The "Notice:" and "Description:" labels stand one above the other beside the same edit box.
    RegisterDialogTemplate(FontInfoPageTemplate(
        kIdCopyrightPage, "Font copyright information", 170,
        {Label("Created by:", 0, 2, 60), Edit(kIdCopyrightCreatedBy, 64, 0, 216), Label("Creation year:", 0, 20, 60),
         Edit(kIdCopyrightYear, 64, 18, 50), Button(kIdCopyrightNow, "Now", 118, 17, 44),
         Label("Copyright:", 0, 38, 60), MultiEdit(kIdCopyrightText, 64, 36, 216, 22), Label("Trademark:", 0, 64, 60),
         Edit(kIdCopyrightTrademark, 64, 62, 216),
         Button(kIdCopyrightBuild, "Build Copyright and Trademark records", 64, 78, 180),
         Label("Notice:", 0, 98, 60), Label("Description:", 0, 108, 60), MultiEdit(kIdCopyrightNotice, 64, 96, 216, 70)}));
}
