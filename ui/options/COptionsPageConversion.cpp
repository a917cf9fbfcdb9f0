/*
 * Implements two option pages that move their values in two stages. LoadFromOptions and
 * StoreToOptions copy between the working record and the members, and DoDataExchange moves the
 * members to and from the controls. User edits arrive through the message maps and end in
 * OnPageChanged, while the record itself changes only when StoreToOptions runs. SetOptions must
 * have supplied a record before either copy, since neither checks m_pOptions for null.
 */
#include "ui/options/COptionsPageConversion.h"

#include "platform/CDataExchange.h"
#include "ui/controls/ControlPictures.h"

namespace {
// The pictures beside "Cells ordering:" (the first choice reads columns).
constexpr UINT kCellsInColumnsPicture = 290;
constexpr UINT kCellsInRowsPicture = 288;
} // namespace

// ---- CImageImportOptionsPage

BEGIN_MESSAGE_MAP(CImageImportOptionsPage, COptionsPage)
ON_BN_CLICKED(1086, OnPageChanged)
ON_BN_CLICKED(1091, OnPageChanged)
ON_BN_CLICKED(1078, OnPageChanged)
ON_BN_CLICKED(1080, OnPageChanged)
ON_BN_CLICKED(1082, OnPageChanged)
ON_BN_CLICKED(1094, OnPageChanged)
ON_EN_CHANGE(1084, OnPageChanged)
ON_EN_CHANGE(1088, OnPageChanged)
END_MESSAGE_MAP()

bool CImageImportOptionsPage::OnInitDialog()
{
    // The icons stand under the ids of their pictures: columns, then rows.
    for (UINT picture : {kCellsInColumnsPicture, kCellsInRowsPicture})
        SetControlPicture(this, picture, picture);
    return COptionsPage::OnInitDialog();
}

void CImageImportOptionsPage::LoadFromOptions()
{
    m_AutoAssign = m_pOptions->AutoAssign;
    m_Replace = m_pOptions->Replace;
    m_MetricsDontScaleBitmaps = m_pOptions->MetricsDontScaleBitmaps;
    m_MetricsGenerationMode = m_pOptions->MetricsGenerationMode;
    m_MetricsLSB = m_pOptions->MetricsLSB;
    m_MetricsRSB = m_pOptions->MetricsRSB;
}

void CImageImportOptionsPage::StoreToOptions()
{
    // Writes all six fields, edited or not, so the members must have been loaded first or their
    // zero defaults would replace the record's values.
    m_pOptions->AutoAssign = m_AutoAssign;
    m_pOptions->Replace = m_Replace;
    m_pOptions->MetricsDontScaleBitmaps = m_MetricsDontScaleBitmaps;
    m_pOptions->MetricsGenerationMode = m_MetricsGenerationMode;
    m_pOptions->MetricsLSB = m_MetricsLSB;
    m_pOptions->MetricsRSB = m_MetricsRSB;
}

void CImageImportOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    COptionsPage::DoDataExchange(pDX);
    // Only the first button of the group is named; the value is the checked button's position, so
    // 1086 stores 0.
    DDX_RadioKeep(pDX, 1086, m_AutoAssign);
    DDX_CheckField(pDX, 1078, m_Replace);
    DDX_CheckField(pDX, 1080, m_MetricsDontScaleBitmaps);
    DDX_RadioKeep(pDX, 1082, m_MetricsGenerationMode);
    DDX_TextInt(pDX, 1084, m_MetricsLSB);
    DDX_TextInt(pDX, 1088, m_MetricsRSB);
}

// ---- CKVServerOptionsPage

BEGIN_MESSAGE_MAP(CKVServerOptionsPage, COptionsPage)
ON_CBN_SELCHANGE(1093, OnPageChanged)
ON_BN_CLICKED(1096, OnPageChanged)
ON_BN_CLICKED(1100, OnPageChanged)
ON_BN_CLICKED(1313, OnPageChanged)
ON_BN_CLICKED(1098, OnSearchServer)
ON_BN_CLICKED(1209, OnUseServer)
ON_BN_CLICKED(1206, OnPageChanged)
END_MESSAGE_MAP()

bool CKVServerOptionsPage::OnInitDialog()
{
    // The entries go in before any exchange, because an index cannot be selected in an empty combo
    // box.
    FillDlgComboBox(this, 1093, {"If no outlines", "Always", "Never"});
    SetDlgItemText(1090, "");
    return COptionsPage::OnInitDialog();
}

void CKVServerOptionsPage::LoadFromOptions()
{
    m_OutlineMode = m_pOptions->OutlineMode;
    m_AskEachTime = m_pOptions->AskEachTime;
    m_ActivateKV = m_pOptions->ActivateKV;
    m_SaveZNB = m_pOptions->SaveZNB;
    m_ServerMode = m_pOptions->ServerMode;
}

void CKVServerOptionsPage::StoreToOptions()
{
    m_pOptions->OutlineMode = m_OutlineMode;
    m_pOptions->AskEachTime = m_AskEachTime;
    m_pOptions->ActivateKV = m_ActivateKV;
    m_pOptions->SaveZNB = m_SaveZNB;
    m_pOptions->ServerMode = m_ServerMode;
}

void CKVServerOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    COptionsPage::DoDataExchange(pDX);
    // With offset 0 the stored mode is the entry index itself, so 2 stands for "Never".
    DDX_CBIndexOffset(pDX, 1093, m_OutlineMode, 0);
    DDX_CheckField(pDX, 1096, m_AskEachTime);
    DDX_CheckField(pDX, 1100, m_ActivateKV);
    DDX_CheckField(pDX, 1313, m_SaveZNB);
    DDX_RadioKeep(pDX, 1098, m_ServerMode);
}

void CKVServerOptionsPage::OnSearchServer()
{
    // The button is checked before OnPageChanged, whose exchange reads the group again and would
    // otherwise overwrite the member with the old choice.
    m_ServerMode = 0;
    CheckRadioButton(1098, 1209, 1098);
    OnPageChanged();
}

void CKVServerOptionsPage::OnUseServer()
{
    // Setting the member directly keeps the choice even when OnPageChanged returns early.
    m_ServerMode = 1;
    CheckRadioButton(1098, 1209, 1209);
    OnPageChanged();
}
