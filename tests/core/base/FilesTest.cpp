#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "platform/RecordingMessageService.h"

#include "common/StandInHttpServer.h"
#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using platform::MessageKind;
using platform::RecordingMessageService;
using testsupport::readBytes;
using testsupport::ScratchDir;
using testsupport::StandInHttpServer;
using testsupport::writeBytes;

namespace {

// The bytes differ from run to run, so a caller has to keep the result to compare against.
QByteArray RandomBytes(int Size)
{
    QByteArray out(Size, '\0');
    for (char& c : out)
        c = char(QRandomGenerator::global()->bounded(256));
    return out;
}

// For comparing lists where only the content matters, not the order.
QStringList Sorted(QStringList L)
{
    L.sort();
    return L;
}

} // namespace

// ---- Names ----

TEST(Files, DecodeFileNameTurnsHexBytesBackIntoThePath)
{
    // The star marks a name stored as hex, two digits a byte: 43 is C, 3A the colon, 5C the
    // backslash. A name without the star comes back unchanged.
    EXPECT_EQ(DecodeFileName("*433A5C612E746162"), "C:\\a.tab");
    EXPECT_EQ(DecodeFileName("/data/plan.tab"), "/data/plan.tab");
    EXPECT_EQ(DecodeFileName(""), "");
    EXPECT_EQ(DecodeFileName("*"), "");
    // Any path, Cyrillic and blanks included, survives the round trip through its bytes.
    for (const QString& path : {QStringLiteral("/home/user/Кадастр/план участка №1.tab"),
                                QStringLiteral("relative/a;b\"c'.TAB"), QStringLiteral("/")}) {
        // The expected digits come from the bytes Qt itself would use for the file system, in
        // upper case.
        const QString hex = QString::fromLatin1(QFile::encodeName(path).toHex().toUpper());
        EXPECT_EQ(DecodeFileName("*" + hex), path);
        EXPECT_EQ(EncodeFileName(path), "*" + hex);
        // One star and two digits a byte, not a character: "/" takes 3 characters, while a
        // Cyrillic letter takes 4 digits where names are UTF-8.
        EXPECT_EQ(EncodeFileName(path).size(), 1 + 2 * QFile::encodeName(path).size());
    }
}

// C4 would open a two-byte UTF-8 sequence, but 3A cannot continue it. The bytes are therefore not
// valid UTF-8, and the expected path only comes out when they are read as Windows-1251.
TEST(Files, DecodeFileNameReadsNamesStoredOnWindowsAsAnsi)
{
    // "Д:\план.tab" as Windows-1251 bytes.
    EXPECT_EQ(DecodeFileName("*C43A5CEFEBE0ED2E746162"), "Д:\\план.tab");
}

TEST(Files, HexConvert)
{
    EXPECT_EQ(HexConvert("41G142", false), "AB"); // the pair "G1" is skipped
    EXPECT_EQ(HexConvert("414", false), "A");     // an odd last digit is ignored
    EXPECT_EQ(HexConvert("4a4B", false), "JK");
    // The pairs are " 1" and "+1". A number parser that accepts leading blanks or signs would turn
    // both into the byte 1.
    EXPECT_EQ(HexConvert(" 1+1", false), ""); // blanks and signs are not digits
    EXPECT_EQ(HexConvert("AB", true), "4142");
    EXPECT_EQ(HexConvert(HexConvert("Участок 12", true), false), "Участок 12");
}

TEST(Files, NameParts)
{
    struct Case {
        QString Name, NoExt, Title, Ext;
    };
    // Only the last dot of the last path part starts an extension, so "/maps.old/plan" has none
    // and "a.b.c" loses just ".c". Backslashes separate folders as well, and a name in hex is
    // decoded before it is taken apart. NoExt keeps its case; Title and Ext are lowered.
    const Case cases[] = {
        {"/maps/plan.TAB", "/maps/plan", "plan", ".tab"},
        {"C:\\maps\\Plan.tab", "C:\\maps\\Plan", "plan", ".tab"},
        {"/maps.old/plan", "/maps.old/plan", "plan", ""},
        {"/maps/a.b.c", "/maps/a.b", "a.b", ".c"},
        {"plan", "plan", "plan", ""},
        {"*2F6D2F582E544142", "/m/X", "x", ".tab"}, // "/m/X.TAB" stored in hex
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RemoveFileExt(c.Name), c.NoExt) << qPrintable(c.Name);
        EXPECT_EQ(ExtractFileTitle(c.Name, false), c.Title) << qPrintable(c.Name);
        EXPECT_EQ(FileExtLower(c.Name), c.Ext) << qPrintable(c.Name);
    }
    // With true the title keeps its case.
    EXPECT_EQ(ExtractFileTitle("/maps/Plan.tab", true), "Plan");
}

TEST(Files, TrailingSeparators)
{
    EXPECT_EQ(RemoveTrailingBackslash("/a/b//"), "/a/b");
    EXPECT_EQ(RemoveTrailingBackslash("C:\\a\\"), "C:\\a");
    EXPECT_EQ(RemoveTrailingBackslash("/a"), "/a");
    // The root keeps its separator, since without it the path would be empty.
    EXPECT_EQ(RemoveTrailingBackslash("/"), "/");
    EXPECT_EQ(RemoveTrailingBackslash(""), "");
    EXPECT_EQ(AddTrailingBackslash("/a"), "/a/");
    EXPECT_EQ(AddTrailingBackslash("/a/"), "/a/");
    // Empty stays empty: a separator added here would turn no path into the root folder.
    EXPECT_EQ(AddTrailingBackslash(""), "");
}

TEST(Files, MakeSafeFileName)
{
    // Characters that cannot stand in file names become underscores one for one, and both kinds of
    // quotes become backticks.
    EXPECT_EQ(MakeSafeFileName("a:b/\"c\""), "a_b_`c`");
    EXPECT_EQ(MakeSafeFileName("*?\\|'x'"), "____`x`");
    EXPECT_EQ(MakeSafeFileName("Участок №5.tab"), "Участок №5.tab");
}

TEST(Files, NextFreeFileNameSkipsTakenNumbers)
{
    ScratchDir dir;
    writeBytes(dir.file("plan.tab"), "x");
    // Numbering starts at 2, the plain name counting as the first, and the number goes before the
    // extension.
    EXPECT_EQ(NextFreeFileName(dir.file("plan.tab"), "_"), dir.file("plan_2.tab"));
    writeBytes(dir.file("plan_2.tab"), "x");
    writeBytes(dir.file("plan_3.tab"), "x");
    // 2 and 3 are taken by now, so the first free number is 4.
    EXPECT_EQ(NextFreeFileName(dir.file("plan.tab"), "_"), dir.file("plan_4.tab"));
    // The name itself is never tested; a name without extension gets none.
    EXPECT_EQ(NextFreeFileName(dir.file("new.tab"), "_"), dir.file("new_2.tab"));
    EXPECT_EQ(NextFreeFileName(dir.file("report"), "-"), dir.file("report-2"));
    // A taken name may be a folder as well.
    QDir().mkpath(dir.file("out_2"));
    // Testing for files alone would offer out_2, which the folder already holds.
    EXPECT_EQ(NextFreeFileName(dir.file("out"), "_"), dir.file("out_3"));
}

TEST(Files, ExistenceAndSize)
{
    ScratchDir dir;
    writeBytes(dir.file("a.dat"), QByteArray(1234, 'z'));
    EXPECT_TRUE(FileExistsQuiet(dir.file("a.dat")));
    // A folder is not a file here, nor a file a folder below, so neither check can stand in for
    // the other.
    EXPECT_FALSE(FileExistsQuiet(dir.path()));
    EXPECT_FALSE(FileExistsQuiet(dir.file("none")));
    EXPECT_FALSE(FileExistsQuiet(""));
    EXPECT_TRUE(DirectoryExistsQuiet(dir.path()));
    EXPECT_FALSE(DirectoryExistsQuiet(dir.file("a.dat")));
    EXPECT_FALSE(DirectoryExistsQuiet(""));
    EXPECT_EQ(FileSizeOf(dir.file("a.dat")), 1234);
    // A missing file has size 0 as well, so the size alone does not tell it from an empty one.
    EXPECT_EQ(FileSizeOf(dir.file("none")), 0);
}

// ---- Listing ----

TEST(Files, ListFolderFilesMatchesMasksWithoutRegardToCase)
{
    ScratchDir dir;
    for (const char* name : {"b.TAB", "a.tab", "c.dat", "noext", ".hidden.tab"})
        writeBytes(dir.file(name), "x");
    // A folder whose name fits the mask; it must not turn up among the files.
    QDir().mkpath(dir.file("folder.tab"));
    EXPECT_EQ(ListFolderFiles(dir.path(), "*.tab", false), QStringList({".hidden.tab", "a.tab", "b.TAB"}));
    // a.tab fits both masks and is listed twice: duplicates are kept, and the result is ordered by
    // name across the masks.
    EXPECT_EQ(ListFolderFiles(dir.path(), "*.tab;a.*", false),
              QStringList({".hidden.tab", "a.tab", "a.tab", "b.TAB"}));
    EXPECT_EQ(ListFolderFiles(dir.path(), "*.*", false).size(), 5) << "every file, also one without a dot";
    EXPECT_EQ(ListFolderFiles(dir.path(), "?.dat", true), QStringList({dir.file("c.dat")}));
    // A separator already at the end of the folder is not doubled in the full paths.
    EXPECT_EQ(ListFolderFiles(dir.path() + "/", "?.dat", true), QStringList({dir.file("c.dat")}));
    EXPECT_TRUE(ListFolderFiles(dir.file("missing"), "*.*", true).isEmpty());
}

TEST(Files, DeleteFolderFilesKeepsSubFolders)
{
    ScratchDir dir;
    writeBytes(dir.file("a.txt"), "x");
    writeBytes(dir.file(".h"), "x");
    writeBytes(dir.file("sub/b.txt"), "x");
    // A link to a folder counts as a subfolder: it is neither removed nor followed.
    ASSERT_TRUE(QFile::link(dir.file("sub"), dir.file("link-to-sub")));
    DeleteFolderFiles(dir.path());
    EXPECT_TRUE(QFileInfo(dir.file("link-to-sub")).isSymLink());
    EXPECT_FALSE(QFile::exists(dir.file("a.txt")));
    EXPECT_FALSE(QFile::exists(dir.file(".h")));
    EXPECT_TRUE(QFile::exists(dir.file("sub/b.txt")));
}

namespace {

// A tree with dot-like names, hidden entries, read-only files and folders, nested three deep.
void MakeAwkwardTree(const QString& Root)
{
    // Names such as "..." and "..a" are ordinary entries. Code that skips whatever begins with
    // dots, and not just "." and "..", would leave them behind, and the folder around them could
    // not be removed.
    for (const char* f :
         {"a.txt", "...", "..a", ".b", "a.", "x/..x", "x/...y/.../deep.tab", "x/y/z/w.txt", ".hidden/.h"})
        writeBytes(Root + "/" + f, "data");
    QDir().mkpath(Root + "/.../empty");
    QFile::setPermissions(Root + "/a.txt", QFileDevice::ReadOwner);
    QFile::setPermissions(Root + "/x/y/z/w.txt", QFileDevice::ReadOwner);
    // Rights are taken away last, since nothing could be created in z afterwards. On Unix removing
    // w.txt needs the write right on its folder, so the deletion has to restore that right first.
    QFile::setPermissions(Root + "/x/y/z", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

} // namespace

TEST(Files, DeleteFolderTreeRemovesTheWholeTreeAndNothingElse)
{
    ScratchDir dir;
    const QString root = dir.file("Cashe/20261213081005");
    MakeAwkwardTree(root);
    writeBytes(dir.file("Cashe/other/keep.txt"), "keep");
    writeBytes(dir.file("Cashe/keep.txt"), "keep");
    writeBytes(dir.file("outside/target.txt"), "keep");
    // Links inside the tree lead out of it; they go, their targets stay.
    ASSERT_TRUE(QFile::link(dir.file("outside"), root + "/link-to-folder"));
    // Leads to the folder that holds the tree; following it would delete keep.txt and the other
    // folder beside the tree.
    ASSERT_TRUE(QFile::link(dir.file("Cashe"), root + "/x/link-to-parent"));
    ASSERT_TRUE(QFile::link(dir.file("outside/target.txt"), root + "/link-to-file"));
    // An existence check follows the link and reports nothing there, yet the entry still keeps its
    // folder from being empty.
    ASSERT_TRUE(QFile::link(dir.file("nowhere"), root + "/broken-link"));

    EXPECT_TRUE(DeleteFolderTree(root));
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_EQ(readBytes(dir.file("Cashe/other/keep.txt")), "keep");
    EXPECT_EQ(readBytes(dir.file("Cashe/keep.txt")), "keep");
    EXPECT_EQ(readBytes(dir.file("outside/target.txt")), "keep");
    EXPECT_TRUE(QFileInfo(dir.file("Cashe")).isDir());
}

TEST(Files, DeleteFolderTreeOfAMissingFolderSucceeds)
{
    ScratchDir dir;
    // The folder is gone either way, so a missing one is reported as success, and so is an empty
    // path.
    EXPECT_TRUE(DeleteFolderTree(dir.file("missing")));
    EXPECT_TRUE(DeleteFolderTree(""));
}

TEST(Files, DeleteFolderTreeTakesATrailingSeparator)
{
    ScratchDir dir;
    writeBytes(dir.file("t/a/b.txt"), "x");
    writeBytes(dir.file("sibling.txt"), "x");
    EXPECT_TRUE(DeleteFolderTree(dir.file("t") + "/"));
    EXPECT_FALSE(QFileInfo::exists(dir.file("t")));
    EXPECT_TRUE(QFileInfo::exists(dir.file("sibling.txt")));
}

TEST(Files, FindFilesRecursiveListsFolderBeforeSubFolders)
{
    ScratchDir dir;
    const QString root = dir.file("maps");
    for (const char* f : {"b.tab", "a.TXT", "sub/c.tab", "sub/deeper/d.tab", "..odd/e.tab", "other/f.dat"})
        writeBytes(root + "/" + f, "x");
    writeBytes(dir.file("outside.tab"), "x");
    ASSERT_TRUE(QFile::link(dir.path(), root + "/sub/loop")); // would lead back up for ever

    // Within a folder the masks are taken in turn, which puts b.tab before a.TXT; the subfolders
    // follow in name order. Names are relative to the root, and the loop link is not entered.
    EXPECT_EQ(FindFilesRecursive(root, "*.tab;*.txt", "", false),
              QStringList({"b.tab", "a.TXT", "..odd/e.tab", "sub/c.tab", "sub/deeper/d.tab"}));
    // The third argument is put in front of each relative name.
    EXPECT_EQ(FindFilesRecursive(root, "*.dat", "p/", false), QStringList({"p/other/f.dat"}));
    // Full paths, checked without regard to order; the separator after the root must not be
    // doubled.
    EXPECT_EQ(
        Sorted(FindFilesRecursive(root + "/", "*.tab", "", true)),
        Sorted({root + "/b.tab", root + "/..odd/e.tab", root + "/sub/c.tab", root + "/sub/deeper/d.tab"}));
    EXPECT_TRUE(FindFilesRecursive(dir.file("missing"), "*.*", "", true).isEmpty());
}

TEST(Files, FindFilesRecursiveStopsWhenAbortSearchIsSet)
{
    ScratchDir dir;
    for (int i = 0; i < 20; ++i)
        writeBytes(dir.file(QStringLiteral("f%1.tab").arg(i, 2, 10, QLatin1Char('0'))), "x");
    // Cleared before the search, because a value left set would end it early, and again after it
    // for later searches.
    AbortSearch = false;
    // Runs at the first turn the search gives the event loop, after the first file found.
    QTimer::singleShot(0, [] { AbortSearch = true; });
    // The names are padded to two digits, so f00 comes first in name order. What was found before
    // the stop is still returned.
    const QStringList found = FindFilesRecursive(dir.path(), "*.tab", "", false);
    AbortSearch = false;
    EXPECT_EQ(found, QStringList({"f00.tab"}));
}

// ---- Download ----

TEST(Files, DownloadUrlToFileWritesTheWholeBody)
{
    RecordingMessageService rec;
    StandInHttpServer http;
    ASSERT_GT(http.Url("").size(), 0);
    // Far more than one network packet holds, so the body arrives in pieces that must be joined in
    // order.
    const QByteArray body = RandomBytes(300000);
    http.Responses["/plan.tab"] = StandInHttpServer::Response(200, body);
    http.Responses["/empty"] = StandInHttpServer::Response(200, "");
    // A redirect with a relative address; the file must receive the body of its target, not the
    // empty one sent here.
    http.Responses["/moved"] = "HTTP/1.1 302 Found\r\nLocation: /plan.tab\r\nContent-Length: 0\r\n\r\n";
    ScratchDir dir;
    writeBytes(dir.file("plan.tab"), "old");

    EXPECT_TRUE(DownloadUrlToFile(http.Url("/plan.tab"), dir.file("plan.tab")));
    EXPECT_EQ(readBytes(dir.file("plan.tab")), body);
    EXPECT_TRUE(DownloadUrlToFile(http.Url("/moved"), dir.file("moved.tab")));
    EXPECT_EQ(readBytes(dir.file("moved.tab")), body);
    EXPECT_TRUE(DownloadUrlToFile(http.Url("/empty"), dir.file("empty")));
    // An empty body is still a success and has to leave a file of size 0.
    EXPECT_TRUE(QFileInfo(dir.file("empty")).isFile());
    EXPECT_EQ(QFileInfo(dir.file("empty")).size(), 0);
    EXPECT_TRUE(rec.Shown.isEmpty());
    ASSERT_FALSE(http.Requests.isEmpty());
    // The server must see the program's own file name at the start of the agent string.
    const QString agent = "User-Agent: " + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_TRUE(http.Requests[0].contains(agent.toLatin1())) << http.Requests[0].constData();
}

TEST(Files, DownloadUrlToFileLeavesNoHalfFile)
{
    RecordingMessageService rec;
    SilentMode = true; // failures of a download show their box all the same
    StandInHttpServer http;
    // Sends 1000 bytes where 50000 are announced, so the transfer ends before the body is
    // complete.
    http.Responses["/cut"] = StandInHttpServer::Response(200, RandomBytes(1000), "text/plain", 50000);
    ScratchDir dir;
    writeBytes(dir.file("keep.tab"), "old");

    // An HTTP error is an address that cannot be opened: false, no file, no box.
    EXPECT_FALSE(DownloadUrlToFile(http.Url("/missing"), dir.file("new.tab")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("new.tab")));
    EXPECT_FALSE(DownloadUrlToFile(http.Url("/missing"), dir.file("keep.tab")));
    EXPECT_EQ(readBytes(dir.file("keep.tab")), "old");
    // Without a box, the reason with its status code is still kept in LastMessage.
    EXPECT_TRUE(LastMessage.contains("404")) << qPrintable(LastMessage);
    EXPECT_TRUE(rec.Shown.isEmpty());

    // A body that breaks off: false, the old file intact, the reason shown.
    EXPECT_FALSE(DownloadUrlToFile(http.Url("/cut"), dir.file("keep.tab")));
    EXPECT_EQ(readBytes(dir.file("keep.tab")), "old");
    // Must hold before Shown[0] is read below.
    ASSERT_EQ(rec.Shown.size(), 1);
    EXPECT_EQ(rec.Shown[0].Kind, MessageKind::Error);

    // A file that cannot be created.
    rec.Clear();
    http.Responses["/ok"] = StandInHttpServer::Response(200, "data");
    EXPECT_FALSE(DownloadUrlToFile(http.Url("/ok"), dir.file("no-folder/x.tab")));
    ASSERT_EQ(rec.Shown.size(), 1);
    EXPECT_TRUE(rec.Shown[0].Text.contains("no-folder/x.tab")) << qPrintable(rec.Shown[0].Text);
    SilentMode = false;

    // Nothing listens: false without a box.
    rec.Clear();
    quint16 freePort;
    {
        // Port 0 lets the system choose a free port. The probe closes at the end of the block, so
        // nothing listens there when the download tries it.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        freePort = probe.serverPort();
    }
    EXPECT_FALSE(DownloadUrlToFile(QStringLiteral("http://127.0.0.1:%1/x").arg(freePort), dir.file("x.tab")));
    EXPECT_FALSE(DownloadUrlToFile("not a url", dir.file("x.tab")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("x.tab")));
    EXPECT_TRUE(rec.Shown.isEmpty());
    // No temporary file was left behind either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"keep.tab"}));
}
