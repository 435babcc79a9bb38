/*
 * Checks the Windows-1251 conversion both ways: known texts against their bytes, the 256 byte
 * values through decode and encode, and what becomes of characters the code page lacks.
 */
#include "core/Codepage.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Codepage, KnownCharacters)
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
        {u"", QByteArray()},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(Cp1251Encode(text), c.bytes) << text.toStdString();
        EXPECT_EQ(Cp1251Decode(c.bytes), text) << text.toStdString();
        EXPECT_TRUE(Cp1251CanEncode(text));
    }
}

TEST(Codepage, EveryByteSurvivesTheRoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // Windows-1251 assigns no character to 0x98, so decoding must still give that byte a character
    // of its own for it to come back.
    const QString text = Cp1251Decode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(Cp1251Encode(text), all);
}

TEST(Codepage, CharactersOutsideBecomeQuestionMarks)
{
    EXPECT_EQ(Cp1251Encode(QString::fromUtf16(u"a中b")), QByteArray("a?b"));
    EXPECT_EQ(Cp1251Encode(QString::fromUtf8("x\xF0\x9F\x98\x80y")),
              QByteArray("x?y")); // one "?" per character
    EXPECT_FALSE(Cp1251CanEncode(QString::fromUtf16(u"中")));
    EXPECT_EQ(Cp1251Encode(QString(QChar(0))), QByteArray(1, '\0'));
}
