#pragma once
// The fonts the program gives the toolkit's font engine, which has none of
// the import's limits: a named family only when its installed faces pass
// the installed-face check, and never merged with other installed faces
// (a character the face lacks shows as its missing-glyph box, not in a face
// nobody checked).
#include <string>

#include <QFont>

// The font keeps to its own face.
void KeepToOwnFace(QFont& font);
// The toolkit's font of the family (DrawableFamily: the family when its
// faces pass the check, for a name no face gives the family that takes its
// place), else the toolkit's own font; kept to its own face.
QFont ToolkitFontOfFamily(const std::string& family);
// Keeps the application's font, and so every widget's that does not name
// another, to its own face, in a family that passes the check.
void KeepApplicationFontToOwnFace();
