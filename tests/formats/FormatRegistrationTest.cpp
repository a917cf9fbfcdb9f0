// The font converters are registered in the order that probing and the
// file dialogs' filter lists follow.
#include <gtest/gtest.h>

#include <typeinfo>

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
#include "formats/FormatRegistration.h"

// Fills a fresh storage manager through the registration call, then walks its storages by index
// and compares each one's runtime class with a fixed table, so adding, dropping or moving a
// converter means editing that table too.
TEST(FormatRegistration, ConvertersComeInTheirOrder)
{
    CStorageManager manager;
    RegisterFontConverters(manager);
    // CType1Converter fills the last two places, 13 and 14, so two storages of that class must be
    // registered; comparing classes does not tell them apart.
    const std::type_info* expected[] = {
        &typeid(CPQBConverter), &typeid(CBDFConverter),           &typeid(CProjectConverter),
        &typeid(CTTFConverter), &typeid(CFNTConverter),           &typeid(CFONConverter),
        &typeid(CSFPConverter), &typeid(CNFNTPalmMultiConverter), &typeid(CAFPConverter),
        &typeid(CABFConverter), &typeid(CPCFConverter),           &typeid(CKVTmplNewConverter),
        &typeid(CKVTmplConverter), &typeid(CType1Converter),   &typeid(CType1Converter),
    };
    // Must stop the test on a mismatch: the loop runs to the manager's count, and a 16th storage
    // would index past the 15 entries.
    ASSERT_EQ(manager.GetCount(), static_cast<int32_t>(std::size(expected)));
    for (int32_t i = 0; i < manager.GetCount(); ++i)
    {
        CDocumentStorage* storage = manager.GetStorage(i);
        ASSERT_NE(storage, nullptr);
        // Dereferencing gives the object's dynamic class, not CDocumentStorage. A mismatch does
        // not end the loop, so one run reports every misplaced position.
        EXPECT_EQ(typeid(*storage), *expected[i]) << "position " << i << ": " << storage->GetFormatName();
    }
}
