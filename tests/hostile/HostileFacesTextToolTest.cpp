// Hostile faces installed for the toolkit: each hostile face (TrueType
// composites without bound, CFF and Type 1 glyphs of huge point counts
// through subroutines) is installed in a private fontconfig folder beside a
// good TrueType face, a good CFF face and the program's own face before the
// program starts. In the running program the user opens a glyph window,
// takes the Text tool, clicks its Font button and picks the hostile family in
// the font dialog (shown as one that cannot be shown, and not chosen), then
// the good families (drawn), chooses the TrueType one, which lacks most
// letters, and types text of letters only the hostile face has and of
// characters no installed face has: the toolkit never takes a glyph of the
// hostile face, so the program survives within bounds of memory and time,
// and the text is drawn in the canvas. Each face runs in a child process, so
// that a crash or a hang is one failed row.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QWidget>

#include "app/application/CMainFrame.h"
#include "editing/tools/CTextTool.h"
#include "editing/tools/CTextToolDlg.h"
#include "fontviews/CGlyphDocFrame.h"
#include "fontviews/CGlyphDocView.h"
#include "formats/InstalledFontFace.h"
#include "platform/CDialog.h"
#include "platform/CFontDialog.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/ProcessMeasures.h"
#include "tests/common/WidgetInk.h"

namespace fs = std::filesystem;

namespace
{

struct SFaceCase
{
    const char* file;   // in the hostile folder, or the installed-font fuzz target's corpus
    const char* family; // the family fontconfig lists it by
};

// A glyph of 30,000 points reaching hundreds of em-heights, which the
// letters take as components: FreeType's smooth renderer passes over its
// outline once for each band of rows it draws.
constexpr const char* kFarReach = "regress-glyphs-reaching-far-past-their-em.ttf";

// Letters of a glyph of a hundred crossing bars, 32 em-heights tall: every
// row of its picture is crowded with edges.
constexpr const char* kCrowded = "rows-crowded.ttf";

const SFaceCase kFaces[] = {
    {"components-2k.ttf", "Hostile"},     {"composite-lattice.ttf", "Hostile"}, {"lattice-empty.ttf", "Hostile"},
    {"subrs-points.otf", "Points"},       {"subrs-points.pfa", "Points"},       {kFarReach, "Hostile"},
    {kCrowded, "Hostile"},
};

fs::path HostileFace(const char* file)
{
    const fs::path fuzzed = fs::path(PM_SOURCE_DIR) / "fuzz" / "corpus" / "formats_installed_font" / file;
    return fs::exists(fuzzed) ? fuzzed : fs::path(PM_TEST_DATA) / "hostile" / file;
}

constexpr const char* kGoodTrueType = "Sections Test"; // A to G only
constexpr const char* kGoodCff = "Nimbus Sans";
// Letters the hostile faces have and the chosen face lacks, and characters
// no installed face has (a per-mille sign, a dagger).
constexpr const char* kTyped = "ABC HLXYZ \x89\x86";
// Bound of the child's memory after its start: a blow-up.
constexpr int64_t kResidentMB = 1024;

using pmtest::MaxResidentBytes;
using pmtest::ProcessorSeconds;

// Pixels of the floating text in the glyph view that differ from its
// top-left one (paper, whatever the glyph's depth).
int FloatingInk(CEditableZoomView& view)
{
    CPixMap* floating = view.GetSelection().FloatingLayer();
    if (!floating)
        return 0;
    int ink = 0;
    const PixRect b = floating->Bounds();
    const uint32_t paper = floating->GetPixel(b.left, b.top);
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            ink += floating->GetPixel(x, y) != paper;
    return ink;
}

// What the child saw, as key=value lines.
using Report = std::map<std::string, std::string>;

// In the child: the program started with the folder's fonts alone, the
// user's road through the Text tool's font dialog.
Report RunTextTool(const SFaceCase& face)
{
    Report r;
    RunningApp app;
    if (!app.StartApp())
        return r;
    CGlyphDocFrame* frame = app.OpenGlyphWindow();
    CGlyphDocView* view = frame ? frame->GetDocView() : nullptr;
    if (!view)
        return r;
    r["started"] = "1";
    const int64_t residentBefore = MaxResidentBytes();
    const double secondsBefore = ProcessorSeconds();

    // The Text tool, as its key chooses it, and a click that opens its window.
    frame->OnCommand(kTextToolId);
    ClickGlyphPixel(*view, 1, 1, 1);
    auto* tool = dynamic_cast<CTextTool*>(view->GetCurrentTool());
    CTextToolDlg* panel = tool ? tool->GetOptionsDialog() : nullptr;
    if (!panel || !tool->GetEditControl())
        return r;
    r["tool"] = "1";

    CDialog::SetModalHook([&](CDialog& d) {
        auto* dialog = dynamic_cast<CFontDialog*>(&d);
        if (dialog)
        {
            dialog->GetSafeHwnd()->show();
            // The hostile family: listed, not drawn, not chosen.
            r["hostile listed"] = dialog->SelectFamily(face.family) ? "1" : "0";
            r["hostile drawn"] = dialog->SampleDrawn() ? "1" : "0";
            r["hostile line"] = dialog->SampleLine();
            r["hostile ok"] = dialog->OkEnabled() ? "1" : "0";
            r["hostile ink"] = std::to_string(pmtest::WidgetInk(dialog->SampleWidget()));
            dialog->OnOK();
            r["hostile ended"] = dialog->IsEnded() ? "1" : "0";
            // The good families are drawn; the TrueType one is chosen.
            for (const auto& [key, good] : {std::pair<std::string, const char*>{"cff", kGoodCff}, {"truetype", kGoodTrueType}})
            {
                const bool listed = dialog->SelectFamily(good);
                dialog->SetPixelSize(20);
                r[key + " drawn"] = listed && dialog->SampleDrawn() ? "1" : "0";
                r[key + " ink"] = std::to_string(pmtest::WidgetInk(dialog->SampleWidget()));
            }
            dialog->OnOK();
        }
        if (!d.IsEnded())
            d.EndDialog(IDCANCEL);
    });
    // The Font button, clicked.
    auto* button = qobject_cast<QAbstractButton*>(panel->GetDlgItemWidget(IDC_TEXT_TOOL_FONT));
    if (!button)
        return r;
    button->click();
    PumpAppEvents();
    CDialog::SetModalHook(nullptr);
    r["description"] = panel->GetDescription();

    // The text typed, shown in the text window and drawn in the canvas.
    tool->GetEditControl()->SetWindowText(kTyped);
    PumpAppEvents();
    view->RerenderText();
    r["edit ink"] = std::to_string(pmtest::WidgetInk(tool->GetEditControl()->GetSafeHwnd()));
    r["canvas ink"] = std::to_string(FloatingInk(*view));
    // A text font that names the hostile family (as a saved last text font
    // may) draws in the toolkit's own font.
    LOGFONTA hostile = view->GetTextLogFont();
    hostile.SetFace(face.family);
    view->SetTextFont(hostile);
    view->RerenderText();
    r["hostile canvas ink"] = std::to_string(FloatingInk(*view));
    // The whole program painted.
    if (app.main && app.main->GetSafeHwnd())
        app.main->GetSafeHwnd()->grab();
    r["seconds"] = std::to_string(ProcessorSeconds() - secondsBefore);
    r["resident MB"] = std::to_string((MaxResidentBytes() - residentBefore) >> 20);
    r["finished"] = "1";
    return r;
}

// Runs the case in a child with the folder's configuration; its report
// (empty when the child died or hung).
Report InChild(const SFaceCase& face, const fs::path& config, int& status)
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
        setenv("FONTCONFIG_FILE", config.c_str(), 1);
        std::string text;
        for (const auto& [key, value] : RunTextTool(face))
            text += key + "=" + value + "\n";
        const ssize_t written = write(pipeFds[1], text.data(), text.size());
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 3);
    }
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    Report r;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            r[line.substr(0, eq)] = line.substr(eq + 1);
    return r;
}

} // namespace

// The folder's configuration: its fonts alone, the generic families
// resolving to the family given.
fs::path WriteConfig(const fs::path& folder, const char* generic)
{
    const fs::path file = folder / "fonts.conf";
    std::ofstream out(file);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n<dir>"
        << folder.string() << "</dir>\n<cachedir>" << (folder / "cache").string() << "</cachedir>\n";
    for (const char* family : {"sans-serif", "serif", "monospace"})
        out << "<alias><family>" << family << "</family><prefer><family>" << generic << "</family></prefer></alias>\n";
    out << "</fontconfig>\n";
    return file;
}

TEST(HostileFaces, TheTextToolsFontDialogNeverGivesTheToolkitAHostileFace)
{
    char pattern[] = "/tmp/pm_hostile_faces_XXXXXX";
    const fs::path made = mkdtemp(pattern);
    const fs::path data(PM_TEST_DATA);
    for (const SFaceCase& face : kFaces)
        // Beside the good faces and the program's own; then beside the good
        // TrueType face alone, which the program takes for its own, so that
        // only the hostile face has the letters it lacks.
        for (const bool alone : {false, true})
        {
            SCOPED_TRACE(std::string(face.file) + (alone ? " beside the TrueType face alone" : ""));
            const fs::path folder = made / (fs::path(face.file).stem().string() + (alone ? "-alone" : ""));
            fs::create_directories(folder);
            std::vector<fs::path> fonts = {HostileFace(face.file), data / "outline" / "opentype" / "sections.ttf"};
            if (!alone)
            {
                fonts.push_back(data / "outline" / "opentype" / "NimbusSans-Regular-cff.otf");
                fonts.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
            }
            for (const fs::path& font : fonts)
                fs::copy_file(font, folder / font.filename(), fs::copy_options::overwrite_existing);
            const fs::path config = WriteConfig(folder, alone ? kGoodTrueType : "DejaVu Sans");
            int status = 0;
            Report r = InChild(face, config, status);
            ASSERT_EQ(r["finished"], "1") << "the program did not survive: status " << status << ", reached "
                                           << (r["tool"] == "1" ? "the tool" : r["started"] == "1" ? "the start" : "nothing");
            std::printf("%-22s %-6s %6s s %5s MB  %s\n", face.file, alone ? "alone" : "", r["seconds"].c_str(),
                        r["resident MB"].c_str(), r["description"].c_str());
            EXPECT_EQ(r["hostile listed"], "1");
            EXPECT_EQ(r["hostile drawn"], "0");
            EXPECT_EQ(r["hostile line"], CFontDialog::kCannotShow);
            EXPECT_EQ(r["hostile ok"], "0");
            EXPECT_GT(std::stoi(r["hostile ink"]), 0) << "the line is shown";
            EXPECT_EQ(r["hostile ended"], "0") << "OK does not take the hostile family";
            EXPECT_EQ(r["cff drawn"], alone ? "0" : "1");
            EXPECT_EQ(r["truetype drawn"], "1");
            EXPECT_GT(std::stoi(r["truetype ink"]), 0);
            EXPECT_EQ(r["description"], std::string(kGoodTrueType) + " at 20 pixels");
            EXPECT_GT(std::stoi(r["edit ink"]), 0);
            EXPECT_GT(std::stoi(r["canvas ink"]), 0);
            EXPECT_GT(std::stoi(r["hostile canvas ink"]), 0);
            EXPECT_LE(std::stod(r["seconds"]), pmtest::kRunAwaySeconds);
            EXPECT_LE(std::stoll(r["resident MB"]), kResidentMB);
        }
    std::error_code ec;
    fs::remove_all(made, ec);
}

// The check the toolkit's faces pass holds the import's limits: TrueType
// composites cut or past the budget fail (the CFF and Type 1 faces past it,
// slow to load under the sanitizers, fail in the dialog above); real faces
// of each kind pass.
TEST(HostileFaces, TheFaceCheckHoldsTheImportsLimitsForEveryKind)
{
    const fs::path data(PM_TEST_DATA);
    const struct
    {
        fs::path file;
        bool passes;
    } cases[] = {
        {data / "hostile" / "components-2k.ttf", false},
        {data / "hostile" / "composite-lattice.ttf", false},
        {data / "hostile" / "lattice-empty.ttf", false},
        // Drawn whole, its glyphs would pass the rendering work of every size.
        {HostileFace(kFarReach), false},
        // Drawn in greys at a large size, its rows would cost far more.
        {HostileFace(kCrowded), false},
        {data / "outline" / "opentype" / "sections.ttf", true},
        {data / "outline" / "opentype" / "NimbusSans-Regular-cff.otf", true},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", true},
        // Bitmap strikes only.
        {data / "formats" / "sfnt" / "misc4x6-ms.ttf", true},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(fs::exists(c.file)) << c.file;
        EXPECT_EQ(FaceWithinImportLimits(c.file, 0), c.passes) << c.file;
    }
}
