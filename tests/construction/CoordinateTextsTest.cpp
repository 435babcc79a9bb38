// The coordinate texts brought in from outside: KOR files, "name, X, Y" lines and the clipboard
// text of the recalculation dialog.
#include "construction/CoordinateTexts.h"
#include "engine/support/Cp1251.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
using Pts = QList<TCoordText>;

// Prints each point as "(X|Y)", so blanks kept inside a text and empty coordinates show up in a
// failure message. A null and an empty Y look the same here.
QString Show(const Pts& P)
{
    QStringList s;
    for (const TCoordText& p : P)
        s << "(" + p.X + "|" + p.Y + ")";
    return s.join(' ');
}
} // namespace

TEST(CoordinateTexts, KorFilesPairOddAndEvenLinesAfterTheHeader)
{
    // The first two lines are dropped whatever they hold, so {"100", "200"} alone gives no point.
    // After them a non-empty X line is remembered, and a non-empty Y line closes a point with the
    // remembered X: "100", "200", "", "300" gives (100|200) and (100|300).
    const struct {
        const char* Name;
        QStringList Lines;
        Pts Expected;
    } cases[] = {
        {"two points", {"h1", "h2", "100", "200", "110", "210"}, {{"100", "200"}, {"110", "210"}}},
        {"an empty X line keeps the last X",
         {"h1", "h2", "100", "200", "", "300"},
         {{"100", "200"}, {"100", "300"}}},
        {"a last X without its Y adds nothing", {"h1", "h2", "100", "200", "110"}, {{"100", "200"}}},
        {"an empty Y line adds nothing", {"h1", "h2", "100", "", "110", "210"}, {{"110", "210"}}},
        {"lines stay whole", {"h1", "h2", " 1.5 ", "2,5"}, {{" 1.5 ", "2,5"}}},
        {"a Y before any X makes none", {"h1", "h2", "", "200", "110", "210"}, {{"110", "210"}}},
        {"the header alone", {"100", "200"}, {}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Pts got = ReadKorPoints(c.Lines);
        EXPECT_EQ(got, c.Expected) << Show(got).toStdString();
    }
}

TEST(CoordinateTexts, NamedLinesGiveTheSecondAndThirdFieldsTrimmed)
{
    // Six lines give four points: the empty and the blank line are skipped, while "3" still makes
    // a point with both texts empty.
    const Pts got = ReadNamedXYPoints({" 1 , 5 , 6 ", "", "  ", "2,7", "3", "4,8,9,extra"});
    const Pts expected = {{"5", "6"}, {"7", ""}, {"", ""}, {"8", "9"}};
    EXPECT_EQ(got, expected) << Show(got).toStdString();
}

TEST(CoordinateTexts, FilesAreReadInTheirCodePageWithAnyLineEnds)
{
    QTemporaryDir dir;
    const QString kor = dir.filePath("a.kor");
    {
        QFile f(kor);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // CRLF, a lone CR and a lone LF each end one line. Counting CRLF as two ends would add
        // empty lines and shift the X and Y pairing.
        f.write("h1\r\nh2\r\n100\r\n200\r110\n210\r\n");
    }
    Pts points;
    ASSERT_TRUE(ReadCoordFile(kor, TCoordFileFormat::Kor, points));
    EXPECT_EQ(points, (Pts{{"100", "200"}, {"110", "210"}}));

    const QString txt = dir.filePath("b.txt");
    {
        QFile f(txt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(engine::Cp1251Encode(QStringLiteral("точка 1, 10.5, 20\r\n")));
    }
    // The list still holds the two KOR points, so the single expected point shows that a read
    // replaces the content.
    ASSERT_TRUE(ReadCoordFile(txt, TCoordFileFormat::NamedXY, points));
    EXPECT_EQ(points, (Pts{{"10.5", "20"}}));

    // A failed read, of a missing file or of a directory, must leave the caller's list as it was.
    points = {{"keep", "me"}};
    EXPECT_FALSE(ReadCoordFile(dir.filePath("missing.kor"), TCoordFileFormat::Kor, points));
    EXPECT_FALSE(ReadCoordFile(dir.path(), TCoordFileFormat::Kor, points));
    EXPECT_EQ(points, (Pts{{"keep", "me"}}));
}

TEST(CoordinateTexts, ClipboardTextBothWays)
{
    EXPECT_EQ(CoordPointsToClipboard({{"100", "100"}, {"103", "104"}}), QStringLiteral("100,100\r\n103,104"));
    EXPECT_EQ(CoordPointsToClipboard({}), QString());

    const struct {
        const char* Name;
        QString Text;
        Pts Expected;
    } cases[] = {
        {"semicolons read as commas", "1,2;3,4", {{"1", "2"}}},
        {"an empty line between two points", "1,2\r\n\r\n3,4\r\n", {{"1", "2"}, {"3", "4"}}},
        {"blanks and tabs removed", " 1 ,\t2 \r 3, 4", {{"1", "2"}, {"3", "4"}}},
        {"LF alone ends no line", "1,2\n3,4", {{"1", "23"}}},
        {"a line without Y", "7", {{"7", QString()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Pts got = ClipboardToCoordPoints(c.Text);
        EXPECT_EQ(got, c.Expected) << Show(got).toStdString();
        // QString compares null and empty as equal, so the null Y of a line without a comma needs
        // its own check. Both sizes bound the loop because EXPECT_EQ does not stop on lists of
        // different length.
        for (qsizetype i = 0; i < got.size() && i < c.Expected.size(); ++i)
            EXPECT_EQ(got[i].Y.isNull(), c.Expected[i].Y.isNull()) << i;
    }
}
