/*
 * Checks how SetupGlobalVar fills the process-wide GlobalVar from a program path and a start time,
 * which folders it makes on disk, and how the data folder is chosen and seeded. The program paths
 * are made up and, but for the one in /proc, lie in scratch folders, so the results do not depend
 * on where the test binary is. The fixture puts back the global and the environment variable, so
 * one test's paths do not reach the next.
 */
#include "core/base/GlobalVar.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Restores GlobalVar and XDG_DATA_HOME after a test.
class GlobalVarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Saved_ = GlobalVar;
        SavedXdg_ = qgetenv("XDG_DATA_HOME");
        // qgetenv gives an empty array for an unset variable as well as for an empty one, so
        // TearDown needs this flag to choose between setting and unsetting.
        HadXdg_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    }
    void TearDown() override
    {
        GlobalVar = Saved_;
        if (HadXdg_)
            qputenv("XDG_DATA_HOME", SavedXdg_);
        else
            qunsetenv("XDG_DATA_HOME");
    }

private:
    TGlobalVar Saved_;
    QByteArray SavedXdg_;
    bool HadXdg_ = false;
};

} // namespace

TEST_F(GlobalVarTest, FillsTitleVersionAndTheFoldersBesideTheProgram)
{
    testsupport::ScratchDir scratch;
    const QString bin = scratch.file("bin");
    QDir().mkpath(bin);
    // The start time names the run's cache folder, year first and two digits per part: 13 December
    // 2026, 08:10:05 becomes 20261213081005.
    const QDateTime start(QDate(2026, 12, 13), QTime(8, 10, 5));
    ASSERT_TRUE(SetupGlobalVar(bin + "/veldmark", start));

    EXPECT_EQ(GlobalVar.Title, "Veldmark ®");
    EXPECT_EQ(GlobalVar.Version, "1.15.220300");
    EXPECT_EQ(MainCaption(), "Veldmark ® v1.15.220300");
    const TSettings& s = GlobalVar.Settings;
    EXPECT_EQ(s.AppDir, bin);
    EXPECT_EQ(s.IniFile, bin + "/veldmark.ini");
    EXPECT_EQ(s.IniFile2, s.IniFile);
    EXPECT_EQ(s.ObjsDir, bin + "/Objs");
    EXPECT_EQ(s.TmpDir, bin + "/Tmp");
    EXPECT_EQ(s.CacheDir, bin + "/Cashe/20261213081005");
    for (const QString& dir : {s.ObjsDir, s.ObjsDir + "/Temp", s.ObjsDir + "/History", s.TmpDir, s.CacheDir})
        EXPECT_TRUE(QFileInfo(dir).isDir()) << qPrintable(dir);
    // The settings file is only named, never created here.
    EXPECT_FALSE(QFileInfo::exists(s.IniFile));
}

TEST_F(GlobalVarTest, SettingsFileIsNamedAfterTheProgramWithoutItsExtension)
{
    testsupport::ScratchDir scratch;
    // Only the last extension is cut: veld.mark.exe becomes veld.mark and then veld.mark.ini.
    ASSERT_TRUE(SetupGlobalVar(scratch.file("veld.mark.exe")));
    EXPECT_EQ(GlobalVar.Settings.IniFile, scratch.path() + "/veld.mark.ini");
    EXPECT_FALSE(GlobalVar.Settings.AppDir.endsWith('/'));
}

TEST_F(GlobalVarTest, AProgramFolderThatCannotBeWrittenMovesTheDataUnderXdgDataHome)
{
    testsupport::ScratchDir scratch;
    // Has to be set before the calls below, which read it to find the replacement folder.
    qputenv("XDG_DATA_HOME", scratch.path().toLocal8Bit());
    // Nobody, not even root, creates files in /proc.
    EXPECT_EQ(RunDataFolder("/proc"), scratch.path() + "/veldmark");
    ASSERT_TRUE(SetupGlobalVar("/proc/veldmark", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))));
    const TSettings& s = GlobalVar.Settings;
    EXPECT_EQ(s.AppDir, scratch.path() + "/veldmark");
    EXPECT_EQ(s.IniFile, scratch.path() + "/veldmark/veldmark.ini");
    EXPECT_TRUE(QFileInfo(s.CacheDir).isDir());
    EXPECT_TRUE(s.CacheDir.endsWith("/Cashe/20260102030405"));
    EXPECT_TRUE(QFileInfo(s.ObjsDir + "/History").isDir());
}

TEST_F(GlobalVarTest, SeedingCopiesOnlyWhatTheDataFolderLacks)
{
    testsupport::ScratchDir scratch;
    const QString from = scratch.file("share");
    const QString to = scratch.file("data");
    testsupport::writeBytes(from + "/settings.dat", "installed");
    testsupport::writeBytes(from + "/Objs/list.txt", "objects");
    // settings.dat lies on both sides with different bytes, so an overwriting copy would show.
    // Objs/list.txt is missing from the target together with its folder, so seeding has to create
    // that folder too.
    testsupport::writeBytes(to + "/settings.dat", "user's own");
    SeedDataFolder(from, to);
    EXPECT_EQ(testsupport::readBytes(to + "/settings.dat"), "user's own");
    EXPECT_EQ(testsupport::readBytes(to + "/Objs/list.txt"), "objects");
}

TEST_F(GlobalVarTest, AFolderThatCannotBeCreatedIsReported)
{
    testsupport::ScratchDir scratch;
    // A file where the Objs folder should be.
    testsupport::writeBytes(scratch.file("Objs"), "x");
    EXPECT_FALSE(SetupGlobalVar(scratch.file("veldmark")));
    EXPECT_TRUE(QFileInfo(GlobalVar.Settings.TmpDir).isDir()) << "the other folders are still made";
}
