/*
 * Checks the tool-number tables against sets written out by hand: which numbers are object tools,
 * which family each falls into, which tools a layer's preferred kind admits, and which are listed
 * as custom tools. The first two tests run over AllToolNumbers, so the gaps between ranges and
 * numbers outside them are checked along with the real tools.
 */
#include "core/layers/MapTools.h"
#include "core/layers/MapXLayer.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Both ends belong to the set; a Last below First gives an empty set.
QSet<int> Range(int First, int Last)
{
    QSet<int> out;
    for (int n = First; n <= Last; ++n)
        out.insert(n);
    return out;
}

// Every number a tool could have: the own tools and their gaps, the view's tools, odd values.
QList<int> AllToolNumbers()
{
    QList<int> out{-1, 0, 1, 54, 100, 1000, 1012};
    for (int n = 2; n <= 53; ++n)
        out.append(n);
    for (int n = 1001; n <= 1011; ++n)
        out.append(n);
    return out;
}

const QSet<int> kZoneTools = Range(40, 47) | QSet<int>{49};

} // namespace

TEST(MapTools, ObjectToolsAndFamiliesAsTheObjectProcessKnowsThem)
{
    // 48 is missing here and from kZoneTools, so it must be no object tool and keep the default
    // Drawing family.
    const QSet<int> objectTools = Range(5, 29) | Range(40, 47) | Range(49, 53);
    const QSet<int> construction = Range(15, 24) | Range(26, 28) | QSet<int>{51};
    for (int tool : AllToolNumbers()) {
        SCOPED_TRACE(tool);
        EXPECT_EQ(IsObjectTool(tool), objectTools.contains(tool));
        TMapToolKind expected = TMapToolKind::Drawing;
        if (construction.contains(tool))
            expected = TMapToolKind::Construction;
        else if (kZoneTools.contains(tool))
            expected = TMapToolKind::RestrictionZone;
        else if (tool == 50)
            expected = TMapToolKind::TextRotation;
        else if (tool == 52 || tool == 53)
            expected = TMapToolKind::SnapshotMove;
        EXPECT_EQ(ToolKind(tool), expected);
    }
}

TEST(MapTools, EachPreferredKindAdmitsTheToolsOfItsShape)
{
    QSet<int> every;
    for (int tool : AllToolNumbers())
        every.insert(tool);
    struct Case {
        int Kind;
        QSet<int> Admitted;
    };
    // Kind 0 sets no limit and must admit even -1 and 1012, while 5, 7 and -1 must admit nothing.
    // Kind 10 admits the tools of kinds 2 and 3 together.
    const Case cases[] = {
        {0, every},
        {1, {5}},
        {2, Range(6, 9) | QSet<int>{29} | kZoneTools},
        {3, Range(10, 13) | QSet<int>{25} | kZoneTools},
        {4, {14}},
        {10, Range(6, 13) | QSet<int>{25, 29} | kZoneTools},
        {5, {}},
        {7, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        TMapXLayer layer;
        layer.PreferredKind = c.Kind;
        for (int tool : AllToolNumbers()) {
            SCOPED_TRACE(QStringLiteral("kind %1, tool %2").arg(c.Kind).arg(tool).toStdString());
            EXPECT_EQ(ToolFitsLayer(tool, layer), c.Admitted.contains(tool));
        }
    }
}

TEST(MapTools, CustomToolsAreTheOwnToolsWithoutFortyEight)
{
    QList<int> numbers;
    for (const TCustomToolDef& t : CustomToolDefs())
        numbers.append(t.Number);
    // The lists are compared in order, so the definitions must also stand in ascending order, with
    // 30 to 39 and 48 left out.
    QList<int> expected;
    for (int n = 2; n <= 53; ++n)
        if ((n <= 29 || n >= 40) && n != 48)
            expected.append(n);
    EXPECT_EQ(numbers, expected);
}
