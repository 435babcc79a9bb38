/*
 * Checks deleting to the trash, opening, running and capturing with real files and processes in
 * scratch folders. The cases borrow state that belongs to the whole process (an environment
 * variable, a URL handler, the error box, the message service) and give it back at the end, so
 * that later cases are not affected. Opening is checked through a URL handler that catches the
 * address, so no desktop program starts.
 */
#include "platform/Shell.h"
#include "platform/RecordingMessageService.h"

#include "common/TestSupport.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

using platform::MessageKind;
using platform::RecordingMessageService;
using testsupport::readBytes;
using testsupport::ScratchDir;
using testsupport::writeBytes;

namespace {

// An environment variable set for the scope and put back after, also when an assertion fails.
class ScopedEnv {
public:
    // The old value is saved in the initializer list, before the body overwrites it. Only the
    // pointer to the name is kept, so the name must outlive the object; a literal does.
    ScopedEnv(const char* Name, const QByteArray& Value) : Name_(Name), Saved_(qgetenv(Name))
    {
        qputenv(Name, Value);
    }
    ~ScopedEnv()
    {
        // A null array means the variable was not set at all, so it is removed again rather than
        // left set to an empty value.
        if (Saved_.isNull())
            qunsetenv(Name_);
        else
            qputenv(Name_, Saved_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* Name_;
    QByteArray Saved_;
};

// Catches the URLs handed to the desktop for one scheme while it exists.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(const QString& Scheme) : Scheme_(Scheme)
    {
        // Qt calls the handler by its name, so open must stay a slot under exactly this name. The
        // destructor has to unregister it, as Qt would otherwise keep a pointer to a dead object.
        QDesktopServices::setUrlHandler(Scheme_, this, "open");
    }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(Scheme_); }
public slots:
    void open(const QUrl& url) { Urls << url; }

public:
    QList<QUrl> Urls;

private:
    QString Scheme_;
};

} // namespace

TEST(Shell, DeleteToRecycleBinMovesIntoTheTrash)
{
    ScratchDir dir;
    // This has to come before the first deletion: it moves the trash into the scratch folder, away
    // from the trash of the user running the tests.
    const ScopedEnv xdg("XDG_DATA_HOME", dir.file("xdg").toLocal8Bit());
    writeBytes(dir.file("work/plan.tab"), "table");
    ASSERT_TRUE(DeleteToRecycleBin(dir.file("work/plan.tab")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("work/plan.tab")));
    EXPECT_EQ(readBytes(dir.file("xdg/Trash/files/plan.tab")), "table");
    EXPECT_TRUE(QFileInfo::exists(dir.file("xdg/Trash/info/plan.tab.trashinfo")));

    writeBytes(dir.file("work/folder/a.dat"), "a");
    ASSERT_TRUE(DeleteToRecycleBin(dir.file("work/folder")));
    EXPECT_EQ(readBytes(dir.file("xdg/Trash/files/folder/a.dat")), "a");

    EXPECT_FALSE(DeleteToRecycleBin(dir.file("work/none.tab")));
    EXPECT_FALSE(DeleteToRecycleBin(""));
    // Nothing was filed beside the test (the current folder).
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("info/plan.tab.trashinfo")));
}

TEST(Shell, ShellOpenFileReportsMissingFilesAndPaths)
{
    RecordingMessageService rec;
    ScratchDir dir;
    // The code is 2 when the folder exists but the file does not, and 3 when the folder itself is
    // missing.
    EXPECT_EQ(ShellOpenFile(nullptr, dir.file("none.doc")), 2);
    EXPECT_EQ(ShellOpenFile(nullptr, dir.file("no-folder/none.doc")), 3);
    ASSERT_EQ(rec.Shown.size(), 2);
    EXPECT_EQ(rec.Shown[0].Kind, MessageKind::Error);
    EXPECT_EQ(rec.Shown[0].Caption, "Запуск");
    EXPECT_EQ(rec.Shown[0].Text, dir.file("none.doc") + "\rThe specified file was not found.");
    EXPECT_EQ(rec.Shown[1].Text, dir.file("no-folder/none.doc") + "\rThe specified path was not found.");
}

namespace {

// RecordBox is installed as a plain function address and can hold no state of its own, so it
// writes to this shared list. A test must clear the list before use.
QStringList BoxesSeen;

void RecordBox(const QString& Caption, const QString& Text)
{
    BoxesSeen << Caption + QLatin1Char('|') + Text;
}

} // namespace

TEST(Shell, AnInstalledErrorBoxTakesTheFailure)
{
    RecordingMessageService rec;
    ScratchDir dir;
    BoxesSeen.clear();
    const ShellErrorBox before = InstallShellErrorBox(&RecordBox);
    EXPECT_EQ(ShellOpenFile(nullptr, dir.file("none.doc")), 2);
    // Installing returns the box that was there before, so this one call puts the old box back and
    // shows that RecordBox was in place.
    EXPECT_EQ(InstallShellErrorBox(before), &RecordBox);
    EXPECT_EQ(BoxesSeen,
              QStringList{"Запуск|" + dir.file("none.doc") + "\rThe specified file was not found."});
    EXPECT_TRUE(rec.Shown.isEmpty());
}

TEST(Shell, ShellOpenFileHandsFilesAndAddressesToTheDesktop)
{
    RecordingMessageService rec;
    ScratchDir dir;
    writeBytes(dir.file("отчет 1.doc"), "x");
    {
        UrlCatcher files("file");
        // Values above 32 mean success, as with the Windows ShellExecute call, which leaves codes
        // such as 2 and 3 for errors.
        EXPECT_GT(ShellOpenFile(nullptr, dir.file("отчет 1.doc")), 32);
        ASSERT_EQ(files.Urls.size(), 1);
        EXPECT_EQ(files.Urls[0].toLocalFile(), dir.file("отчет 1.doc"));
    }
    {
        UrlCatcher web("https");
        // QUrl turns the scheme into lower case, so the handler for "https" also gets an address
        // typed in capitals.
        EXPECT_GT(ShellOpenFile(nullptr, "HTTPS://example.org/a?b=1"), 32);
        ASSERT_EQ(web.Urls.size(), 1);
        EXPECT_EQ(web.Urls[0].host(), "example.org");
    }
    EXPECT_TRUE(rec.Shown.isEmpty());
}

TEST(Shell, RunProgramPassesEachParameterAsOneArgument)
{
    ScratchDir dir;
    // A shell would split this name and act on its parts; handed over as one argument, it is just
    // a file name to cp.
    const QString awkward = dir.file("plan 1; rm -rf \"x\" 'y' $(echo z) `w` & | > n.tab");
    writeBytes(awkward, "table");
    ASSERT_TRUE(RunProgram("cp", {awkward, dir.file("copy.tab")}, false, true));
    EXPECT_EQ(readBytes(dir.file("copy.tab")), "table");
    // Nothing but the copy appeared.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

TEST(Shell, RunProgramRefusesAnEmptyOrUnknownProgram)
{
    EXPECT_FALSE(RunProgram("", {}, false, true));
    EXPECT_FALSE(RunProgram("", {}, false, false));
    EXPECT_FALSE(RunProgram("/nonexistent/program", {}, false, true));
    EXPECT_FALSE(RunProgram("/nonexistent/program", {}, false, false));
    EXPECT_TRUE(RunProgram("true", {}, true, false));
}

TEST(Shell, RunAndCaptureCollectsLargeOutputsWhole)
{
    ScratchDir dir;
    // 1 MB, exact multiples of a 2000-byte read and of a 64 KiB pipe, a single byte and nothing.
    for (int size : {1 << 20, 4000, 4 * 65536, 1, 0}) {
        SCOPED_TRACE(size);
        QByteArray text(size, 'a');
        // The pattern repeats every 26 bytes, so a lost or doubled 2000-byte block would show up
        // in the text: 2000 leaves a remainder of 24.
        for (int i = 0; i < size; ++i)
            text[i] = char('a' + (i * 7) % 26);
        writeBytes(dir.file("out.txt"), text);
        const QString got = RunAndCapture("cat", {dir.file("out.txt")});
        ASSERT_EQ(got.size(), size);
        EXPECT_EQ(got.toLatin1(), text);
    }
}

TEST(Shell, RunAndCaptureDecodesTheOutputAndIgnoresErrors)
{
    ScratchDir dir;
    // One line is 27 bytes, 20 of them in two-byte letters. A block ending at byte 65536 stops 7
    // bytes into a line, in the middle of the fourth letter, so decoding block by block would
    // damage it.
    writeBytes(dir.file("ru.txt"), QStringLiteral("Координаты: 12,5\n").toUtf8().repeated(3000));
    EXPECT_EQ(RunAndCapture("cat", {dir.file("ru.txt")}),
              QStringLiteral("Координаты: 12,5\n").repeated(3000));
    EXPECT_EQ(RunAndCapture("cat", {dir.file("missing.txt")}), ""); // only standard output counts
    EXPECT_EQ(RunAndCapture("/nonexistent/program", {}), "");
    EXPECT_EQ(RunAndCapture("", {}), "");
    // The space and the semicolon arrive unchanged inside their arguments; echo itself adds the
    // space between the two.
    EXPECT_EQ(RunAndCapture("echo", {"a b", "c;d"}), "a b c;d\n");
}

#include "ShellTest.moc"
