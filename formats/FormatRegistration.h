#pragma once
// Registers the bitmap-font converters with the font storage manager, in the
// order in which files are offered to them and formats are listed.
class CStorageManager;
class CDocumentStorage;

// The Lumiglyph converter lives above this library; the caller passes it
// (or null) and it is registered in its place after the font project.
void RegisterFontConverters(CStorageManager& manager, CDocumentStorage* lumiglyph = nullptr);
