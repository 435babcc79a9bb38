// The blank picket line reader (see PicketLineCheck.h for what it promises).
#include "PicketLineCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return CheckPicketLine(data, size, TPicketFileKind::Txt);
}
