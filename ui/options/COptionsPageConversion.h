#pragma once
// The pages of image to font conversion and of the outline font editor.
#include "ui/options/COptionsPage.h"

class CImageImportOptionsPage : public COptionsPage
{
public:
    CImageImportOptionsPage() : COptionsPage(136) {}
    // Shows the pictures of the two cells orderings beside their choices.
    bool OnInitDialog() override;
    void LoadFromOptions() override;
    void StoreToOptions() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int32_t m_AutoAssign = 0;
    int32_t m_Replace = 0;
    int32_t m_MetricsDontScaleBitmaps = 0;
    int32_t m_MetricsGenerationMode = 0;
    int32_t m_MetricsLSB = 0, m_MetricsRSB = 0;

    DECLARE_MESSAGE_MAP()
};

class CKVServerOptionsPage : public COptionsPage
{
public:
    CKVServerOptionsPage() : COptionsPage(130) {}
    bool OnInitDialog() override;
    void LoadFromOptions() override;
    void StoreToOptions() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int32_t m_OutlineMode = 0;
    int32_t m_AskEachTime = 0;
    int32_t m_ActivateKV = 0;
    int32_t m_SaveZNB = 0;
    int32_t m_ServerMode = 0;

protected:
    void OnSearchServer();
    void OnUseServer();

    DECLARE_MESSAGE_MAP()
};
