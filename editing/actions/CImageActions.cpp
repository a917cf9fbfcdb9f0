#include "editing/actions/CImageActions.h"

std::unique_ptr<CImageAction> MakeImageAction(UINT /*commandId*/, CImageActionTarget& /*target*/)
{
    return nullptr;
}
