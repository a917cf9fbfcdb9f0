#pragma once
// File > Open Installed and File > Import > Outline Font: an installed face,
// or a font open in the outline editor, made into bitmap fonts at the sizes
// and depth the dialog asks for, then opened in windows or a new project.
#include <memory>
#include <vector>

class CBmpFont;
class CPixmarque;

void OnOpenInstalledFont(CPixmarque& app);
void OnImportOutlineFont(CPixmarque& app);
// Opens each font in a window of its own, or, as one project, puts them into
// a new project named after the first font's family (each in a window when
// the project is cancelled).
void PlaceImportedFonts(CPixmarque& app, std::vector<std::unique_ptr<CBmpFont>> fonts, bool asProject);
