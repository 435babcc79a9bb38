// "Стили оформления участка" through the main window's action on a working set of real tables with
// the real "Оформление объекта": the groups the dialog offers, the selection left on the map and the
// styles read back from the saved files through GDAL.
#include "CadastreToolsTestSupport.h"
#include "app/MainMapDrawUtil.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "cadastre_tools/TFormCadStyle.h"
#include "common/EngineTables.h"
#include "engine/Map.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>

using namespace cadastretest;
using platform::MessageKind;

namespace {

// One table row to be written: the object and its three field values. Rel goes through fromLatin1,
// so it must stay within Latin-1.
struct Row {
    engine::Feature Object;
    int ObjId;
    int ParentId;
    const char* Rel;
};

// A 10 by 10 region whose lowest corner is (X, Y). The fill 10, 20, 30 is what the first test
// expects back as the plot's sample style.
engine::Feature Square(double X, double Y)
{
    engine::Map m;
    engine::PointList list{engine::Point(X, Y), engine::Point(X, Y + 10), engine::Point(X + 10, Y + 10),
                           engine::Point(X + 10, Y)};
    engine::Style s;
    s.SetRegionColor(engine::ColorFromRgb(10, 20, 30));
    return m.FeatureFactory().CreateRegion(engine::Points(list), s);
}

// The rotation is stored in the label's own style, so giving labels different angles lets a test
// tell whether a restyle kept each one. Bold is not set here, which makes it a visible change
// later.
engine::Feature Label(double X, double Y, int Rotation, const QString& Text = QStringLiteral("1"))
{
    engine::Map m;
    engine::Style s;
    s.SetTextFontName(QStringLiteral("Arial"));
    s.SetTextFontSize(10);
    s.SetTextRotation(Rotation);
    return m.FeatureFactory().CreateText(engine::Point(X, Y), Text, 1, s);
}

engine::Feature Mark(double X, double Y)
{
    engine::Map m;
    return m.FeatureFactory().CreateSymbol(engine::Point(X, Y));
}

// GDAL's LABEL of a style string: its angle and whether it is bold.
double Angle(const QString& Style)
{
    return QRegularExpression(QStringLiteral("LABEL\\([^)]*a:([-0-9.]+)"))
        .match(Style)
        .captured(1)
        .toDouble();
}
bool Bold(const QString& Style)
{
    return QRegularExpression(QStringLiteral("LABEL\\([^)]*bo:1")).match(Style).hasMatch();
}

struct Saved {
    QStringList Values;
    QString Style;
};

// Rows come back in file order, so a test can index them by the order in which they were written.
// A file that cannot be opened gives an empty list, which the callers notice by comparing sizes
// before indexing.
std::vector<Saved> ReadStyles(const QString& Path)
{
    std::vector<Saved> rows;
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return rows;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    // The caller owns each feature that GetNextFeature returns. The field and style strings belong
    // to the feature, so they are copied into QStrings before it is destroyed.
    while (OGRFeature* f = layer->GetNextFeature()) {
        Saved s;
        for (int i = 0; i < f->GetFieldCount(); ++i)
            s.Values << QString::fromUtf8(f->GetFieldAsString(i));
        if (const char* style = f->GetStyleString())
            s.Style = QString::fromUtf8(style);
        rows.push_back(s);
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return rows;
}

// The groups in the order of TPlotStyleGroup, as the test names them.
const char* const GroupNames[] = {"plot",      "quarter", "land uses", "restrictions",
                                  "numbering", "lengths", "nodes",     "letters"};

} // namespace

// Each test starts from freshly written tables opened in a real main window, with every opened
// layer flagged as working set and an empty catalogue beside them. The expected ids and angles in
// the tests come straight from the rows written in SetUp.
class PlotStylesTest : public CadastreToolsWindowTest {
protected:
    void SetUp() override
    {
        CadastreToolsWindowTest::SetUp();
        Dir = Folder(QStringLiteral("work"));
        // Quarter 1 holds plots 2, 3 (no quarter: parent 0), 4 and an unnumbered plot.
        Write("kvartal", {{Square(0, 0), 1, 0, ""}, {Square(500, 0), 9, 0, ""}});
        // Plot 2 owns land uses 21 and 23, while 22 belongs to plot 4 and lies between them, so a
        // selection that ignored parent_id would show up as an extra id.
        Write("ugodie", {{Square(1, 1), 21, 2, ""}, {Square(2, 2), 22, 4, ""}, {Square(3, 3), 23, 2, ""}});
        Write("ogranichenie", {{Square(4, 4), 31, 2, ""}});
        // The order matters: the first test reads these rows back by index. Row 0 is a symbol
        // without text, rows 1 and 2 are plot 2's labels at 30 and 60 degrees, and row 3 is plot
        // 4's label at 90.
        Write("tohki", {{Mark(0, 0), 0, 2, ""},
                        {Label(0, 0, 30), 0, 2, ""},
                        {Label(10, 0, 60), 0, 2, ""},
                        {Label(20, 0, 90), 0, 4, ""}});
        Write("dliny", {{Label(5, 0, 45, QStringLiteral("10.00")), 0, 2, ""}});
        Write("uzly", {{Mark(0, 10), 0, 2, ""}});
        // Plot 2 has an adjoiner region and a text, so it has letters to style. Plot 3 has only a
        // region, though with the same "le1" relation as that text, so the relation alone must not
        // count as a letter.
        Write("smezhiniki", {{Square(-10, 0), 41, 2, ""},
                             {Label(-5, 5, 15, QStringLiteral("А")), 0, 2, "le1"},
                             {Square(-20, 0), 42, 3, "le1"}});
        Write("dilanka", {{Square(0, 0), 2, 1, ""},
                          {Square(20, 0), 3, 0, ""},
                          {Square(40, 0), 4, 1, ""},
                          {Square(60, 0), 0, 1, ""}});
        QStringList files;
        for (const char* t :
             {"kvartal", "ugodie", "ogranichenie", "tohki", "dliny", "uzly", "smezhiniki", "dilanka"})
            files << Path(t);
        Form = std::make_unique<TFormMain>(files);
        Form->resize(1000, 700);
        Form->show();
        // The map window may not be there as soon as show() returns, so wait for it before taking
        // the first one.
        ASSERT_TRUE(drawtest::WaitUntil([&] { return Form->MapWindows().size() == 1; }));
        W = dynamic_cast<TFormMainMap*>(Form->MapWindows().first());
        ASSERT_NE(W, nullptr);
        // The flag is set by hand on each record, and empty entries in the list are skipped.
        for (TMapXLayer* record : W->FLayers)
            if (record)
                record->IsWorkSet = true;
        ASSERT_NE(W->FindRecord(QStringLiteral("dilanka")), nullptr);
        // The working set lives beside its catalogue (empty here), as the program makes it.
        const QString catalogue = Folder(QStringLiteral("catalogue"));
        ASSERT_TRUE(CreateCatalogueTables(nullptr, catalogue, DefaultProjection));
        Form->OpenFiles({catalogue + QStringLiteral("/cadastre.tab")}, W, 0, false);
        ASSERT_TRUE(W->HasCatalogue());
    }
    QString Path(const char* Title) const { return Dir + QLatin1Char('/') + QLatin1String(Title) + ".tab"; }
    // Objects and values are filled in the same loop, so the n-th object belongs to the n-th value
    // row. The values must follow the order in which the fields are added, and parent_rel is 3
    // wide, just enough for "le1".
    void Write(const char* Title, const QList<Row>& Rows)
    {
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("obj_id"));
        fields.AddIntegerField(QStringLiteral("parent_id"));
        fields.AddStringField(QStringLiteral("parent_rel"), 3);
        engine::Features objects;
        QList<QList<QVariant>> values;
        for (const Row& r : Rows) {
            objects.Add(r.Object);
            values.append({r.ObjId, r.ParentId, QString::fromLatin1(r.Rel)});
        }
        testsupport::WriteTable(Path(Title), fields, objects, values,
                                engine::Rectangle(-1000, -1000, 1000, 1000));
    }
    TMapXLayer* Layer(const char* Name) { return W->FindRecord(QString::fromLatin1(Name)); }
    // Returns the first object with this obj_id; items count from 1. Id 0 finds the unnumbered
    // plot. As the function returns a value it cannot use ASSERT, so a missing id is recorded as a
    // failure and an empty feature is returned.
    engine::Feature ByObjId(const char* Name, int Id)
    {
        TMapXLayer* layer = Layer(Name);
        const engine::Features all = layer->Layer->AllFeatures();
        for (int i = 1; i <= all.Count(); ++i)
            if (layer->GetDataset()->Value(all.Item(i), QStringLiteral("obj_id")).trimmed().toInt() == Id)
                return all.Item(i);
        ADD_FAILURE() << Name << " has no " << Id;
        return {};
    }
    // The obj_id of the selected objects of a layer, and the rows' count when obj_id is 0.
    QList<int> Selected(const char* Name)
    {
        TMapXLayer* layer = Layer(Name);
        QList<int> ids;
        const engine::Selection& s = layer->Layer->Selection();
        // Each selected object adds one entry, so two objects with obj_id 0 give {0, 0}.
        for (int i = 1; i <= s.Count(); ++i)
            ids << layer->GetDataset()->Value(s.Item(i), QStringLiteral("obj_id")).trimmed().toInt();
        // Sorted so that the comparisons do not depend on the order of selection.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Select the plot and queue the dialog scripts before calling this, since the wait needs the
    // action to become enabled. If it times out, the ASSERT leaves only this function and the
    // calling test goes on.
    void Trigger()
    {
        QAction* action = Form->Action(QStringLiteral("ACT_CAD_STYLE"));
        ASSERT_TRUE(drawtest::WaitUntil([&] { return action->isEnabled(); }));
        action->trigger();
    }
    void SelectPlot(int Id) { Layer("dilanka")->Layer->Selection().Replace(ByObjId("dilanka", Id)); }
    // What the dialog offered: the enabled groups.
    static QStringList EnabledGroups(TFormCadStyle& D)
    {
        // The pick button decides whether a group counts as offered, and both check boxes must
        // agree with it. The index also picks the name, so GroupNames has to keep the order of the
        // dialog's groups.
        QStringList enabled;
        for (int g = 0; g < PlotStyleGroupCount; ++g) {
            const bool on = D.BPickStyle[size_t(g)]->isEnabled();
            EXPECT_EQ(D.CheckBoxSel[size_t(g)]->isEnabled(), on) << GroupNames[g];
            EXPECT_EQ(D.CheckBoxStl[size_t(g)]->isEnabled(), on) << GroupNames[g];
            if (on)
                enabled << QString::fromLatin1(GroupNames[g]);
        }
        return enabled;
    }

    QString Dir;
    // Form lives until the fixture is destroyed, which is after TearDown. W is only a borrowed
    // pointer to one of its map windows.
    std::unique_ptr<TFormMain> Form;
    TFormMainMap* W = nullptr;
};

TEST_F(PlotStylesTest, SelectsThePlotAndItsLandUsesAndRestylesNumberingKeepingRotations)
{
    // Something selected elsewhere beforehand (below the plot layer).
    Layer("kvartal")->Layer->Selection().Replace(ByObjId("kvartal", 9));
    SelectPlot(2);
    QStringList enabled;
    // Copied out of the dialog while it is open, so the checks after Trigger do not touch the
    // dialog itself.
    TPlotStyleSlots offered;
    Dialogs.Then([&](QDialog& D) {
        auto* d = dynamic_cast<TFormCadStyle*>(&D);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Оформление объекта"));
        enabled = EnabledGroups(*d);
        offered = d->Slots();
        d->CheckBoxSel[psPlot]->setChecked(true);
        d->CheckBoxSel[psLandUses]->setChecked(true);
        // The numbering's text style picked bold: its restyle box is ticked by the pick.
        EXPECT_FALSE(d->CheckBoxStl[psNumbering]->isChecked());
        // Queued from within the running script, before the click that opens the picker, so that
        // it is ready when the picker appears.
        Dialogs.Then([](QDialog& Picker) {
            auto* bold = Picker.findChild<QCheckBox*>(QStringLiteral("Bold"));
            ASSERT_NE(bold, nullptr);
            bold->setChecked(true);
            Picker.accept();
        });
        d->BPickStyle[psNumbering]->click();
        EXPECT_TRUE(d->CheckBoxStl[psNumbering]->isChecked());
        d->BOk->click();
    });
    Trigger();
    // Zero means that both the outer script and the nested picker script were used.
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    // On the working set every group found its objects in the tables without "_cdb".
    EXPECT_EQ(enabled, QStringList({"plot", "quarter", "land uses", "restrictions", "numbering", "lengths",
                                    "nodes", "letters"}));
    EXPECT_EQ(CatalogueSuffix, QString());
    // The samples: the plot's own style; the first text of the numbering, unrotated.
    EXPECT_EQ(offered[psPlot].Style.RegionColor(), engine::ColorFromRgb(10, 20, 30));
    // The first numbering label is stored at 30 degrees, so 0 shows that the sample drops the
    // object's own rotation. The lengths and letters below start from 45 and 15.
    EXPECT_EQ(offered[psNumbering].Style.TextRotation(), 0);
    EXPECT_EQ(offered[psNumbering].Style.TextFontName(), QStringLiteral("Arial"));
    EXPECT_EQ(offered[psLengths].Style.TextRotation(), 0);
    EXPECT_EQ(offered[psLetters].Style.TextRotation(), 0);

    // Exactly the plot and its two land uses stay selected.
    EXPECT_EQ(Selected("dilanka"), QList<int>{2});
    EXPECT_EQ(Selected("ugodie"), QList<int>({21, 23}));
    for (const char* other : {"kvartal", "ogranichenie", "tohki", "dliny", "uzly", "smezhiniki"})
        EXPECT_TRUE(Selected(other).isEmpty()) << other;

    // The numbers of plot 2 are bold now, each with its own angle; plot 4's number is untouched.
    W->SaveTables(Layer("tohki"));
    const std::vector<Saved> numbers = ReadStyles(Path("tohki"));
    // The symbol and three labels. The size is asserted because the lines below index up to 3.
    ASSERT_EQ(numbers.size(), 4u);
    EXPECT_TRUE(Bold(numbers[1].Style)) << numbers[1].Style.toStdString();
    EXPECT_TRUE(Bold(numbers[2].Style)) << numbers[2].Style.toStdString();
    EXPECT_EQ(Angle(numbers[1].Style), 30.0);
    EXPECT_EQ(Angle(numbers[2].Style), 60.0);
    EXPECT_FALSE(Bold(numbers[3].Style));
    EXPECT_EQ(Angle(numbers[3].Style), 90.0);
}

TEST_F(PlotStylesTest, APlotWithoutQuarterOrLettersOffersLessAndCancelChangesNothing)
{
    SelectPlot(3);
    W->SaveTables(Layer("dilanka"));
    // The table is saved before this snapshot as well as before the second one, so both pass
    // through the same writer and a difference can only come from the dialog.
    const std::vector<Saved> before = ReadStyles(Path("dilanka"));
    QStringList enabled;
    Dialogs.Then([&](QDialog& D) {
        auto* d = dynamic_cast<TFormCadStyle*>(&D);
        ASSERT_NE(d, nullptr);
        enabled = EnabledGroups(*d);
        // Ticks the boxes of disabled groups too, which setChecked allows, so Cancel has to
        // discard every possible choice.
        for (int g = 0; g < PlotStyleGroupCount; ++g) {
            d->CheckBoxSel[size_t(g)]->setChecked(true);
            d->CheckBoxStl[size_t(g)]->setChecked(true);
        }
        d->BCancel->click();
    });
    Trigger();
    EXPECT_EQ(Dialogs.Pending(), 0);
    // Parent 0: no quarter; its adjoiner rows hold no text: no letters; nothing else belongs to it.
    EXPECT_EQ(enabled, QStringList{QStringLiteral("plot")});
    EXPECT_EQ(Selected("dilanka"), QList<int>{3});
    W->SaveTables(Layer("dilanka"));
    const std::vector<Saved> after = ReadStyles(Path("dilanka"));
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].Style, before[i].Style) << i;
}

TEST_F(PlotStylesTest, ObjectsThatAreNoCataloguePlotAreRefusedWithTheirWarnings)
{
    // The cases run in order on the same window: the second one first clears the land use that the
    // first one selected.
    const struct {
        std::function<void()> Select;
        QString Warning;
    } cases[] = {
        {[&] {
             Layer("dilanka")->Layer->Selection().ClearSelection();
             Layer("ugodie")->Layer->Selection().Replace(ByObjId("ugodie", 21));
         },
         QStringLiteral("Выделите участок на слое \"dilanka_cdb\" или \"dilanka\".")},
        {[&] {
             Layer("ugodie")->Layer->Selection().ClearSelection();
             SelectPlot(0);
         },
         QStringLiteral("Выделенный объект не определен как кадастровый.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Warning.toStdString());
        // Messages gather across cases, so without this the second comparison would also see the
        // first warning.
        Messages.Clear();
        c.Select();
        Trigger();
        EXPECT_EQ(Texts(MessageKind::Warning), QStringList{c.Warning});
        EXPECT_TRUE(Dialogs.Shown.isEmpty());
    }
    // Nothing selected leaves the command disabled; the routine itself says why.
    Messages.Clear();
    Layer("dilanka")->Layer->Selection().ClearSelection();
    ASSERT_TRUE(MapWindowHooks().SetPlotStyles);
    // Called directly because Trigger would wait in vain for a disabled action. The last case left
    // the land uses unselected, so clearing the plot layer leaves nothing selected.
    MapWindowHooks().SetPlotStyles(*W);
    EXPECT_EQ(Texts(MessageKind::Warning),
              QStringList{QStringLiteral("Выделите участок из кадастрового каталога.")});
    EXPECT_TRUE(Dialogs.Shown.isEmpty());
}
