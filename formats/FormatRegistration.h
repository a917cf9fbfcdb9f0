#pragma once
// Registers the bitmap-font converters with the font storage manager, in the
// order in which files are offered to them and formats are listed.
class CStorageManager;

void RegisterFontConverters(CStorageManager& manager);
