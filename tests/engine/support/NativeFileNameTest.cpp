/*
 * Checks that file names made of any bytes survive the trip through QString and still reach the
 * file system. A byte that is not part of valid UTF-8 travels as a lone low surrogate, 0xDC00 plus
 * the byte, which HoldsRawBytes detects and NativeFileName turns back. The first test converts a
 * table of names in memory; the other two work on real files in a scratch folder, which must be on
 * a file system that accepts such bytes. In the last test each step builds on the files left by
 * the steps before it.
 */
#include "engine/support/NativeFileName.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct NameCase {
    const char* What;
    QByteArray Bytes;
    bool Utf8; // the bytes are valid UTF-8
};

// Encoded surrogates have to count as invalid: if ED B3 8F were read as U+DCCF, it would give the
// same text as the raw byte CF and the way back would be ambiguous.
const NameCase kNames[] = {
    {"plain", "/data/plan.tab", true},
    {"Cyrillic in UTF-8", "/data/\xd0\x9f\xd0\xbb\xd0\xb0\xd0\xbd.tab", true},
    {"Cyrillic in Windows-1251", "/data/\xcf\xeb\xe0\xed.tab", false},
    {"a four-byte character", "/data/\xf0\x9f\x97\xba.tab", true},
    {"a lone continuation byte", "/data/a\x80z.tab", false},
    {"a sequence cut short at the end", "/data/plan\xd0", false},
    {"a sequence cut short inside", "/data/\xe2\x82x.tab", false},
    {"an overlong slash", "/data/\xc0\xaf.tab", false},
    {"an encoded surrogate", "/data/\xed\xa0\x80.tab", false},
    {"above U+10FFFF", "/data/\xf4\x90\x80\x80.tab", false},
    {"bytes F5..FF", "/data/\xf5\xff\xfe.tab", false},
    {"valid and raw mixed", "/\xd0\x9f/\xcf/\xf0\x9f\x97\xba\xff", false},
    {"every high byte",
     [] {
         QByteArray b;
         // The counter is an int because an 8-bit one could not pass 0xFF to end the loop. In
         // rising order no lead byte is followed by a continuation byte, so all 128 bytes stay
         // raw.
         for (int i = 0x80; i <= 0xFF; ++i)
             b += char(i);
         return b;
     }(),
     false},
};

} // namespace

TEST(NativeFileName, EveryNameGoesToTextAndBackUnchanged)
{
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.What);
        const QString text = FileNameFromNative(c.Bytes);
        EXPECT_EQ(NativeFileName(text), c.Bytes);
        EXPECT_EQ(HoldsRawBytes(text), !c.Utf8);
        if (c.Utf8) {
            EXPECT_EQ(text, QString::fromUtf8(c.Bytes)) << "valid UTF-8 reads as Qt reads it";
        }
        // Folder and extension stay where they were: one character per raw byte.
        EXPECT_EQ(text.count(QLatin1Char('/')), c.Bytes.count('/'));
    }
    // A raw byte keeps its value; text around it reads normally.
    const QString expected = QLatin1Char('a') + QChar(char16_t(0xDCCF)) + QLatin1Char('b');
    // The literal is split because b is a hex digit and would be taken into the \x escape.
    EXPECT_EQ(FileNameFromNative("a\xcf"
                                 "b"),
              expected);
    // A character outside the basic plane whose second half looks like a raw byte is no raw byte.
    const QString pair = QString::fromUtf8("\xf0\x90\x82\x80"); // U+10080: D800 DC80
    // DC80 alone would stand for the raw byte 80; after the high surrogate D800 it is half of a
    // character.
    EXPECT_FALSE(HoldsRawBytes(pair));
    EXPECT_EQ(NativeFileName(pair), QByteArray("\xf0\x90\x82\x80"));
}

TEST(NativeFileName, FilesWithAnyBytesAreFoundAndArgumentsKeptWhole)
{
    testsupport::ScratchDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray names[] = {"\xcf\xeb\xe0\xed.tab", "\xff\xfe.geo", "plain.tab"};
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toHex().constData());
        const QByteArray path = folder + '/' + name;
        // Opened by its bytes, so the file's name does not depend on the conversion being tested.
        FILE* f = std::fopen(path.constData(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        EXPECT_TRUE(NativeIsFile(FileNameFromNative(path)));
        // What Qt makes of the same bytes names no file.
        if (name != "plain.tab") {
            // fromUtf8 puts U+FFFD in place of ill-formed bytes, so the name encodes to other
            // bytes.
            EXPECT_FALSE(QFile::exists(QString::fromUtf8(path)));
        }
    }
    EXPECT_FALSE(NativeIsFile(FileNameFromNative(folder + "/\xcf\xeb\xe0\xed.TAB")));
    EXPECT_FALSE(NativeIsFile(FileNameFromNative(folder))) << "a folder is not a file";
    EXPECT_FALSE(NativeIsFile(QString()));
    // A 0 byte would end the name early and name the file before it.
    const QString cut = FileNameFromNative(folder + "/plain.tab") + QChar(0) + QStringLiteral(".bak");
    EXPECT_FALSE(NativeIsFile(cut));
    QFile file;
    EXPECT_FALSE(NativeOpen(file, cut, QIODevice::ReadOnly));

    const char* argv[] = {"veldmark", "plain.tab", "\xcf\xeb\xe0\xed.tab", "-noexec"};
    // The program name is dropped, so 4 entries give 3 arguments. This argv has no closing null
    // pointer: only the count bounds it.
    const QStringList arguments = NativeArguments(4, argv);
    ASSERT_EQ(arguments.size(), 3);
    EXPECT_EQ(arguments[0], "plain.tab");
    EXPECT_EQ(NativeFileName(arguments[1]), QByteArray("\xcf\xeb\xe0\xed.tab"));
    EXPECT_EQ(arguments[2], "-noexec");
}

TEST(NativeFileName, FileRoutinesReachNamesQtCannot)
{
    testsupport::ScratchDir dir;
    const QString folder = dir.path();
    const QString raw = FileNameFromNative(QFile::encodeName(folder) + "/\xcf\xeb\xe0\xed.dat");
    const QString copy = FileNameFromNative(QFile::encodeName(folder) + "/\xea\xee\xef\xe8\xff.dat");

    QFile out;
    ASSERT_TRUE(NativeOpen(out, raw, QIODevice::WriteOnly));
    // The length is given because the text holds a 0 byte: 4 + 1 + 8 = 13.
    out.write("rows\0and more", 13);
    out.close();
    // With the common umask 022 a new file gets 0644, so a copy that ignored the permissions would
    // show.
    ASSERT_EQ(::chmod(NativeFileName(raw).constData(), 0640), 0);
    EXPECT_TRUE(NativeIsFile(raw));
    EXPECT_TRUE(NativeExists(raw));
    EXPECT_FALSE(NativeIsDir(raw));
    EXPECT_GT(NativeModifiedMs(raw), 0);

    ASSERT_TRUE(NativeCopy(raw, copy));
    QFile in;
    ASSERT_TRUE(NativeOpen(in, copy, QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("rows\0and more", 13));
    in.close();
    struct stat st {};
    ASSERT_EQ(::stat(NativeFileName(copy).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the copy keeps the permissions";

    // Listing: names that are not UTF-8 are there, folders are not, a broken link is.
    QDir().mkdir(folder + "/sub.dat");
    ASSERT_TRUE(QFile::link(folder + "/nowhere", folder + "/broken.dat"));
    ASSERT_TRUE(QFile::link(folder + "/sub.dat", folder + "/linked.dat")) << "a link to a folder";
    QStringList expected{FileNameFromNative("\xcf\xeb\xe0\xed.dat"),
                         FileNameFromNative("\xea\xee\xef\xe8\xff.dat"), QStringLiteral("broken.dat")};
    // NativeFileList is compared as it comes, so it must return its names in this sort order; the
    // entries below are sorted first.
    expected.sort();
    EXPECT_EQ(NativeFileList(folder), expected);
    EXPECT_TRUE(NativeFileList(folder + "/missing").isEmpty());
    // With their times the same entries: each file's time, none for the broken link.
    QStringList timed;
    for (const NativeFileEntry& entry : NativeFileEntries(folder)) {
        timed << entry.Name;
        EXPECT_EQ(entry.ModifiedMs, entry.Name == QStringLiteral("broken.dat")
                                        ? qint64(-1)
                                        : NativeModifiedMs(folder + QLatin1Char('/') + entry.Name));
    }
    timed.sort();
    EXPECT_EQ(timed, expected);
    for (const NativeFileEntry& entry : NativeFileEntries(folder, false))
        EXPECT_EQ(entry.ModifiedMs, -1) << "no time asked for";
    // Listed, yet neither a file nor existing: these checks follow the link to its missing target.
    EXPECT_FALSE(NativeIsFile(folder + "/broken.dat"));
    EXPECT_FALSE(NativeExists(folder + "/broken.dat"));

    const QString moved = FileNameFromNative(QFile::encodeName(folder) + "/\xf1\xe4\xe2\xe8\xe3.dat");
    ASSERT_TRUE(NativeRename(copy, moved));
    EXPECT_FALSE(NativeExists(copy));
    ASSERT_TRUE(NativeLink(moved, copy));
    EXPECT_TRUE(NativeIsFile(copy));
    EXPECT_TRUE(NativeRemove(moved));
    // The link's own name must go even though the name it was made from is already removed.
    EXPECT_TRUE(NativeRemove(copy));
    EXPECT_FALSE(NativeRemove(copy));
    EXPECT_FALSE(NativeCopy(copy, moved)) << "nothing to copy";
    // The name was removed above, so a file here would be one the failed copy left behind.
    EXPECT_FALSE(NativeExists(moved));
    QFile none;
    EXPECT_FALSE(NativeOpen(none, folder + "/sub.dat", QIODevice::ReadOnly)) << "a folder is no file";
}
