// The corpora of the web maps' fuzz targets replayed in every test run: the WMS server list, a
// server's capabilities, a map definition and the WMS table's references, and a snapshot loader's
// result file.
#include "common/FuzzReplay.h"

#include <gtest/gtest.h>

extern "C" int FuzzInput_wms_server_list(const uint8_t* Data, size_t Size);
extern "C" int FuzzInput_wms_capabilities(const uint8_t* Data, size_t Size);
extern "C" int FuzzInput_wms_definition(const uint8_t* Data, size_t Size);
extern "C" int FuzzInput_wms_table(const uint8_t* Data, size_t Size);
extern "C" int FuzzInput_snapshot_result(const uint8_t* Data, size_t Size);

TEST(WebMapsCorpus, TheTargetsInputsReplay)
{
    for (const testsupport::FuzzTarget& target : {
             testsupport::FuzzTarget{"wms_server_list", FuzzInput_wms_server_list},
             testsupport::FuzzTarget{"wms_capabilities", FuzzInput_wms_capabilities},
             testsupport::FuzzTarget{"wms_definition", FuzzInput_wms_definition},
             testsupport::FuzzTarget{"wms_table", FuzzInput_wms_table},
             testsupport::FuzzTarget{"snapshot_result", FuzzInput_snapshot_result},
         })
        testsupport::replayFuzzCorpus(target);
}
