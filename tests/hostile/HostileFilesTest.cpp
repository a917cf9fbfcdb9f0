// Hostile files, one or more per reader (the font converters, the project and
// family files, the picture readers and the outline readers): each is read
// or refused within a bound of memory and time, and the user is told the
// true reason once: too large, too deep, damaged (and which part), or a
// format the program does not know.
// The files are made by tools/make_hostile_files.py (the largest by it when
// the test starts); the decompression bombs, the pictures of thousands of
// pixels a side and the 10-million-pair AFM are made here.
//
// Each file is read in a child process, so that a crash or a hang is one
// failed row. Files that File > Open takes are opened by the running
// application, as the user opens them, and the message boxes and the
// converters' error windows are what the user was told. Memory is the peak
// of the live heap the child allocated while reading (through the
// sanitizer's allocation hooks; without a sanitizer, the growth of the
// child's largest resident size). Time is the processor time the child spent
// reading (the application started before), bounded generously: the bound
// catches a hang or a blow-up, not a slow machine, and a child that outlives
// a wall-clock limit of minutes is killed.
// A font opened through File > Open Installed is installed in a private
// fontconfig folder before the child's application starts, chosen in the
// list and previewed as the user does, then imported.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PM_HOSTILE_HEAP_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PM_HOSTILE_HEAP_HOOKS 1
#endif
#ifdef PM_HOSTILE_HEAP_HOOKS
#include <sanitizer/allocator_interface.h>
#endif

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "app/application/COpenOutlineDlg.h"
#include "app/application/CPixmarque.h"
#include "app/application/InstalledFontCommands.h"
#include "app/application/WindowFactories.h"
#include "core/AppServices.h"
#include "core/CStorageManager.h"
#include "core/LDocument.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/CProjectStorage.h"
#include "fontviews/CFontColorModeDialog.h"
#include "fontviews/CPQOpenInstalledDlg.h"
#include "formats/OutlineFontServices.h"
#include "outline/files/MetricFileKind.h"
#include "outline/files/TYPE1PARSER.h"
#include "outline/font/FONT.h"
#include "outline/font/METRICSFILE.h"
#include "outline/opentype/OpenTypeImport.h"
#include "platform/CComboBox.h"
#include "platform/CDialog.h"
#include "platform/CListCtrl.h"
#include "sfnt/TTF_FILE.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/HostileOutlineFonts.h"
#include "tests/common/PrivateFonts.h"
#include "tests/common/ProcessMeasures.h"
#include "tests/formats/XFormatsTestSupport.h"

namespace fs = std::filesystem;

namespace
{

// ---- the child's measures

#ifdef PM_HOSTILE_HEAP_HOOKS
std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gPeak{0};

void OnAllocate(const volatile void*, size_t size)
{
    const int64_t now = gLive += static_cast<int64_t>(size);
    int64_t peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now))
    {
    }
}
void OnFree(const volatile void* p)
{
    gLive -= static_cast<int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(p)));
}
#endif

using pmtest::MaxResidentBytes;
using pmtest::ProcessorSeconds;

// Message boxes recorded, answered OK.
class Recorder : public IAppServices
{
public:
    int ShowMessageBox(int, const std::string& text, int, int) override
    {
        texts.push_back(text);
        return kIdOk;
    }
    intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
    int RunSaveCloseDialog(int, const std::string&) override { return kIdCancel; }
    std::vector<std::string> texts;
};

// What a reader made of a file: whether it read something, the message
// boxes the user saw and the lines of the converters' error windows (or the
// reader's error text where no window is involved).
struct SOutcome
{
    bool read = false;
    int boxes = 0;
    std::string message;
    bool painted = false; // a preview drew ink
};

// ---- the readers, as the program reaches them

// The running application, made in the child before anything is measured.
TestPixmarque* gApplication = nullptr;

void StartApplication()
{
    gApplication = new TestPixmarque;
    InstallWindowFactories(gApplication->App());
    if (!gApplication->Start(false))
        _exit(4);
    // A dialog a file brings up is answered as a user who accepts it would.
    CDialog::SetModalHook([](CDialog& d) {
        if (!d.IsEnded())
            d.EndDialog(IDOK);
    });
}

// The message boxes the user saw and the lines of the converters' error
// windows.
void TakeMessages(SOutcome& out, const Recorder& recorder)
{
    CPixmarque& app = gApplication->App();
    out.boxes = static_cast<int>(recorder.texts.size());
    for (const std::string& text : recorder.texts)
        out.message += (out.message.empty() ? "" : " | ") + text;
    for (CStorageManager* manager : {&app.m_fontStorage, &app.m_imageStorage})
        for (int32_t i = 0; i < manager->GetCount(); ++i)
            if (const CConverterErrorLog* log = manager->GetStorage(i)->GetErrorLog())
                out.message += (out.message.empty() ? "" : " | ") + log->GetText();
}

// The project that the last open made, or null.
CFamilyDocument* LastProject()
{
    CFamilyDocument* project = nullptr;
    for (int32_t i = 1; i <= LDocument::AllDocuments().GetCount(); ++i)
        if (auto* p = dynamic_cast<CFamilyDocument*>(LDocument::AllDocuments()[i]))
            project = p;
    return project;
}

// The file opened as File > Open opens it: through the application's open
// path, by the converter that recognises it. A project's fonts are then
// opened one by one, as the user opens them from its window: it counts as
// read when one of them is.
SOutcome OpenFile(const fs::path& path, Recorder& recorder)
{
    SOutcome out;
    CPixmarque& app = gApplication->App();
    out.read = app.OpenPath(path.string()) == 1;
    if (LastProject() && path.extension() == ".fnp")
    {
        out.read = false;
        CFontHandlersTable& table = app.m_fontHandlers;
        for (int32_t i = 0; i < table.GetCount(); ++i)
            out.read = table.GetHandler(i)->Load(true) || out.read;
    }
    TakeMessages(out, recorder);
    return out;
}

// An outline font file opened as File > Open opens it, then a bitmap font
// made of its outline font as the project window makes one: rasterised, at
// the New Font dialog's size. It counts as read when that font opened.
SOutcome MakeBitmapFont(const fs::path& path, Recorder& recorder)
{
    SOutcome out;
    CPixmarque& app = gApplication->App();
    CFamilyDocument* project = app.OpenPath(path.string()) == 1 ? LastProject() : nullptr;
    CDialog::SetModalHook([](CDialog& d) {
        if (d.GetTemplateId() == COpenOutlineDlg::kTemplateId)
            d.CheckRadioButton(COpenOutlineDlg::kIdRasterize, COpenOutlineDlg::kIdLeaveBlank,
                               COpenOutlineDlg::kIdRasterize);
        if (!d.IsEnded())
            d.OnOK();
        if (!d.IsEnded())
            d.EndDialog(IDOK);
    });
    CProjectStorage* storage = project ? &project->GetStorage() : nullptr;
    for (int32_t f = 1; storage && f <= storage->GetCount() && !out.read; ++f)
        for (int32_t s = 1; s <= storage->GetFamily(f)->GetCount() && !out.read; ++s)
            for (int32_t i = 1; i <= storage->GetStyle(f, s)->GetCount() && !out.read; ++i)
                if (const SProjectPosition at{f, s, i}; storage->GetFontHandler(at)->GetLocation().IsOutline())
                    out.read = project->OpenItem(at) != nullptr;
    TakeMessages(out, recorder);
    return out;
}

// File > Open Installed of the font: installed for the application (so that
// fontconfig lists it), chosen in the dialog and imported at its sizes. It
// counts as read when fonts opened.
// File > Open Installed through the application, its dialog answered by
// `choose` (true when it chose the font, which is then imported): it counts
// as read when fonts opened.
SOutcome RunOpenInstalled(Recorder& recorder, const std::function<bool(CPQOpenInstalledDlg&)>& choose)
{
    SOutcome out;
    bool listed = false;
    CDialog::SetModalHook([&](CDialog& d) {
        if (auto* dialog = dynamic_cast<CPQOpenInstalledDlg*>(&d); dialog && (listed = choose(*dialog)))
            dialog->OnOK();
        if (!d.IsEnded())
            d.EndDialog(listed ? IDOK : IDCANCEL);
    });
    const int32_t before = LDocument::AllDocuments().GetCount();
    OnOpenInstalledFont(gApplication->App());
    out.read = listed && LDocument::AllDocuments().GetCount() > before;
    TakeMessages(out, recorder);
    return out;
}

SOutcome OpenInstalled(const fs::path& path, Recorder& recorder)
{
    if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())))
        return {};
    return RunOpenInstalled(recorder, [&](CPQOpenInstalledDlg& dialog) {
        bool listed = false;
        for (size_t i = 0; i < dialog.Entries().size(); ++i)
            if (dialog.Entries()[i].file == path)
            {
                dialog.SelectFont(static_cast<int32_t>(i));
                listed = true;
            }
        return listed;
    });
}

// The outline editor's readers.
SOutcome ReadOutlineFont(const fs::path& path, Recorder&)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    OTF_READER reader;
    FONT font(1);
    SOutcome out;
    out.read = ImportOpenTypeFont(reader, &stream, &font, 0x2FF) == 0 && font.GetGlyphCount() > 0;
    out.message = DescribeOutlinesPastBudget(&font);
    return out;
}

SOutcome ReadType1(const fs::path& path, Recorder&)
{
    TYPE1PARSER parser(path);
    FONT* font = nullptr;
    SOutcome out;
    out.read = parser.ReadType1Font(font, nullptr, 2) == 1 && font;
    out.message = DescribeOutlinesPastBudget(font);
    delete font;
    return out;
}

// The outline library's own reader of the file: Type 1 programs through
// the Type 1 parser, the others through the OpenType import. Its message is
// the one the import would name the glyphs past the budget with.
SOutcome ReadOutlineLibrary(const fs::path& path, Recorder& recorder)
{
    if (path.extension() != ".pfa")
        return ReadOutlineFont(path, recorder);
    return ReadType1(path, recorder);
}

SOutcome ReadMetrics(const fs::path& path, Recorder&)
{
    METRICSFILE metrics(false);
    SOutcome out;
    out.read = ReadMetricFile(metrics, path, &out.message) == 0;
    return out;
}

// File > Open Installed of a font installed in a private fontconfig folder
// of its own (beside the program's own face) before the program starts, so
// that the toolkit knows it too: its row clicked in the list, as the user
// chooses it, in black and white or (`greys`) with the grays colour mode
// chosen, the preview painted, then imported at the dialog's sizes.
SOutcome OpenInstalledPaintedIn(const fs::path& path, Recorder& recorder, bool greys)
{
    bool painted = false;
    SOutcome out = RunOpenInstalled(recorder, [&](CPQOpenInstalledDlg& dialog) {
        if (QWidget* w = dialog.GetSafeHwnd())
            w->show();
        if (greys)
        {
            auto* modes = dynamic_cast<CComboBox*>(dialog.GetDlgItem(kIdColorModeCombo));
            if (!modes)
                return false;
            modes->SetCurSel(1);
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(kIdColorModeCombo, CBN_SELCHANGE),
                               LPARAM(dialog.GetDlgItemWidget(kIdColorModeCombo)));
            if (dialog.ColorMode() != 2)
                return false;
        }
        CListCtrl& list = dialog.FontList();
        bool listed = false;
        for (int row = 0; row < list.GetItemCount() && !listed; ++row)
        {
            const auto entry = static_cast<size_t>(list.GetItemData(row));
            if (entry >= dialog.Entries().size() || dialog.Entries()[entry].file != path)
                continue;
            list.EnsureVisible(row, false);
            CRect rect;
            if (!list.GetItemRect(row, &rect))
                continue;
            list.SendMessage(CListCtrl::kLButtonDown, 0, CListCtrl::PointParam(40, rect.top + 2));
            list.SendMessage(CListCtrl::kLButtonUp, 0, CListCtrl::PointParam(40, rect.top + 2));
            listed = dialog.SelectedEntry() == static_cast<int32_t>(entry);
        }
        if (listed)
        {
            // Ink: black in black and white, any clear grey in greys.
            QWidget* preview = dialog.Preview().GetSafeHwnd();
            const QImage shot = preview ? preview->grab().toImage() : QImage();
            const int ink = greys ? 224 : 128;
            for (int y = 2; y < shot.height() - 2 && !painted; ++y)
                for (int x = 2; x < shot.width() - 2 && !painted; ++x)
                    painted = qGray(shot.pixel(x, y)) < ink;
        }
        return listed;
    });
    out.painted = painted;
    return out;
}

SOutcome OpenInstalledPainted(const fs::path& path, Recorder& recorder)
{
    return OpenInstalledPaintedIn(path, recorder, false);
}

SOutcome OpenInstalledInGreys(const fs::path& path, Recorder& recorder)
{
    return OpenInstalledPaintedIn(path, recorder, true);
}

// Whether the path installs the font privately and previews it.
bool Previews(SOutcome (*reader)(const fs::path&, Recorder&))
{
    return reader == OpenInstalledPainted || reader == OpenInstalledInGreys;
}

using Reader = SOutcome (*)(const fs::path&, Recorder&);

// ---- the table

struct SCase
{
    const char* file;     // in the hostile folder, or made by the test
    Reader reader;
    bool read;            // read (true) or refused (false)
    const char* message;  // a part of what the user was told; "" for nothing
    int64_t heapMB;       // bound of the live heap's peak
    bool painted = true;  // a preview of the font draws ink
};

constexpr int64_t kHeap = 64;       // MB, the bound of an ordinary hostile file
constexpr int64_t kManyProperties = 128; // MB, a font or project of 100,000 property lines

// What the user is told, by kind.
constexpr const char* kDamaged = "File is damaged or contains invalid data.";
constexpr const char* kUnknown = "Unknown file format.";
constexpr const char* kUnpackedTooLarge = "The unpacked font is too large (more than 256 MB).";
constexpr const char* kPastPictureLimit = "because the image size exceeded the limit of the";
constexpr const char* kPastPictureMemory = "needs more memory than the limit of 256 MB.";
constexpr const char* kEntitiesTooFar = "entities that expand too far or refer to themselves";
constexpr const char* kExternalEntity = "a reference to an external entity, which is not loaded";
// The glyphs past what the outlines of a font of its size may hold, each
// one component of a glyph of many points.
constexpr const char* kComponents2k =
    "The outlines of 1967 glyphs, from glyph 35 on, were left out: with them "
    "the font's outlines would hold more than the 1048576 points and components";
constexpr const char* kComponents65k = "The outlines of 63547 glyphs, from glyph 1455 on, were left out: with them "
                                       "the font's outlines would hold more than the 11637056 points and components";
// The outlines that one font may hold, kept by each font made of it (the
// dialog makes three).
constexpr int64_t kOutlines = 768; // MB
constexpr int64_t kFaces = 384; // MB, the faces of one collection
// A font installed, previewed and imported.
constexpr int64_t kInstalledHeap = 1024; // MB

const SCase kCases[] = {
    // Bitmap fonts.
    {"chars-2g.bdf", OpenFile, true, "", kHeap},
    {"bbox-100k.bdf", OpenFile, false, "An error occured during loading (line 13).", kHeap},
    {"bomb.bdf.gz", OpenFile, false, kUnpackedTooLarge, 320},
    {"bomb.pcf.gz", OpenFile, false, kUnpackedTooLarge, 320},
    {"cut.pcf.gz", OpenFile, false, "The compressed data ends early.", kHeap},
    {"text.gz", OpenFile, false, kUnknown, kHeap},
    {"circular.pcf", OpenFile, false, kDamaged, kHeap},
    {"tables-2g.pcf", OpenFile, false, kDamaged, kHeap},
    {"metrics-2g.pcf", OpenFile, false, kDamaged, kHeap},
    {"padded-4g.pcf", OpenFile, true, "", kHeap},
    {"tables-past-3g.pcf", OpenFile, true, "", kHeap},
    {"pool-3g.pcf", OpenFile, false, "\nThe tables of the font take more than 256 MB.", kHeap},
    {"glyphs-300m.pcf", OpenFile, false, "\nThe font has more than 65536 glyphs.", kHeap},
    // 100,000 property lines, each key twice, read in time proportional to
    // their number; 27 million property records refused for the memory
    // they would take, not for their bytes.
    {"properties-100k.bdf", OpenFile, true, "", kManyProperties},
    {"properties-100k.pcf", OpenFile, true, "", kManyProperties},
    {"properties-100k.fnp", OpenFile, true, "", kManyProperties},
    {"properties-27m.pcf.gz", OpenFile, false, "\nThe properties of the font take more than 256 MB.", 320},
    {"sizes-64k.fnt", OpenFile, false, kDamaged, kHeap},
    {"records-2g.pqb", OpenFile, false, "An error occured while loading .pqb-font", kHeap},
    {"descriptor-2g.sfp", OpenFile, true, "An error occured during loading HP Soft Font", kHeap},
    {"glyphs-4g.kvt", OpenFile, false, kDamaged, kHeap},
    // Family files and projects.
    {"self-header.fon", OpenFile, false, kUnknown, kHeap},
    {"resources-32k.fon", OpenFile, false, kUnknown, kHeap},
    {"records-64k.pdb", OpenFile, true, "All glyphs skipped: the font's tables reach beyond its record.",
     kHeap},
    {"entities.lmg", OpenFile, false, kEntitiesTooFar, kHeap},
    {"self-entity.lmg", OpenFile, false, kEntitiesTooFar, kHeap},
    {"external-entity.lmg", OpenFile, false, kExternalEntity, kHeap},
    {"external-entity-value.lmg", OpenFile, false, kExternalEntity, kHeap},
    {"entities-quadratic.lmg", OpenFile, false, kEntitiesTooFar, kHeap},
    {"deep-elements.lmg", OpenFile, false, "elements nested too deeply", kHeap},
    // (A project whose font is a project: no font format to read it with.)
    {"self.fnp", OpenFile, false, kUnknown, kHeap},
    {"ping.fnp", OpenFile, false, kUnknown, kHeap},
    {"fonts-2g.fnp", OpenFile, false, kUnknown, kHeap},
    // Pictures.
    {"100k.png", OpenFile, false, kPastPictureLimit, kHeap},
    {"wide-9000.png", OpenFile, false, "the limit of the 8191 pixels width or 32767 pixels height.", kHeap},
    {"12k-rgba.png", OpenFile, false, "the limit of the 8191 pixels width or 32767 pixels height.", kHeap},
    {"30k-palette.png", OpenFile, false, "image of 30000 x 30000 pixels needs more memory than", kHeap},
    {"bomb.png", OpenFile, true, "", kHeap},
    {"100k.bmp", OpenFile, false, kPastPictureLimit, kHeap},
    {"64k.gif", OpenFile, false, kPastPictureLimit, kHeap},
    {"100k.tif", OpenFile, false, kPastPictureLimit, kHeap},
    {"samples-64k.tif", OpenFile, false, kPastPictureMemory, kHeap},
    {"65k.jpg", OpenFile, false, kPastPictureLimit, kHeap},
    {"100k.eps", OpenFile, false, kDamaged, kHeap},
    // Metrics, as the outline readers take them.
    {"counts-2g.afm", ReadMetrics, true, "", kHeap},
    {"pairs-10m.afm", ReadMetrics, false, "more than 2097152 kerning pairs", 128},
    {"tables-past-end.pfm", ReadMetrics, true, "", kHeap},
};

// ---- the hostile outline fonts, each on every path a font file takes in

// File > Open (which drag-and-drop, the shell's hand-off and the recent
// files share), a bitmap font made of the outline font so opened, File >
// Open Installed (listed, chosen, previewed and imported, in black and white
// and in greys) and the outline library's own reader.
constexpr Reader kOutlinePaths[] = {OpenFile, MakeBitmapFont, OpenInstalledPainted, OpenInstalledInGreys,
                                    ReadOutlineLibrary};
constexpr size_t kPathCount = std::size(kOutlinePaths);

// What each path makes of the font: read or not, and a part of what the
// user is told ("" for nothing in particular; null where the path does not
// take the font: the program reads TrueType outlines itself, never through
// the outline library's TrueType import).
struct SOutlineFontCase
{
    const char* file;
    bool read[kPathCount];
    const char* told[kPathCount];
    int64_t heapMB = kHeap;
    bool painted = true; // its preview draws the sample (whose characters it maps)
    int greysPainted = -1; // in greys: 0 or 1, -1 as in black and white
};

constexpr const char* kCutLattice = "may be empty: L1, L2, L3, L4, L5, L6, L7, L8, L9, L10,";
constexpr const char* kLatticeEmpty = "may be empty: L1, L2, L3, L4.";
constexpr const char* kSelf = "may be empty: A, B, C.";
constexpr const char* kLimits = "may be empty: A, W, D1, D2, D3, D4, D5, D6, D7.";
constexpr const char* kPastBudget = "were left out: with them the font's outlines would hold more than the";
constexpr const char* kCostlyOutlines =
    "These glyphs would cost more to draw than outlines of the font's size may at one size";
constexpr const char* kCostly = "These glyphs would cost more to draw than a font of this file's size may at one size";

const SOutlineFontCase kOutlineFonts[] = {
    // Composites that nest, refer back or multiply over an empty glyph.
    {"composite-self.ttf", {true, true, true, true, true}, {kSelf, kSelf, kSelf, kSelf, nullptr}},
    {"composite-limits.ttf", {true, true, true, true, true}, {kLimits, kLimits, kLimits, kLimits, nullptr}},
    {"composite-lattice.ttf",
     {true, true, true, true, true},
     {kCutLattice, kCutLattice, kCutLattice, kCutLattice, nullptr}},
    {"lattice-empty.ttf",
     {true, true, true, true, true},
     {kLatticeEmpty, kLatticeEmpty, kLatticeEmpty, kLatticeEmpty, nullptr}},
    {"regress-lattice-over-an-empty-glyph.ttf", {true, true, true, true, true}, {"", "", "", "", nullptr}},
    // Letters made of a glyph of 30,000 points that reaches hundreds of
    // em-heights: few points, but each row of its picture costs them all.
    {"regress-glyphs-reaching-far-past-their-em.ttf",
     {true, true, true, true, true},
     {kPastBudget, kPastBudget, kCostly, kCostly, nullptr}},
    // Letters made of a glyph of a hundred crossing bars, 32 em-heights
    // tall: few points, but every row of its picture crowded with edges.
    {"rows-crowded.ttf", {true, true, true, true, true}, {"", kCostlyOutlines, kCostly, kCostly, nullptr}},
    // 1,500 letters of a square 32 em-heights a side: four points, but a
    // picture of a thousand em-squares' pixels at every size.
    {"pictures-far-past-the-em.ttf",
     {true, true, true, true, true},
     {"", kCostlyOutlines, kCostly, kCostly, nullptr}},
    // Glyphs of one component each, of a glyph of many points.
    {"components-2k.ttf",
     {true, true, true, true, true},
     {kComponents2k, kComponents2k, kComponents2k, kComponents2k, nullptr}},
    {"regress-components-past-the-font-budget.ttf",
     {true, true, true, true, true},
     {kComponents2k, kComponents2k, kComponents2k, kComponents2k, nullptr}},
    {"components-65k.ttf",
     {true, true, true, true, true},
     {kComponents65k, kComponents65k, kComponents65k, kComponents65k, nullptr},
     kOutlines},
    // CFF and Type 1 glyphs that draw 30,000 points each through
    // subroutines, and subroutines that call themselves.
    {"subrs-points.otf", {true, true, true, true, true}, {"", kPastBudget, kPastBudget, kPastBudget, kPastBudget}},
    // (The Type 1 font maps no character of the preview's sample: it draws nothing.)
    {"subrs-points.pfa",
     {true, true, true, true, true},
     {"", kPastBudget, kPastBudget, kPastBudget, kPastBudget},
     kHeap,
     false},
    // (Its one drawn glyph is a line of no width: a pixel wide in black and
    // white, no grey in greys.)
    {"subrs-recursive.otf", {true, true, true, true, false}, {"", "", "", "", ""}, kHeap, true, 0},
    // (FreeType draws none of the glyphs whose subroutines call themselves.)
    {"subrs-recursive.pfa", {true, true, true, true, true}, {"", "", "", "", ""}, kHeap, false},
    // Damaged tables, and collections of many faces.
    // (Its outline tables are dropped: it has no outline font to make a bitmap font of.)
    {"glyphs-64k.ttf",
     {true, false, true, true, true},
     {"The outline tables ('loca', 'glyf') are damaged", "", "", "", nullptr}},
    {"maxp-plus-one.ttf",
     {false, false, true, true, true},
     {"\nThe font's 'loca' table is damaged.", "", "", "", nullptr}},
    // (Fontconfig lists none of its faces, nor any face of a compressed
    // collection: Open Installed does not offer them.)
    {"faces-64k.ttc",
     {true, true, false, false, true},
     {"The font collection holds 65536 faces; only the first 256 were read.", "", "", "", nullptr}},
    {"faces-256.ttc.gz",
     {true, true, false, false, false},
     {"The faces of the font collection from face 68 on were not read: with "
      "them the faces would hold more than 256 MB.",
      "", "", "", nullptr},
     kFaces},
};

// The table takes every hostile outline font of one face that the
// hostile-font benchmark times, and no other.
TEST(HostileOutlineFonts, TheTableTakesEveryOneTheBenchmarkTimes)
{
    std::set<std::string> table, timed;
    for (const SOutlineFontCase& font : kOutlineFonts)
        if (const std::string file = font.file; !file.ends_with(".ttc") && !file.ends_with(".ttc.gz"))
            table.insert(file);
    for (const pmtest::SHostileOutlineFont& font : pmtest::kHostileOutlineFonts)
        timed.insert(font.file);
    EXPECT_EQ(table, timed);
}

// A case's file, in the test's description.
void PrintTo(const SCase& c, std::ostream* out)
{
    *out << c.file;
}

// Every row of kCases, then every hostile outline font on every path.
std::vector<SCase> AllCases()
{
    std::vector<SCase> cases(std::begin(kCases), std::end(kCases));
    for (const SOutlineFontCase& font : kOutlineFonts)
        for (size_t p = 0; p < kPathCount; ++p)
            if (font.told[p])
                cases.push_back({font.file, kOutlinePaths[p], font.read[p], font.told[p],
                                 Previews(kOutlinePaths[p])
                                     ? std::max(font.heapMB, kInstalledHeap)
                                     : font.heapMB,
                                 kOutlinePaths[p] == OpenInstalledInGreys && font.greysPainted >= 0
                                     ? font.greysPainted != 0
                                     : font.painted});
    return cases;
}

struct SMeasure
{
    bool finished = false;
    int status = 0;
    double seconds = 0;
    int64_t heapBytes = 0;
    SOutcome outcome;
};

// Reads the file in a child and measures it.
SMeasure Measure(const SCase& c, const fs::path& file)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        close(pipeFds[0]);
        alarm(pmtest::kHangSeconds);
        // The fonts of the private folder are the only ones installed.
        if (Previews(c.reader))
            setenv("FONTCONFIG_FILE", (file.parent_path() / "fonts.conf").c_str(), 1);
        if (c.reader == OpenFile || c.reader == MakeBitmapFont || c.reader == OpenInstalled || Previews(c.reader))
            StartApplication();
        Recorder recorder;
        SetAppServices(&recorder);
        const int64_t residentBefore = MaxResidentBytes();
        const double secondsBefore = ProcessorSeconds();
#ifdef PM_HOSTILE_HEAP_HOOKS
        gLive = 0;
        gPeak = 0;
        __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree);
#endif
        SOutcome outcome = c.reader(file, recorder);
        const double seconds = ProcessorSeconds() - secondsBefore;
#ifdef PM_HOSTILE_HEAP_HOOKS
        const int64_t heap = gPeak.load();
#else
        const int64_t heap = MaxResidentBytes() - residentBefore;
#endif
        (void)residentBefore;
        if (outcome.message.empty())
            for (const std::string& text : recorder.texts)
                outcome.message += (outcome.message.empty() ? "" : " | ") + text;
        const std::string line = std::to_string(heap) + "\n" + (outcome.read ? "1" : "0") + "\n" +
                                 std::to_string(outcome.boxes) + "\n" + std::to_string(seconds) + "\n" +
                                 (outcome.painted ? "1" : "0") + "\n" + outcome.message;
        const ssize_t written = write(pipeFds[1], line.data(), line.size());
        // The child ends without its destructors: the application's folder goes by hand.
        if (gApplication)
        {
            std::error_code ec;
            fs::remove_all(gApplication->Folder().Path(), ec);
        }
        _exit(written == static_cast<ssize_t>(line.size()) ? 0 : 3);
    }
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    SMeasure m;
    if (waitpid(child, &m.status, 0) != child)
        return m;
    m.finished = WIFEXITED(m.status) && WEXITSTATUS(m.status) == 0;
    // Five lines, then the message.
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; lines.size() < 5 && (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    if (m.finished && lines.size() == 5)
    {
        m.heapBytes = std::stoll(lines[0]);
        m.outcome.read = lines[1] == "1";
        m.outcome.boxes = std::stoi(lines[2]);
        m.seconds = std::stod(lines[3]);
        m.outcome.painted = lines[4] == "1";
        m.outcome.message = text.substr(at);
    }
    return m;
}

// ---- the files made here

// A gzip stream of `size` zero bytes.
void WriteZeroGzip(const fs::path& path, size_t size)
{
    gzFile out = gzopen(path.c_str(), "wb9");
    ASSERT_TRUE(out);
    std::vector<char> zeros(1 << 20, 0);
    for (size_t done = 0; done < size; done += zeros.size())
        ASSERT_GT(gzwrite(out, zeros.data(), static_cast<unsigned>(std::min(zeros.size(), size - done))), 0);
    gzclose(out);
}

void PutU32(std::string& out, uint32_t v)
{
    for (int shift : {24, 16, 8, 0})
        out += static_cast<char>((v >> shift) & 0xFF);
}

void PutChunk(std::string& out, const char* kind, const std::string& data)
{
    PutU32(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(kind, 4) + data;
    out += body;
    PutU32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                            static_cast<uInt>(body.size()))));
}

// A picture whose every row is zeros, with image data that unpacks to
// height rows of (1 + rowBytes) bytes; a palette picture gets a palette of
// black and white.
void WriteZeroPng(const fs::path& path, uint32_t width, uint32_t height, uint8_t colourType, uint64_t rowBytes)
{
    std::string ihdr;
    PutU32(ihdr, width);
    PutU32(ihdr, height);
    ihdr += static_cast<char>(8);
    ihdr += static_cast<char>(colourType);
    ihdr += std::string("\x00\x00\x00", 3);
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 9), Z_OK);
    std::vector<unsigned char> zeros(1 << 20, 0), packed(1 << 16);
    std::string idat;
    const uint64_t total = (rowBytes + 1) * height;
    for (uint64_t done = 0; done < total;)
    {
        const uint64_t step = std::min<uint64_t>(zeros.size(), total - done);
        done += step;
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(step);
        const int flush = done == total ? Z_FINISH : Z_NO_FLUSH;
        do
        {
            z.next_out = packed.data();
            z.avail_out = static_cast<uInt>(packed.size());
            deflate(&z, flush);
            idat.append(reinterpret_cast<char*>(packed.data()), packed.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", ihdr);
    if (colourType == 3)
        PutChunk(png, "PLTE", std::string("\x00\x00\x00\xff\xff\xff", 6));
    PutChunk(png, "IDAT", idat);
    PutChunk(png, "IEND", "");
    std::ofstream(path, std::ios::binary) << png;
}

// A gzip file of the bytes.
void WriteGzip(const fs::path& path, const std::string& bytes)
{
    gzFile out = gzopen(path.c_str(), "wb9");
    ASSERT_TRUE(out);
    ASSERT_EQ(gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
    gzclose(out);
}

// A picture of 8 x 8 pixels whose image data unpacks to 256 MB.
void WritePngBomb(const fs::path& path)
{
    WriteZeroPng(path, 8, 8, 0, (uint64_t(256) << 20) / 8 - 1);
}

// An AFM file of n kerning pairs among two glyphs (about 12 bytes a pair).
void WriteManyPairsAfm(const fs::path& path, size_t n)
{
    std::ofstream out(path, std::ios::binary);
    out << "StartFontMetrics 2.0\nStartCharMetrics 2\nC 65 ; WX 500 ; N A ;\nC 66 ; WX 500 ; N B ;\n"
           "EndCharMetrics\nStartKernData\nStartKernPairs " << n << "\n";
    const std::string block = [] {
        std::string b;
        for (int i = 0; i < 1000; ++i)
            b += i % 2 ? "KPX B A -7\n" : "KPX A B -7\n";
        return b;
    }();
    for (size_t i = 0; i < n / 1000; ++i)
        out << block;
    out << "EndKernPairs\nEndKernData\nEndFontMetrics\n";
}

class HostileFiles : public ::testing::TestWithParam<SCase>
{
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/pm_hostile_XXXXXX";
        sMade = mkdtemp(pattern);
        WriteZeroGzip(sMade / "bomb.bdf.gz", size_t(300) << 20);
        WriteZeroGzip(sMade / "bomb.pcf.gz", size_t(300) << 20);
        // A compressed font cut in half, and compressed text.
        std::string font = ReadFile(fs::path(PM_TEST_DATA) / "hostile" / "chars-2g.bdf");
        for (int i = 0; font.size() < 100000; ++i)
            font += "COMMENT " + std::to_string(i * 7919) + "\n";
        WriteGzip(sMade / "whole.pcf.gz", font);
        const std::string packed = ReadFile(sMade / "whole.pcf.gz");
        std::ofstream(sMade / "cut.pcf.gz", std::ios::binary) << packed.substr(0, packed.size() / 2);
        WriteGzip(sMade / "text.gz", "Not a font, only a line of text.\n");
        // 8 x 8 pixels whose image data unpacks to 256 MB.
        WritePngBomb(sMade / "bomb.png");
        // Whole pictures too large to open: wider than a 32-bit pixmap may
        // be, and an 8-bit one whose pixels need more memory than a reader takes.
        WriteZeroPng(sMade / "12k-rgba.png", 12000, 12000, 6, 48000);
        WriteZeroPng(sMade / "30k-palette.png", 30000, 30000, 3, 30000);
        WriteManyPairsAfm(sMade / "pairs-10m.afm", 10000000);
        // A real font (xfonts-base) padded to gigabytes, four ways.
        const std::vector<uint8_t> fixed = pcftest::Gunzip("/usr/share/fonts/X11/misc/6x13.pcf.gz");
        ASSERT_TRUE(pcftest::WritePaddedPcfs(std::string(fixed.begin(), fixed.end()), sMade)) << "6x13.pcf.gz";
        // The files too large to keep with the sources.
        const fs::path script = fs::path(PM_SOURCE_DIR) / "tools" / "make_hostile_files.py";
        const std::string make = "/usr/bin/python3 '" + script.string() + "' --large '" + sMade.string() + "' >/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0) << "tools/make_hostile_files.py (python3-fonttools) failed";
    }
    static void TearDownTestSuite()
    {
        std::error_code ec;
        fs::remove_all(sMade, ec);
    }
    static fs::path Find(const char* name)
    {
        const fs::path made = sMade / name;
        if (fs::exists(made))
            return made;
        // The fuzz target's own inputs.
        const fs::path fuzzed = fs::path(PM_SOURCE_DIR) / "fuzz" / "corpus" / "formats_installed_font" / name;
        if (fs::exists(fuzzed))
            return fuzzed;
        return fs::path(PM_TEST_DATA) / "hostile" / name;
    }
    // The font copied into a folder of its own beside the program's own
    // face (fonts-dejavu-core), with a fontconfig configuration that lists
    // that folder alone; the copy's path.
    static fs::path InstallPrivately(const fs::path& font)
    {
        const fs::path folder = sMade / ("installed-" + font.stem().string());
        fs::create_directories(folder);
        fs::copy_file(font, folder / font.filename(), fs::copy_options::overwrite_existing);
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", folder / "DejaVuSans.ttf",
                      fs::copy_options::overwrite_existing);
        pmtest::WritePrivateFontsConfig(folder);
        return folder / font.filename();
    }
    static fs::path sMade;
};

fs::path HostileFiles::sMade;

// The name of the path a case takes, for its test's name.
const char* PathName(Reader reader)
{
    static const std::pair<Reader, const char*> kNames[] = {
        {OpenFile, "Open"},
        {MakeBitmapFont, "MakeBitmapFont"},
        {OpenInstalled, "OpenInstalled"},
        {OpenInstalledPainted, "OpenInstalledPreviewed"},
        {OpenInstalledInGreys, "OpenInstalledInGreys"},
        {ReadOutlineFont, "OutlineReader"},
        {ReadType1, "Type1Reader"},
        {ReadOutlineLibrary, "OutlineLibrary"},
        {ReadMetrics, "MetricsReader"},
    };
    for (const auto& [r, name] : kNames)
        if (r == reader)
            return name;
    return "Reader";
}

std::string CaseName(const ::testing::TestParamInfo<SCase>& info)
{
    std::string name = std::to_string(info.index) + "_" + info.param.file + "_" + PathName(info.param.reader);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace

TEST_P(HostileFiles, IsReadOrRefusedWithinItsBoundsAndTellsWhy)
{
    const SCase& c = GetParam();
    ASSERT_TRUE(fs::exists(Find(c.file))) << c.file;
    const fs::path file = Previews(c.reader) ? InstallPrivately(Find(c.file)) : Find(c.file);
    const SMeasure m = Measure(c, file);
    ASSERT_TRUE(m.finished) << "the reader did not finish: status " << m.status;
    std::string shown = m.outcome.message;
    for (size_t at = 0; (at = shown.find('\n', at)) != std::string::npos;)
        shown.replace(at, 1, " / ");
    std::printf("%-22s %-7s %8.1f MB %6.2f s  %s\n", c.file, m.outcome.read ? "read" : "refused",
                static_cast<double>(m.heapBytes) / (1 << 20), m.seconds, shown.c_str());
    EXPECT_EQ(m.outcome.read, c.read);
    if (*c.message) {
        EXPECT_NE(m.outcome.message.find(c.message), std::string::npos) << m.outcome.message;
    }
    // Through the application: a refusal in one message box, a file read
    // in at most one (what it could not read); each thing told once.
    if (c.reader == OpenFile || c.reader == OpenInstalled || Previews(c.reader)) {
        // (Open Installed does not offer a font fontconfig does not list.)
        EXPECT_EQ(m.outcome.boxes, c.read || c.reader != OpenFile ? std::min(m.outcome.boxes, 1) : 1)
            << m.outcome.message;
        if (*c.message)
        {
            EXPECT_EQ(m.outcome.message.find(c.message), m.outcome.message.rfind(c.message))
                << m.outcome.message;
        }
    }
    EXPECT_LE(m.heapBytes, c.heapMB << 20);
    // A run-away, not a slow machine: the work of every path is bounded by
    // the budget of the file's size, and what that costs beside a real font
    // of its size is bench/bench_hostile_fonts.cpp's to measure.
    EXPECT_LE(m.seconds, pmtest::kRunAwaySeconds);
    if (Previews(c.reader) && c.read) {
        EXPECT_EQ(m.outcome.painted, c.painted)
            << "the preview drew " << (m.outcome.painted ? "ink" : "nothing");
    }
}

INSTANTIATE_TEST_SUITE_P(Every, HostileFiles, ::testing::ValuesIn(AllCases()), CaseName);
