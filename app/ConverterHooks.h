#pragma once
// What the application hands to the converters: its options, and the error
// windows that collect a converter's messages.
struct SAppOptions;
class CDocumentStorage;
class CAutoCorrectMsg;

// Passes the options record's converter settings on to the formats and the
// font handlers (at start-up and after the options change).
void ApplyConverterOptions(const SAppOptions& options);

// Shows every converter's reported errors in one modeless window per
// converter; closing the window starts a fresh log. Off removes the hook and
// closes the windows.
void InstallConverterErrorWindows(bool on);
// The converter's open error window, or null.
CAutoCorrectMsg* FindConverterErrorWindow(const CDocumentStorage& converter);
// Brings the open error windows to the front (they belong to the main
// window): an open calls it once it has made its windows.
void RaiseConverterErrorWindows();
