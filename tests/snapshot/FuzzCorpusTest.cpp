// The corpus of the loaders' request fuzz target replayed in every test run: a request read, checked
// and, when it passes, made into the Google loader's page.
#include "common/FuzzReplay.h"

#include <gtest/gtest.h>

extern "C" int FuzzInput_loader_request(const uint8_t* Data, size_t Size);

TEST(LoaderCorpus, TheRequestTargetsInputsReplay)
{
    testsupport::replayFuzzCorpus({"loader_request", FuzzInput_loader_request});
}
