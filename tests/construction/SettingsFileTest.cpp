// The settings file as a whole, with every folder that keeps keys in it linked: a full file written by
// an earlier version of the program is read and written back byte for byte, and the file the first
// start leaves is the same as that version's.
#include "core/settings/MapGlobal.h"

#include "cadastre/CadastreSettings.h"
#include "construction/ConstructionSettings.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "documents/DocumentSettings.h"
#include "exchange/ExchangeSettings.h"
#include "platform/RecordingMessageService.h"

#include "common/SettingsFileScope.h"
#include "common/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override { settings_.CopyProjectionList(); }
    void TearDown() override
    {
        DoneMapEngine();
        // The next suites start from the start values again.
        SetDefaultMapSettings();
        SetDefaultCadastreSettings();
    }

    // The bytes the program writes, compared with a fixture; VELDMARK_UPDATE_SETTINGS_FIXTURES=1
    // writes the fixture instead (only ever from a version whose file is known to be right).
    void expectFixture(const char* Name)
    {
        const QString fixture = testsupport::sourcePath(QStringLiteral("tests/fixtures/settings/") + Name);
        const QByteArray written = testsupport::readBytes(GlobalVar.Settings.IniFile);
        if (qEnvironmentVariableIntValue("VELDMARK_UPDATE_SETTINGS_FIXTURES") == 1) {
            ASSERT_TRUE(testsupport::writeBytes(fixture, written));
        }
        EXPECT_EQ(written, testsupport::readBytes(fixture)) << Name;
    }

    testsupport::SettingsFileScope settings_;
    platform::RecordingMessageService messages_;
};

} // namespace

TEST_F(SettingsFileTest, TheFirstStartWritesTheSameFileAsBefore)
{
    ASSERT_TRUE(testsupport::writeBytes(GlobalVar.Settings.IniFile, QByteArray()));
    InitMapEngine();
    ASSERT_TRUE(SaveMapSettings()) << LastMessage.toStdString();
    expectFixture("first-start.ini");
}

TEST_F(SettingsFileTest, AFullFileIsReadAndWrittenBackByteForByte)
{
    // Every key holds a value other than its start value; the file also has sections and keys of other
    // parts of the program, blank lines and comments, which stay where they are.
    const QString fixture = testsupport::sourcePath(QStringLiteral("tests/fixtures/settings/full.ini"));
    ASSERT_TRUE(testsupport::writeBytes(GlobalVar.Settings.IniFile, testsupport::readBytes(fixture)));
    InitMapEngine();
    ASSERT_TRUE(SaveMapSettings()) << LastMessage.toStdString();
    EXPECT_EQ(testsupport::readBytes(GlobalVar.Settings.IniFile), testsupport::readBytes(fixture));

    // The values reached the settings of the folders that own them.
    EXPECT_EQ(MapUnit, 1);
    EXPECT_DOUBLE_EQ(CadastreSettings.CadastreFindDublicatesRadius, 0.5);
    EXPECT_FALSE(CadastreNoSaveWork);
    EXPECT_EQ(CadastreSettings.ExportPrecision, QStringLiteral("000"));
    EXPECT_EQ(CadastreSettings.GetSqStrAfter, QStringLiteral("кв.м"));
    EXPECT_EQ(GeoBuildChangeCoordSysDel5FileName, QStringLiteral("/data/перерасчёт.txt"));
    EXPECT_EQ(TifwToTabSrcDir, QStringLiteral("/data/tifw"));
    EXPECT_DOUBLE_EQ(OgranichenieBorderHeights[okVODOOHR], 100);
    EXPECT_FALSE(AdjoinBorderUseDirection);
    EXPECT_TRUE(DMFLabelsNoBuild);
    EXPECT_TRUE(DMFNoError);
}
