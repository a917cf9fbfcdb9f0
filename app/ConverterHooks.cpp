/*
 * Hands the application's settings to the converters and shows the errors they report, with one
 * window per converter. ApplyConverterOptions copies the options record into the setters of the
 * format and font code. InstallConverterErrorWindows registers ShowConverterErrors as the hook
 * that opens or refreshes a window. gWindows maps each converter to its open window, and a window
 * removes its own entry when it closes, so finding, raising and closing all work from that map.
 */
#include "app/ConverterHooks.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <map>

#include "app/MessageBoxes.h"
#include "app/SAppOptions.h"
#include "bmpfont/CBmpFont.h"
#include "core/CDocumentStorage.h"
#include "fontdoc/CFontHandler.h"
#include "formats/CBDFConverter.h"
#include "formats/CFontFileConverter.h"
#include "formats/CProjectConverter.h"
#include "formats/CSFNTResource.h"
#include "formats/CSFPConverter.h"
#include "lumiglyph/LumiglyphFile.h"
#include "platform/CWinApp.h"

void ApplyConverterOptions(const SAppOptions& o)
{
    // BDFDefaults is read by position: entries 4 and 9 are passed on as numbers, the others used
    // here as on/off flags. Entry 1 has a setter of its own below.
    SBDFOptions bdf;
    bdf.correctMetrics = o.BDFDefaults[0] != 0;
    bdf.keepComments = o.BDFDefaults[2] != 0;
    bdf.padCells = o.BDFDefaults[3] != 0;
    bdf.defaultSpacing = o.BDFDefaults[4];
    bdf.lineTerminator = o.BDFDefaults[9];
    bdf.glyphRanges = o.BDFDefaults[10] != 0;
    bdf.encodingCodepoints = o.GenerateEncoding != 0;
    SetBDFOptions(bdf);
    SetImportWarningsOption(o.BDFDefaults[1] != 0);

    STTExportOptions tt;
    tt.shape = o.TTShape;
    tt.minEBSCBounds = o.TTMinEBSCBounds;
    tt.maxEBSCBounds = o.TTMaxEBSCBounds;
    tt.appendToExisting = o.TTAppendToExisting != 0;
    tt.exportByGlyphOrder = o.TTExportByGlyphOrder != 0;
    tt.alwaysGenerate = o.TTAlwaysGenerate != 0;
    SetTTExportOptions(tt);

    SLumiglyphOptions lumiglyph;
    lumiglyph.embedded = o.Embedded;
    lumiglyph.separated = o.Separated;
    lumiglyph.bbx = o.LumiglyphBBX;
    lumiglyph.extraSpace = o.ExtraSpace;
    SetLumiglyphOptions(lumiglyph);

    CSFPConverter::SetHeaderDefaults(o.HPSFDefaults);
    SetFontEncodingVectorOption(o.EncodingVector.c_str());

    const auto defaultType = static_cast<uint32_t>(o.DefaultFontFormat);
    CFontHandler::SetDefaultFontType(defaultType);
    CProjectConverter::SetMemberFontType(defaultType);
}

namespace
{
// Keyed by the converter's address. The map does not own the windows: they delete themselves in
// DeleteSelf().
std::map<const CDocumentStorage*, CAutoCorrectMsg*> gWindows;

// A converter's window: closing it clears the converter's log, so that the
// next error opens a fresh window.
class CConverterErrorWindow : public CAutoCorrectMsg
{
public:
    // Owned by the main window, which it stays in front of.
    explicit CConverterErrorWindow(CDocumentStorage& converter)
        : CAutoCorrectMsg(AfxGetMainWnd()), mConverter(converter)
    {
    }
    void DeleteSelf() override
    {
        // The base call has to come last, as it ends in "delete this" and mConverter is gone after
        // it.
        gWindows.erase(&mConverter);
        mConverter.CloseErrorLog();
        CAutoCorrectMsg::DeleteSelf();
    }

private:
    CDocumentStorage& mConverter;
};

void ShowConverterErrors(CDocumentStorage& converter, const std::string& text)
{
    // For a new converter operator[] inserts a null entry, and the reference lets the assignment
    // below fill it in.
    CAutoCorrectMsg*& window = gWindows[&converter];
    if (!window)
    {
        auto* created = new CConverterErrorWindow(converter);
        if (!created->Create())
        {
            delete created;
            // The null entry must not stay: the loops over gWindows call methods on each window
            // without a test.
            gWindows.erase(&converter);
            return;
        }
        window = created;
        window->ShowWindow(1);
    }
    // The text replaces what the window showed, so it has to be the whole log and not just the
    // newest message. Nothing uses the window after processEvents() below, which may run its
    // closing and delete it.
    window->m_text = text;
    if (auto* edit = qobject_cast<QPlainTextEdit*>(window->GetDlgItemWidget(1315)))
        edit->setPlainText(QString::fromStdString(text));
    // Let the window paint during a long conversion.
    QApplication::processEvents();
}
} // namespace

void InstallConverterErrorWindows(bool on)
{
    if (on)
    {
        SetConverterErrorWindowHook(&ShowConverterErrors);
        return;
    }
    SetConverterErrorWindowHook(nullptr);
    // DeleteSelf() erases the window's own entry, which would invalidate a running iterator, so
    // the loop takes the first entry afresh until none is left.
    while (!gWindows.empty())
        gWindows.begin()->second->DeleteSelf();
}

void RaiseConverterErrorWindows()
{
    for (const auto& [converter, window] : gWindows)
        if (QWidget* w = window->GetSafeHwnd())
        {
            w->raise();
            w->activateWindow();
        }
}

CAutoCorrectMsg* FindConverterErrorWindow(const CDocumentStorage& converter)
{
    auto it = gWindows.find(&converter);
    return it == gWindows.end() ? nullptr : it->second;
}
