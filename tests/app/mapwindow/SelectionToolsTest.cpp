// The selection tools of the map window in the real main window: nudging with Alt and the arrows,
// "Показать выделение", the selection summary in the text window, "Выделение как отдельный слой"
// and "Обновить окно".
#include "app/LayerToolsTestUtil.h"
#include "app/dialogs/TFormSelectionTable.h"
#include "common/WidgetInput.h"
#include "core/gui/TFormDlgEditFile.h"
#include "engine/Features.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace layertools;

namespace {

// Exercises the commands that act on selected objects: moving them, stepping the view through
// them, summing them up and copying them to a new layer, and also the reload of a window. Regions
// writes tables of rectangles with predictable values, and Select sets the selection of one layer
// and informs the window. The tests then send keys or trigger actions and read the layers, the
// view or the dialogs. Selections of different layers add up, because Select replaces just the one
// of the layer it is given; a test that wants another layer empty clears it itself.
class SelectionTools : public LayerTools {
protected:
    // A table of regions given as (x, y, width, height), with the columns obj_id and name.
    QString Regions(const QString& Name, const QList<QList<double>>& Boxes)
    {
        engine::Map m;
        engine::Features fs;
        QList<QList<QVariant>> values;
        for (const QList<double>& b : Boxes) {
            fs.Add(Rect(m, b[0], b[1], b[2], b[3]));
            // The size is read before the row is appended, so the second box of "parcels" gets
            // obj_id 2 and the name "parcels2". Each box needs four numbers.
            values << QList<QVariant>{int(values.size()) + 1, Name + QString::number(values.size() + 1)};
        }
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("obj_id"));
        fields.AddStringField(QStringLiteral("name"), 20, false);
        const QString path = QDir(Shared).filePath(Name + QStringLiteral(".tab"));
        testsupport::WriteTable(path, fields, fs, values);
        return path;
    }
    static engine::Layer& LayerOf(TFormMainMap& W, const char* Name)
    {
        // Name must belong to a layer that is open in W, because the record is used without a
        // check.
        return *W.FindRecord(QString::fromUtf8(Name))->Layer;
    }
    static void Select(TFormMainMap& W, const char* Name, QList<int> Keys)
    {
        engine::Layer& layer = LayerOf(W, Name);
        engine::Features fs;
        for (int key : Keys)
            fs.Add(layer.GetFeatureByID(key));
        layer.Selection().Replace(fs);
        // The engine layer was changed directly, and the commands also use what the window knows
        // about the selection, so it is refreshed here.
        W.UpdateSelectionInfo(true);
    }
    // The left edges follow the layer's object order, which lets a test compare all objects at
    // once and see which of them moved.
    static std::vector<double> Lefts(engine::Layer& Layer)
    {
        std::vector<double> x;
        for (const engine::Feature& f : Layer.AllFeatures())
            x.push_back(f.Bounds().XMin);
        return x;
    }
};

} // namespace

TEST_F(SelectionTools, AltArrowsNudgeTheEditableLayersSelectionAndNothingElse)
{
    TFormMain form;
    // The third parcel is not selected and the road lies in a layer that is not editable; both are
    // there to show unwanted movement.
    TFormMainMap* w =
        Open(form, {Regions(QStringLiteral("parcels"), {{0, 0, 10, 10}, {100, 0, 10, 10}, {300, 0, 10, 10}}),
                    Regions(QStringLiteral("roads"), {{500, 0, 10, 10}})});
    ASSERT_NE(w, nullptr);
    w->MakeLayerEditable(QStringLiteral("parcels"));
    ASSERT_EQ(w->GetEditableLayerName(), QStringLiteral("parcels"));
    Select(*w, "parcels", {1, 2});

    EXPECT_EQ(w->GetEditableSelectionLayer().toStdString(), "parcels");
    testsupport::KeyClick(w->Map1, Qt::Key_Right, Qt::AltModifier);
    EXPECT_TRUE(Messages.Shown.isEmpty());
    // One key press moves the two selected parcels by one map unit, 0 to 1 and 100 to 101, while
    // the third stays at 300.
    EXPECT_EQ(Lefts(LayerOf(*w, "parcels")), (std::vector<double>{1, 101, 300}));
    testsupport::KeyClick(w->Map1, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(LayerOf(*w, "parcels").GetFeatureByID(1).Bounds().YMin, 1);
    EXPECT_TRUE(w->FindRecord(QStringLiteral("parcels"))->Modified);

    // The selection in another layer: nothing moves.
    LayerOf(*w, "parcels").Selection().ClearSelection();
    Select(*w, "roads", {1});
    testsupport::KeyClick(w->Map1, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(Lefts(LayerOf(*w, "parcels")), (std::vector<double>{1, 101, 300}));
    EXPECT_EQ(Lefts(LayerOf(*w, "roads")), std::vector<double>{500});
}

TEST_F(SelectionTools, ShowSelectionWalksTheSelectedObjectsAndSkipsASingleOne)
{
    TFormMain form;
    TFormMainMap* w = Open(form, {Regions(QStringLiteral("parcels"), {{0, 0, 10, 10}, {1000, 500, 20, 20}})});
    ASSERT_NE(w, nullptr);
    engine::Map& map = w->Map();
    Select(*w, "parcels", {1, 2});
    struct Centre {
        double X, Y;
    };
    std::vector<Centre> seen;
    // Three steps over two objects, so the last one shows the walk starting again at the first.
    for (int i = 0; i < 3; ++i) {
        Trigger(form, "ACT_SELECT_NEXT");
        seen.push_back({map.CenterX(), map.CenterY()});
    }
    ASSERT_EQ(seen.size(), 3u);
    // These are the centres of the boxes: 0 + 10 / 2 = 5 on both axes, then 1000 + 20 / 2 = 1010
    // and 500 + 20 / 2 = 510.
    const Centre expected[] = {{5, 5}, {1010, 510}, {5, 5}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(seen[i].X, expected[i].X, 1e-6);
        EXPECT_NEAR(seen[i].Y, expected[i].Y, 1e-6);
    }

    // One selected object: the view stays.
    Select(*w, "parcels", {2});
    // The view is moved well away from the object, whose centre is (1010, 510), so any jump to it
    // would be noticed.
    map.ZoomTo(5000, 3000, 3000);
    Trigger(form, "ACT_SELECT_NEXT");
    EXPECT_NEAR(map.CenterX(), 3000, 1e-6);
    EXPECT_NEAR(map.Zoom(), 5000, 1e-6);
}

TEST_F(SelectionTools, TheSummaryCountsObjectsAndSquareMetresAndTheViewerShowsItToItsLastBreak)
{
    TFormMain form;
    TFormMainMap* w =
        Open(form, {Regions(QStringLiteral("parcels"), {{0, 0, 50, 100}, {200, 0, 70, 100}, {900, 0, 5, 5}}),
                    Regions(QStringLiteral("roads"), {{500, 0, 10, 10}})});
    ASSERT_NE(w, nullptr);
    QStringList captions, texts;
    // One runner serves the whole test. The text has to be read here, while the dialog exists; the
    // lists outside keep it for the checks.
    DialogRunnerScope runner([&](QDialog& Dialog) {
        if (auto* viewer = dynamic_cast<TFormDlgEditFile*>(&Dialog)) {
            captions << viewer->windowTitle();
            texts << viewer->Memo->toPlainText();
            EXPECT_TRUE(viewer->Memo->isReadOnly());
            EXPECT_EQ(viewer->Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        }
        return int(QDialog::Accepted);
    });

    Trigger(form, "ACT_SELECT_INFO");
    EXPECT_EQ(captions, QStringList{QStringLiteral("Информация о выделении")});
    EXPECT_EQ(texts, QStringList{QStringLiteral("Нет выделения на карте.")});

    Select(*w, "parcels", {1, 2});
    // The areas are 50 * 100 = 5000 and 70 * 100 = 7000, together 12000 square metres, or 1.2
    // hectares at 10000 each. The 5 by 5 parcel is not selected and must not be counted.
    const QString expected =
        QStringLiteral("ВСЕГО: \r  Объектов: 2\r Общей площадью: 12000.0000 кв.м. ( 1.2000 га)\r") +
        QString(35, QLatin1Char('_')) +
        QStringLiteral("\r\rПО СЛОЯМ: \rСлой: parcels\r  Объектов: 2\r  Общей площадью: "
                       "12000.0000 кв.м. (1.2000 га)\r\r");
    EXPECT_EQ(w->SelectionSummaryText(), expected);
    texts.clear();
    Trigger(form, "ACT_SELECT_INFO");
    ASSERT_EQ(texts.size(), 1);
    // The viewer shows the text exactly, down to the blank line that ends it.
    EXPECT_EQ(texts[0], QString(expected).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral("га)\n\n")));

    // Two layers: a block each, in map order, and the sums.
    Select(*w, "roads", {1});
    const QString both = w->SelectionSummaryText();
    EXPECT_TRUE(both.startsWith(
        QStringLiteral("ВСЕГО: \r  Объектов: 3\r Общей площадью: 12100.0000 кв.м. ( 1.2100 га)\r")))
        << both.toStdString();
    const int roads = both.indexOf(
        QStringLiteral("Слой: roads\r  Объектов: 1\r  Общей площадью: 100.0000 кв.м. (0.0100 га)"));
    const int parcels = both.indexOf(QStringLiteral("Слой: parcels\r  Объектов: 2\r"));
    // indexOf gives -1 for a missing block, and that would still compare as "earlier" below, so
    // both blocks must be found first.
    EXPECT_GE(roads, 0);
    EXPECT_GE(parcels, 0);
    // The later opened table lies on top of the other.
    const bool roadsOnTop =
        w->Map().Layers().IndexOf(&LayerOf(*w, "roads")) < w->Map().Layers().IndexOf(&LayerOf(*w, "parcels"));
    EXPECT_EQ(roads < parcels, roadsOnTop);
}

TEST_F(SelectionTools, ASelectionOnTwoLayersIsCopiedIntoTheChosenTablesStructure)
{
    TFormMain form;
    engine::Map m;
    engine::Fields roadFields;
    // The tables share just the column "name", at different positions, so the copy has to match
    // values by field name and not by column number.
    roadFields.AddStringField(QStringLiteral("name"), 20, false);
    roadFields.AddStringField(QStringLiteral("kind"), 10, false);
    engine::Features roadObjects;
    roadObjects.Add(Rect(m, 500, 0, 10, 10));
    const QString roadsPath = QDir(Shared).filePath(QStringLiteral("roads.tab"));
    testsupport::WriteTable(roadsPath, roadFields, roadObjects,
                            {{QStringLiteral("Шоссе"), QStringLiteral("a")}});
    TFormMainMap* w =
        Open(form, {Regions(QStringLiteral("parcels"), {{0, 0, 10, 10}, {100, 0, 10, 10}}), roadsPath});
    ASSERT_NE(w, nullptr);

    QStringList offered;
    QString startedWith;
    bool okAtStart = false;
    // The runner reads this by reference each time a dialog opens. Changing it steers later
    // answers, and an empty string means cancel.
    QString choose = QStringLiteral("parcels");
    DialogRunnerScope runner([&](QDialog& Dialog) {
        auto* pick = dynamic_cast<TFormSelectionTable*>(&Dialog);
        if (!pick)
            return int(QDialog::Rejected);
        EXPECT_EQ(pick->windowTitle(), QStringLiteral("Выбрать таблицу"));
        // Emptied on each run, so it holds the offer of the latest dialog. A test that empties it
        // before a trigger can tell whether a dialog appeared at all.
        offered.clear();
        for (int i = 0; i < pick->ListBoxFiles->count(); ++i)
            offered << pick->ListBoxFiles->item(i)->text();
        startedWith = pick->Chosen();
        okAtStart = pick->BOk->isEnabled();
        if (choose.isEmpty())
            return int(QDialog::Rejected);
        // The name must be in the list, since first() needs at least one match.
        pick->ListBoxFiles->setCurrentItem(pick->ListBoxFiles->findItems(choose, Qt::MatchExactly).first());
        EXPECT_TRUE(pick->BOk->isEnabled());
        return int(QDialog::Accepted);
    });

    Select(*w, "parcels", {2});
    Select(*w, "roads", {1});
    // Read before the trigger, because the copy clears the selections and this name could not be
    // compared afterwards.
    const QString selectionLayer = w->GetSelectedLayerName();
    Trigger(form, "ACT_SELECT_TOTAB");
    // The map's normal layers, the cosmetic one among them.
    EXPECT_EQ(offered.size(), 3) << offered.join(",").toStdString();
    EXPECT_TRUE(offered.contains(CosmeticLayerName));
    EXPECT_TRUE(offered.contains(QStringLiteral("parcels")));
    EXPECT_TRUE(offered.contains(QStringLiteral("roads")));
    EXPECT_EQ(startedWith, selectionLayer);
    EXPECT_TRUE(okAtStart);

    TMapXLayer* copy = w->FindRecord(QStringLiteral("выделение"));
    ASSERT_NE(copy, nullptr);
    // An empty WorkFile means that the copy is not backed by a file.
    EXPECT_TRUE(copy->WorkFile.isEmpty());
    EXPECT_TRUE(copy->Layer->Selectable());
    // The structure is that of the chosen "parcels", so the column "kind" of the road is dropped.
    EXPECT_EQ(copy->GetFieldNames(), (QStringList{QStringLiteral("obj_id"), QStringLiteral("name")}));
    // The objects of both layers, with the values whose fields the copy has.
    const engine::Features copied = copy->Layer->AllFeatures();
    ASSERT_EQ(copied.Count(), 2);
    QStringList names;
    for (const engine::Feature& f : copied)
        names << copy->Layer->RowData(f.FeatureKey()).value(1).toString();
    // Sorted, so the check does not depend on which layer's objects were copied first.
    names.sort();
    // The second parcel brings "parcels2". The road's name was the first column in its own table
    // and is found here in the second.
    EXPECT_EQ(names, (QStringList{QStringLiteral("parcels2"), QStringLiteral("Шоссе")}));
    // Every selection is gone; the copy sits on top of the data layers.
    EXPECT_EQ(LayerOf(*w, "parcels").Selection().Count(), 0);
    EXPECT_EQ(LayerOf(*w, "roads").Selection().Count(), 0);
    EXPECT_EQ(w->Map().Layers().Item(2).Name(), QStringLiteral("выделение"));

    // A second copy, of one layer's selection, asks nothing and is "выделение_2".
    offered.clear();
    Select(*w, "roads", {1});
    Trigger(form, "ACT_SELECT_TOTAB");
    EXPECT_TRUE(offered.isEmpty());
    TMapXLayer* second = w->FindRecord(QStringLiteral("выделение_2"));
    ASSERT_NE(second, nullptr);
    // With one layer selected there is nothing to choose, and the copy takes over that layer's own
    // columns.
    EXPECT_EQ(second->GetFieldNames(), (QStringList{QStringLiteral("name"), QStringLiteral("kind")}));
    EXPECT_EQ(second->Layer->FeatureCount(), 1);

    // Cancelled: no third layer, the selections stay.
    choose.clear();
    Select(*w, "parcels", {1});
    Select(*w, "roads", {1});
    Trigger(form, "ACT_SELECT_TOTAB");
    // Proves that the dialog did open, so the missing third layer comes from the cancel and not
    // from a command that did nothing.
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_EQ(w->FindRecord(QStringLiteral("выделение_3")), nullptr);
    EXPECT_EQ(LayerOf(*w, "parcels").Selection().Count(), 1);
}

TEST_F(SelectionTools, ReloadReadsEveryLayerAgainFromItsFiles)
{
    TFormMain form;
    TFormMainMap* w = Open(form, {Regions(QStringLiteral("parcels"), {{0, 0, 10, 10}})});
    ASSERT_NE(w, nullptr);
    TMapXLayer* rec = w->FindRecord(QStringLiteral("parcels"));
    ASSERT_FALSE(rec->WorkFile.isEmpty());
    // Another program adds an object to the file the window reads.
    {
        // GDAL can open the table only after its drivers are registered.
        engine::RegisterGdalDrivers();
        auto* ds = static_cast<GDALDataset*>(GDALOpenEx(
            rec->WorkFile.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
        ASSERT_NE(ds, nullptr);
        OGRLayer* layer = ds->GetLayer(0);
        OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
        OGRPoint point(50, 50);
        // SetGeometry copies the point, so a local variable is enough. The feature stays owned by
        // the caller and is destroyed after CreateFeature.
        f->SetGeometry(&point);
        EXPECT_EQ(layer->CreateFeature(f), OGRERR_NONE);
        OGRFeature::DestroyFeature(f);
        // Closing writes out what GDAL still holds in memory, so it must come before the reload.
        GDALClose(ds);
    }
    // The layer still counts one object after the file has changed, so the second one can be
    // credited to the reload.
    ASSERT_EQ(rec->Layer->FeatureCount(), 1);
    Trigger(form, "ACT_MAP_RELOAD");
    // Read through the record found before the reload, so this also requires the window to keep
    // that record in use.
    EXPECT_EQ(rec->Layer->FeatureCount(), 2);
}
