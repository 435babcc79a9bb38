// The Windows-1251 code page: known characters, every byte both ways (checked against glibc's
// iconv), characters the code page lacks and input that is no text.
#include "engine/support/Cp1251.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <optional>
#include <vector>

using namespace engine;

namespace {

// glibc's own reading of one byte; nothing when iconv calls it undefined.
class IconvCp1251 {
public:
    // The byte order is named on purpose: plain "UTF-16" would let iconv put a byte order mark
    // first, and Decode counts on exactly two bytes per character.
    IconvCp1251() : cd_(iconv_open("UTF-16LE", "CP1251")) {}
    ~IconvCp1251()
    {
        if (Valid())
            iconv_close(cd_);
    }
    // The destructor closes the descriptor, so a copy would close it twice.
    IconvCp1251(const IconvCp1251&) = delete;
    IconvCp1251& operator=(const IconvCp1251&) = delete;
    // iconv_open reports failure as -1 and not as null.
    bool Valid() const { return cd_ != iconv_t(-1); }
    std::optional<char16_t> Decode(unsigned char byte)
    {
        char in = char(byte);
        char out[4];
        char* inPtr = &in;
        char* outPtr = out;
        size_t inLeft = 1, outLeft = sizeof out;
        // Success needs both a conversion without error and exactly two of the four output bytes
        // used, that is, one UTF-16 unit.
        const bool ok = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && outLeft == 2;
        // Resets the descriptor, so a byte that failed cannot influence the reading of the next
        // one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (!ok)
            return std::nullopt;
        // Low byte first: 0xC0 gives the bytes 0x10 and 0x04, which join to U+0410. The uchar
        // casts matter for low bytes from 0x80 up, as in U+20AC, where a signed char would fill
        // the upper bits with ones.
        return char16_t(uchar(out[0]) | uchar(out[1]) << 8);
    }

private:
    iconv_t cd_;
};

} // namespace

TEST(Cp1251, KnownCharacters)
{
    struct Case {
        const char16_t* text;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {u"Abc 123", QByteArray("Abc 123")},
        {u"АЯаяЁё", QByteArray("\xC0\xDF\xE0\xFF\xA8\xB8")},
        {u"№«»—€", QByteArray("\xB9\xAB\xBB\x97\x88")},
        {u"ЇїІіЄєҐґ", QByteArray("\xAF\xBF\xB2\xB3\xAA\xBA\xA5\xB4")},
        {u"ЂЉЊЋЏђљњћџЎўЈј", QByteArray("\x80\x8A\x8C\x8E\x8F\x90\x9A\x9C\x9E\x9F\xA1\xA2\xA3\xBC")},
        {u"\u00A0§©®°±µ¶·", QByteArray("\xA0\xA7\xA9\xAE\xB0\xB1\xB5\xB6\xB7")},
        {u"", QByteArray()},
    };
    // In the empty case a null and an empty string count as equal, so either result passes.
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(Cp1251Encode(text), c.bytes);
        EXPECT_EQ(Cp1251Decode(c.bytes), text);
        EXPECT_TRUE(Cp1251CanEncode(text));
    }
}

TEST(Cp1251, EveryByteRoundTripsAsOneCharacterAsIconvReadsIt)
{
    IconvCp1251 iconv;
    ASSERT_TRUE(iconv.Valid());
    QByteArray all;
    // Starts at 1, so byte b stands at index b - 1 of the text. NUL is tested on its own in the
    // last test.
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    const QString text = Cp1251Decode(all);
    // Must stop the test on failure, since the loop below indexes the text by byte number.
    ASSERT_EQ(text.size(), 255);
    EXPECT_EQ(Cp1251Encode(text), all);
    EXPECT_TRUE(Cp1251CanEncode(text));
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        const QChar ch = Cp1251ToChar(uchar(b));
        EXPECT_EQ(text[b - 1], ch);
        EXPECT_EQ(CharToCp1251(ch), b);
        const std::optional<char16_t> expected = iconv.Decode(uchar(b));
        // The one byte where iconv and the engine are meant to disagree.
        if (b == 0x98) {
            // Undefined in the code page: kept as U+0098 so that the byte survives a round trip.
            EXPECT_FALSE(expected.has_value());
            EXPECT_EQ(ch.unicode(), 0x0098);
        } else {
            // Checked before the value is dereferenced, and it also proves that iconv defines each
            // of the other bytes.
            ASSERT_TRUE(expected.has_value());
            EXPECT_EQ(ch.unicode(), *expected);
        }
    }
}

TEST(Cp1251, CharactersTheCodePageLacksBecomeOneQuestionMarkEach)
{
    struct Case {
        QString text;
        QByteArray bytes;
    };
    // Together these halves form U+1F600, the character written as F0 9F 98 80 in the UTF-8 cases
    // below.
    const QChar high(char16_t(0xD83D)), low(char16_t(0xDE00));
    // The count of question marks is the point: a valid surrogate pair gives one, an unpaired half
    // gives one by itself. Accented Latin letters are replaced as well, not reduced to their base
    // letters.
    const std::vector<Case> cases = {
        {QString::fromUtf16(u"a中b"), QByteArray("a?b")},
        {QString::fromUtf8("x\xF0\x9F\x98\x80y"), QByteArray("x?y")}, // outside the basic plane
        {QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x81"), QByteArray("??")},
        {QString::fromUtf8("\xF0\x9F\x98\x80Я"), QByteArray("?\xDF")},
        {QString(high) + QStringLiteral("z"), QByteArray("?z")}, // a lone high surrogate
        {QStringLiteral("z") + high, QByteArray("z?")},
        {QString(low) + QStringLiteral("z"), QByteArray("?z")}, // a lone low surrogate
        {QString(low) + QString(high), QByteArray("??")},       // the wrong way round: two
        {QString::fromUtf16(u"ÄéŒ"), QByteArray("???")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Cp1251Encode(c.text), c.bytes);
        EXPECT_FALSE(Cp1251CanEncode(c.text));
    }
    // A single character reports -1 instead of a question mark, so a caller can tell a missing
    // character from a real "?" (0x3F). Half of a surrogate pair counts as missing too.
    EXPECT_EQ(CharToCp1251(QChar(char16_t(0x4E2D))), -1);
    EXPECT_EQ(CharToCp1251(high), -1);
}

TEST(Cp1251, InputThatIsNoTextGivesNothingOrItsNul)
{
    // The length claims five bytes, but with a null pointer nothing may be read.
    EXPECT_EQ(Cp1251Decode(nullptr, 5), QString());
    EXPECT_EQ(Cp1251Decode("abc", 0), QString());
    EXPECT_EQ(Cp1251Decode("abc", -1), QString());
    EXPECT_EQ(Cp1251Decode(QByteArray()), QString());
    // NUL is a character like any other: kept in both directions.
    EXPECT_EQ(Cp1251Encode(QString(QChar(0))), QByteArray(1, '\0'));
    // The length is given on both sides, because without it the text would end at the embedded
    // NUL.
    EXPECT_EQ(Cp1251Decode(QByteArray("a\0b", 3)), QString::fromUtf16(u"a\u0000b", 3));
    // Zero is a valid result here, so failure has to be tested as -1 and not as a false value.
    EXPECT_EQ(CharToCp1251(QChar(0)), 0);
    EXPECT_TRUE(Cp1251CanEncode(QString(QChar(0))));
}
