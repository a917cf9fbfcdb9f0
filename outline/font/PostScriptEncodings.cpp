// The three encodings a PostScript interpreter knows by name, as slot names
// (null for .notdef): StandardEncoding, ISOLatin1Encoding and SymbolEncoding.
#include "outline/font/PostScriptEncodings.h"

namespace
{

// Indexed by character code, so position is meaning: code 32 is "space", 65 is "A", 161 is
// "exclamdown". A name dropped from the middle would still compile, because the missing tail entry
// is filled with null, but every later code would then draw the wrong glyph. Codes 39 and 96 hold
// the curly "quoteright" and "quoteleft", not the straight "quotesingle", which sits at 169. Code
// 45 is "hyphen" here, while the other two tables have "minus" there. Gaps such as 176, 181 and
// 190 are real empty slots and hold their neighbours in place.
const char* const kStandard[256] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "space", "exclam", "quotedbl",
    "numbersign", "dollar", "percent", "ampersand", "quoteright", "parenleft", "parenright", "asterisk", "plus",
    "comma", "hyphen", "period", "slash", "zero", "one", "two", "three", "four", "five", "six", "seven", "eight",
    "nine", "colon", "semicolon", "less", "equal", "greater", "question", "at", "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft",
    "backslash", "bracketright", "asciicircum", "underscore", "quoteleft", "a", "b", "c", "d", "e", "f", "g", "h",
    "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "braceleft", "bar",
    "braceright", "asciitilde", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, "exclamdown", "cent", "sterling", "fraction", "yen", "florin", "section", "currency", "quotesingle",
    "quotedblleft", "guillemotleft", "guilsinglleft", "guilsinglright", "fi", "fl", nullptr, "endash", "dagger",
    "daggerdbl", "periodcentered", nullptr, "paragraph", "bullet", "quotesinglbase", "quotedblbase", "quotedblright",
    "guillemotright", "ellipsis", "perthousand", nullptr, "questiondown", nullptr, "grave", "acute", "circumflex",
    "tilde", "macron", "breve", "dotaccent", "dieresis", nullptr, "ring", "cedilla", nullptr, "hungarumlaut",
    "ogonek", "caron", "emdash", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "AE", nullptr, "ordfeminine", nullptr, nullptr,
    nullptr, nullptr, "Lslash", "Oslash", "OE", "ordmasculine", nullptr, nullptr, nullptr, nullptr, nullptr, "ae",
    nullptr, nullptr, nullptr, "dotlessi", nullptr, nullptr, "lslash", "oslash", "oe", "germandbls", nullptr, nullptr,
    nullptr, nullptr,
};

// From 161 up this follows the Latin-1 layout, while 144 to 159 hold "dotlessi" and the loose
// accents, with 153 and 156 empty. Some names occur twice: "space" at 32 and 160, "acute" at 146
// and 180, "macron" at 149 and 175, "dieresis" at 152 and 168, "cedilla" at 155 and 184. A search
// from name to code must therefore choose which slot it wants, whereas code to name has one
// answer. Code 45 is "minus" and "hyphen" is at 173, so text using the ordinary dash key asks the
// font for its minus glyph.
const char* const kISOLatin1[256] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "space", "exclam", "quotedbl",
    "numbersign", "dollar", "percent", "ampersand", "quoteright", "parenleft", "parenright", "asterisk", "plus",
    "comma", "minus", "period", "slash", "zero", "one", "two", "three", "four", "five", "six", "seven", "eight",
    "nine", "colon", "semicolon", "less", "equal", "greater", "question", "at", "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft",
    "backslash", "bracketright", "asciicircum", "underscore", "quoteleft", "a", "b", "c", "d", "e", "f", "g", "h",
    "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "braceleft", "bar",
    "braceright", "asciitilde", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "dotlessi", "grave", "acute",
    "circumflex", "tilde", "macron", "breve", "dotaccent", "dieresis", nullptr, "ring", "cedilla", nullptr,
    "hungarumlaut", "ogonek", "caron", "space", "exclamdown", "cent", "sterling", "currency", "yen", "brokenbar",
    "section", "dieresis", "copyright", "ordfeminine", "guillemotleft", "logicalnot", "hyphen", "registered",
    "macron", "degree", "plusminus", "twosuperior", "threesuperior", "acute", "mu", "paragraph", "periodcentered",
    "cedilla", "onesuperior", "ordmasculine", "guillemotright", "onequarter", "onehalf", "threequarters",
    "questiondown", "Agrave", "Aacute", "Acircumflex", "Atilde", "Adieresis", "Aring", "AE", "Ccedilla", "Egrave",
    "Eacute", "Ecircumflex", "Edieresis", "Igrave", "Iacute", "Icircumflex", "Idieresis", "Eth", "Ntilde", "Ograve",
    "Oacute", "Ocircumflex", "Otilde", "Odieresis", "multiply", "Oslash", "Ugrave", "Uacute", "Ucircumflex",
    "Udieresis", "Yacute", "Thorn", "germandbls", "agrave", "aacute", "acircumflex", "atilde", "adieresis", "aring",
    "ae", "ccedilla", "egrave", "eacute", "ecircumflex", "edieresis", "igrave", "iacute", "icircumflex", "idieresis",
    "eth", "ntilde", "ograve", "oacute", "ocircumflex", "otilde", "odieresis", "divide", "oslash", "ugrave", "uacute",
    "ucircumflex", "udieresis", "yacute", "thorn", "ydieresis",
};

// The Greek letters sit on Latin letter codes by likeness of sound or shape, not in Greek
// alphabetical order: 65 is "Alpha", 66 "Beta", 67 "Chi", 68 "Delta". Variant forms fill the codes
// left over: "theta1" at 74, "sigma1" at 86, "phi1" at 106 and "omega1" at 118. Names are
// case-sensitive, since "Alpha" at 65 and "alpha" at 97 are different glyphs. Code 160 is "Euro",
// and slots 240 and 255 are empty. The null at 240 keeps "angleright" at 241 and the bracket
// pieces after it on their codes.
const char* const kSymbol[256] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "space", "exclam", "universal",
    "numbersign", "existential", "percent", "ampersand", "suchthat", "parenleft", "parenright", "asteriskmath",
    "plus", "comma", "minus", "period", "slash", "zero", "one", "two", "three", "four", "five", "six", "seven",
    "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question", "congruent", "Alpha", "Beta",
    "Chi", "Delta", "Epsilon", "Phi", "Gamma", "Eta", "Iota", "theta1", "Kappa", "Lambda", "Mu", "Nu", "Omicron",
    "Pi", "Theta", "Rho", "Sigma", "Tau", "Upsilon", "sigma1", "Omega", "Xi", "Psi", "Zeta", "bracketleft",
    "therefore", "bracketright", "perpendicular", "underscore", "radicalex", "alpha", "beta", "chi", "delta",
    "epsilon", "phi", "gamma", "eta", "iota", "phi1", "kappa", "lambda", "mu", "nu", "omicron", "pi", "theta", "rho",
    "sigma", "tau", "upsilon", "omega1", "omega", "xi", "psi", "zeta", "braceleft", "bar", "braceright", "similar",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Euro", "Upsilon1", "minute",
    "lessequal", "fraction", "infinity", "florin", "club", "diamond", "heart", "spade", "arrowboth", "arrowleft",
    "arrowup", "arrowright", "arrowdown", "degree", "plusminus", "second", "greaterequal", "multiply", "proportional",
    "partialdiff", "bullet", "divide", "notequal", "equivalence", "approxequal", "ellipsis", "arrowvertex",
    "arrowhorizex", "carriagereturn", "aleph", "Ifraktur", "Rfraktur", "weierstrass", "circlemultiply", "circleplus",
    "emptyset", "intersection", "union", "propersuperset", "reflexsuperset", "notsubset", "propersubset",
    "reflexsubset", "element", "notelement", "angle", "gradient", "registerserif", "copyrightserif", "trademarkserif",
    "product", "radical", "dotmath", "logicalnot", "logicaland", "logicalor", "arrowdblboth", "arrowdblleft",
    "arrowdblup", "arrowdblright", "arrowdbldown", "lozenge", "angleleft", "registersans", "copyrightsans",
    "trademarksans", "summation", "parenlefttp", "parenleftex", "parenleftbt", "bracketlefttp", "bracketleftex",
    "bracketleftbt", "bracelefttp", "braceleftmid", "braceleftbt", "braceex", nullptr, "angleright", "integral",
    "integraltp", "integralex", "integralbt", "parenrighttp", "parenrightex", "parenrightbt", "bracketrighttp",
    "bracketrightex", "bracketrightbt", "bracerighttp", "bracerightmid", "bracerightbt", nullptr,
};

} // namespace

// The result points at a table with static storage, so it stays valid for the whole run and must
// not be freed or written to. A caller indexes it with a code from 0 to 255, masking or widening a
// signed char first, and has to test the entry for null before using it as a string.
const char* const* PostScriptEncodingNames(PostScriptEncoding which)
{
    // There is no default label, so compilers that check switches over enumerations can report an
    // enumerator added without its table.
    switch (which) {
    case PostScriptEncoding::kStandard: return kStandard;
    case PostScriptEncoding::kISOLatin1: return kISOLatin1;
    case PostScriptEncoding::kSymbol: return kSymbol;
    }
    // Reached when the value is none of the three enumerators, for instance a number read from a
    // file and cast to the enumeration. Null here means no table at all, unlike a null entry
    // inside a table, so a caller passing such values must test the pointer before indexing.
    return nullptr;
}
