// "Выделить дубликаты объектов" from the main window: which objects of the editable layer count as
// duplicates of the selected ones (equal coordinates cut to four decimals, in the same order), the
// count reported and the selection that follows.
#include "MouseConstructionWindow.h"

using namespace mousetest;

namespace {

const Ring A = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
// The vertices of A walked the other way round: the same outline, but another order of
// coordinates.
const Ring Reversed = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
// A with the extra vertex (5, 0) on its bottom edge, so the outline is unchanged while the vertex
// list differs.
const Ring MoreVertices = {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
const Ring E = {{100, 0}, {110, 0}, {110, 10}, {100, 10}, {100, 0}};
const Ring FifthDecimal = {{100.00001, 0}, {110, 0.00002}, {110, 10}, {100, 10}, {100.00001, 0}};
const Ring Alone = {{200, 0}, {210, 0}, {210, 10}, {200, 10}, {200, 0}};

// The rows (from 1) of the layer's selection, in table order.
std::vector<int> SelectedRows(TMapXLayer& Layer)
{
    // Walks the whole table instead of the selection, so the rows come out ascending and can be
    // compared with the expected list directly.
    std::vector<int> rows;
    const engine::Features all = Layer.Layer->AllFeatures();
    for (int i = 1; i <= all.Count(); ++i)
        if (Layer.Layer->Selection().Contains(all.Item(i)))
            rows.push_back(i);
    return rows;
}

} // namespace

TEST_F(RealMapWindows, DuplicateObjectsBecomeTheSelection)
{
    const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
    MouseWindow m(Messages, path, [](engine::Map& Map) {
        // The order of adding fixes the row numbers that the cases below use, so a new object
        // belongs at the end.
        engine::Features f;
        f.Add(Region(Map, {A}));                                           // 1
        f.Add(Region(Map, {A}));                                           // 2
        f.Add(Region(Map, {Reversed}));                                    // 3
        f.Add(Region(Map, {MoreVertices}));                                // 4
        f.Add(Map.FeatureFactory().CreateSymbol(engine::Point(50, 50)));   // 5
        f.Add(Map.FeatureFactory().CreateSymbol(engine::Point(50, 50)));   // 6
        f.Add(Region(Map, {E}));                                           // 7
        f.Add(Region(Map, {FifthDecimal}));                                // 8
        f.Add(Region(Map, {Alone}));                                       // 9
        f.Add(Map.FeatureFactory().CreateSymbol(engine::Point(50, 50.5))); // 10
        return f;
    });
    ASSERT_NE(m.W, nullptr);
    const QString none = QStringLiteral("Анализ завершен. Не найдено дубликатов.");
    const auto found = [](int N) {
        return QStringLiteral("Анализ завершен. Найдено объектов: ") + QString::number(N) +
               QStringLiteral(". Дождитесь их выделения.");
    };
    // When duplicates are found, After holds them without the object they were found for:
    // selecting 1 leaves {2}. With 1 and 2 both selected, each duplicates the other, yet one
    // object is reported and row 2 remains. When none are found, the selection stays as it was.
    const struct {
        const char* Name;
        std::initializer_list<int> Selected;
        QString Told;
        std::vector<int> After;
    } cases[] = {
        {"one of two identical polygons", {1}, found(1), {2}},
        {"both of them: counted once", {1, 2}, found(1), {2}},
        {"two points on one place", {5}, found(1), {6}},
        {"coordinates apart in the fifth decimal", {7}, found(1), {8}},
        {"reversed order, one more vertex, a point nearby: none", {3, 4, 10}, none, {3, 4, 10}},
        {"nothing like it", {9}, none, {9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Drops the messages of the previous case, since the whole list of texts is compared below
        // and must hold exactly one.
        Messages.Clear();
        m.Select(c.Selected);
        m.Trigger("ACT_EXCERPTS_DUBLOBJS");
        QStringList told;
        for (const platform::ShownMessage& s : Messages.OfKind(platform::MessageKind::Information))
            told << s.Text;
        EXPECT_EQ(told, QStringList{c.Told});
        EXPECT_EQ(SelectedRows(*m.Rec), c.After);
        EXPECT_TRUE(m.Errors().isEmpty());
    }
    // Nothing was changed or added.
    EXPECT_EQ(m.Rows().size(), 10u);
}
