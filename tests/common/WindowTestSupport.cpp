#include "tests/common/WindowTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <QScrollBar>
#include <QWidget>

#include "bmpfont/SFontModelCatalogues.h"
#include "outline/font/GLYPHALIASES.h"
#include "platform/CWnd.h"
#include "tests/common/SaneTestDevice.h"

// Under LeakSanitizer: allocations the system's font and message-bus
// libraries keep for the life of the process (the same list as lsan.supp),
// and the read buffer SANE's test backend drops when a scan is cancelled.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libsane-test.so\n";
}

QApplication& TestApp()
{
    static int argc = 1;
    static char arg0[] = "test_app";
    static char* argv[] = {arg0, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Scanner commands never reach the machine's own scanners.
        pmtest::SaneTestFolder();
        return new QApplication(argc, argv);
    }();
    return *app;
}

TempFolder::TempFolder()
{
    static std::atomic<int> counter{0};
    mPath = std::filesystem::temp_directory_path() /
            ("pm_app_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(mPath);
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
}

std::string ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void LoadTestCatalogues()
{
    // The catalogues become the globals when they are made. An application
    // started since may have put its own in their place (read from its empty
    // test folders) or cleared them, so the repository's are made anew then.
    // The catalogues empty the alias list when they go: it is made first, so
    // that it is destroyed after them at exit.
    GlobalAliases();
    static std::unique_ptr<SFontModelCatalogues> catalogues;
    if (catalogues && CodePageArray::Global() == &catalogues->codePages &&
        CEncodingArray::Global() == &catalogues->encodings && CUnicodeRangeArray::Global() == &catalogues->ranges &&
        CNameTable::Global() == &catalogues->names)
        return;
    catalogues.reset();
    catalogues = std::make_unique<SFontModelCatalogues>();
    const std::filesystem::path data = std::filesystem::path(PM_SOURCE_DIR) / "data";
    SDataFolders folders{data, data, data, data, data};
    SCatalogueOptions options;
    catalogues->Load(folders, options);
}

std::string StrayScrollBars(QWidget* root)
{
    std::string found;
    if (!root)
        return found;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        CWnd* wnd = CWnd::FromHandlePermanent(w);
        if (!wnd || wnd->HasWindowScrollBars())
            continue;
        bool stray = wnd->GetScrollBarWidget(SB_HORZ) || wnd->GetScrollBarWidget(SB_VERT);
        // A window bar is a plain bar on the window's widget; a scroll-bar
        // control there is a window of its own.
        for (QScrollBar* bar : w->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
            stray = stray || (!CWnd::FromHandlePermanent(bar) && bar->isVisibleTo(w));
        if (stray)
            found += std::string(w->metaObject()->className()) + " " + std::to_string(wnd->GetDlgCtrlID()) + "\n";
    }
    return found;
}
