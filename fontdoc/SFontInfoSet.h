#pragma once
// What a caller hands the Font Info dialog: the records of a font (or of a
// project's family or style) that the dialog may edit, null for those it
// may not, the font's handler and where the font sits in a project.
#include <cstdint>
#include <string>

#include "pixmap/ThresholdSettings.h"

struct SFontNamingInfo;
class CStyleInfo;
class CFormatSpecificInfo;
class CFontDimensions;
class CCommentsList;
class CPropertiesList;
class CFontHandler;
class CFontInfoReceiverMixIn;

// flags
constexpr int32_t kFontInfoStyleEdited = 1;   // a style of a project
constexpr int32_t kFontInfoProjectFont = 2;   // a font of a project

struct SFontInfoSet
{
    SFontNamingInfo* naming = nullptr;
    CStyleInfo* style = nullptr;
    CFormatSpecificInfo* format = nullptr;
    CFontDimensions* dimensions = nullptr;
    CCommentsList* comments = nullptr;
    CPropertiesList* properties = nullptr;
    CFontHandler* handler = nullptr;
    ThresholdSettings* threshold = nullptr; // only for fonts deeper than 1 bit
    std::string resourceName;
    int32_t flags = 0;
    int32_t familyId = 0;
    int32_t styleId = 0;
    int32_t fontId = 0;
    void* owner = nullptr; // the project document, or null
    int32_t standAlone = 0;
};

// The action-dialog request of the Font Info dialog (SActionDialogRequest::extra).
constexpr const char* kFontInfoDialogName = "CNewFontInfoDlg";
struct SFontInfoRequest
{
    SFontInfoSet* set = nullptr;
    CFontInfoReceiverMixIn* receiver = nullptr;
    int32_t page = -1; // the page type to open on, -1 the remembered one
};

// Told by the Font Info dialog around its copy-back: Applying before the
// records change (only when something will), Applied after.
class CFontInfoReceiverMixIn
{
public:
    virtual ~CFontInfoReceiverMixIn() = default;
    virtual void OnFontInfoApplying() {}
    virtual void OnFontInfoApplied() = 0;
};
