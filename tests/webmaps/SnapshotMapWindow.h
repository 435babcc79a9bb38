// The map window of the snapshot tests: the real main window with one plot table of zone 5 (a
// square of 40 m about the worked point of the SK-63 transformation) open in a map window.
#pragma once

#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "common/EngineTables.h"
#include "common/TestSupport.h"

#include <memory>

namespace snapshottest {

inline constexpr double CentreX = 5313463.82814775;
inline constexpr double CentreY = 5306079.19455946;

// Opens the table "plots" written into Dir's "shared" folder in a new main window (Form) and gives
// its map window (W); a fatal failure when it does not open.
inline void OpenPlotWindow(const testsupport::ScratchDir& Dir, std::unique_ptr<TFormMain>& Form,
                           TFormMainMap*& W)
{
    const QString table = Dir.file("shared/plots.tab");
    engine::Map m;
    engine::Features plots;
    plots.Add(m.FeatureFactory().CreateRegion(testsupport::SquareCorners(CentreX - 20, CentreY - 20, 40)));
    engine::Fields fields;
    fields.AddIntegerField("obj_id");
    testsupport::WriteTable(table, fields, plots, {}, engine::Rectangle(5e6, 5e6, 6e6, 6e6));
    Form = std::make_unique<TFormMain>(QStringList{table});
    Form->resize(1000, 700);
    Form->show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Form->MapWindows().size() == 1; }));
    W = dynamic_cast<TFormMainMap*>(Form->MapWindows().first());
    ASSERT_NE(W, nullptr);
    Form->ShowChildWindow(W);
    QCoreApplication::processEvents();
}

} // namespace snapshottest
