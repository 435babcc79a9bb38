#include "core/tables/ExchangeExtents.h"
#include "engine/support/Cp1251.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::Rectangle;

static void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

namespace {

struct ExtentCase {
    const char* name;
    double minX, maxX, minY, maxY;
    Rectangle exchange; // thresholds 100/1000 km, cells 50/500 km
    Rectangle rounded;  // thresholds 200/1000 km, cells 100/1000 km
};

Rectangle exchangeWindow(const testsupport::ScratchDir& dir, const ExtentCase& c)
{
    // The same extent as a CSV file: name, first axis, second axis.
    const QString path = dir.file(QStringLiteral("%1.csv").arg(QString::fromLatin1(c.name)));
    const QByteArray text = QStringLiteral("1,%1,%2\r\n2,%3,%4\r\n")
                                .arg(c.minX, 0, 'f', 2)
                                .arg(c.minY, 0, 'f', 2)
                                .arg(c.maxX, 0, 'f', 2)
                                .arg(c.maxY, 0, 'f', 2)
                                .toLatin1();
    EXPECT_TRUE(testsupport::writeBytes(path, text));
    Rectangle r;
    BoundsOfExchangeFile(path, r);
    return r;
}

} // namespace

TEST(ExchangeExtents, WindowsOnTheGrid)
{
    const double F = 10000000;
    const ExtentCase cases[] = {
        {"span800",
         5431200,
         5431800,
         7402100,
         7402900,
         {5350000, 7350000, 5450000, 7450000},
         {5300000, 7300000, 5500000, 7500000}},
        // 150 km round 5,250 km: the 500 km cell; the 100 km grid cannot hold it, so the 1000 km cell.
        {"span150k",
         5175000,
         5325000,
         7402100,
         7402900,
         {5000000, 7000000, 5500000, 7500000},
         {5000000, 7000000, 6000000, 8000000}},
        {"span1000k", 5000000, 6000000, 7402100, 7402900, {-F, -F, F, F}, {-F, -F, F, F}},
        // The grids would cut these extents: the next window that holds them is taken.
        {"crossesCell",
         5356500,
         5506500,
         7402100,
         7402900,
         {-F, -F, F, F},
         {5000000, 7000000, 6000000, 8000000}},
        // The 50 km window of the centre 5,449,000 ends at 5,450,000: the 500 km cell holds the data.
        {"smallCut",
         5404000,
         5494000,
         100,
         200,
         {5000000, 0, 5500000, 500000},
         {5300000, -100000, 5500000, 100000}},
        {"negative", -650000, -350000, -100, 100, {-F, -F, F, F}, {-F, -F, F, F}},
        {"negativeSmall",
         -150000,
         -140000,
         -20,
         -10,
         {-150000, -50000, -50000, 50000},
         {-200000, -100000, 0, 100000}},
        {"beyondFixed", 5000000, 20000000, 0, 10, {-1e9, -1e9, 1e9, 1e9}, {-1e9, -1e9, 1e9, 1e9}},
        // Beyond every round window: whole thousands of kilometres, and never a window without width
        // (all values of an axis on one whole thousand).
        {"beyondWidest", 2500000, 2600000, 1001, 5420300011, {2e6, 0, 3e6, 5.421e9}, {2e6, 0, 3e6, 5.421e9}},
        {"beyondWidestOnAWholeThousand", 0, 0, 1001, 5420300011, {0, 0, 1e6, 5.421e9}, {0, 0, 1e6, 5.421e9}},
        // An exchange file's extent starts at the fixed window's ends, so only the given extent
        // lies on one value here; its window is a millionth of the value wide.
        {"hugeOnOneValue", 3e15, 3e15, 0, 5e9, {1e7, 0, 3e15, 5e9}, {3e15, 0, 3e15 + 3e9, 5e9}},
        {"hugeNegativeOnOneValue", -4e15, -4e15, 0, 5e9, {-4e15, 0, -1e7, 5e9}, {-4e15, 0, -4e15 + 4e9, 5e9}},
    };
    testsupport::ScratchDir dir;
    for (const ExtentCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exchangeWindow(dir, c), c.exchange);
        Rectangle r;
        RoundedExtentRect(r, c.minX, c.maxX, c.minY, c.maxY);
        EXPECT_EQ(r, c.rounded);
    }
    QString text;
    PlanCoordSysOfExtent(text, 5431200, 5431800, 7402100, 7402900);
    EXPECT_EQ(text, QStringLiteral("0,7,5300000,7300000,5500000,7500000"));
    Rectangle r;
    RoundedExtentRect(r, NAN, 1, 2, 3);
    EXPECT_EQ(r, Rectangle(-F, -F, F, F));
}

// The point lines of an IN4 file: "N=" lines (trimmed, in any case), Y the first axis and X the
// second, each value up to the next comma or the end of the line.
TEST(ExchangeExtents, In4File)
{
    const struct {
        const char* Name;
        const char* Lines;
        const char* Text;
    } cases[] = {
        {"every value followed by a comma",
         "SR=Участок 1,\r\nN=1,Y=5431200.00,X=7402100.00,H=0,\r\n  n=2,y=5431800.5,x=7402900,\r\n",
         "0,7,5350000,7350000,5450000,7450000"},
        {"point lines that end right after Y",
         "N=1,NP=\"1\",X=7402100.00,Y=5431200.00\r\nN=2,NP=\"2\",X=7402900.00,Y=5431800.00\r\n",
         "0,7,5350000,7350000,5450000,7450000"},
        {"point lines that end right after X, with blanks",
         "N=1,Y=5431200,X=7402100  \r\nN=2,Y=5431800,X=7402900\n", "0,7,5350000,7350000,5450000,7450000"},
        {"a value that is no number is skipped, other lines are no point lines",
         "N=1,Y=5431200.00,X=7402100.00,\r\nN=3,Y=abc,X=7402500,\r\nNB=5,Y=1,X=1,\r\nN=2,Y=5431800,X="
         "7402900\r\n",
         "0,7,5350000,7350000,5450000,7450000"},
        {"a last value far off widens the window", "N=1,Y=5431200.00,X=7402100.00,H=0,\r\nN=4,Y=9999999\r\n",
         "0,7,-10000000,-10000000,10000000,10000000"},
    };
    testsupport::ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = dir.file(QStringLiteral("участок.IN4"));
        ASSERT_TRUE(testsupport::writeBytes(path, engine::Cp1251Encode(QString::fromUtf8(c.Lines))));
        QString text;
        PlanCoordSysOfExchangeFile(path, text);
        EXPECT_EQ(text, QString::fromLatin1(c.Text));
    }
}

TEST(ExchangeExtents, XmlJsonTxtAndMissingFiles)
{
    testsupport::ScratchDir dir;
    const QString xml = dir.file(QStringLiteral("a.xml"));
    ASSERT_TRUE(testsupport::writeBytes(xml, "<Point>\r\n\t<X>7402100.5</X>\r\n  <Y>5431200</Y>\r\n"
                                             "<X>7402900</X>\n<Y>5431800</Y>\n<Y>bad</Y>\n</Point>\n"));
    Rectangle r;
    BoundsOfExchangeFile(xml, r);
    EXPECT_EQ(r, Rectangle(5350000, 7350000, 5450000, 7450000));

    const QString json = dir.file(QStringLiteral("a.json"));
    ASSERT_TRUE(testsupport::writeBytes(json,
                                        "{\"coordinates\": [[5431200, 7402100], [5431800 , 7402900, 10],\n"
                                        "[\"x\", 1], [-5, 3]]}"));
    BoundsOfExchangeFile(json, r);
    EXPECT_EQ(r, Rectangle(5350000, 7350000, 5450000, 7450000));

    const QString txt = dir.file(QStringLiteral("a.txt"));
    ASSERT_TRUE(testsupport::writeBytes(txt, "1\t7402100,55   5431200,10\r\n 2 7402900 5431800\r\n"));
    BoundsOfExchangeFile(txt, r);
    EXPECT_EQ(r, Rectangle(5350000, 7350000, 5450000, 7450000));

    QString text;
    PlanCoordSysOfExchangeFile(dir.file(QStringLiteral("missing.csv")), text);
    EXPECT_EQ(text, QStringLiteral("0,7,-10000000,-10000000,10000000,10000000"));
    const QString empty = dir.file(QStringLiteral("empty.csv"));
    ASSERT_TRUE(testsupport::writeBytes(empty, ""));
    PlanCoordSysOfExchangeFile(empty, text);
    EXPECT_EQ(text, QStringLiteral("0,7,-50000,-50000,50000,50000"));
    const QString other = dir.file(QStringLiteral("a.dat"));
    ASSERT_TRUE(testsupport::writeBytes(other, "1,5431200,7402100\n"));
    PlanCoordSysOfExchangeFile(other, text);
    EXPECT_EQ(text, QStringLiteral("0,7,-50000,-50000,50000,50000"));
}
