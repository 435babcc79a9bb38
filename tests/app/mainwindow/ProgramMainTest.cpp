/*
 * Starts and ends the program inside the test process, in scratch folders, and checks what a start
 * leaves behind: run settings, folders, the main window, the splash texts and the colours offered
 * by the colour dialog. Start fills the global settings and creates the main window; Finish takes
 * the window down and removes the run's cache folder. Both work on process-wide state, so these
 * tests put back what they change. The command line functions are checked without a start, with
 * the folder passed in.
 */
#include "app/mainwindow/ProgramMain.h"
#include "app/mainwindow/TFormMain.h"
#include "common/TestSupport.h"
#include "core/base/GlobalVar.h"
#include "core/gui/TFormDialog.h"
#include "core/gui/UserColors.h"
#include "core/settings/MapGlobal.h"
#include "engine/support/NativeFileName.h"
#include "platform/RecordingMessageService.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>

namespace {
// A fixed time makes the cache folder's name predictable: 2026-12-13 09:30:15 becomes
// 20261213093015.
const QDateTime Start(QDate(2026, 12, 13), QTime(9, 30, 15));
}

TEST(ProgramMain, StartFillsTheRunSettingsAndMakesTheFolders)
{
    testsupport::ScratchDir scratch;
    platform::RecordingMessageService messages;
    // Start moves the process into the program's folder, as checked below; later tests would
    // inherit that folder if it were not put back.
    const QString saved = QDir::currentPath();
    ProgramMain program;
    ASSERT_TRUE(program.Start(scratch.file("veldmark"), {"-noexec"}, Start));
    const TSettings& s = GlobalVar.Settings;
    EXPECT_EQ(s.AppDir, QDir::cleanPath(scratch.path()));
    EXPECT_EQ(s.IniFile, s.AppDir + "/veldmark.ini");
    EXPECT_EQ(s.CacheDir, s.AppDir + "/Cashe/20261213093015");
    for (const QString& dir :
         {s.AppDir + "/Objs", s.AppDir + "/Objs/Temp", s.AppDir + "/Objs/History", s.TmpDir, s.CacheDir})
        EXPECT_TRUE(QFileInfo(dir).isDir()) << dir.toStdString();
    ASSERT_NE(program.MainWindow(), nullptr);
    EXPECT_EQ(program.MainWindow(), FormMain);
    EXPECT_EQ(program.MainWindow()->windowTitle(), "Veldmark ® v1.15.220300");
    EXPECT_EQ(program.MainWindow()->CommandLine, QStringList{"-noexec"});
    EXPECT_EQ(program.SplashTexts(),
              (QStringList{"Подключение к MapX...", "Загрузка форм...",
                           "Чтение шаблонов, стилей и компонент...", "Запуск программы..."}));
    EXPECT_EQ(QDir::cleanPath(QDir::currentPath()), s.AppDir);
    // The default locale must write a decimal point and no group separator, so 1234.5 does not
    // become "1,234.5" or "1234,5".
    EXPECT_EQ(QLocale().decimalPoint(), ".");
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), "1234.5");
    // The shared parameter dialog, empty and owned by the main window.
    ASSERT_NE(FormDialog, nullptr);
    EXPECT_EQ(FormDialog->parent(), FormMain);
    EXPECT_EQ(FormDialog->FieldCount, 0);
    EXPECT_FALSE(FormDialog->isVisible());
    program.Finish();
    // The dialog belongs to the main window, so the global pointer must be null once Finish has
    // taken that window down.
    EXPECT_EQ(FormDialog, nullptr);
    QDir::setCurrent(saved);
}

TEST(ProgramMain, ANormalEndRemovesOnlyThisRunsCacheFolder)
{
    testsupport::ScratchDir scratch;
    platform::RecordingMessageService messages;
    const QString saved = QDir::currentPath();
    // A run of the same second that is still working (it bypassed the single-instance guard).
    ASSERT_TRUE(SetupGlobalVar(scratch.file("veldmark"), Start));
    // Copied now, because the second start below overwrites the global settings.
    const QString other = GlobalVar.Settings.CacheDir;
    testsupport::writeBytes(other + "/working.tab", "copy");

    ProgramMain program;
    ASSERT_TRUE(program.Start(scratch.file("veldmark"), {}, Start));
    const QString mine = GlobalVar.Settings.CacheDir;
    EXPECT_NE(mine, other);
    // The folder for this second is already taken, so the new run gets 20261213093015_2 instead of
    // sharing it.
    EXPECT_EQ(mine, other + "_2");
    testsupport::writeBytes(mine + "/copy.tab", "copy");
    program.Finish();
    EXPECT_FALSE(QFileInfo::exists(mine));
    EXPECT_TRUE(QFileInfo::exists(other + "/working.tab"));
    EXPECT_TRUE(QFileInfo(scratch.file("Cashe")).isDir());
    EXPECT_EQ(FormMain, nullptr);
    QDir::setCurrent(saved);
}

TEST(ProgramMain, CommandLinePathsAreTakenInTheFolderTheProgramStartedFrom)
{
    testsupport::ScratchDir scratch;
    const QString start = scratch.path();
    // Of the two arguments with a leading dash, this one names a file present in the start folder;
    // -noexec names none and must come back unchanged.
    testsupport::writeBytes(scratch.file("-plan.tab"), "x");
    // These bytes are not valid UTF-8, so the name survives only if the conversion to QString can
    // be undone byte for byte.
    const QString raw = FileNameFromNative("\xcf\xeb\xe0\xed.tab");
    // The row with raw must stay last, since the byte check after the loop reads paths.last().
    const struct {
        QString Argument;
        QString Expected;
    } cases[] = {
        {"plan.tab", start + "/plan.tab"},
        {"sub/../plan.tab", start + "/plan.tab"},
        {"../up.tab", QFileInfo(start).absolutePath() + "/up.tab"},
        {"/elsewhere/a.tab", "/elsewhere/a.tab"},
        {"-noexec", "-noexec"},
        {"-plan.tab", start + "/-plan.tab"}, // a file, not an option
        {":plan.tab", start + "/:plan.tab"}, // a file name, not one of Qt's resources
        {":/../plan.tab", start + "/plan.tab"},
        {raw, start + "/" + raw},
    };
    QStringList arguments;
    QStringList expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Argument.toStdString());
        EXPECT_EQ(ProgramMain::CommandLinePaths({c.Argument}, start), QStringList{c.Expected});
        arguments << c.Argument;
        expected << c.Expected;
    }
    // The folder the process happens to be in does not matter.
    const QString saved = QDir::currentPath();
    // Moved elsewhere on purpose: paths resolved against the process's own folder would now differ
    // from the expected ones.
    QDir::setCurrent(QDir::tempPath());
    const QStringList paths = ProgramMain::CommandLinePaths(arguments, start);
    QDir::setCurrent(saved);
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(NativeFileName(paths.last()), QFile::encodeName(start) + "/\xcf\xeb\xe0\xed.tab");

    // A second start hands over every path, there or not; options stay behind.
    EXPECT_EQ(ProgramMain::FilesToHandOver(
                  {"-noexec", scratch.file("a.tab"), scratch.file("missing.tab"), scratch.path()}),
              (QStringList{scratch.file("a.tab"), scratch.file("missing.tab"), scratch.path()}));
}

TEST(ProgramMain, TheSavedCustomColoursAreOfferedFromTheStart)
{
    testsupport::ScratchDir scratch;
    platform::RecordingMessageService messages;
    // Saves the globals when constructed and puts them back in its destructor, so a failed ASSERT
    // restores them too. The map engine is ended first, while the test's settings are still in
    // place.
    struct Restore {
        TGlobalVar Saved = GlobalVar;
        TUserColors Colours = CurrentUserColors();
        ~Restore()
        {
            ProgramMain::EndMapEngine();
            SetCurrentUserColors(Colours);
            GlobalVar = Saved;
        }
    } restore;
    // Start is not called here, so the two settings it would fill in are set by hand.
    GlobalVar.Settings.AppDir = scratch.path();
    GlobalVar.Settings.IniFile = scratch.file("veldmark.ini");
    SetCurrentUserColors(DefaultUserColors());
    ASSERT_TRUE(testsupport::writeBytes(scratch.file("usercolors.dat"), "ColorA=0000FF\r\nColorP=00FF00\r\n"));
    ProgramMain::StartMapEngine();
    // The file holds blue, green, red: 0000FF is red. ColorA goes to slot 0 and ColorP to slot 15;
    // slot 1 has no line in the file and stays white.
    EXPECT_EQ(QColorDialog::customColor(0), QColor(255, 0, 0));
    EXPECT_EQ(QColorDialog::customColor(15), QColor(0, 255, 0));
    EXPECT_EQ(QColorDialog::customColor(1), QColor(255, 255, 255));
}
