/*
 * Checks PackFiles, UnpackFiles and PackArchiveReader against archives that makeArchive assembles
 * byte by byte, so packing and unpacking are held to one fixed layout instead of merely agreeing
 * with one another. A typical test writes input files or a crafted archive into a ScratchDir,
 * makes the call, then compares file contents and the list from filesBelow. LastMessage is shared
 * global state, so tests that compare it first clear or overwrite it. The malformed-archive table
 * gets several of its inputs by cutting or patching valid archives at computed positions.
 */
#include "core/base/PackArchive.h"
#include "core/base/Messages.h"

#include "common/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

using testsupport::readBytes;
using testsupport::ScratchDir;
using testsupport::writeBytes;

namespace {

// The bytes come out least significant first whatever the host's byte order: 640 (0x280) gives 80
// 02 00 00. The explicit length keeps zero bytes, at which a plain C string would end.
QByteArray le32(qint32 v)
{
    char b[4];
    qToLittleEndian<qint32>(v, b);
    return QByteArray(b, 4);
}

// An archive laid out by hand: names as raw bytes, offsets computed as the format fixes them.
QByteArray makeArchive(const std::vector<std::pair<QByteArray, QByteArray>>& entries)
{
    QByteArray out = le32(qint32(entries.size()));
    // Offsets are absolute and point at a block's Size field, so the whole directory is measured
    // before its first entry is written. An entry takes 4 reserved bytes, the name, a NUL and a
    // 4-byte offset, hence name length + 9. With the single name "a.tab" the block starts at 4 + 5
    // + 9 = 18.
    qint32 offset = 4;
    for (const auto& e : entries)
        offset += qint32(e.first.size()) + 9;
    for (const auto& e : entries) {
        out += le32(0) + e.first + QByteArray(1, '\0') + le32(offset);
        // The next block follows without padding, after 4 bytes of Size and the content.
        offset += 4 + qint32(e.second.size());
    }
    // Blocks must go out in directory order with nothing between them, or the offsets written
    // above point at the wrong bytes.
    for (const auto& e : entries)
        out += le32(qint32(e.second.size())) + e.second;
    return out;
}

// Paths come back relative to root, which must not end in a slash because root.size() + 1
// characters are cut off. Hidden files are listed too, so a leftover dot file shows up in a
// comparison.
QStringList filesBelow(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next().mid(root.size() + 1));
    // QDirIterator guarantees no order; sorting makes the result comparable with a fixed list.
    files.sort();
    return files;
}

} // namespace

TEST(PackArchive, TableOfFourFilesUnpacksIdenticalUnderNewName)
{
    ScratchDir dir;
    // Contents with embedded zeros need an explicit length, since QByteArray would otherwise stop
    // at the first NUL. The list order is also the order of the names given to PackFiles, and so
    // of the entries expected in the archive.
    const std::vector<std::pair<QString, QByteArray>> files = {
        {"plan.tab", "!table\r\n!version 300\r\n!charset WindowsCyrillic\r\n"},
        {"plan.dat", QByteArray("\x03\x01\x02\x00\x00\x00\x00\x00\xFF\xFE", 10)},
        {"plan.map", QByteArray(70000, '\x5A') + "end"}, // more than one copy chunk
        {"plan.id", QByteArray("\x00\x00\x00\x00\x01\x00\x00\x00", 8)},
    };
    QStringList names;
    for (const auto& [name, bytes] : files) {
        ASSERT_TRUE(writeBytes(dir.file("src/" + name), bytes));
        names.append(name);
    }
    const QString archive = dir.file("plan.geo");
    ASSERT_TRUE(PackFiles(dir.file("src"), names, archive)) << LastMessage.toStdString();

    // The layout is fixed byte for byte: Count, directory, then Size + content per file.
    const QByteArray bytes = readBytes(archive);
    std::vector<std::pair<QByteArray, QByteArray>> expected;
    for (const auto& [name, content] : files)
        expected.emplace_back(name.toLatin1(), content);
    // Covers the reserved zeros and the offsets as well as the contents: names of 8, 8, 8 and 7
    // bytes make a directory of 3 * 17 + 16 = 67 bytes, so the first block starts at 71.
    EXPECT_EQ(bytes, makeArchive(expected));

    ASSERT_TRUE(QDir().mkpath(dir.file("dst")));
    // The new name replaces what stands before the dot: "plan.tab" is written as "copy.tab".
    ASSERT_TRUE(UnpackFiles(archive, dir.file("dst"), "copy")) << LastMessage.toStdString();
    EXPECT_EQ(filesBelow(dir.file("dst")), QStringList({"copy.dat", "copy.id", "copy.map", "copy.tab"}));
    for (const auto& [name, content] : files)
        EXPECT_EQ(readBytes(dir.file("dst/copy" + name.mid(name.indexOf('.')))), content)
            << name.toStdString();

    // An empty new name means that the stored names are kept.
    ASSERT_TRUE(QDir().mkpath(dir.file("same")));
    ASSERT_TRUE(UnpackFiles(archive, dir.file("same"), ""));
    EXPECT_EQ(filesBelow(dir.file("same")), QStringList({"plan.dat", "plan.id", "plan.map", "plan.tab"}));
}

TEST(PackArchive, CyrillicNamesAreStoredInWindows1251)
{
    ScratchDir dir;
    ASSERT_TRUE(writeBytes(dir.file("Участок.tab"), "t"));
    const QString archive = dir.file("a.geo");
    ASSERT_TRUE(PackFiles(dir.path(), {"Участок.tab"}, archive));
    // The seven letters take one byte each in Windows-1251, so the name has 11 bytes and its block
    // starts at 4 + 11 + 9 = 24. UTF-8 would need 18 bytes for the name and move the offset too.
    EXPECT_EQ(readBytes(archive), makeArchive({{"\xD3\xF7\xE0\xF1\xF2\xEE\xEA.tab", "t"}}));
    ASSERT_TRUE(QDir().mkpath(dir.file("out")));
    ASSERT_TRUE(UnpackFiles(archive, dir.file("out"), ""));
    EXPECT_EQ(readBytes(dir.file("out/Участок.tab")), "t");
}

namespace {

// What a table row expects from UnpackFiles. Extracted means a return of true, even where the
// archive yields no file; the two errors also fix the exact text of LastMessage.
enum class Outcome {
    Extracted,   // true
    FormatError, // false, "Ошибка в формате архива: "<archive>"."
    ReadError,   // false, "Ошибка чтения архива: "<archive>", "<the entry's destination>"."
};

// The directory still holds one entry whatever Count says, so the count field is the sole thing
// wrong with the archive.
QByteArray withCount(qint32 Count)
{
    QByteArray bytes = makeArchive({{"a.tab", "x"}});
    return bytes.replace(0, 4, le32(Count));
}

// The archive ends in Size (4 bytes) and "abc" (3 bytes), so the Size field begins 7 bytes before
// the end, at 25 - 7 = 18.
QByteArray withSize(qint32 Size)
{
    QByteArray bytes = makeArchive({{"a.tab", "abc"}});
    return bytes.replace(bytes.size() - 7, 4, le32(Size));
}

// Layout the cuts below rely on: Count at 0, two directory entries of 14 bytes at 4 and 18, blocks
// of 7 bytes at 32 and 39, 46 bytes in total. Keeping 4 + 14 + 7 = 25 bytes ends the file inside
// the second name and before the first block; dropping the last 2 bytes leaves one byte of "dat".
const QByteArray kTwoFiles = makeArchive({{"t.tab", "tab"}, {"t.dat", "dat"}});

} // namespace

TEST(PackArchive, MalformedArchivesFailCleanlyAndWriteNothingOutsideTheTarget)
{
    // Format errors concern the count or an entry's name and leave the target empty, even when a
    // good entry comes first. Read errors concern a block that cannot be fetched and keep files
    // extracted before it. In the offset row, position 4 + 4 + 6 = 14 skips Count, the reserved
    // bytes and "a.tab" with its NUL.
    const struct {
        const char* What;
        QByteArray Bytes;
        QString NewName;
        Outcome Result;
        // Looked at for ReadError rows alone; other rows leave it empty.
        QString FailedEntry;                       // destination named by a read error, in the target
        QList<QPair<QString, QByteArray>> Written; // files in the target afterwards
    } cases[] = {
        {"fewer than four bytes: nothing to extract",
         QByteArray("\x01\x00", 2),
         "n",
         Outcome::Extracted,
         {},
         {}},
        {"an empty file", QByteArray(), "n", Outcome::Extracted, {}, {}},
        {"count 0", withCount(0), "n", Outcome::FormatError, {}, {}},
        {"count 1025", withCount(1025), "n", Outcome::FormatError, {}, {}},
        {"count -1", withCount(-1), "n", Outcome::FormatError, {}, {}},
        // Crafted names after a harmless first entry: nothing at all is written.
        {"an extension carrying a Windows path",
         makeArchive({{"ok.tab", "fine"}, {"x.\\..\\..\\evil", "owned"}}),
         "copy",
         Outcome::FormatError,
         {},
         {}},
        {"an extension carrying a path",
         makeArchive({{"ok.tab", "fine"}, {"x./../../evil", "owned"}}),
         "copy",
         Outcome::FormatError,
         {},
         {}},
        {"an extension with a drive",
         makeArchive({{"ok.tab", "fine"}, {"x.:evil", "owned"}}),
         "copy",
         Outcome::FormatError,
         {},
         {}},
        {"the name ..", makeArchive({{"ok.tab", "fine"}, {"..", "owned"}}), "", Outcome::FormatError, {}, {}},
        {"a name ending in ..",
         makeArchive({{"ok.tab", "fine"}, {"sub\\..", "owned"}}),
         "",
         Outcome::FormatError,
         {},
         {}},
        {"an empty name", makeArchive({{"ok.tab", "fine"}, {"", "owned"}}), "", Outcome::FormatError, {}, {}},
        // The directory breaks inside the second name: the first entry is listed, but its block lies beyond
        // the cut.
        {"cut inside the directory", kTwoFiles.left(4 + 14 + 7), "", Outcome::ReadError, "t.tab", {}},
        // The second block is cut: the first file stays, the second is never half-written.
        {"cut inside the last block",
         kTwoFiles.left(kTwoFiles.size() - 2),
         "n",
         Outcome::ReadError,
         "n.dat",
         {{"n.tab", "tab"}}},
        {"a block larger than the archive", withSize(0x7FFFFFFF), "", Outcome::ReadError, "a.tab", {}},
        {"a negative block size", withSize(-5), "", Outcome::ReadError, "a.tab", {}},
        {"an offset past the end",
         makeArchive({{"a.tab", "abc"}}).replace(4 + 4 + 6, 4, le32(1000)),
         "",
         Outcome::ReadError,
         "a.tab",
         {}},
        // The second name runs into the end of the file: only the first entry is listed. Its block lies
        // inside the broken entry (Reserved read as Size 2, the name bytes as content).
        {"a name running into the end",
         le32(2) + le32(0) + "a.tab" + QByteArray(1, '\0') + le32(18) + le32(2) + "ok",
         "",
         Outcome::Extracted,
         {},
         {{"a.tab", "ok"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ScratchDir dir;
        // The target lies three levels below the scratch root, so a file written one or two
        // folders too high still lands where the final listing finds it.
        const QString target = dir.file("a/b/target");
        ASSERT_TRUE(QDir().mkpath(target));
        const QString archive = dir.file("a/b/x.geo");
        ASSERT_TRUE(writeBytes(archive, c.Bytes));
        // A known text keeps a message from an earlier case from satisfying the comparisons below.
        LastMessage = "before";
        const bool ok = UnpackFiles(archive, target, c.NewName);
        EXPECT_EQ(ok, c.Result == Outcome::Extracted);
        if (c.Result == Outcome::FormatError) {
            EXPECT_EQ(LastMessage, QString("Ошибка в формате архива: \"%1\".").arg(archive));
        }
        if (c.Result == Outcome::ReadError) {
            EXPECT_EQ(
                LastMessage,
                QString("Ошибка чтения архива: \"%1\", \"%2\".").arg(archive, target + "/" + c.FailedEntry));
        }
        // The archive itself lies below the scratch root and therefore belongs to the expected
        // list.
        QStringList expectedFiles{"a/b/x.geo"};
        for (const auto& [name, content] : c.Written) {
            expectedFiles << "a/b/target/" + name;
            EXPECT_EQ(readBytes(target + "/" + name), content) << name.toStdString();
        }
        expectedFiles.sort();
        // Listing the whole scratch folder, not just the target, also catches stray files beside
        // it and partly written ones.
        EXPECT_EQ(filesBelow(dir.path()), expectedFiles);
    }
}

// Backslash paths, slash paths and a drive prefix are cut down to the bare file name, so these
// archives unpack successfully into the target instead of being refused.
TEST(PackArchive, FolderPartsOfStoredNamesAreDropped)
{
    ScratchDir dir;
    const QString target = dir.file("a/b/target");
    ASSERT_TRUE(QDir().mkpath(target));
    const QString archive = dir.file("a/evil.geo");
    ASSERT_TRUE(writeBytes(
        archive, makeArchive({{"..\\..\\evil.tab", "1"}, {"../../evil.dat", "2"}, {"C:evil.map", "3"}})));
    ASSERT_TRUE(UnpackFiles(archive, target, "")) << LastMessage.toStdString();
    EXPECT_EQ(filesBelow(dir.path()), QStringList({"a/b/target/evil.dat", "a/b/target/evil.map",
                                                   "a/b/target/evil.tab", "a/evil.geo"}));
    // With a new name only the extension is taken.
    ASSERT_TRUE(UnpackFiles(archive, target, "copy"));
    EXPECT_EQ(readBytes(target + "/copy.tab"), "1");
}

TEST(PackArchive, MissingArchiveFailsWithReadMessage)
{
    ScratchDir dir;
    const QString archive = dir.file("none.geo");
    LastMessage.clear();
    EXPECT_FALSE(UnpackFiles(archive, dir.path(), ""));
    // With no entry reached yet, the message names the archive alone, without the destination that
    // block read errors add.
    EXPECT_EQ(LastMessage, QString("Ошибка чтения архива: \"%1\".").arg(archive));
}

TEST(PackArchive, EmptyFileRoundTripsWithSizeZero)
{
    ScratchDir dir;
    ASSERT_TRUE(writeBytes(dir.file("e.id"), QByteArray()));
    ASSERT_TRUE(writeBytes(dir.file("e.tab"), "t"));
    const QString archive = dir.file("e.geo");
    ASSERT_TRUE(PackFiles(dir.path(), {"e.id", "e.tab"}, archive));
    EXPECT_EQ(readBytes(archive), makeArchive({{"e.id", ""}, {"e.tab", "t"}}));
    ASSERT_TRUE(QDir().mkpath(dir.file("out")));
    ASSERT_TRUE(UnpackFiles(archive, dir.file("out"), "k"));
    // The existence check tells an empty file apart from an entry that was skipped.
    EXPECT_TRUE(QFile::exists(dir.file("out/k.id")));
    EXPECT_EQ(readBytes(dir.file("out/k.id")), QByteArray());
    EXPECT_EQ(readBytes(dir.file("out/k.tab")), "t");
}

// A block holding a single space is ordinary content: it comes back as one space, not as an empty
// file.
TEST(PackArchive, OldOneBlankEntriesStillUnpack)
{
    ScratchDir dir;
    const QString archive = dir.file("old.geo");
    ASSERT_TRUE(writeBytes(archive, makeArchive({{"t.id", " "}, {"t.tab", "tab"}})));
    ASSERT_TRUE(UnpackFiles(archive, dir.path(), ""));
    EXPECT_EQ(readBytes(dir.file("t.id")), " ");
    EXPECT_EQ(readBytes(dir.file("t.tab")), "tab");
}

TEST(PackArchive, MissingInputFailsAndLeavesNoArchive)
{
    ScratchDir dir;
    ASSERT_TRUE(writeBytes(dir.file("p.tab"), "t"));
    const QString archive = dir.file("p.geo");
    LastMessage.clear();
    EXPECT_FALSE(PackFiles(dir.path(), {"p.tab", "p.dat"}, archive));
    EXPECT_EQ(LastMessage, QString("Ошибка чтения файла: \"%1\".").arg(dir.file("p.dat")));
    EXPECT_FALSE(QFile::exists(archive));
    // The first input is readable and the second is missing, so this also shows that no partial or
    // temporary file stays behind.
    EXPECT_EQ(filesBelow(dir.path()), QStringList({"p.tab"}));

    // An existing archive is left as it was.
    ASSERT_TRUE(writeBytes(archive, "previous"));
    EXPECT_FALSE(PackFiles(dir.path(), {"p.tab", "p.dat"}, archive));
    EXPECT_EQ(readBytes(archive), "previous");
    // A folder is not a file either.
    ASSERT_TRUE(QDir().mkpath(dir.file("p.map")));
    EXPECT_FALSE(PackFiles(dir.path(), {"p.map"}, archive));
}

TEST(PackArchive, PackFailures)
{
    ScratchDir dir;
    ASSERT_TRUE(writeBytes(dir.file("p.tab"), "t"));
    const QString archive = dir.file("no/such/folder/p.geo");
    LastMessage = "earlier";
    EXPECT_FALSE(PackFiles(dir.path(), {"p.tab"}, archive));
    // The text is compared exactly; unlike the read messages, this one has no space after the
    // colon.
    EXPECT_EQ(LastMessage, QString("Ошибка создания файла:\"%1\".").arg(archive));

    EXPECT_FALSE(PackFiles(dir.path(), {}, dir.file("none.geo")));
    EXPECT_FALSE(QFile::exists(dir.file("none.geo")));
    // The same name is repeated, which PackFiles accepts: 1024 copies pack, while 1025 are refused
    // because of their number.
    QStringList many;
    for (int i = 0; i < 1025; ++i)
        many.append("p.tab");
    EXPECT_FALSE(PackFiles(dir.path(), many, dir.file("many.geo")));
    EXPECT_FALSE(QFile::exists(dir.file("many.geo")));
    EXPECT_TRUE(PackFiles(dir.path(), many.mid(0, 1024), dir.file("many.geo"))); // the limit itself is fine
}

TEST(PackArchive, UnpackReplacesALongerDestinationExactly)
{
    ScratchDir dir;
    const QString archive = dir.file("r.geo");
    ASSERT_TRUE(writeBytes(archive, makeArchive({{"r.tab", "new"}})));
    // The old content has 25 bytes; writing "new" over it without truncating would leave 22 old
    // ones behind.
    ASSERT_TRUE(writeBytes(dir.file("out/r.tab"), "a much longer old content"));
    QFile::setPermissions(dir.file("out/r.tab"), QFile::ReadOwner); // read-only is made writable
    ASSERT_TRUE(UnpackFiles(archive, dir.file("out"), ""));
    EXPECT_EQ(readBytes(dir.file("out/r.tab")), "new");
}

// Uses the reader directly: the directory itself is intact, so readDirectory reports Ok and the
// bad size first shows in entrySize. Index 5 lies beyond the single entry and gives -1 as well.
TEST(PackArchive, BlockClaimingMoreThanTheArchiveHoldsIsNotRead)
{
    QByteArray bytes = makeArchive({{"a.tab", "abc"}});
    // This is the largest qint32, so adding the block's offset of 18 to it would no longer fit 32
    // bits. The patch is made before the buffer is opened, because QBuffer reads from this very
    // array.
    bytes.replace(bytes.size() - 7, 4, le32(0x7FFFFFFF)); // the Size field
    QBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    PackArchiveReader reader(device);
    ASSERT_EQ(reader.readDirectory(), PackArchiveReader::Status::Ok);
    EXPECT_EQ(reader.entrySize(0), -1);
    EXPECT_EQ(reader.entrySize(5), -1);
}
