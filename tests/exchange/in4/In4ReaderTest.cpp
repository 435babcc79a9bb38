// The IN4 line reader: key and value extraction, the events of a file, point lines with the axis
// swap, and input that is not what the format promises.
#include "exchange/in4/In4Reader.h"
#include "engine/support/Cp1251.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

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

// The events of a text as "kind:block:key=value" lines, comments as "#text".
QStringList Events(const QByteArray& Bytes, bool Trim = true)
{
    QStringList out;
    TIn4Reader reader(Bytes, Trim);
    for (TIn4Line line; reader.Next(line);) {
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        engine::Point p;
        QString reason;
        ASSERT_TRUE(In4PointOfLine(QString::fromUtf8(c.Text), p, reason)) << reason.toStdString();
        EXPECT_EQ(p.X, c.X);
        EXPECT_EQ(p.Y, c.Y);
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
    // NUL bytes inside a line, an unterminated quote, a missing "=", a line of a megabyte.
    QByteArray bytes("BL,\r\nDS=\"12");
    bytes.append('\0').append('\0');
    bytes += "34\r\nNM=\"open\r\nnothing\r\n";
    bytes += "NM=\"" + QByteArray(1 << 20, 'x') + "\r\n";
    const QStringList events = Events(bytes);
    ASSERT_EQ(events.size(), 5);
    EXPECT_EQ(events[1], QStringLiteral("2 DS=12") + QChar(0) + QChar(0) + QStringLiteral("34"));
    EXPECT_EQ(events[2], QStringLiteral("3 NM=open"));
    EXPECT_EQ(events[3], QStringLiteral("4 nothing="));
    EXPECT_EQ(events[4].size(), 5 + (1 << 20));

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
