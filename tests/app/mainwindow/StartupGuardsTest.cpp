/*
 * Checks what is decided before the program starts: whether a printer is available and whether an
 * update is announced. CheckForUpdates takes the update folder and a version from settings.dat,
 * compares that version with the .nfo file names in the folder, and asks one question if a newer
 * one is there; the answer decides between going on and ending for the updater. The fixture gives
 * each test its own folders and records the questions instead of showing them.
 */
#include "app/mainwindow/StartupGuards.h"
#include "common/TestSupport.h"
#include "common/WidgetInput.h"
#include "core/base/Files.h"
#include "platform/RecordingMessageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using platform::MessageKind;

TEST(StartupGuards, VersionsCompareFieldByFieldAsNumbers)
{
    const struct {
        const char* A;
        const char* B;
        int Expected;
    } cases[] = {
        {"1.9", "1.15", -1}, // numbers, not texts
        {"1.15.220300", "1.15.230100", -1},
        {"1.15.220300", "1.15.220300", 0},
        {"1.15.220300", "1.14.999999", 1},
        {"1.15", "1.15.0", 0}, // a missing field counts as 0
        {"2", "1.99.99", 1},
        {"0", "0.0.1", -1},
        {"1.15.220300", "11.5.220300", -1}, // removing the points would call these equal
    };
    for (const auto& c : cases) {
        // The result is empty for a text that is no version, so both are checked before they are
        // dereferenced.
        const auto a = ParseVersion(c.A);
        const auto b = ParseVersion(c.B);
        ASSERT_TRUE(a && b) << c.A << " " << c.B;
        EXPECT_EQ(CompareVersions(*a, *b), c.Expected) << c.A << " vs " << c.B;
    }
    // Empty fields, signs, spaces and letters are refused, and so is the last number, which is too
    // large for a signed 64-bit integer.
    for (const char* bad : {"", "readme", "1..2", "1.2a", ".1", "1.", "-1", "1 .2", "12345678901234567890"})
        EXPECT_FALSE(ParseVersion(bad)) << bad;
}

TEST(StartupGuards, QtsPdfPrinterLetsAMachineWithoutPrintersStart)
{
    platform::RecordingMessageService messages;
    EXPECT_TRUE(CheckPrinterInstalled());
    EXPECT_TRUE(messages.Shown.isEmpty());
}

namespace {

// SetUp leaves the program folder without settings.dat, so a test that has not called Settings
// covers the missing file.
class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        Program = Scratch.file("program");
        Source = Scratch.file("updates");
        QDir().mkpath(Program);
        QDir().mkpath(Source);
    }
    void Settings(const QString& ServerPath, const QString& Version)
    {
        testsupport::writeBytes(
            Program + "/settings.dat",
            ("[UPDATE]\r\nServerPath=" + ServerPath + "\r\nVersion=" + Version + "\r\n").toUtf8());
    }
    // The file is empty because its name alone carries the version.
    void Announce(const QString& Name) { testsupport::writeBytes(Source + "/" + Name, ""); }
    // Counts over the whole test, so a later check includes the questions of earlier calls.
    int Questions() const { return Messages.OfKind(MessageKind::Question).size(); }

    testsupport::ScratchDir Scratch;
    platform::RecordingMessageService Messages;
    QString Program;
    QString Source;
};

} // namespace

TEST_F(UpdateCheck, AsksOnlyWhenANewerVersionIsAnnounced)
{
    Settings(Source, "1.15.220300");
    Announce("1.15.220300.nfo");
    Announce("1.14.999999.nfo");
    Announce("notes.nfo"); // not a version: ignored
    Announce("1.99.txt");  // not an announcement
    EXPECT_EQ(CheckForUpdates(Program), TUpdateDecision::Continue);
    EXPECT_EQ(Questions(), 0);

    Announce("1.15.230100.nfo");
    Announce("1.16.NFO");
    // The answer is set beforehand, since the question is asked and answered inside the call.
    Messages.Answer(platform::MessageButton::Cancel);
    EXPECT_EQ(CheckForUpdates(Program), TUpdateDecision::Continue) << "Cancel lets the program start";
    ASSERT_EQ(Questions(), 1) << "two newer announcements, one question";
    const auto question = Messages.OfKind(MessageKind::Question).first();
    EXPECT_EQ(question.Text, "Доступны обновления программы. Установить их сейчас?");
    EXPECT_EQ(question.Buttons, platform::MessageButton::Yes | platform::MessageButton::Cancel);
}

TEST_F(UpdateCheck, NumbersNotTextsDecideWhatIsNewer)
{
    // Compared as texts, 1.9 would come after 1.15 and raise a question; as numbers, 9 is less
    // than 15.
    Settings(Source, "1.15");
    Announce("1.9.nfo");
    EXPECT_EQ(CheckForUpdates(Program), TUpdateDecision::Continue);
    EXPECT_EQ(Questions(), 0);
}

TEST_F(UpdateCheck, NoSourceMeansNoCheck)
{
    Announce("9.9.nfo");
    EXPECT_EQ(CheckForUpdates(Program), TUpdateDecision::Continue) << "no settings.dat";
    // With version 0 an announcement that was found would count as newer, so silence here comes
    // from the empty or missing source folder.
    Settings("", "0");
    EXPECT_EQ(CheckForUpdates(Program), TUpdateDecision::Continue);
    Settings(Scratch.file("missing"), "0");
    EXPECT_EQ(CheckForUpdates(Program), TUpdateDecision::Continue);
    EXPECT_EQ(Questions(), 0);
}

TEST_F(UpdateCheck, YesStartsTheUpdatersThatExistAndEndsTheProgram)
{
    // The updater is a small script in a folder beside the test program, where programs may run (the
    // system's temporary folder may forbid it).
    testsupport::ScratchDir programs(QCoreApplication::applicationDirPath() + "/scratch");
    // Replaces the program folder from SetUp; the announcements stay in Source.
    Program = programs.file("program");
    QDir().mkpath(Program);
    Settings(Source, "1.0");
    Announce("1.1.nfo");
    // The script writes this file, which is how the test sees that it really ran.
    const QString marker = Scratch.file("updater-ran");
    testsupport::writeBytes(Program + "/ombrelupd.exe",
                            ("#!/bin/sh\necho ran > '" + marker + "'\n").toUtf8());
    // The script needs the execute right to be started, and the read right for the shell to read
    // it.
    QFile::setPermissions(Program + "/ombrelupd.exe", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Messages.Answer(platform::MessageButton::Yes);
    EXPECT_EQ(CheckForUpdates(Program), TUpdateDecision::StartUpdater);
    // The updater is started without waiting for it.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::readBytes(marker) == "ran\n"; }, 20000));
}

TEST_F(UpdateCheck, YesWithoutUpdatersEndsTheProgramAllTheSame)
{
    Settings(Source, "0");
    Announce("0.1.nfo");
    Messages.Answer(platform::MessageButton::Yes);
    // The folder holds only settings.dat, so there is nothing to start: the decision follows the
    // answer, not the launch.
    EXPECT_EQ(CheckForUpdates(Program), TUpdateDecision::StartUpdater);
}
