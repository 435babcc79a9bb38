// The main window with real map windows: tables open through the file opener, a second window
// shows the same table from the same working copy, and a table's state follows it into every
// window.
#include "MainMapTestUtil.h"
#include "RealMapWindowsTest.h"
#include "app/LayerPickDialogs.h"
#include "app/TFormMainMap.h"
#include "engine/Layer.h"

#include <QDir>
#include <QListWidget>

namespace {

TFormMainMap* MapAt(TFormMain& Form, int I)
{
    return dynamic_cast<TFormMainMap*>(Form.MapWindows().value(I));
}

} // namespace

TEST_F(RealMapWindows, ATableOpensIntoAWindowAndANewMapSharesItsWorkingCopy)
{
    const QString plots = Scratch.file(QStringLiteral("shared/plots.tab"));
    QDir().mkpath(QFileInfo(plots).path());
    mainmaptest::MakeSquareTable(plots, 0, 0, 100, 0x0000FF);
    TFormMain form;
    form.OpenFiles({plots}, nullptr, 1, false);
    ASSERT_EQ(form.MapWindows().size(), 1);
    TFormMainMap* first = MapAt(form, 0);
    ASSERT_NE(first, nullptr);
    TMapXLayer* a = first->FindRecord(QStringLiteral("plots"));
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->WorkFile.isEmpty());
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());

    form.ACT_WND_NEW_MAPExecute();
    ASSERT_EQ(form.MapWindows().size(), 2);
    TFormMainMap* second = MapAt(form, 1);
    TMapXLayer* b = second->FindRecord(QStringLiteral("plots"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->WorkFile, a->WorkFile);

    // An edit in the first window marks the table modified in both.
    first->BeginUpdate();
    a->Layer->AddFeature(mainmaptest::Square(first->Map(), 300, 0, 10, 0x00FF00));
    first->EndUpdate();
    EXPECT_TRUE(a->Modified);
    EXPECT_TRUE(b->Modified);
    EXPECT_EQ(b->Layer->AllFeatures().Count(), 2);
    // Saved from the second window: clean in both, and the watch of neither sees a change.
    second->SaveTables(b);
    EXPECT_FALSE(a->Modified);
    EXPECT_FALSE(b->Modified);
    first->CheckExternalTableChanges();
    second->CheckExternalTableChanges();
    EXPECT_FALSE(a->Modified);
    EXPECT_TRUE(Messages.Shown.isEmpty());
}
