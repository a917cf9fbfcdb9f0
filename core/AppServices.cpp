#include "core/AppServices.h"

#include <atomic>
#include <cstdio>

namespace {

// Without an application: messages go to standard error, questions are
// answered "No" or "Cancel", and nothing is ever cancelled.
class QuietServices final : public IAppServices
{
public:
    int ShowMessageBox(int, const std::string& text, int, int style) override
    {
        std::fprintf(stderr, "Pixmarque: %s\n", text.c_str());
        switch (style & 0x0F) {
        case kMbYesNo:
            return kIdNo;
        case kMbYesNoCancel:
            return kIdCancel;
        default:
            return kIdOk;
        }
    }
    intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
    int RunSaveCloseDialog(int, const std::string&) override { return kIdCancel; }
};

QuietServices gQuiet;
std::atomic<IAppServices*> gServices{&gQuiet};

} // namespace

IAppServices& AppServices() { return *gServices.load(); }

IAppServices* SetAppServices(IAppServices* services)
{
    IAppServices* previous = gServices.exchange(services ? services : &gQuiet);
    return previous == &gQuiet ? nullptr : previous;
}
