// The exchange library's settings, read by its start routine from the program's settings file.
#include "exchange/dmf/file/DmfSettings.h"
#include "app/mainwindow/MainWindowHooks.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "common/TestSupport.h"
#include "common/ValueScope.h"
#include "core/base/GlobalVar.h"
#include "exchange/InstallExchange.h"
#include "exchange/dmf/commands/DmfRunValues.h"
#include "exchange/dmf/library/TDMFLibrary.h"

#include <gtest/gtest.h>

TEST(DmfSettings, StartReadsTheUnpackingCap)
{
    testsupport::ScratchDir dir;
    // The start installs the DMF commands too: the hooks go back afterwards.
    TMainWindowHooksScope mainHooks;
    TMapWindowHooksScope mapHooks;
    ValueScope ini(GlobalVar.Settings.IniFile, dir.file(QStringLiteral("veldmark.ini")));
    // The cap starts at 5, a number that stands in none of the file texts below, so a start that
    // never set it would not pass for one that read the file.
    ValueScope cap(DmfMaxUnpackedSize, qint64(5));
    // The rows share one file and one cap and run in this order. The -1 and "lots" rows follow
    // 4096, so they pass only if the start puts the default back instead of keeping the last good
    // value.
    const std::pair<const char*, qint64> cases[] = {
        {"", DmfDefaultMaxUnpackedSize},
        {"[DEFAULTS]\r\nDMFMaxUnpackedSize=1048576\r\n", 1048576},
        {"[DEFAULTS]\r\nDMFMaxUnpackedSize= 4096 \r\n", 4096},
        {"[DEFAULTS]\r\nDMFMaxUnpackedSize=-1\r\n", DmfDefaultMaxUnpackedSize},
        {"[DEFAULTS]\r\nDMFMaxUnpackedSize=lots\r\n", DmfDefaultMaxUnpackedSize},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(testsupport::writeBytes(GlobalVar.Settings.IniFile, QByteArray(text)));
        InstallExchange();
        EXPECT_EQ(DmfMaxUnpackedSize, expected);
    }
    EXPECT_TRUE(MainWindowHooks().NewDmfCatalogue && MapWindowHooks().LoadLinkedDmf);
    // The library is a global that none of the scopes above holds, so it is dropped by hand.
    DmfLibrary.reset();
}
