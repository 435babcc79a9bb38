// "Заливка точечными объектами" as the surveyor runs it from the main window: the grid of a square,
// staggered, a narrow region, a region with a hole, the view afterwards, and the presets kept in
// topofill.dat (saved, overwritten, deleted, a broken line dropped, a failed write shown).
#include "MapObjectToolsSupport.h"

#include "app/mapwindow/TFormMainMap.h"
#include "core/base/GlobalVar.h"
#include "core/settings/StyleText.h"
#include "documents/DocumentSettings.h"
#include "documents/TFormTopoFillBySymbols.h"
#include "documents/TopoFillGrid.h"
#include "documents/TopoFillPresets.h"
#include "engine/support/Cp1251.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Runs the fill command on three prepared regions and reads the new points back from the edited
// table, so what is checked is the stored result and not the dialog's state. A test opens the
// areas, selects one by its key and calls Fill, which works the dialog and returns just the points
// added by that run; Cells then turns them into rows and columns. Presets live both in
// DocumentParams and in a file under the program folder. The fixture empties both before a test
// and puts the saved globals back afterwards.
class TopoFill : public MapObjectTools {
protected:
    void SetUp() override
    {
        MapObjectTools::SetUp();
        // Saved before anything is cleared, since TearDown puts back exactly these values.
        SavedPresets_ = DocumentParams.TopoFillPresets;
        SavedAppDir_ = GlobalVar.Settings.AppDir;
        QFile::remove(PresetFile());
        DocumentParams.TopoFillPresets.clear(); // as a run without topofill.dat starts
        // As the program starts (the fixture puts the remembered values back).
        DocumentParams.TopoFillSeparator = QString(256, QLatin1Char(' '));
        // Seven fields written with commas for reading and then joined with the real separator of
        // 256 spaces. The same separator has to be used when the preset is split again.
        DocumentParams.FillPreset =
            QStringLiteral("-,0,500,1,1,0,-").replace(QLatin1Char(','), DocumentParams.TopoFillSeparator);
        DocumentParams.FillTargetTable.clear();
    }
    void TearDown() override
    {
        QFile::remove(PresetFile());
        GlobalVar.Settings.AppDir = SavedAppDir_;
        DocumentParams.TopoFillPresets = SavedPresets_;
        // The base fixture goes last, the reverse of SetUp, once the values saved here are back.
        MapObjectTools::TearDown();
    }
    // Built anew on each call, so it follows AppDir when a test points that somewhere else.
    static QString PresetFile() { return GlobalVar.Settings.AppDir + QStringLiteral("/topofill.dat"); }
    static QByteArray PresetBytes()
    {
        QFile f(PresetFile());
        // The marker keeps a file that cannot be opened apart from one that is there but empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    // areas: 1 a 20 m square at (1000, 2000), 2 a region 4 m wide, 3 a 40 m square at (100, 100)
    // with a 10 m hole at (112, 112); symbols: the empty target.
    std::unique_ptr<TFormMain> OpenAreas()
    {
        engine::Points outer, hole;
        for (const auto& [x, y] : {std::pair{100, 100}, {140, 100}, {140, 140}, {100, 140}})
            outer.AddXY(x, y);
        for (const auto& [x, y] : {std::pair{112, 112}, {122, 112}, {122, 122}, {112, 122}})
            hole.AddXY(x, y);
        engine::Parts parts;
        parts.Add(outer);
        // The second ring lies inside the first and so becomes a hole in the region.
        parts.Add(hole);
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("id"));
        // The order of this list gives the keys used by Select: 1 the square of 20 m, 2 the narrow
        // region, 3 the one with the hole.
        const QString areas = Objects(
            QStringLiteral("fill/areas.tab"), fields,
            {Rect(1000, 2000, 20, 20), Rect(500, 500, 4, 20), Factory.FeatureFactory().CreateRegion(parts)});
        auto form = Open({areas, Empty(QStringLiteral("fill/symbols.tab"))});
        Map->MakeLayerEditable(QStringLiteral("symbols"));
        return form;
    }
    void Select(int Key)
    {
        engine::Layer& areas = LayerOf(QStringLiteral("areas"));
        areas.Selection().Replace(areas.GetFeatureByID(Key));
        // The window may learn of the new selection only after some events have run, and the
        // command must not start before the selected layer is known.
        ASSERT_TRUE(
            testsupport::WaitUntil([&] { return Map->GetSelectedLayerName() == QStringLiteral("areas"); }));
    }
    // Runs the fill with steps in millimetres at 1:Scale; the points added by this run.
    QList<engine::Point> Fill(TFormMain& Form, const QString& Step, const QString& Scale, bool Staggered)
    {
        // The target keeps the points of earlier runs, so the count taken here marks where the new
        // ones begin. After a first run of 16 points, the second run's points start at index 16.
        const int before = int(GdalObjects(Edited(QStringLiteral("symbols"))).size());
        Dialogs.Then([=](QDialog& D) {
            auto& d = dynamic_cast<TFormTopoFillBySymbols&>(D);
            Choose(d.ComboBoxTables, QStringLiteral("symbols"));
            Choose(d.ComboBoxZoom, QStringLiteral("1:") + Scale);
            // Both steps get the same text in millimetres on paper. The distance on the ground is
            // the step times the scale over 1000, so 10 mm at 1:500 gives 5 m.
            d.EditX->setText(Step);
            d.EditY->setText(Step);
            d.CheckBoxInCross->setChecked(Staggered);
            d.BOk->click();
        });
        Trigger(Form, "ACT_TOPO_FILL");
        EXPECT_EQ(Dialogs.Pending(), 0);
        QList<engine::Point> points;
        const QList<GdalObject> all = GdalObjects(Edited(QStringLiteral("symbols")));
        for (int i = before; i < all.size(); ++i) {
            EXPECT_EQ(all[i].Type, QStringLiteral("POINT"));
            points << engine::Point(all[i].X, all[i].Y);
        }
        return points;
    }
    // Turns points into (row, column) pairs counted from the corner (X0, Y0). With a corner of
    // (1000, 2000) and a step of 5, the point (1010, 2005) becomes {1, 2}. A set drops repeated
    // cells, so callers compare the number of points separately.
    static std::set<std::pair<long, long>> Cells(const QList<engine::Point>& Points, double X0, double Y0,
                                                 double Step)
    {
        std::set<std::pair<long, long>> cells;
        for (const engine::Point& p : Points) {
            const double c = (p.X - X0) / Step, r = (p.Y - Y0) / Step;
            // Checked before rounding, because lround would quietly pull a point that lies off the
            // grid into the nearest cell.
            EXPECT_NEAR(c, std::round(c), 1e-6);
            EXPECT_NEAR(r, std::round(r), 1e-6);
            cells.insert({std::lround(r), std::lround(c)});
        }
        return cells;
    }

private:
    QStringList SavedPresets_;
    QString SavedAppDir_;
};

} // namespace

TEST_F(TopoFill, TenMillimetresAtFiveHundredFillASquareRegularOrStaggered)
{
    auto form = OpenAreas();
    engine::Map& map = Map->Map();
    // Gives the map a definite view to return to; the values are then read back from the map
    // itself, so the comparison does not depend on how ZoomTo adjusts them.
    map.ZoomTo(300, 1010, 2010);
    const double zoom = map.Zoom(), cx = map.CenterX(), cy = map.CenterY();
    const int unit = map.MapUnit();
    const engine::CoordSys numeric = map.NumericCoordSys();

    Select(1);
    const QList<engine::Point> regular = Fill(*form, QStringLiteral("10"), QStringLiteral("500"), false);
    // The first point lies one step in from the corner, and the last one on the far edge: 20 m at
    // 5 m gives columns 1 to 4, at x = 1005 to 1020. Nothing is expected on the row or column
    // numbered 0.
    std::set<std::pair<long, long>> expected;
    for (long r = 1; r <= 4; ++r)
        for (long c = 1; c <= 4; ++c)
            expected.insert({r, c});
    EXPECT_EQ(regular.size(), 16);
    EXPECT_EQ(Cells(regular, 1000, 2000, 5), expected) << "boundary points included";
    EXPECT_TRUE(Texts(platform::MessageKind::Error).isEmpty());
    // The view, the map unit and the numeric system as before.
    EXPECT_NEAR(map.Zoom(), zoom, 1e-6);
    EXPECT_NEAR(map.CenterX(), cx, 1e-6);
    EXPECT_NEAR(map.CenterY(), cy, 1e-6);
    EXPECT_EQ(map.MapUnit(), unit);
    EXPECT_TRUE(map.NumericCoordSys() == numeric);

    Select(1);
    const QList<engine::Point> staggered = Fill(*form, QStringLiteral("10"), QStringLiteral("500"), true);
    // Staggering keeps the cells whose row and column are both odd or both even, which is half of
    // the 16.
    const std::set<std::pair<long, long>> checker{{1, 1}, {1, 3}, {2, 2}, {2, 4},
                                                  {3, 1}, {3, 3}, {4, 2}, {4, 4}};
    EXPECT_EQ(staggered.size(), 8);
    EXPECT_EQ(Cells(staggered, 1000, 2000, 5), checker);

    // 4 mm at 1:2000 is 8 m: the region 4 m wide gets none.
    Select(2);
    EXPECT_TRUE(Fill(*form, QStringLiteral("4"), QStringLiteral("2000"), false).isEmpty());
    EXPECT_EQ(DocumentParams.FillTargetTable, QStringLiteral("symbols"));
    // Just the first six fields are compared: no name, the scale 2000, both steps 4 and staggering
    // off. The run that placed no points is remembered too.
    EXPECT_EQ(DocumentParams.FillPreset.split(DocumentParams.TopoFillSeparator).mid(0, 6),
              (QStringList{"-", "0", "2000", "4", "4", "0"}));
}

TEST_F(TopoFill, AHoleGetsNoSymbolsAndNoSecondGrid)
{
    auto form = OpenAreas();
    Select(3);
    // Candidates run from 105 to 140 in both directions. Of these, 115 and 120 lie strictly
    // between 112 and 122, which makes the 2 x 2 points that are left out: 64 - 4 = 60.
    const QList<engine::Point> points = Fill(*form, QStringLiteral("10"), QStringLiteral("500"), false);
    // 8 x 8 candidates of the outer ring; the 4 strictly inside the hole fail the region test.
    EXPECT_EQ(points.size(), 60);
    for (int i = 0; i < points.size(); ++i) {
        const engine::Point& p = points[i];
        EXPECT_FALSE(p.X > 112 && p.X < 122 && p.Y > 112 && p.Y < 122) << p.X << " " << p.Y;
        for (int j = i + 1; j < points.size(); ++j)
            EXPECT_GE(std::hypot(p.X - points[j].X, p.Y - points[j].Y), 5 - 1e-9)
                << p.X << " " << p.Y << " / " << points[j].X << " " << points[j].Y;
    }
}

TEST_F(TopoFill, AZeroStepIsRefusedAtItsEdit)
{
    auto form = OpenAreas();
    Select(1);
    bool open = false;
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormTopoFillBySymbols&>(D);
        Choose(d.ComboBoxTables, QStringLiteral("symbols"));
        d.EditX->setText(QStringLiteral("5"));
        // The X step is valid, so the one balloon expected must come from the Y step.
        d.EditY->setText(QStringLiteral("0"));
        d.BOk->click();
        // Noted inside the script, since the dialog no longer exists when Trigger returns.
        open = d.isVisible();
        d.BCancel->click();
    });
    Trigger(*form, "ACT_TOPO_FILL");
    EXPECT_TRUE(open);
    EXPECT_EQ(BalloonTexts(), QStringList{QStringLiteral("Предупреждение / Введите число.")});
    EXPECT_TRUE(GdalObjects(Edited(QStringLiteral("symbols"))).isEmpty());
}

TEST_F(TopoFill, PresetsAreSavedOverwrittenDeletedAndWrittenBack)
{
    {
        // The braces around this block close the file, and so write its bytes out, before the
        // presets are read.
        QFile f(PresetFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Three presets in code page 1251, where the middle line has six fields instead of seven
        // and must be dropped on reading. Cyrillic letters take one byte here, so the comparison
        // of bytes at the end depends on this encoding too.
        f.write(engine::Cp1251Encode(QStringLiteral("Луг ** 0 ** 2000 ** 4 ** 6 ** 1 ** -\r\n"
                                                    "Шесть ** 0 ** 500 ** 1 ** 1 ** 0\r\n"
                                                    "Other ** 0 ** 500 ** 2 ** 2 ** 0 ** -\r\n")));
    }
    DocumentParams.TopoFillPresets = ReadTopoFillPresets(); // as the run starts
    auto form = OpenAreas();
    Select(1);
    QString style;
    // A saved preset carries the current style as its last field, so the text is made here by the
    // same routine for the expected file.
    ASSERT_TRUE(StyleToText(CurrentStyle, StylePartAll, style));
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormTopoFillBySymbols&>(D);
        ASSERT_EQ(d.ListBoxTopo->count(), 2) << "the line of six fields was dropped at start";
        EXPECT_TRUE(d.ListBoxTopo->item(0)->text().startsWith(QStringLiteral("Луг") +
                                                              DocumentParams.TopoFillSeparator));
        // A preset fills the dialog.
        d.ListBoxTopo->setCurrentRow(0);
        // Setting the row from code is not a click, so the handler that copies the preset into the
        // controls is called directly.
        d.ListBoxTopoClick();
        EXPECT_EQ(d.ComboBoxZoom->currentText(), QStringLiteral("1:2000"));
        EXPECT_EQ(d.EditX->text(), QStringLiteral("4"));
        EXPECT_EQ(d.EditY->text(), QStringLiteral("6"));
        EXPECT_TRUE(d.CheckBoxInCross->isChecked());
        // Saved under a name that exists ("No": asked again), then under a new one.
        Choose(d.ComboBoxZoom, QStringLiteral("1:500"));
        d.EditX->setText(QStringLiteral("10"));
        d.EditY->setText(QStringLiteral("10"));
        // The answers are used up in order: the name "other" clashes with "Other" whatever the
        // case, "No" declines to overwrite and brings the name box back, and "Name" is free.
        Messages.AnswerText(QStringLiteral("other"));
        Messages.Answer(platform::MessageButton::No);
        Messages.AnswerText(QStringLiteral("Name"));
        d.BSave->click();
        // "Other" deleted after the question.
        d.ListBoxTopo->setCurrentRow(1);
        Messages.Answer(platform::MessageButton::Ok);
        d.BClear->click();
        d.BCancel->click();
    });
    Trigger(*form, "ACT_TOPO_FILL");
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_EQ(Texts(platform::MessageKind::Question),
              (QStringList{QStringLiteral("Запись \"other\" существует. Перезаписать ее?"),
                           QStringLiteral("Удалить запись \"Other\"?")}));
    // "Name" is stored with staggering on because the tick came from the first preset and was not
    // touched afterwards. Cancelling the dialog does not undo the save or the deletion.
    EXPECT_EQ(PresetBytes(), engine::Cp1251Encode(QStringLiteral("Луг ** 0 ** 2000 ** 4 ** 6 ** 1 ** -\r\n"
                                                                 "Name ** 0 ** 500 ** 10 ** 10 ** 1 ** ") +
                                                  style + QStringLiteral("\r\n")));
    EXPECT_EQ(DocumentParams.TopoFillPresets.size(), 2);
    EXPECT_TRUE(GdalObjects(Edited(QStringLiteral("symbols"))).isEmpty()) << "Cancel fills nothing";

    // Overwriting "name" (any case) with "Yes"; the program folder cannot be written: the box.
    GlobalVar.Settings.AppDir = Scratch.file(QStringLiteral("no/such/folder"));
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormTopoFillBySymbols&>(D);
        d.ListBoxTopo->setCurrentRow(0);
        Messages.AnswerText(QStringLiteral("name"));
        Messages.Answer(platform::MessageButton::Yes);
        d.BSave->click();
        // The failed write does not undo the change in the list: "name" has replaced "Name" in its
        // place, so there are still two rows.
        EXPECT_EQ(d.ListBoxTopo->count(), 2);
        EXPECT_TRUE(d.ListBoxTopo->item(1)->text().startsWith(QStringLiteral("name") +
                                                              DocumentParams.TopoFillSeparator));
        d.BCancel->click();
    });
    Trigger(*form, "ACT_TOPO_FILL");
    // PresetFile() already follows the changed folder, so it gives the same path that the message
    // has to show.
    EXPECT_EQ(
        Texts(platform::MessageKind::Error),
        QStringList{QStringLiteral("Операция: Сохранение условных знаков\rОшибка: Ошибка открытия файла \"") +
                    PresetFile() + QStringLiteral("\" для записи.")});
}

TEST(TopoFillGrids, OuterRingsAndTheirGrid)
{
    engine::Points square;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}})
        square.AddXY(x, y);
    // Different steps show which one goes with which axis: 10 / 2.5 gives four columns and 10 / 5
    // gives two rows. The first point is one step in from the corner, and the last is on the
    // opposite corner.
    const QList<engine::Point> grid = TopoFillGrid(square, 2.5, 5, false);
    ASSERT_EQ(grid.size(), 8); // 2 rows of 4
    EXPECT_EQ(grid.first().X, 2.5);
    EXPECT_EQ(grid.first().Y, 5);
    EXPECT_EQ(grid.last().X, 10);
    EXPECT_EQ(grid.last().Y, 10);
    // A zero step yields an empty grid instead of an endless one, and a step of 11 on a side of 10
    // leaves no room for a single column.
    EXPECT_TRUE(TopoFillGrid(square, 0, 5, false).isEmpty());
    EXPECT_TRUE(TopoFillGrid(square, 11, 5, false).isEmpty());

    // An island in a hole in a square: rings 1 and 3 are outer.
    engine::Parts parts;
    auto ring = [](double a, double b) {
        engine::Points p;
        for (const auto& [x, y] : {std::pair{a, a}, {b, a}, {b, b}, {a, b}})
            p.AddXY(x, y);
        return p;
    };
    parts.Add(ring(0, 100));
    parts.Add(ring(10, 90));
    parts.Add(ring(20, 80));
    engine::Map m;
    // Rings are numbered from one. The one from 10 to 90 is a hole and gets no grid, while the
    // island from 20 to 80 is filled for itself.
    EXPECT_EQ(OuterRings(m.FeatureFactory().CreateRegion(parts)), (QList<int>{1, 3}));
}

TEST(TopoFillPresetLines, SplitAndJoin)
{
    const auto p =
        SplitTopoFillPreset(QStringLiteral("A ** 0 ** 5000 ** 1.5 ** 2 ** 1 ** -"), TopoFillFileSeparator);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Name, QStringLiteral("A"));
    EXPECT_EQ(p->Scale, QStringLiteral("5000"));
    EXPECT_EQ(TopoFillNumber(p->StepX), 1.5);
    EXPECT_TRUE(p->Staggered);
    // Joining what was split must give back the same text, otherwise a preset would change each
    // time the file is written.
    EXPECT_EQ(JoinTopoFillPreset(*p, TopoFillFileSeparator),
              QStringLiteral("A ** 0 ** 5000 ** 1.5 ** 2 ** 1 ** -"));
    EXPECT_FALSE(
        SplitTopoFillPreset(QStringLiteral("A ** 0 ** 5000 ** 1.5 ** 2 ** 1"), TopoFillFileSeparator));
    // Text that is no number reads as zero, the same value for which the grid above comes out
    // empty.
    EXPECT_EQ(TopoFillNumber(QStringLiteral("x")), 0);
}
