// The IN4 line reader: key and value extraction, the events of a file, point lines with the axis
// swap, and input that is not what the format promises.
#include "exchange/in4/In4Reader.h"
#include "engine/support/Cp1251.h"

#include <QBuffer>
#include <QLocale>
#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct KeyValueCase {
    const char* Text;
    const char* Key;
    const char* Value;
};

const KeyValueCase kKeyValueCases[] = {
    {"DS=\"3220880000\",", "DS", "3220880000"},
    {"AB=1.0000,", "AB", "1.0000"},
    {"AB=1.0000", "AB", "1.0000"},
    {"BL,", "BL", ""},
    {"NB,", "NB", ""},
    {"NM=\"ТОВ \\\"Агро\\\"\",", "NM", "ТОВ \"Агро\""},
    {"AD=\"м. Київ, вул. Сонячна, 5,-,-,-\",", "AD", "м. Київ, вул. Сонячна, 5,-,-,-"},
    {"AU=\"-,-,-,-,-,-,-,-,-\",", "AU", "-,-,-,-,-,-,-,-,-"},
    // Only the text between the first and the second "=" is the value.
    {"X=1=2", "X", "1"},
    {"TX=\"a=b\",", "TX", "a"},
    // No "=": the whole text is the key less one trailing comma.
    {"KEY", "KEY", ""},
    {"KEY,,", "KEY,", ""},
    {"A,=5", "A", "5"},
    {"=value", "", "value"},
    {"NM=\"unterminated", "NM", "unterminated"},
    {"LE=\"\",", "LE", ""},
    {"NM=\"\"\",", "NM", "\""},
    {"SZ=\"га.\",", "SZ", "га."},
};

QByteArray Cp1251Lines(const QStringList& Lines, const char* End = "\r\n")
{
    return engine::Cp1251Encode(Lines.join(QString::fromLatin1(End)) + QString::fromLatin1(End));
}

// The events of a reader as "kind:block:key=value" lines, comments as "#text".
QStringList Events(TIn4Reader& Reader)
{
    QStringList out;
    for (TIn4Line line; Reader.Next(line);) {
        switch (line.Kind) {
        case TIn4LineKind::Comment:
            out << QStringLiteral("%1 %2").arg(line.Number).arg(line.Text);
            break;
        case TIn4LineKind::BlockStart:
            out << QStringLiteral("%1 block %2").arg(line.Number).arg(int(line.Block));
            break;
        case TIn4LineKind::Item:
            out << QStringLiteral("%1 %2=%3").arg(line.Number).arg(line.Key, line.Value);
            break;
        case TIn4LineKind::Point:
            out << QStringLiteral("%1 point %2").arg(line.Number).arg(line.Text);
            break;
        }
    }
    return out;
}

QStringList Events(const QByteArray& Bytes, bool Trim = true)
{
    TIn4Reader reader(Bytes, Trim);
    return Events(reader);
}

// The point of a line's code-page bytes is that of its text: the same answer, reason and bits.
void ExpectSamePointFromBytes(const QByteArray& Bytes)
{
    const QString text = engine::Cp1251Decode(Bytes);
    engine::Point fromText(1, 1), fromBytes(2, 2);
    QString textReason, bytesReason;
    const bool textOk = In4PointOfLine(text, fromText, textReason);
    EXPECT_EQ(
        In4PointOfLine(std::string_view(Bytes.constData(), size_t(Bytes.size())), fromBytes, bytesReason),
        textOk);
    EXPECT_EQ(bytesReason, textReason);
    if (textOk) {
        EXPECT_EQ(std::memcmp(&fromBytes.X, &fromText.X, sizeof fromText.X), 0)
            << fromBytes.X << " " << fromText.X;
        EXPECT_EQ(std::memcmp(&fromBytes.Y, &fromText.Y, sizeof fromText.Y), 0)
            << fromBytes.Y << " " << fromText.Y;
    }
}

} // namespace

TEST(In4Reader, KeyAndValueAsTheFormatHasThem)
{
    for (const KeyValueCase& c : kKeyValueCases) {
        SCOPED_TRACE(c.Text);
        QString key, value;
        In4KeyValue(QString::fromUtf8(c.Text), key, value);
        EXPECT_EQ(key, QString::fromUtf8(c.Key));
        EXPECT_EQ(value, QString::fromUtf8(c.Value));
    }
}

TEST(In4Reader, LinesBecomeEventsInFileOrder)
{
    const QByteArray bytes =
        Cp1251Lines({"##Тест#01.02.2024", "  # Квартал  ", "BL,", "DS=\"3220880000\",", "", "   ",
                     "N=1,NP=\"1\",X=5000.00,Y=1000.00,MX=0.00,MY=0.00", "SR,SC=\"0020015\",",
                     "\tNM=\"Власник\",\t", "CL,", "NB,", "=orphan", "junk line"});
    EXPECT_EQ(Events(bytes),
              QStringList({"1 ##Тест#01.02.2024", "2 # Квартал", "3 block 1", "4 DS=3220880000",
                           "7 point N=1,NP=\"1\",X=5000.00,Y=1000.00,MX=0.00,MY=0.00", "8 block 2",
                           "8 SC=0020015", "9 NM=Власник", "10 block 3", "11 block 4", "13 junk line="}));
}

TEST(In4Reader, EveryLineEndCounts)
{
    const QStringList lines{"BL,", "DS=\"1\",", "SD=\"2\","};
    const QStringList expected{"1 block 1", "2 DS=1", "3 SD=2"};
    for (const char* end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(QByteArray(end).toHex().constData());
        EXPECT_EQ(Events(Cp1251Lines(lines, end)), expected);
    }
    // No line end after the last line, and a CR LF split by a lone LF.
    EXPECT_EQ(Events("BL,\r\nDS=\"1\",\n\r\nSD=\"2\","), expected.mid(0, 2) + QStringList{"4 SD=2"});
}

TEST(In4Reader, UntrimmedLinesStandAsTheyAre)
{
    const QByteArray bytes = Cp1251Lines({" # not a comment", "BL,", " DS=\"1\", "});
    EXPECT_EQ(Events(bytes, false), QStringList({"1  # not a comment=", "2 block 1", "3  DS=1\", "}));
}

TEST(In4Reader, PointLinesSwapTheAxes)
{
    struct Case {
        const char* Text;
        double X, Y;
    } cases[] = {
        {"N=1,NP=\"1\",X=5000.00,Y=1000.00,MX=0.00,MY=0.00", 1000, 5000},
        {"N=2,NP=\"2\",X=5100.00,Y=1000.00,MX=0.00,MY=0.00,", 1000, 5100},
        {"N=1,X=5000.00", 0, 5000},
        {"N=1,X=5000.00,Y=", 0, 5000},
        {"N=1,Y=7", 7, 0},
        {"N=1", 0, 0},
        {"N=1,X=1e3,Y=-2.5", -2.5, 1000},
        {"N=1,X= 12.5 ,Y=3", 3, 12.5},
        {"N=1,,=,X,Y=4", 4, 0},
        // The value stops at a second "=", loses its quotes; the last X counts; other keys do not.
        {"N=1,X==5,Y=2", 2, 0},
        {"N=1,X=\"12.5\",Y=\"3\"", 3, 12.5},
        {"N=1,X=5,X=6,Y=1", 1, 6},
        {"N=1,X=5,X=,Y=1", 1, 5},
        {"N=1,XX=5,x=6,=X=7,Y=1,", 1, 0},
        {"X=8,Y=9", 9, 8},
        {",X=1=2,Y=3=", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        engine::Point p;
        QString reason;
        ASSERT_TRUE(In4PointOfLine(QString::fromUtf8(c.Text), p, reason)) << reason.toStdString();
        EXPECT_EQ(p.X, c.X);
        EXPECT_EQ(p.Y, c.Y);
        ExpectSamePointFromBytes(c.Text);
    }
}

TEST(In4Reader, PointValuesThatAreNotNumbersAreNamed)
{
    struct Case {
        const char* Text;
        const char* Reason;
    } cases[] = {
        {"N=1,X=abc,Y=1", "Значение X=\"abc\" не является числом."},
        {"N=1,X=1,Y=12a", "Значение Y=\"12a\" не является числом."},
        {"N=1,X=nan,Y=1", "Значение X=\"nan\" не является числом."},
        {"N=1,X=1e999,Y=1", "Значение X=\"1e999\" не является числом."},
        {"N=1,X=1,5,Y=2", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        ExpectSamePointFromBytes(c.Text);
        engine::Point p;
        QString reason;
        const bool ok = In4PointOfLine(QString::fromUtf8(c.Text), p, reason);
        if (!c.Reason) {
            // "5" is a part without a key: skipped, X stays 1.
            EXPECT_TRUE(ok);
            EXPECT_EQ(p.Y, 1);
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(reason, QString::fromUtf8(c.Reason));
    }
}

TEST(In4Reader, InputThatIsNotTextIsReadWithoutHarm)
{
    // NUL bytes inside a line, an unterminated quote, a missing "=", a line of a megabyte (no IN4
    // line: the reading stops there).
    QByteArray bytes("BL,\r\nDS=\"12");
    bytes.append('\0').append('\0');
    bytes += "34\r\nNM=\"open\r\nnothing\r\n";
    bytes += "NM=\"" + QByteArray(1 << 20, 'x') + "\r\nBL,\r\n";
    TIn4Reader reader(bytes);
    const QStringList events = Events(reader);
    ASSERT_EQ(events.size(), 4);
    EXPECT_EQ(events[1], QStringLiteral("2 DS=12") + QChar(0) + QChar(0) + QStringLiteral("34"));
    EXPECT_EQ(events[2], QStringLiteral("3 NM=open"));
    EXPECT_EQ(events[3], QStringLiteral("4 nothing="));
    EXPECT_EQ(reader.Stop(), TIn4Stop::LongLine);
    EXPECT_EQ(reader.StopLine(), 5);

    // Random bytes: whatever comes out, the reader ends.
    QRandomGenerator random(4711);
    for (int round = 0; round < 20; ++round) {
        QByteArray junk(4096, '\0');
        for (char& b : junk)
            b = char(random.bounded(256));
        TIn4Reader reader(junk);
        int count = 0;
        for (TIn4Line line; reader.Next(line);) {
            ++count;
            engine::Point p;
            QString reason;
            In4PointOfLine(line.Text, p, reason);
        }
        EXPECT_LE(count, 4096);
    }
}

TEST(In4Reader, PointNumbersReadAsTheCLocaleReadsThem)
{
    // What the C locale makes of a value (trimmed), finite numbers only: the rule for X and Y.
    const auto expected = [](const QString& Value, double& Number) {
        bool ok = false;
        Number = QLocale::c().toDouble(QStringView(Value).trimmed(), &ok);
        return ok && std::isfinite(Number);
    };
    QStringList values{"0",
                       "-0",
                       "007.5",
                       "-000.10",
                       "5001234.56",
                       "0.1",
                       "123456789012345678901234567890.5",
                       "9007199254740993",
                       "+5",
                       ".5",
                       "5.",
                       "1e3",
                       "-2.5E-2",
                       " 12.5 ",
                       "\t7",
                       "1.2.3",
                       "-",
                       "--1",
                       "1-2",
                       "12\u00a0",
                       "\u0661\u0662",
                       "0x10",
                       "inf",
                       "-nan",
                       "1 000",
                       QString(80, QLatin1Char('9')) + ".5"};
    // Coordinates as files have them, up to eight decimals.
    QRandomGenerator random(1251);
    for (int i = 0; i < 2000; ++i) {
        const double v = (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(9));
        values << QString::number(v, 'f', random.bounded(9));
    }
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        engine::Point p;
        QString reason;
        double number = 0;
        const bool ok = In4PointOfLine(QStringLiteral("N=1,X=%1,Y=%1").arg(value), p, reason);
        ASSERT_EQ(ok, expected(value, number));
        if (engine::Cp1251CanEncode(value))
            ExpectSamePointFromBytes(engine::Cp1251Encode(QStringLiteral("N=1,X=%1,Y=%1").arg(value)));
        if (!ok)
            continue;
        // Bit for bit: the sign of a zero and the last bit of a rounding count.
        EXPECT_EQ(std::memcmp(&p.X, &number, sizeof number), 0) << p.X << " " << number;
        EXPECT_EQ(std::memcmp(&p.Y, &number, sizeof number), 0) << p.Y << " " << number;
    }
}

TEST(In4Reader, LinesKeptByTheCallerStayAsTheyWereRead)
{
    // Lines growing shorter (the reader's buffers never need to grow), code-page letters, a blank
    // that is no blank to the trim (0xA0), a one-line plot start; each line's text, key and value
    // are kept while the reader goes on.
    const QByteArray bytes = engine::Cp1251Encode(QStringLiteral(
                                 "NM=\"Власник земельної ділянки\",\r\n# Квартал №1\r\n"
                                 "SR,SC=\"0020015\",\r\nN=12,X=5000.25,Y=1000.5\r\n  TX=\"ab\"  \r\n"
                                 "\u00a0DS=\"1\"\u00a0\r\nBL,\r\nN=1\r\n")) +
                             "AD=\"\xC0\xE1\"\n";
    struct Kept {
        TIn4LineKind Kind;
        QString Key, Value, Text;
        int Number;
    };
    std::vector<Kept> kept;
    TIn4Reader reader(bytes);
    for (TIn4Line line; reader.Next(line);)
        kept.push_back({line.Kind, line.Key, line.Value, line.Text, line.Number});
    const std::vector<Kept> expected{
        {TIn4LineKind::Item, "NM", "Власник земельної ділянки", "NM=\"Власник земельної ділянки\",", 1},
        {TIn4LineKind::Comment, "", "", "# Квартал №1", 2},
        {TIn4LineKind::BlockStart, "SR", "", "SR,SC=\"0020015\",", 3},
        {TIn4LineKind::Item, "SC", "0020015", "SC=\"0020015\"", 3},
        {TIn4LineKind::Point, "N", "", "N=12,X=5000.25,Y=1000.5", 4},
        {TIn4LineKind::Item, "TX", "ab", "TX=\"ab\"", 5},
        {TIn4LineKind::Item, "\u00a0DS", "1\"\u00a0", "\u00a0DS=\"1\"\u00a0", 6},
        {TIn4LineKind::BlockStart, "BL", "", "BL,", 7},
        {TIn4LineKind::Point, "N", "", "N=1", 8},
        {TIn4LineKind::Item, "AD", "Аб", "AD=\"Аб\"", 9},
    };
    ASSERT_EQ(kept.size(), expected.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kept[i].Kind, expected[i].Kind);
        EXPECT_EQ(kept[i].Key, expected[i].Key);
        EXPECT_EQ(kept[i].Value, expected[i].Value);
        EXPECT_EQ(kept[i].Text, expected[i].Text);
        EXPECT_EQ(kept[i].Number, expected[i].Number);
    }
}

TEST(In4Reader, WithoutTextsLinesAreTheSameFromTheirBytes)
{
    // Every kind of line, code-page letters, a no-break space (0xA0) after a number and a sign that
    // is no digit (0xB9) in one, read trimmed and as they stand.
    const QByteArray bytes = engine::Cp1251Encode(QStringLiteral(
                                 "##Тест#01.02.2024\r\n  # Квартал  \r\nBL,\r\nDS=\"3220880000\",\r\n"
                                 "N=1,NP=\"1\",X=5000.25,Y=1000.5,MX=0.00,MY=0.00\r\n"
                                 "  SR,SC=\"0020015\",  \r\nNM=\"ТОВ \\\"Агро\\\"\",\r\n"
                                 "N=2,X=12\u00a0,Y=-7\r\nN=3,X=1\u21162,Y=1\r\n=orphan\r\nCL,\r\n"
                                 " N=4,X=1e3\r\njunk line\n")) +
                             "AD=\"\xC0\xE1\"\r";
    for (const bool trim : {true, false}) {
        SCOPED_TRACE(trim);
        TIn4Reader withTexts(bytes, trim), withoutTexts(bytes, trim, false);
        TIn4Line a, b;
        int points = 0;
        while (withTexts.Next(a)) {
            ASSERT_TRUE(withoutTexts.Next(b));
            SCOPED_TRACE(a.Text.toStdString());
            EXPECT_EQ(b.Kind, a.Kind);
            EXPECT_EQ(b.Block, a.Block);
            EXPECT_EQ(b.Key, a.Key);
            EXPECT_EQ(b.Value, a.Value);
            EXPECT_EQ(b.Number, a.Number);
            EXPECT_TRUE(b.Text.isEmpty());
            EXPECT_EQ(engine::Cp1251Decode(b.Bytes.data(), qsizetype(b.Bytes.size())), a.Text);
            EXPECT_EQ(a.Bytes, b.Bytes);
            if (b.Kind == TIn4LineKind::Point) {
                ++points;
                ExpectSamePointFromBytes(QByteArray(b.Bytes.data(), qsizetype(b.Bytes.size())));
            }
        }
        EXPECT_FALSE(withoutTexts.Next(b));
        EXPECT_EQ(points, trim ? 4 : 3);
    }
    // The no-break space trims off a number, the sign fails it with its own name.
    engine::Point p;
    QString reason;
    EXPECT_TRUE(In4PointOfLine(std::string_view("N=2,X=12\xA0,Y=-7"), p, reason));
    EXPECT_EQ(p.Y, 12);
    EXPECT_FALSE(In4PointOfLine(std::string_view("N=3,X=1\xB9"
                                                 "2,Y=1"),
                                p, reason));
    EXPECT_EQ(reason, QStringLiteral("Значение X=\"1№2\" не является числом."));
}

// A line of more than In4MaxLineBytes bytes stops the reading where it begins, from bytes in memory
// and from a device alike; one of exactly that length is read.
TEST(In4Reader, ALineLongerThanTheLongestStopsTheReading)
{
    const struct {
        const char* Name;
        qsizetype Length;
        const char* End;
        QStringList Events;
        TIn4Stop Stop;
    } cases[] = {
        {"the longest line", In4MaxLineBytes, "\r\n", {"1 block 1", "2 NM=", "3 block 2"}, TIn4Stop::End},
        {"the longest line ending the file", In4MaxLineBytes, "", {"1 block 1", "2 NM="}, TIn4Stop::End},
        {"one byte more", In4MaxLineBytes + 1, "\r\n", {"1 block 1"}, TIn4Stop::LongLine},
        {"one byte more ending the file", In4MaxLineBytes + 1, "", {"1 block 1"}, TIn4Stop::LongLine},
        {"fifty megabytes", 50 << 20, "\n", {"1 block 1"}, TIn4Stop::LongLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // "NM=" and a value of dashes: the line's bytes are Length in all.
        QByteArray bytes = "BL,\r\nNM=" + QByteArray(c.Length - 3, '-') + c.End;
        if (qstrlen(c.End) > 0)
            bytes += "SR,\r\n";
        TIn4Reader fromBytes(bytes);
        QBuffer device(&bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        TIn4Reader fromDevice(device);
        for (TIn4Reader* reader : {&fromBytes, &fromDevice}) {
            QStringList events = Events(*reader);
            // The value of dashes is left out of the comparison.
            if (events.size() > 1)
                events[1] = events[1].left(5);
            EXPECT_EQ(events, c.Events);
            EXPECT_EQ(reader->Stop(), c.Stop);
            if (c.Stop == TIn4Stop::LongLine)
                EXPECT_EQ(reader->StopLine(), 2);
        }
    }
}

// A device is read a block at a time: lines across the blocks, a CR LF split by a block's end, and
// every line end give the events of the same bytes in memory.
TEST(In4Reader, ADeviceGivesTheEventsOfItsBytes)
{
    constexpr qsizetype Block = 1 << 20; // the reader's block
    QByteArray bytes;
    QRandomGenerator random(1234);
    const char* ends[] = {"\r\n", "\n", "\r"};
    int n = 0;
    while (bytes.size() < 3 * Block + 1000) {
        // A CR LF whose CR ends a block, and a line across each block's end.
        const qsizetype toBlockEnd = Block - bytes.size() % Block;
        QByteArray line = "NM=\"" + QByteArray::number(++n) + "\",";
        if (toBlockEnd > 40 && toBlockEnd < 40 + 20000)
            bytes += line + QByteArray(toBlockEnd - 1 - line.size(), 'x') + "\r\n";
        else
            bytes += line + QByteArray(random.bounded(0, 3000), 'y') + ends[random.bounded(3)];
    }
    QBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    TIn4Reader reader(device);
    const QStringList fromDevice = Events(reader);
    EXPECT_EQ(reader.Stop(), TIn4Stop::End);
    EXPECT_EQ(fromDevice, Events(bytes));
    EXPECT_GT(fromDevice.size(), 2000);
    for (qsizetype at = Block; at < bytes.size(); at += Block)
        EXPECT_EQ(bytes.mid(at - 1, 2), "\r\n") << at;
}
