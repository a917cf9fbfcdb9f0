/*
 * Collects the properties of a new bitmap font and leaves them in public members for the caller.
 * The constructor settles the starting values from its arguments and the program's options,
 * OnInitDialog fills the combos, and DoDataExchange converts between stored codes and combo rows.
 * OK writes the encoding and spacing back to the options, where a later dialog finds them.
 * IsDepthAllowed asks the target format's writer for its limits and remembers the answer. The
 * family variant is the same dialog with three controls disabled.
 */
#include "fontviews/CNewFontDialog.h"

#include <algorithm>

#include "app/SAppOptions.h"
#include "app/StringTable.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/ColorTableArray.h"
#include "core/CStorageManager.h"
#include "core/Errors.h"
#include "fontdoc/CFontHandler.h"
#include "fontviews/CActionDialogs.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "platform/ControlNotify.h"
#include "ui/controls/DialogUtilities.h"

namespace
{
constexpr int32_t kStrUntitled = 50217;

CComboBox* Combo(CDialog& d, UINT id) { return dynamic_cast<CComboBox*>(d.GetDlgItem(id)); }
} // namespace

CNewFontDialog::CNewFontDialog(const char* name, int style, int codePage, CWnd* parent, UINT templateId)
    : CFontDimensionsADDialog(templateId, parent), m_targetFormat(kTypeNone), m_style(style == -1 ? 1 : style),
      m_codePage(codePage), m_spacing(BDFDefault(kSpacingSlot))
{
    // True just for the template that is built with the colour combos below.
    m_hasControls = templateId == kIdNewFontTemplate;
    RegisterNewFontTemplates();
    if (name && *name)
        m_name = name;
    else
    {
        m_name = LoadAppStringOrEmpty(kStrUntitled);
        if (m_name.empty())
            m_name = "Untitled";
    }
    const SAppOptions* options = SAppOptions::Current();
    // -1 asks for the encoding named in the options. Without a code-page list the choice falls to
    // 1, the first row of the combo.
    if (m_codePage == -1)
    {
        const CodePageArray* pages = CodePageArray::Global();
        m_codePage = pages ? pages->FindByName(options ? options->EncodingVector.c_str() : nullptr, false) : 1;
    }
}

bool CNewFontDialog::IsDepthAllowed(int depth, bool gray)
{
    if (m_targetFormat == kTypeNone)
        return true;
    // The flags are read once per dialog, so m_targetFormat must have its final value before the
    // first call that gets this far. A missing manager or writer gives 0, which allows every
    // depth.
    if (!m_formatFlagsRead)
    {
        m_formatFlagsRead = true;
        CStorageManager* manager = CFontHandler::GetFontManager();
        CDocumentStorage* writer = manager ? manager->FindStorage(m_targetFormat, kCanWrite) : nullptr;
        m_formatFlags = writer ? writer->GetExportConstraints(nullptr, m_targetFormat) : 0;
    }
    // The tests run in order, and 0x200 settles the answer alone. With flags 0x1400, gray at depth
    // 4 passes, gray at depth 8 fails the 0x400 test, and colour at depth 4 fails the 0x1000 test.
    if (m_formatFlags & 0x200)
        return depth == 1;
    if ((m_formatFlags & 0x1000) && !gray)
        return false;
    if ((m_formatFlags & 0x400) && depth > 4)
        return false;
    if ((m_formatFlags & 0x800) && depth > 8)
        return false;
    return true;
}

void CNewFontDialog::DoDataExchange(CDataExchange* pDX)
{
    CFontDimensionsADDialog::DoDataExchange(pDX);

    DDX_Text(pDX, kIdNewFontName, m_name);
    // In MFC a DDV check must directly follow the DDX call of its control, because it reports a
    // failure on the control exchanged last.
    DDV_MaxChars(pDX, m_name, 255);
    int style = m_style - 1;
    DDX_CBIndex(pDX, kIdNewFontStyle, style);
    int page = m_codePage - 1;
    DDX_CBIndex(pDX, kIdNewFontEncoding, page);
    // The codes 8, 16 and 32 stand for rows 0, 1 and 2, and any other code shows as row 0. On the
    // way back, no selection (-1) also gives 8.
    int spacing = m_spacing == 16 ? 1 : m_spacing == 32 ? 2 : 0;
    DDX_CBIndex(pDX, kIdNewFontSpacing, spacing);
    if (pDX->m_bSaveAndValidate)
    {
        // A combo without a selection gives -1, and the member then keeps its value. Row 3, "Bold
        // Italic", is stored as style 4.
        if (style >= 0)
            m_style = style + 1;
        if (page >= 0)
            m_codePage = page + 1;
        m_spacing = spacing <= 0 ? 8 : spacing == 1 ? 16 : 32;
    }
}

bool CNewFontDialog::OnInitDialog()
{
    // The combos are filled before the base call at the end, because MFC's OnInitDialog shows the
    // values and a row must exist to be selected. The encoding combo is required, while style and
    // spacing are skipped when missing.
    CComboBox* encoding = Combo(*this, kIdNewFontEncoding);
    if (!encoding)
        ThrowAssert();
    // Names are added in the list's order, so row 0 is code page 1. DoDataExchange depends on
    // this.
    if (const CodePageArray* pages = CodePageArray::Global())
        for (const std::string& n : pages->Names())
            encoding->AddString(n.c_str());
    if (CComboBox* style = Combo(*this, kIdNewFontStyle))
        for (const char* t : {"Plain", "Bold", "Italic", "Bold Italic"})
            style->AddString(t);
    if (CComboBox* spacing = Combo(*this, kIdNewFontSpacing))
        for (const char* t : {"Proportional", "Monospaced", "CharCell"})
            spacing->AddString(t);
    return CFontDimensionsADDialog::OnInitDialog();
}

void CNewFontDialog::OnOK()
{
    // When the values are refused, nothing is stored and the dialog stays open.
    if (!AcceptValues())
        return;
    if (SAppOptions* options = SAppOptions::Current())
    {
        // Without a list or a name for the code page, the encoding option keeps its old value, but
        // the spacing below is still stored.
        if (const CodePageArray* pages = CodePageArray::Global())
            if (const char* name = pages->GetName(m_codePage))
            {
                options->EncodingVector = name;
                SetFontEncodingVectorOption(name);
            }
        // The constructor takes its starting spacing from this same slot.
        options->BDFDefaults[kSpacingSlot] = m_spacing;
    }
    StoreDefaults();
    EndDialog(IDOK);
}

CNewFamilyFontDialog::CNewFamilyFontDialog(const char* familyName, int style, int codePage, CWnd* parent)
    : CNewFontDialog(familyName, style, codePage, parent, kIdNewFontTemplate)
{
}

bool CNewFamilyFontDialog::OnInitDialog()
{
    if (!CNewFontDialog::OnInitDialog())
        return false;
    // Disabled after the base has filled them, so they show the family's values but take no input.
    // The other controls are left enabled.
    for (UINT id : {kIdNewFontName, kIdNewFontEncoding, kIdNewFontStyle})
        if (CWnd* c = GetDlgItem(id))
            c->EnableWindow(FALSE);
    return true;
}

void RegisterNewFontTemplates()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    using namespace ActionDialogLayout;
    using K = DlgItemKind;
    // Builds the items for both templates. The colour rows start at y 168, which is also the
    // height of the shorter template, so leaving them out moves nothing else.
    auto items = [](bool colors, const char* nameLabel) {
        std::vector<DLGITEMDEF> v{
            Label("General information:", 7, 7, 200, kIdNewFontGeneralLabel, DI_BOLD),
            Label(nameLabel, 14, 22, 60),
            Edit(kIdNewFontName, 80, 20, 150),
            Label("&Style:", 14, 40, 60),
            ActionDialogLayout::Combo(kIdNewFontStyle, 80, 38, 150),
            Label("&Encoding:", 14, 58, 60),
            ActionDialogLayout::Combo(kIdNewFontEncoding, 80, 56, 150),
            Label("S&pacing:", 14, 76, 60),
            ActionDialogLayout::Combo(kIdNewFontSpacing, 80, 74, 150),
            Label("Dimensions:", 7, 96, 200, kIdNewFontDimensionsLabel, DI_BOLD),
            Label("Point si&ze:", 14, 112, 60),
            Edit(kIdPointSize, 80, 110, 40),
            Label("Pi&xel size:", 130, 112, 50),
            Edit(kIdPixelSize, 185, 110, 40),
            Check(kIdLinked, "&Linked", 235, 111, 50),
            Label("&Resolution:", 14, 130, 60),
            Edit(kIdResolutionX, 80, 128, 40),
            Label("x", 124, 130, 6),
            Edit(kIdResolutionY, 132, 128, 40),
            Check(kIdProportional, "P&roportional", 185, 129, 70),
            Label("&Ascender:", 14, 148, 60),
            Edit(kIdNewFontAscender, 80, 146, 40),
            Label("&Descender:", 130, 148, 50),
            Edit(kIdNewFontDescender, 185, 146, 40),
        };
        if (colors)
        {
            v.push_back(Label("Colors and grays:", 7, 168, 200, kIdNewFontColorsLabel, DI_BOLD));
            v.push_back(Label("&Mode:", 14, 184, 60));
            // The qualifier picks the builder of template items. The file's own Combo looks up a
            // control in a live dialog.
            v.push_back(ActionDialogLayout::Combo(kIdColorModeCombo, 80, 182, 150));
            v.push_back(Label("Colors:", 14, 202, 60, kIdColorDepthLabel));
            v.push_back(ActionDialogLayout::Combo(kIdColorDepthCombo, 80, 200, 150));
            v.push_back(Label("Color table:", 14, 220, 60, kIdColorTableLabel));
            v.push_back(ActionDialogLayout::Combo(kIdColorTableCombo, 80, 218, 150));
        }
        v.push_back({K::DefButton, IDOK, "Create", 295, 7, 50, 14, 0});
        v.push_back(Button(IDCANCEL, "Cancel", 295, 25, 50, 14));
        return v;
    };
    RegisterDialogTemplate(DLGTEMPLATEDEF{kIdNewFontTemplate, "New Font", 352, 240, items(true, "&Name:")});
    RegisterDialogTemplate(
        DLGTEMPLATEDEF{kIdNewFontPlaceTemplate, "New Font", 352, 168, items(false, "&Family name:")});
}
