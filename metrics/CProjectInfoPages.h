/*
 * Declares the pages that edit one shared SProjectInfo through fields of their own, so typed text
 * reaches the shared values only through Store. The two pages made of free lines differ just in
 * their template, their edit and the list they edit.
 */
#pragma once
// The four pages of the Project Info dialog: General, Version, Comments and
// Extra properties.
#include "metrics/CProjectInfoDialog.h"

class CPI_Names : public CProjectInfoPage
{
public:
    explicit CPI_Names(SProjectInfo* values);
    void DoDataExchange(CDataExchange* pDX) override;
    void Load() override;
    void Store() override;

private:
    // Working copies, filled by Load or by a saving exchange.
    std::string m_project, m_createdBy, m_copyright, m_notice;
};

class CPI_Version : public CProjectInfoPage
{
public:
    explicit CPI_Version(SProjectInfo* values);
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void Load() override;
    void Store() override;
    // "Conform": the short and long strings from the numbers and the stage.
    void Conform();

protected:
    void OnPageCommand(UINT id, UINT code) override;

private:
    // m_stagePosition is the position in the stage list, one less than the stored stage; -1 means
    // that none is selected.
    int32_t m_release = 0, m_revision = 0, m_fix = 0, m_stagePosition = -1, m_stageNumber = 0, m_country = 0;
    std::string m_short, m_long;
};

// The comments or the extra property lines, one a line.
class CPI_Lines : public CProjectInfoPage
{
public:
    // The member pointer names the list inside SProjectInfo, so the same code serves both pages.
    CPI_Lines(UINT templateId, UINT editId, std::vector<std::string> SProjectInfo::*lines, SProjectInfo* values);
    void DoDataExchange(CDataExchange* pDX) override;
    void Load() override;
    void Store() override;

private:
    UINT m_editId;
    std::vector<std::string> SProjectInfo::*m_lines;
    // The whole list as one text, with a line break after each entry.
    std::string m_text;
};

class CPI_Comments : public CPI_Lines
{
public:
    explicit CPI_Comments(SProjectInfo* values);
};

class CPI_Properties : public CPI_Lines
{
public:
    explicit CPI_Properties(SProjectInfo* values);
};

// Control ids, used by both the templates and the exchanges. The spin ids are not among them; they
// are literals in the template and in OnInitDialog.
constexpr UINT kIdInfoProjectName = 1257;
constexpr UINT kIdInfoCreatedBy = 1260;
constexpr UINT kIdInfoCopyright = 1258;
constexpr UINT kIdInfoNotice = 1259;
constexpr UINT kIdInfoRelease = 1133;
constexpr UINT kIdInfoRevision = 1140;
constexpr UINT kIdInfoFix = 1145;
constexpr UINT kIdInfoStage = 1256;
constexpr UINT kIdInfoStageNumber = 1148;
constexpr UINT kIdInfoCountry = 1255;
constexpr UINT kIdInfoShort = 1254;
constexpr UINT kIdInfoLong = 1251;
constexpr UINT kIdInfoConform = 1248;
constexpr UINT kIdInfoComments = 1261;
constexpr UINT kIdInfoProperties = 1262;
