/*
 * Checks that PackFiles joins several files into one archive and that UnpackFiles and
 * PackArchiveReader get them back unchanged. makeArchive builds the expected bytes independently,
 * so packing is compared with a fixed layout, and damaged archives are made by altering or cutting
 * its result. Failures are judged by the return value, the text in the global LastMessage and the
 * files left on disk. LastMessage is shared, so tests reset it just before the call whose message
 * they check.
 */
#include "core/PackArchive.h"
#include "core/Messages.h"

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

// Archive numbers are stored with the low byte first whatever the host does: 3 becomes 03 00 00
// 00.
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
    // The first block follows the 4-byte count and the whole directory. An entry takes its name
    // plus 9 bytes: 4 reserved, 1 closing zero and 4 for the offset. A single entry "a.tab"
    // therefore puts its block at 4 + 14 = 18.
    qint32 offset = 4;
    for (const auto& e : entries)
        offset += qint32(e.first.size()) + 9;
    for (const auto& e : entries) {
        out += le32(0) + e.first + QByteArray(1, '\0') + le32(offset);
        // A block is a 4-byte size plus the content. For "t.tab" and "t.dat" with three bytes
        // each, the blocks start at 32 and 39, and the archive is 46 bytes long.
        offset += 4 + qint32(e.second.size());
    }
    // The blocks must come in the order of the directory, because the offsets above were added up
    // that way.
    for (const auto& e : entries)
        out += le32(qint32(e.second.size())) + e.second;
    return out;
}

// Lists paths relative to the root; the extra 1 drops the slash. Hidden files are included so that
// a leftover temporary file would show, and the list is sorted because QDirIterator promises no
// order.
QStringList filesBelow(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next().mid(root.size() + 1));
    files.sort();
    return files;
}

} // namespace

TEST(PackArchive, TableOfFourFilesUnpacksIdenticalUnderNewName)
{
    ScratchDir dir;
    // The contents cover text, zero and high bytes, and a size above one copy chunk. The binary
    // literals carry an explicit length, since they would otherwise end at their first zero byte.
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
    EXPECT_EQ(bytes, makeArchive(expected));

    ASSERT_TRUE(QDir().mkpath(dir.file("dst")));
    ASSERT_TRUE(UnpackFiles(archive, dir.file("dst"), "copy")) << LastMessage.toStdString();
    EXPECT_EQ(filesBelow(dir.file("dst")), QStringList({"copy.dat", "copy.id", "copy.map", "copy.tab"}));
    // The new name replaces the part before the dot, so "plan.tab" is looked up as "copy.tab".
    for (const auto& [name, content] : files)
        EXPECT_EQ(readBytes(dir.file("dst/copy" + name.mid(name.indexOf('.')))), content)
            << name.toStdString();

    ASSERT_TRUE(QDir().mkpath(dir.file("same")));
    // An empty new name means that the stored names are kept.
    ASSERT_TRUE(UnpackFiles(archive, dir.file("same"), ""));
    EXPECT_EQ(filesBelow(dir.file("same")), QStringList({"plan.dat", "plan.id", "plan.map", "plan.tab"}));
}

TEST(PackArchive, CyrillicNamesAreStoredInWindows1251)
{
    ScratchDir dir;
    ASSERT_TRUE(writeBytes(dir.file("Участок.tab"), "t"));
    const QString archive = dir.file("a.geo");
    ASSERT_TRUE(PackFiles(dir.path(), {"Участок.tab"}, archive));
    // Seven letters take seven bytes here, where UTF-8 would need fourteen. The name read back
    // below shows that unpacking decodes with the same code page.
    EXPECT_EQ(readBytes(archive), makeArchive({{"\xD3\xF7\xE0\xF1\xF2\xEE\xEA.tab", "t"}}));
    ASSERT_TRUE(QDir().mkpath(dir.file("out")));
    ASSERT_TRUE(UnpackFiles(archive, dir.file("out"), ""));
    EXPECT_EQ(readBytes(dir.file("out/Участок.tab")), "t");
}

TEST(PackArchive, CraftedNamesWriteNothingOutsideTheTarget)
{
    const std::vector<std::pair<QByteArray, QString>> crafted = {
        {"x.\\..\\..\\evil", "copy"}, // the extension would carry the path
        {"x./../../evil", "copy"},    {"x.:evil", "copy"}, {"..", ""}, {"sub\\..", ""}, {"", ""},
    };
    // The whole directory has to be checked before the first file is written. Each name gets a
    // fresh folder, so a file left by one case cannot disturb the next.
    for (const auto& [name, newName] : crafted) {
        ScratchDir dir;
        // Deep enough that a path climbing two levels, from a/b/target up to a, still ends inside
        // the scratch folder, where filesBelow would find it.
        const QString target = dir.file("a/b/target");
        ASSERT_TRUE(QDir().mkpath(target));
        const QString archive = dir.file("a/b/evil.geo");
        // A harmless first entry: nothing at all may be written when a later one is crafted.
        ASSERT_TRUE(writeBytes(archive, makeArchive({{"ok.tab", "fine"}, {name, "owned"}})));
        LastMessage.clear();
        EXPECT_FALSE(UnpackFiles(archive, target, newName)) << name.toStdString();
        EXPECT_EQ(LastMessage, QString("Ошибка в формате архива: \"%1\".").arg(archive));
        EXPECT_EQ(filesBelow(dir.path()), QStringList({"a/b/evil.geo"})) << name.toStdString();
    }
}

// Unlike the names above, these still give a plain file name once the folder or drive part is
// removed: "..\\..\\evil.tab" becomes "evil.tab" and is written into the target.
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

TEST(PackArchive, CountOutsideOneTo1024IsAFormatError)
{
    for (qint32 count : {0, 1025, -1}) {
        ScratchDir dir;
        const QString archive = dir.file("bad.geo");
        QByteArray bytes = makeArchive({{"a.tab", "x"}});
        // Only the count is overwritten and the rest stays valid, so the error can come from
        // nothing else. -1 shows that the number is read as signed.
        bytes.replace(0, 4, le32(count));
        ASSERT_TRUE(writeBytes(archive, bytes));
        LastMessage.clear();
        EXPECT_FALSE(UnpackFiles(archive, dir.path(), "n")) << count;
        EXPECT_EQ(LastMessage, QString("Ошибка в формате архива: \"%1\".").arg(archive)) << count;
        EXPECT_FALSE(QFile::exists(dir.file("n.tab")));
    }
}

TEST(PackArchive, ArchiveShorterThanFourBytesExtractsNothing)
{
    ScratchDir dir;
    const QString archive = dir.file("short.geo");
    ASSERT_TRUE(writeBytes(archive, QByteArray("\x01\x00", 2)));
    // Too short to hold a count, the archive is treated as having no entries and the call
    // succeeds, whereas a stored count of 0 is an error. A result of true therefore does not prove
    // that files were written.
    EXPECT_TRUE(UnpackFiles(archive, dir.path(), "n"));
    EXPECT_EQ(filesBelow(dir.path()), QStringList({"short.geo"}));
}

TEST(PackArchive, MissingArchiveFailsWithReadMessage)
{
    ScratchDir dir;
    const QString archive = dir.file("none.geo");
    LastMessage.clear();
    EXPECT_FALSE(UnpackFiles(archive, dir.path(), ""));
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
    // An entry of size 0 still has to produce a file; it must not be skipped for having no
    // content.
    EXPECT_TRUE(QFile::exists(dir.file("out/k.id")));
    EXPECT_EQ(readBytes(dir.file("out/k.id")), QByteArray());
    EXPECT_EQ(readBytes(dir.file("out/k.tab")), "t");
}

TEST(PackArchive, OldOneBlankEntriesStillUnpack)
{
    ScratchDir dir;
    const QString archive = dir.file("old.geo");
    ASSERT_TRUE(writeBytes(archive, makeArchive({{"t.id", " "}, {"t.tab", "tab"}})));
    ASSERT_TRUE(UnpackFiles(archive, dir.path(), ""));
    // The single blank is real content and has to come back as one byte, not as an empty file.
    EXPECT_EQ(readBytes(dir.file("t.id")), " ");
    EXPECT_EQ(readBytes(dir.file("t.tab")), "tab");
}

TEST(PackArchive, MissingInputFailsAndLeavesNoArchive)
{
    ScratchDir dir;
    ASSERT_TRUE(writeBytes(dir.file("p.tab"), "t"));
    const QString archive = dir.file("p.geo");
    LastMessage.clear();
    // The first input is readable and the second is missing, so the failure comes after a valid
    // file in the list. Neither an archive nor a temporary file may remain.
    EXPECT_FALSE(PackFiles(dir.path(), {"p.tab", "p.dat"}, archive));
    EXPECT_EQ(LastMessage, QString("Ошибка чтения файла: \"%1\".").arg(dir.file("p.dat")));
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_EQ(filesBelow(dir.path()), QStringList({"p.tab"}));

    // An existing archive is left as it was.
    ASSERT_TRUE(writeBytes(archive, "previous"));
    // The old archive may be replaced only once all inputs have been read, so a failed call must
    // not touch it.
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
    EXPECT_EQ(LastMessage, QString("Ошибка создания файла:\"%1\".").arg(archive));

    // An empty list is refused, in line with the reader, which rejects a count of 0.
    EXPECT_FALSE(PackFiles(dir.path(), {}, dir.file("none.geo")));
    EXPECT_FALSE(QFile::exists(dir.file("none.geo")));
    QStringList many;
    // One more than the limit of 1024. The repeated name does not matter, since the list cut to
    // 1024 is accepted below.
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
    // If the file were overwritten without being shortened, it would read "newuch longer old
    // content".
    ASSERT_TRUE(writeBytes(dir.file("out/r.tab"), "a much longer old content"));
    QFile::setPermissions(dir.file("out/r.tab"), QFile::ReadOwner); // read-only is made writable
    ASSERT_TRUE(UnpackFiles(archive, dir.file("out"), ""));
    EXPECT_EQ(readBytes(dir.file("out/r.tab")), "new");
}

TEST(PackArchive, TruncatedArchives)
{
    const QByteArray full = makeArchive({{"t.tab", "tab"}, {"t.dat", "dat"}});
    {
        // The directory breaks inside the second name: only the first entry is extracted.
        ScratchDir dir;
        // Keeps the count, the whole first entry and 7 bytes of the second: its 4 reserved bytes
        // and "t.d". The first block should start at 32, but only 25 bytes are left.
        const QByteArray cut = full.left(4 + 14 + 7);
        ASSERT_TRUE(writeBytes(dir.file("cut.geo"), cut));
        ASSERT_TRUE(QDir().mkpath(dir.file("out")));
        // The first block lies beyond the cut, so its read fails with the read message.
        LastMessage.clear();
        EXPECT_FALSE(UnpackFiles(dir.file("cut.geo"), dir.file("out"), ""));
        EXPECT_EQ(
            LastMessage,
            QString("Ошибка чтения архива: \"%1\", \"%2\".").arg(dir.file("cut.geo"), dir.file("out/t.tab")));
        EXPECT_TRUE(filesBelow(dir.file("out")).isEmpty());
    }
    {
        // Directory and first block whole, the second block cut: the first file stays, the second fails.
        ScratchDir dir;
        // Leaves 44 of 46 bytes: the second block has its size field and one of its three content
        // bytes.
        const QByteArray cut = full.left(full.size() - 2);
        ASSERT_TRUE(writeBytes(dir.file("cut.geo"), cut));
        EXPECT_FALSE(UnpackFiles(dir.file("cut.geo"), dir.path(), "n"));
        EXPECT_EQ(readBytes(dir.file("n.tab")), "tab");
        EXPECT_FALSE(QFile::exists(dir.file("n.dat"))); // never half-written
    }
    {
        // The second name runs into the end of the file: only the first entry is listed. Its block is
        // placed inside the broken entry (Reserved read as Size 2, the name bytes as content).
        const QByteArray bytes =
            le32(2) + le32(0) + "a.tab" + QByteArray(1, '\0') + le32(18) + le32(2) + "ok";
        // The first entry ends at byte 18, which is also its offset. There the bytes 2, 0, 0, 0,
        // "ok" serve both as its block and as the start of a second entry whose name has no
        // closing zero.
        ScratchDir dir;
        ASSERT_TRUE(writeBytes(dir.file("d.geo"), bytes));
        QFile f(dir.file("d.geo"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        PackArchiveReader reader(f);
        ASSERT_EQ(reader.readDirectory(), PackArchiveReader::Status::Ok);
        // The count says 2, yet the status is Ok with one item, so callers must go by the list and
        // not by the stored count.
        ASSERT_EQ(reader.items().size(), 1);
        EXPECT_EQ(reader.items().at(0).Name, "a.tab");
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        EXPECT_TRUE(reader.copyEntry(0, sink));
        EXPECT_EQ(sink.data(), "ok");
    }
}

TEST(PackArchive, BlockClaimingMoreThanTheArchiveHoldsIsNotRead)
{
    QByteArray bytes = makeArchive({{"a.tab", "abc"}});
    // The archive is 25 bytes long and ends with a 4-byte size and 3 content bytes, so the size
    // field starts at 25 - 7 = 18. It is changed before the buffer is opened on the array.
    bytes.replace(bytes.size() - 7, 4, le32(0x7FFFFFFF)); // the Size field
    QBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    PackArchiveReader reader(device);
    ASSERT_EQ(reader.readDirectory(), PackArchiveReader::Status::Ok);
    // The claimed size is compared with the 3 bytes that are there, and -1 reports the mismatch.
    // An index past the end of the list gives the same -1.
    EXPECT_EQ(reader.entrySize(0), -1);
    EXPECT_EQ(reader.entrySize(5), -1);
}
