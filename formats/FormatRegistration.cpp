#include "formats/FormatRegistration.h"

#include "core/CStorageManager.h"
#include "formats/CABFConverter.h"
#include "formats/CAFPConverter.h"
#include "formats/CBDFConverter.h"
#include "formats/CFNTConverter.h"
#include "formats/CFONConverter.h"
#include "formats/CKVTmplConverter.h"
#include "formats/CKVTmplNewConverter.h"
#include "formats/CNFNTPalmMultiConverter.h"
#include "formats/CPCFConverter.h"
#include "formats/CPQBConverter.h"
#include "formats/CProjectConverter.h"
#include "formats/CSFPConverter.h"
#include "formats/CTTFConverter.h"
#include "formats/CType1Converter.h"
#include "formats/OutlineFontServices.h"

void RegisterFontConverters(CStorageManager& manager, CDocumentStorage* lumiglyph)
{
    // One line per converter, in this order: native binary font, BDF, font
    // project, Lumiglyph (when given), bitmap TrueType, FNT, FON, SFP, Palm OS,
    // AFP, ABF, PCF, the newer and the older glyph templates, Type 1 PFB and
    // PFA. The order is that of probing and of the file dialogs' filter lists.
    manager.AddStorage(new CPQBConverter);
    manager.AddStorage(new CBDFConverter);
    manager.AddStorage(new CProjectConverter);
    manager.AddStorage(lumiglyph);
    manager.AddStorage(new CTTFConverter);
    manager.AddStorage(new CFNTConverter);
    manager.AddStorage(new CFONConverter);
    manager.AddStorage(new CSFPConverter);
    manager.AddStorage(new CNFNTPalmMultiConverter);
    manager.AddStorage(new CAFPConverter);
    manager.AddStorage(new CABFConverter);
    manager.AddStorage(new CPCFConverter);
    manager.AddStorage(new CKVTmplNewConverter);
    manager.AddStorage(new CKVTmplConverter);
    manager.AddStorage(new CType1Converter(true));
    manager.AddStorage(new CType1Converter(false));
    InstallOutlineFontServices();
}
