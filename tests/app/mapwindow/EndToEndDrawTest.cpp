// As a surveyor works: the program started with a table on its command line, the layer made
// editable, a polygon drawn with the mouse, the table saved; the polygon is in the shared file.
#include "app/MainMapDrawUtil.h"
#include "app/RealMapWindowsTest.h"
#include "app/dialogs/LayerPickDialogs.h"
#include "app/mapwindow/TFormMainMap.h"
#include "engine/Layer.h"

#include <QAction>
#include <QDir>
#include <QListWidget>

TEST_F(RealMapWindows, APolygonDrawnWithTheMouseIsInTheSharedFileAfterSaving)
{
    drawtest::SettingsScope settings;
    const QString plots = Scratch.file(QStringLiteral("shared/plots.tab"));
    QDir().mkpath(QFileInfo(plots).path());
    mainmaptest::MakeSquareTable(plots, 0, 0, 5, 0x0000FF);

    TFormMain form({plots});
    form.resize(1000, 700);
    form.show();
    ASSERT_TRUE(drawtest::WaitUntil([&] { return form.MapWindows().size() == 1; }));
    auto* w = dynamic_cast<TFormMainMap*>(form.MapWindows().first());
    ASSERT_NE(w, nullptr);
    TMapXLayer* rec = w->FindRecord(QStringLiteral("plots"));
    ASSERT_NE(rec, nullptr);
    ASSERT_FALSE(rec->WorkFile.isEmpty());

    w->MakeLayerEditable(QStringLiteral("plots"));
    ASSERT_EQ(w->GetEditableLayerName(), QStringLiteral("plots"));
    SendWindowMessage(&form, WM_MAIN_SET_TOOL, 0, mtPolygon);
    ASSERT_EQ(CurrentMapTool, mtPolygon);
    QCoreApplication::processEvents();
    engine::Map& map = w->Map();
    map.ZoomTo(200, 50, 50);
    auto pixel = [&](double X, double Y) { return map.MapToScreen(engine::Point(X, Y)).toPoint(); };
    for (const auto& [x, y] : {std::pair{10.0, 10.0}, std::pair{60.0, 10.0}}) {
        drawtest::Press(w->Map1, pixel(x, y));
        drawtest::Release(w->Map1, pixel(x, y));
    }
    drawtest::DoubleClick(w->Map1, pixel(60, 60));
    ASSERT_EQ(rec->Layer->FeatureCount(), 2);
    EXPECT_TRUE(rec->Modified);
    // Nothing reaches the shared file before the save.
    EXPECT_EQ(drawtest::ReadWithGdal(plots).size(), 1u);

    form.ShowChildWindow(w);
    // The save command comes on with the main window's next look at the window.
    ASSERT_TRUE(
        drawtest::WaitUntil([&] { return form.Action(QStringLiteral("ACT_TABLE_SAVE"))->isEnabled(); }));
    form.Action(QStringLiteral("ACT_TABLE_SAVE"))->trigger();
    EXPECT_FALSE(rec->Modified);
    const auto objects = drawtest::ReadWithGdal(plots);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[1].Type, wkbPolygon);
    ASSERT_GE(objects[1].Points.size(), 4u);
    std::vector<std::pair<long, long>> corners;
    for (const auto& [x, y] : objects[1].Points)
        corners.emplace_back(std::lround(x), std::lround(y));
    EXPECT_EQ(corners.front(), corners.back());
    EXPECT_NE(std::find(corners.begin(), corners.end(), std::pair<long, long>{10, 10}), corners.end());
    EXPECT_NE(std::find(corners.begin(), corners.end(), std::pair<long, long>{60, 10}), corners.end());
    EXPECT_NE(std::find(corners.begin(), corners.end(), std::pair<long, long>{60, 60}), corners.end());
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
}
