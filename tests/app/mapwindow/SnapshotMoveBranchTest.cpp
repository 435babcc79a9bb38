// Moving a web-map snapshot with the move tools on a real map window: the control points of the
// raster table in the run's cache folder shifted by the two clicks, the layer added again at the
// bottom, and the refusals; the main window's move actions choosing the tools.
#include "app/mapwindow/SnapshotMoveBranch.h"
#include "app/MainMapDrawUtil.h"
#include "app/RealMapWindowsTest.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/GlobalVar.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/view/MapView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

using namespace drawtest;

namespace {

// The whole file is built as bytes, so a comparison with the result covers the header, the
// CoordSys lines and the line ends as well as the control points. A move that rewrote anything
// else in the table would fail the test.
QByteArray TableText(const QStringList& ControlLines)
{
    // The empty string after the charset gives a blank line, and the one at the end makes the last
    // line finish with CRLF too.
    return (QStringList{QStringLiteral("!table"), QStringLiteral("!version 500"),
                        QStringLiteral("!charset WindowsCyrillic"), QString(),
                        QStringLiteral("Definition Table"), QStringLiteral("  File \"google.png\""),
                        QStringLiteral("  Type \"RASTER\"")} +
            ControlLines +
            QStringList{QStringLiteral("  CoordSys NonEarth Units \"m\""), QStringLiteral("  Units \"m\""),
                        QString()})
        .join(QStringLiteral("\r\n"))
        .toLatin1();
}

// The 40 pixels of the image span 10 metres, 0.25 metre per pixel, with y falling as the pixel row
// grows. The last point has no comma, which the rewritten table must keep.
const QStringList Before = {
    QStringLiteral("  (100.5,200.25) (0,0) Label \"A\","),
    QStringLiteral("  (110.5,200.25) (40,0) Label \"B\","),
    QStringLiteral("  (110.5,190.25) (40,40) Label \"C\","),
    QStringLiteral("  (100.5,190.25) (0,40) Label \"D\""),
};

// A file that can't be opened reads as empty, so the comparison with the expected text fails
// instead of the test crashing.
QByteArray Read(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "google.tab" with a 40 x 40 image in Folder.
QString MakeSnapshot(const QString& Folder)
{
    // The image must exist beside the table under the name in its File line, and its 40 x 40 size
    // matches the pixel corners of the control points. The local QFile closes on return, so the
    // text is on disk before the caller opens the table.
    QDir().mkpath(Folder);
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    image.save(Folder + QStringLiteral("/google.png"));
    const QString tab = Folder + QStringLiteral("/google.tab");
    QFile f(tab);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(TableText(Before));
    return tab;
}

// A map window with the snapshot "google" opened from Folder (the run's cache folder unless
// told), the move branch installed and a view of 0.25 metre per pixel around (105, 195).
class SnapshotWindow : public DrawWindow {
public:
    QString Tab;
    // The record made when the window opened the table. A successful move adds the layer again, so
    // after one the record has to be looked up by name.
    TMapXLayer* Snapshot = nullptr;

    explicit SnapshotWindow(const QString& Folder = QString()) : DrawWindow(0, false)
    {
        InstallSnapshotMoveBranch();
        Tab = MakeSnapshot(Folder.isEmpty() ? GlobalVar.Settings.CacheDir : Folder);
        // ASSERT macros can't be used in a constructor, so a failed opening is only recorded here
        // and a test that needs the record checks the pointer itself.
        EXPECT_TRUE(W->OpenTableLayer(Tab, false, Snapshot, false));
        // At this scale a move from (100, 200) to (101, 199.75) is 4 pixels right and 1 pixel
        // down, so clicks at whole pixels can express the shift.
        W->Map().ZoomTo(0.25 * W->Map().Width(), 105, 195);
        // Drops what opening the table logged, so the messages found later come from the move.
        Main.Log.clear();
    }
    // A click at From and a double click at To, as the move tool is used.
    void Move(int Tool, double FromX, double FromY, double ToX, double ToY)
    {
        // The tool has to be current before the first click, which sets the start of the shift;
        // the double click gives its end.
        UseTool(Tool);
        Click(FromX, FromY);
        DoubleClick(W->Map1, Pixel(ToX, ToY));
    }
    QString LastLayerName() const
    {
        // Layer positions count from 1 at the top, so the item at Count() is the bottom one.
        engine::Layers& layers = W->Map().Layers();
        return layers.Item(layers.Count()).Name();
    }
};

} // namespace

TEST(SnapshotMoveBranch, TheControlPointsMoveByTheTwoClicksAndTheLayerComesBackAtTheBottom)
{
    SnapshotWindow d;
    ASSERT_NE(d.Snapshot, nullptr);
    // Copied by value before the move, because the layer it is read from is replaced.
    const engine::Rectangle before = d.Snapshot->Layer->Bounds();
    d.Move(mtMoveGoogle, 100, 200, 101, 199.75);
    // The shift is 101 - 100 = 1 and 199.75 - 200 = -0.25, so point A goes from (100.5,200.25) to
    // (101.5,200.0). The pixel pairs and labels stay, and a whole number keeps one decimal.
    EXPECT_EQ(Read(d.Tab), TableText({
                               QStringLiteral("  (101.5,200.0) (0,0) Label \"A\","),
                               QStringLiteral("  (111.5,200.0) (40,0) Label \"B\","),
                               QStringLiteral("  (111.5,190.0) (40,40) Label \"C\","),
                               QStringLiteral("  (101.5,190.0) (0,40) Label \"D\""),
                           }));
    EXPECT_EQ(d.W->FBuildMessage, QStringLiteral("Смещение на:\r  dx=1.0\r  dy=-0.25"));
    const auto built = d.Main.Of(WM_MAP_BUILD_MESSAGE);
    ASSERT_EQ(built.size(), 1);
    EXPECT_EQ(built[0].LParam, 1);
    // The select tool asked for (the stand-in main window leaves the move tool current, so the rest
    // of the double click may start another gesture).
    const auto set = d.Main.Of(WM_MAIN_SET_TOOL);
    ASSERT_FALSE(set.isEmpty());
    EXPECT_EQ(set[0].LParam, mtSelectPoint);
    // Reopened at the bottom, marked temporary, where its new points put it.
    EXPECT_EQ(d.LastLayerName(), QStringLiteral("google"));
    TMapXLayer* rec = d.W->FindRecord(QStringLiteral("google"));
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->Temporary);
    EXPECT_FALSE(rec->Hidden);
    EXPECT_EQ(rec->FileName, d.Tab);
    const engine::Rectangle after = rec->Layer->Bounds();
    // The reopened layer must show the same shift as the text: the left edge 1 metre further east,
    // the top edge 0.25 metre lower.
    EXPECT_NEAR(after.XMin, before.XMin + 1, 1e-6);
    EXPECT_NEAR(after.YMax, before.YMax - 0.25, 1e-6);
    EXPECT_TRUE(d.Messages.Shown.isEmpty());
}

TEST(SnapshotMoveBranch, AHorizontalMoveShiftsOnlyX)
{
    SnapshotWindow d;
    d.Move(mtMoveGoogle, 100, 200, 102, 200);
    EXPECT_EQ(Read(d.Tab), TableText({
                               QStringLiteral("  (102.5,200.25) (0,0) Label \"A\","),
                               QStringLiteral("  (112.5,200.25) (40,0) Label \"B\","),
                               QStringLiteral("  (112.5,190.25) (40,40) Label \"C\","),
                               QStringLiteral("  (102.5,190.25) (0,40) Label \"D\""),
                           }));
    EXPECT_EQ(d.W->FBuildMessage, QStringLiteral("Смещение на:\r  dx=2.0\r  dy=0.0"));
}

TEST(SnapshotMoveBranch, RefusalsLeaveTheTableAndTheLayerAsTheyWere)
{
    {
        SCOPED_TRACE("outside the cache folder");
        // Declared before the window so that it is destroyed after it, and the folder outlives the
        // layer opened from it.
        const testsupport::ScratchDir elsewhere;
        SnapshotWindow d(elsewhere.file(QStringLiteral("old")));
        // The first click is refused (the main window then makes the select tool current).
        d.UseTool(mtMoveGoogle);
        d.Click(100, 200);
        const auto warnings = d.Messages.OfKind(platform::MessageKind::Warning);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings[0].Text,
                  QStringLiteral("Перемещение применимо только к загруженным в этом сеансе снимкам."));
        EXPECT_EQ(Read(d.Tab), TableText(Before));
        // value(0) gives a default entry when nothing was logged, so the lookup can't run past the
        // end of the list.
        EXPECT_EQ(d.Main.Of(WM_MAIN_SET_TOOL).value(0).LParam, mtSelectPoint);
        EXPECT_FALSE(d.W->FDrawing);
    }
    {
        SCOPED_TRACE("no public map open");
        // Only "google" is open here, and the tool for the public map must not fall back to moving
        // it.
        SnapshotWindow d;
        d.UseTool(mtMovePublic);
        d.Click(100, 200);
        const auto warnings = d.Messages.OfKind(platform::MessageKind::Warning);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings[0].Text, QStringLiteral("Слой: \"публичная\" не открыт."));
        EXPECT_EQ(Read(d.Tab), TableText(Before));
    }
    {
        SCOPED_TRACE("read-only table");
        SnapshotWindow d;
        // Kept to compare by address later: the same record shows that the layer was not closed
        // and added again.
        TMapXLayer* before = d.Snapshot;
        const engine::Rectangle bounds = before->Layer->Bounds();
        // The table can still be read, so the failure comes when the shifted points are written,
        // after both clicks.
        QFile::setPermissions(d.Tab,
                              QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        d.Move(mtMoveGoogle, 100, 200, 101, 199.75);
        const auto errors = d.Messages.OfKind(platform::MessageKind::Error);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].Text.startsWith(QStringLiteral("Операция: Перемещение снимка.\rОшибка: ")))
            << errors[0].Text.toStdString();
        EXPECT_TRUE(errors[0].Text.contains(d.Tab));
        // Makes the file writable again, since a later snapshot in the same cache folder is
        // written over this path.
        QFile::setPermissions(d.Tab, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(Read(d.Tab), TableText(Before));
        // The same layer, unmoved.
        EXPECT_EQ(d.W->FindRecord(QStringLiteral("google")), before);
        EXPECT_FALSE(before->Temporary);
        EXPECT_NEAR(before->Layer->Bounds().XMin, bounds.XMin, 1e-9);
        EXPECT_EQ(d.Main.Of(WM_MAIN_SET_TOOL).value(0).LParam, mtSelectPoint);
    }
}

TEST_F(RealMapWindows, TheMoveActionsChooseTheirToolsAndTheSnapshotMoves)
{
    const QString tab = MakeSnapshot(GlobalVar.Settings.CacheDir);
    TFormMain form;
    form.resize(1000, 700);
    form.show();
    form.OpenFiles({tab}, nullptr, 1, true);
    ASSERT_EQ(form.MapWindows().size(), 1);
    auto* w = dynamic_cast<TFormMainMap*>(form.MapWindows().value(0));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->FindRecord(QStringLiteral("google")), nullptr);
    const drawtest::SettingsScope settings;
    form.ShowChildWindow(w);
    // An ASSERT inside the lambda leaves only the lambda, not the test. The wait lets the event
    // loop enable the action first, because triggering a disabled action does nothing.
    const auto trigger = [&form](const char* Name) {
        QAction* action = form.Action(QString::fromLatin1(Name));
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(WaitUntil([&] { return action->isEnabled(); })) << Name;
        action->trigger();
    };

    // The tool can be chosen with no public map open; the refusal comes only with the first click
    // on the map.
    trigger("ACT_PUBLIC_MOVEMAP");
    EXPECT_EQ(CurrentMapTool, mtMovePublic);
    // The global tool and the map control's own tool are separate values, and the action must set
    // both.
    EXPECT_EQ(w->Map1->CurrentTool(), mtMovePublic);
    trigger("ACT_GOOGLE_MOVEMAP");
    EXPECT_EQ(CurrentMapTool, mtMoveGoogle);
    EXPECT_EQ(w->Map1->CurrentTool(), mtMoveGoogle);
    EXPECT_TRUE(form.Action(QStringLiteral("ACT_GOOGLE_MOVEMAP"))->isChecked());

    w->Map().ZoomTo(0.25 * w->Map().Width(), 105, 195);
    const auto pixel = [w](double X, double Y) {
        return w->Map().MapToScreen(engine::Point(X, Y)).toPoint();
    };
    // A single click is a press and a release at one point; the double click 4 pixels right and 1
    // down then ends the move, with the same shift as in the first test.
    Press(w->Map1, pixel(100, 200));
    Release(w->Map1, pixel(100, 200));
    DoubleClick(w->Map1, pixel(101, 199.75));
    EXPECT_EQ(Read(tab), TableText({
                             QStringLiteral("  (101.5,200.0) (0,0) Label \"A\","),
                             QStringLiteral("  (111.5,200.0) (40,0) Label \"B\","),
                             QStringLiteral("  (111.5,190.0) (40,40) Label \"C\","),
                             QStringLiteral("  (101.5,190.0) (0,40) Label \"D\""),
                         }));
    // Back to the select tool.
    EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
}
