// Jobs that end before any office answers: a missing file, a missing office program.
#include "core/base/Messages.h"
#include "core/gui/OfficeJobs.h"
#include "core/gui/TFormWait.h"
#include "platform/RecordingMessageService.h"
#include "platform/office/OfficeConnection.h"

#include "common/OfficeTestServer.h"
#include "common/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using platform::MessageKind;
using platform::RecordingMessageService;

namespace {

// Every job here meets an office program that is not there, or a script standing in for it
// that leaves a marker when started.
class JobSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SilentMode = false;
        Marker = Dir.file("started");
        Script = Dir.file("office.sh");
        // The script's one action is to create Marker, so the file's existence proves that the
        // program was started. The single quotes keep a path with spaces in one piece.
        ASSERT_TRUE(testsupport::writeBytes(Script, ("#!/bin/sh\ntouch '" + Marker + "'\n").toUtf8()));
        // The script is started as a program, which needs the execute permission.
        QFile::setPermissions(Script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        platform::office::OfficeSettings s;
        // A pipe nobody listens on, so that an office already running on the machine cannot answer
        // the job.
        s.PipeName = testsupport::UnusedOfficePipe();
        s.Program = Script;
        s.StartTimeoutMs = 3000;
        Scope = std::make_unique<platform::office::ScopedOfficeSettings>(s);
    }
    void TearDown() override
    {
        // SetUp does not create the window here, so the pointer can still be null when a test ends
        // before any job.
        if (FormWait)
            FormWait->hide();
    }
    // Changes the program alone: the pipe name and timeout from SetUp stay in force because the
    // current settings are read first and written back.
    void UseProgram(const QString& Program)
    {
        auto s = platform::office::CurrentOfficeSettings();
        s.Program = Program;
        platform::office::SetOfficeSettings(s);
    }
    // Members are destroyed in reverse order, so Dir outlives Scope, whose settings name a script
    // inside it.
    testsupport::ScratchDir Dir;
    QString Marker;
    QString Script;
    // A pointer because the settings are known only once SetUp has written the script; as a member
    // it lasts until the test object is destroyed.
    std::unique_ptr<platform::office::ScopedOfficeSettings> Scope;
    RecordingMessageService Rec;
};

} // namespace

TEST_F(JobSettingsTest, AMissingFileIsReportedBeforeAnyOfficeStarts)
{
    // The subfolder is not created either. Both jobs get this same .odt path, so the expected
    // caption depends on the function called and not on the file's extension.
    const QString missing = Dir.file("нет/отчёт.odt");
    const struct {
        const char* What;
        std::function<void(bool&)> Start;
        QString Caption;
    } jobs[] = {
        {"document job",
         [&](bool& Ran) {
             StartDocumentJob(
                 missing, [&Ran](TOOWriter&, TMessages&) { Ran = true; }, "Выполнено.");
         },
         "Word"},
        {"workbook job",
         [&](bool& Ran) {
             StartWorkbookJob(
                 missing, [&Ran](TOOCalc*, TMessages&) { Ran = true; }, "Выполнено.");
         },
         "Excel"},
    };
    for (const auto& j : jobs) {
        SCOPED_TRACE(j.What);
        Rec.Clear();
        bool ran = false;
        // The checks follow directly, so the start function has to return after the job has ended
        // and its message was shown.
        j.Start(ran);
        EXPECT_FALSE(ran);
        ASSERT_EQ(Rec.Shown.size(), 1);
        EXPECT_EQ(Rec.Shown.first().Kind, MessageKind::Error);
        EXPECT_EQ(Rec.Shown.first().Caption, j.Caption);
        // The usual error layout: the message for the user, "\r", then the failed condition with
        // the full path.
        EXPECT_EQ(Rec.Shown.first().Text, "Файл не найден.\rnot FileExists(" + missing + ")");
        EXPECT_FALSE(QFileInfo::exists(Marker)) << "no office program was started";
    }
}

TEST_F(JobSettingsTest, AMissingOfficeProgramNamesTheProgramsThatAreMissing)
{
    // The folder does not exist, so starting the program itself fails and the script from SetUp is
    // not used.
    UseProgram(Dir.file("нет/soffice"));
    const struct {
        const char* What;
        std::function<void(bool&)> Start;
        QString Caption;
        QString Text;
    } jobs[] = {
        {"document job",
         [](bool& Ran) {
             // An empty file name passes the missing-file check, which lets the job get as far as
             // connecting to the office.
             StartDocumentJob(
                 {}, [&Ran](TOOWriter&, TMessages&) { Ran = true; }, "Выполнено.");
         },
         "Word", "Microsoft Word или OpenOffice не установлен.\rCant connect to TOOWriter."},
        {"workbook job",
         [](bool& Ran) {
             StartWorkbookJob(
                 {}, [&Ran](TOOCalc*, TMessages&) { Ran = true; }, "Выполнено.");
         },
         "Excel", "Microsoft Excel или OpenOffice не установлен.\rCant connect to TOOCalc."},
    };
    for (const auto& j : jobs) {
        SCOPED_TRACE(j.What);
        Rec.Clear();
        bool ran = false;
        j.Start(ran);
        EXPECT_FALSE(ran);
        ASSERT_EQ(Rec.Shown.size(), 1);
        EXPECT_EQ(Rec.Shown.first().Caption, j.Caption);
        EXPECT_EQ(Rec.Shown.first().Text, j.Text);
        // Error holds the part before "\r", here "Microsoft Word или OpenOffice не установлен.";
        // the connection detail is kept apart from it.
        EXPECT_EQ(FormWait->Error, j.Text.section('\r', 0, 0));
    }
}

TEST_F(JobSettingsTest, AnOfficeProgramThatNeverAnswersEndsTheWaitSoonAfterItExits)
{
    // The stand-in starts and ends at once without listening: the job gives up a few seconds
    // after that, long before the office's start timeout.
    auto s = platform::office::CurrentOfficeSettings();
    // Twice the 30000 ms allowed below, so a job that sat out the whole start timeout would fail
    // the elapsed-time check.
    s.StartTimeoutMs = 60000;
    platform::office::SetOfficeSettings(s);
    QElapsedTimer clock;
    clock.start();
    // The empty callback is never reached, because no connection is made. Program is still the
    // script from SetUp.
    StartDocumentJob({}, {}, QString());
    EXPECT_TRUE(QFileInfo::exists(Marker)) << "the office program was started";
    EXPECT_LT(clock.elapsed(), 30000);
    ASSERT_EQ(Rec.Shown.size(), 1);
    EXPECT_EQ(Rec.Shown.first().Text,
              "Microsoft Word или OpenOffice не установлен.\rCant connect to TOOWriter.");
}

TEST(JobSettingsFile, OfficeProgramAndHeadlessComeFromTheInterfaceSection)
{
    testsupport::ScratchDir dir;
    // Built from the settings in force before the loop starts overwriting the global ones.
    const platform::office::ScopedOfficeSettings keep(platform::office::CurrentOfficeSettings());
    // -1 counts as true, while a word such as "нет" or a missing key gives false. Without
    // OfficeProgram in [INTERFACE] the program is "soffice"; the same key under [DEFAULTS] is
    // ignored, so "/x" does not appear.
    const struct {
        const char* Ini;
        QString Program;
        bool Headless;
    } cases[] = {
        {"[INTERFACE]\r\nOfficeProgram=/opt/lo/program/soffice\r\nOfficeHeadless=-1\r\n",
         "/opt/lo/program/soffice", true},
        {"[INTERFACE]\r\nOfficeHeadless=нет\r\n", "soffice", false},
        {"[DEFAULTS]\r\nOfficeProgram=/x\r\n", "soffice", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ini);
        // Back to defaults before each load; otherwise "/opt/lo/program/soffice" from the first
        // case could pass into the next, which names no program.
        platform::office::SetOfficeSettings({});
        const QString ini = dir.file("veldmark.ini");
        ASSERT_TRUE(testsupport::writeBytes(ini, c.Ini));
        LoadOfficeSettings(ini);
        EXPECT_EQ(platform::office::CurrentOfficeSettings().Program, c.Program);
        EXPECT_EQ(platform::office::CurrentOfficeSettings().Headless, c.Headless);
    }
}
