// "Показать выделение" while a table window is the active child: the map window of its table shows
// the selected objects one after another.
#include "TableWindowTestSupport.h"

#include "engine/Features.h"

TEST_F(TableWindowTest, ShowSelectionFromATableWindowWalksTheMapWindowsSelection)
{
    const QString file =
        ParcelsTable(QStringLiteral("shared/parcels.tab"),
                     {Row(QStringLiteral("a")), Row(QStringLiteral("b")), Row(QStringLiteral("c"))});
    auto form = OpenMain({file});
    TFormMainMap* map = MapOf(*form);
    ASSERT_NE(map, nullptr);
    engine::Layer& layer = *map->FindRecord(QStringLiteral("parcels"))->Layer;
    engine::Features chosen;
    chosen.Add(layer.GetFeatureByID(1));
    chosen.Add(layer.GetFeatureByID(3));
    layer.Selection().Replace(chosen);
    map->UpdateSelectionInfo(true);
    const auto windows = NewTableWindows(*form);
    ASSERT_EQ(windows.size(), 1);
    form->ShowChildWindow(windows.first());

    // The squares lie at x 0 and 40, ten units wide.
    QList<double> centres;
    for (int i = 0; i < 3; ++i) {
        Trigger(*form, "ACT_SELECT_NEXT");
        centres << map->Map().CenterX();
    }
    ASSERT_EQ(centres.size(), 3);
    EXPECT_NEAR(centres[0], 5, 1e-6);
    EXPECT_NEAR(centres[1], 45, 1e-6);
    EXPECT_NEAR(centres[2], 5, 1e-6);
}
