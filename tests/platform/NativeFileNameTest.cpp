/*
 * Checks that file names made of any bytes survive the way into a QString and back. A byte that is
 * not part of valid UTF-8 becomes one lone low surrogate, 0xDC00 plus the byte, so 0xCF becomes
 * 0xDCCF; HoldsRawBytes tells whether a text has any. A table drives the round trip, and a second
 * case uses such names for real files and program arguments.
 */
#include "platform/NativeFileName.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* What;
    QByteArray Bytes;
    bool Utf8; // the bytes are valid UTF-8
};

// In the overlong row a lenient decoder would read C0 AF as a slash and add a folder level; the
// slash count in the test must stay at two.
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
         // In rising order no lead byte is followed by a continuation byte, so no two of these 128
         // bytes form a character and each must be kept raw.
         QByteArray b;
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
        if (c.Utf8)
            EXPECT_EQ(text, QString::fromUtf8(c.Bytes)) << "valid UTF-8 reads as Qt reads it";
        // Folder and extension stay where they were: one character per raw byte.
        EXPECT_EQ(text.count(QLatin1Char('/')), c.Bytes.count('/'));
    }
    // A raw byte keeps its value; text around it reads normally.
    const QString expected = QLatin1Char('a') + QChar(char16_t(0xDCCF)) + QLatin1Char('b');
    // The literal is split because a hex escape takes in all hex digits after it, and b is one.
    EXPECT_EQ(FileNameFromNative("a\xcf"
                                 "b"),
              expected);
    // A character outside the basic plane whose second half looks like a raw byte is no raw byte.
    const QString pair = QString::fromUtf8("\xf0\x90\x82\x80"); // U+10080: D800 DC80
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
        // The file is made from the bytes themselves, so its name does not depend on the
        // conversion being tested.
        FILE* f = std::fopen(path.constData(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        EXPECT_TRUE(NativeIsFile(FileNameFromNative(path)));
        // What Qt makes of the same bytes names no file.
        if (name != "plain.tab")
            EXPECT_FALSE(QFile::exists(QString::fromUtf8(path)));
    }
    // Only the case of the extension differs from a file made above, so the lookup must match case
    // exactly.
    EXPECT_FALSE(NativeIsFile(FileNameFromNative(folder + "/\xcf\xeb\xe0\xed.TAB")));
    EXPECT_FALSE(NativeIsFile(FileNameFromNative(folder))) << "a folder is not a file";
    EXPECT_FALSE(NativeIsFile(QString()));

    const char* argv[] = {"veldmark", "plain.tab", "\xcf\xeb\xe0\xed.tab", "-noexec"};
    const QStringList arguments = NativeArguments(4, argv);
    // The program name is dropped, so four entries give three arguments; the option is kept like
    // any other.
    ASSERT_EQ(arguments.size(), 3);
    EXPECT_EQ(arguments[0], "plain.tab");
    EXPECT_EQ(NativeFileName(arguments[1]), QByteArray("\xcf\xeb\xe0\xed.tab"));
    EXPECT_EQ(arguments[2], "-noexec");
}
