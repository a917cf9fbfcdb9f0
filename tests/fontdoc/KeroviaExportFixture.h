#pragma once
// A test whose exports to the outline editor run without dialogs: the options
// and hooks the exports read are set here and put back afterwards, files are
// saved as out-1.znb, out-2.znb... in a scratch folder (the names proposed
// are kept), and creation dates come from one fixed moment.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/AppServices.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontAction.h"
#include "fontdoc/CKVExportFFAction.h"
#include "fontdoc/KeroviaExport.h"
#include "sfnt/headTABLE.h"
#include "tests/fontdoc/FontDocTestSupport.h"
#include "tests/fontdoc/FontIndexTestSupport.h"

class KeroviaExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KeroviaOptions() = SKeroviaOptions();
        KeroviaOptions().saveZNB = &saveZNB;
        KeroviaOptions().outlineMode = &traceMode;
        KeroviaHooks().askZnbPath = [this](const std::string& proposed) {
            proposedNames.push_back(proposed);
            return scratch.path / ("out-" + std::to_string(proposedNames.size()) + ".znb");
        };
        gApplyToWholeFont = 1;
        SfntClock::Set(1700000000);
        PixelFontExportSettings() = SPixelFontExportSettings();
        KeroviaTargetIndex() = 1;
        // The export's dialogs answer OK with the settings as they stand.
        for (const char* name : kExportDialogs)
            RegisterActionDialog(name, [](const SActionDialogRequest&) { return kIdOk; });
    }
    void TearDown() override
    {
        for (const char* name : kExportDialogs)
            UnregisterActionDialog(name);
        KeroviaOptions() = SKeroviaOptions();
        KeroviaHooks() = SKeroviaHooks();
        SfntClock::Set(std::nullopt);
    }

    static constexpr const char* kExportDialogs[] = {"CTracingOptionsDialog", "CKeroviaExportDialog",
                                                     "CKeroviaTargetDialog", "CKeroviaExportFFDialog"};
    StBuiltInCodePages pages;
    fontindex_test::ScratchDir scratch;
    int32_t saveZNB = 1;
    int32_t traceMode = 0;
    std::vector<std::string> proposedNames;
};
