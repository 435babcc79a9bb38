// The tree of units from the four level tables: nesting by KOATUU prefixes, the settlement type
// texts, units without a parent left out, a missing level or field skipped.
#include "webmaps/division/DivisionTree.h"
#include "DivisionFixture.h"
#include "engine/MapEngine.h"

#include <gtest/gtest.h>

namespace {

// The tree as indented lines, two blanks per level.
QString render(const QList<TDivisionNode>& Nodes, int Depth = 0)
{
    // Depth first: a node's line comes before those of its children, so comparing the text checks
    // nesting and sibling order together. An empty list gives an empty text, as the case without
    // oblasts expects.
    QString text;
    for (const TDivisionNode& n : Nodes)
        text +=
            QString(Depth * 2, QLatin1Char(' ')) + n.Text + QLatin1Char('\n') + render(n.Children, Depth + 1);
    return text;
}

// The set's tables opened into Map with their datasets, as the builder reads them.
std::array<TDivisionLevelSource, DivisionLevelCount> openLevels(engine::Map& Map, const TDivisionItem& Set)
{
    std::array<TDivisionLevelSource, DivisionLevelCount> levels;
    for (int i = 0; i < DivisionLevelCount; ++i) {
        const TDivisionLevelSet& l = Set.Levels[i];
        // A skipped level keeps its default entry at its own index, so the levels after it do not
        // move up.
        if (l.File.isEmpty())
            continue;
        engine::Layer& layer = Map.Layers().Add(l.File);
        // The entry holds a pointer to a dataset owned by Map, so Map has to outlive the returned
        // array.
        levels[i] = {&Map.Datasets().Add(6, layer), l.FieldCaption, l.FieldCoatuu, l.FieldTip};
    }
    return levels;
}

// The codes nest by leading digits: 23, then 23101, then 23101363, to which the settlements add 01
// and 02.
const char* const FullTree = "2300000000 - Область-1\n"
                             "  2310100000 - Район-1\n"
                             "    2310136300 - Рада-1\n"
                             "      2310136301 - Пункт-1, місто\n"
                             "      2310136302 - Пункт-2, смт\n";

} // namespace

// The whole text is compared, so a node too many fails like a missing one; that is how a left-out
// unit is noticed.
TEST(DivisionTree, UnitsNestByTheirCodesAndAUnitWithoutParentHasNoNode)
{
    testsupport::ScratchDir dir;
    const TDivisionItem set = divisiontest::WriteDivisionTables(dir);
    engine::Map map;
    const auto levels = openLevels(map, set);
    const QList<TDivisionNode> tree = BuildDivisionTree(levels);
    EXPECT_EQ(render(tree), QString::fromUtf8(FullTree));

    // Each node knows its unit: the layer and the row.
    ASSERT_EQ(tree.size(), 1);
    const TDivisionNode& np2 = tree[0].Children[0].Children[0].Children[1];
    EXPECT_EQ(np2.Item.LayerName, levels[3].Dataset->Layer()->Name());
    EXPECT_EQ(np2.Item.FeatureKey, 2);
}

TEST(DivisionTree, AMissingLevelOrFieldLeavesTheLevelsBelowWithoutNodes)
{
    testsupport::ScratchDir dir;
    const TDivisionItem full = divisiontest::WriteDivisionTables(dir);
    // Change edits a copy of the full set. Losing a file or the name field removes that level and
    // those below it, while losing the type field only drops the ", місто" ending.
    struct Case {
        const char* Name;
        std::function<void(TDivisionItem&)> Change;
        const char* Tree;
    } cases[] = {
        {"no council table", [](TDivisionItem& s) { s.Levels[2].File.clear(); },
         "2300000000 - Область-1\n  2310100000 - Район-1\n"},
        {"raion name field missing", [](TDivisionItem& s) { s.Levels[1].FieldCaption = "NAZVA"; },
         "2300000000 - Область-1\n"},
        {"no type field for settlements", [](TDivisionItem& s) { s.Levels[3].FieldTip.clear(); },
         "2300000000 - Область-1\n  2310100000 - Район-1\n    2310136300 - Рада-1\n"
         "      2310136301 - Пункт-1\n      2310136302 - Пункт-2\n"},
        {"no oblast table", [](TDivisionItem& s) { s.Levels[0].File.clear(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDivisionItem set = full;
        c.Change(set);
        // A new map for each case, since openLevels adds its layers to the map it is given.
        engine::Map map;
        EXPECT_EQ(render(BuildDivisionTree(openLevels(map, set))), QString::fromUtf8(c.Tree));
    }
}

TEST(DivisionTree, SettlementTypesAndNodeTexts)
{
    // Letters of either case become words; other texts such as "смт" or "x" come back unchanged,
    // and an empty one stays empty.
    const struct {
        const char* Type;
        const char* Text;
    } types[] = {{"с", "село"},   {"М", "місто"}, {"т", "селище міського типу"},
                 {"Щ", "селище"}, {"смт", "смт"}, {"", ""},
                 {"x", "x"}};
    for (const auto& t : types)
        EXPECT_EQ(SettlementTypeText(QString::fromUtf8(t.Type)), QString::fromUtf8(t.Text)) << t.Type;

    // The name itself contains " - ", so the code must end at the first separator and the rest,
    // type included, is the name.
    const QString text = DivisionNodeText("2310136302", QStringLiteral("Пункт-2 - Нижній"), "смт");
    EXPECT_EQ(text, QStringLiteral("2310136302 - Пункт-2 - Нижній, смт"));
    EXPECT_EQ(DivisionNodeCode(text), "2310136302");
    EXPECT_EQ(DivisionNodeName(text), QStringLiteral("Пункт-2 - Нижній, смт"));
    // An empty type leaves out the comma too.
    EXPECT_EQ(DivisionNodeText("23", QStringLiteral("Область"), ""), QStringLiteral("23 - Область"));
}
