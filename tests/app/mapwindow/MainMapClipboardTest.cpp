// The object clipboard, the analysis target and the cut-in area of a map window, triggered through
// the main window's and the map window's actions and keys on real tables; tables are read back
// through GDAL after saving.
#include "app/MapCommandsFixture.h"
#include "app/mainwindow/TFormToolWnd.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/settings/StyleText.h"
#include "engine/Dataset.h"
#include "engine/RowValues.h"
#include "engine/support/GdalDrivers.h"

#include <QImage>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

using namespace mapcommands;

namespace {

// The rows of a table's first layer as GDAL reads them: each field's text by field name.
QList<QMap<QString, QString>> GdalRows(const QString& Path)
{
    QList<QMap<QString, QString>> rows;
    engine::RegisterGdalDrivers();
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return rows;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        QMap<QString, QString> row;
        for (int i = 0; i < f->GetFieldCount(); ++i)
            row[QString::fromUtf8(f->GetFieldDefnRef(i)->GetNameRef())] =
                QString::fromUtf8(f->GetFieldAsString(i));
        if (const char* style = f->GetStyleString())
            row[QStringLiteral("(style)")] = QString::fromUtf8(style);
        rows << row;
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return rows;
}

QString StyleText(const engine::Style& Style, int Part = StylePartAll)
{
    QString text;
    StyleToText(Style, Part, text);
    return text;
}

// The row of Rows whose field Field reads Value (empty when none).
QMap<QString, QString> RowWith(const QList<QMap<QString, QString>>& Rows, const QString& Field,
                               const QString& Value)
{
    for (const auto& row : Rows)
        if (row.value(Field) == Value)
            return row;
    return {};
}

class Clipboard : public MapCommands {
protected:
    void SetUp() override
    {
        MapCommands::SetUp();
        engine::Fields ab;
        ab.AddIntegerField(QStringLiteral("num"));
        ab.AddStringField(QStringLiteral("name"), 20);
        A = MakeTable(QStringLiteral("a"), ab,
                      {{Square(0, 0, 10), false, {}, {7, QStringLiteral("поле")}},
                       {{{0, 50}, {30, 50}}, true, {}, {8, QStringLiteral("дорога")}}});
        engine::Fields bf;
        bf.AddStringField(QStringLiteral("name"), 20);
        bf.AddFloatField(QStringLiteral("area"));
        B = MakeTable(QStringLiteral("b"), bf,
                      {{Square(100, 0, 20), false, {}, {QStringLiteral("сад"), 400.5}}});
        engine::Fields cf;
        cf.AddStringField(QStringLiteral("name"), 20);
        cf.AddFloatField(QStringLiteral("area"));
        C = MakeTable(QStringLiteral("c"), cf,
                      {{Square(300, 300, 5), false, {}, {QStringLiteral("old"), 1.0}}});
    }
    void KeyOnMap(Qt::Key Key, Qt::KeyboardModifiers Mods = Qt::ControlModifier)
    {
        drawtest::KeyClick(W->Map1, Key, Mods);
    }
    QString A, B, C;
};

} // namespace

TEST_F(Clipboard, CutOverTwoLayersKeepsBothAndRemovesOnlyTheEditableLayersObjects)
{
    ASSERT_NE(Open({A, B, C}), nullptr);
    engine::Map& map = Map();
    map.SetMapUnit(engine::unit::Kilometer);
    map.ZoomTo(0.5, 0.1, 0.1);
    W->MakeLayerEditable(QStringLiteral("a"));
    Select(QStringLiteral("a"), {1});
    Select(QStringLiteral("b"), {1});
    // The information window shows the object about to be cut: WM_FEATURES_DELETED clears it.
    W->FInfoLayer = Record(QStringLiteral("a"));
    W->FInfoFeature = Layer("a").GetFeatureByID(1);
    W->SendToMain(WM_MAP_SHOW_INFO, 0);
    TFormToolWnd* info = Form->InfoWindow();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->ShownLayer(), Record(QStringLiteral("a")));
    Trigger("ACT_CUT");
    ASSERT_NE(ObjectClipboard, nullptr);
    EXPECT_EQ(ObjectClipboard->Count(), 2);
    EXPECT_EQ(Layer("a").FeatureCount(), 1);
    EXPECT_EQ(Layer("b").FeatureCount(), 1);
    EXPECT_EQ(Layer("a").Selection().Count(), 0);
    EXPECT_EQ(info->ShownLayer(), nullptr);
    // The map's unit and zoom are back.
    EXPECT_EQ(map.MapUnit(), engine::unit::Kilometer);
    EXPECT_NEAR(map.Zoom(), 0.5, 1e-12);

    // Paste into "c": exactly the pasted objects end selected; every other selection is cleared.
    W->MakeLayerEditable(QStringLiteral("c"));
    Select(QStringLiteral("c"), {1});
    Trigger("ACT_PASTE");
    EXPECT_EQ(map.MapUnit(), engine::unit::Kilometer);
    EXPECT_NEAR(map.Zoom(), 0.5, 1e-12);
    ASSERT_EQ(Layer("c").FeatureCount(), 3);
    EXPECT_EQ(Layer("c").Selection().Count(), 2);
    EXPECT_FALSE(Layer("c").Selection().Contains(Layer("c").GetFeatureByID(1)));
    EXPECT_EQ(Layer("b").Selection().Count(), 0);
    EXPECT_EQ(W->FSelectionLayerName, QStringLiteral("c"));
    EXPECT_EQ(W->FSelCount, 2);

    // Saved ("Сохранить таблицу", every modified table picked) and read through GDAL: "name" from
    // both tables, "area" only from "b"; "a" lost its cut object.
    Trigger("ACT_TABLE_SAVE");
    EXPECT_EQ(GdalRows(A).size(), 1);
    const auto rows = GdalRows(C);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_FALSE(RowWith(rows, QStringLiteral("name"), QStringLiteral("old")).isEmpty());
    const auto field = RowWith(rows, QStringLiteral("name"), QStringLiteral("поле"));
    ASSERT_FALSE(field.isEmpty());
    EXPECT_EQ(field.value(QStringLiteral("area")).toDouble(), 0.0);
    const auto garden = RowWith(rows, QStringLiteral("name"), QStringLiteral("сад"));
    ASSERT_FALSE(garden.isEmpty());
    EXPECT_DOUBLE_EQ(garden.value(QStringLiteral("area")).toDouble(), 400.5);
}

TEST_F(Clipboard, KeysOnTheMapDoWhatTheActionsDo)
{
    ASSERT_NE(Open({A, C}), nullptr);
    W->MakeLayerEditable(QStringLiteral("a"));
    Select(QStringLiteral("a"), {2});
    KeyOnMap(Qt::Key_C);
    ASSERT_EQ(ObjectClipboard->Count(), 1);
    EXPECT_EQ(ObjectClipboard->GetItem(0)->FeatureType, 1);
    EXPECT_EQ(Layer("a").FeatureCount(), 2);

    // Every command puts the map's unit and zoom back.
    engine::Map& map = Map();
    map.SetMapUnit(engine::unit::Kilometer);
    map.ZoomTo(0.5, 0.1, 0.1);
    KeyOnMap(Qt::Key_C);
    EXPECT_EQ(map.MapUnit(), engine::unit::Kilometer);
    EXPECT_NEAR(map.Zoom(), 0.5, 1e-12);

    KeyOnMap(Qt::Key_X);
    EXPECT_EQ(ObjectClipboard->Count(), 1);
    EXPECT_EQ(Layer("a").FeatureCount(), 1);
    EXPECT_FALSE(Layer("a").HasFeature(2));

    W->MakeLayerEditable(QStringLiteral("c"));
    KeyOnMap(Qt::Key_V);
    ASSERT_EQ(Layer("c").FeatureCount(), 2);
    EXPECT_EQ(Layer("c").GetFeatureByID(2).Type(), engine::FeatureType::Polyline);
    EXPECT_EQ(Layer("c").Selection().Count(), 1);

    // The popup's "Удалить" deletes the selection of the editable layer only.
    TriggerWindow("ACT_DELETE");
    EXPECT_EQ(Layer("c").FeatureCount(), 1);
    EXPECT_EQ(ObjectClipboard->Count(), 1);
    EXPECT_EQ(map.MapUnit(), engine::unit::Kilometer);
    EXPECT_NEAR(map.Zoom(), 0.5, 1e-12);
}

TEST_F(Clipboard, PasteNeedsAVisibleEditableLayer)
{
    ASSERT_NE(Open({A, C}), nullptr);
    W->MakeLayerEditable(QStringLiteral("a"));
    Select(QStringLiteral("a"), {1});
    Trigger("ACT_COPY");
    ASSERT_EQ(ObjectClipboard->Count(), 1);
    EXPECT_EQ(Layer("a").FeatureCount(), 2);
    // No editable layer.
    W->SetLayerEditable(Record("a"), false);
    ASSERT_EQ(W->FEditLayerName, QStringLiteral("(нет)"));
    Trigger("ACT_PASTE");
    EXPECT_EQ(Layer("a").FeatureCount(), 2);
    EXPECT_EQ(Layer("c").FeatureCount(), 1);
    // A hidden editable layer.
    W->MakeLayerEditable(QStringLiteral("c"));
    Layer("c").SetVisible(false);
    Trigger("ACT_PASTE");
    EXPECT_EQ(Layer("c").FeatureCount(), 1);
    Layer("c").SetVisible(true);
    Trigger("ACT_PASTE");
    EXPECT_EQ(Layer("c").FeatureCount(), 2);
}

TEST_F(Clipboard, APastedTextKeepsItsSize)
{
    const QString texts = MakeTable(QStringLiteral("texts"), {{{{10, 10}}, false, QStringLiteral("Дом")}});
    ASSERT_NE(Open({texts, C}), nullptr);
    engine::Map& map = Map();
    map.ZoomTo(200, 0, 0);
    const double height = Layer("texts").GetFeatureByID(1).TextHeight();
    W->MakeLayerEditable(QStringLiteral("texts"));
    Select(QStringLiteral("texts"), {1});
    Trigger("ACT_COPY");
    // Pasted at another view: the text's height on the ground is the same.
    map.ZoomTo(3000, 0, 0);
    W->MakeLayerEditable(QStringLiteral("c"));
    Trigger("ACT_PASTE");
    ASSERT_EQ(Layer("c").FeatureCount(), 2);
    const engine::Feature pasted = Layer("c").GetFeatureByID(2);
    ASSERT_EQ(pasted.Type(), engine::FeatureType::Text);
    EXPECT_EQ(pasted.Caption(), QStringLiteral("Дом"));
    EXPECT_NEAR(pasted.TextHeight(), height, 1e-3);
    EXPECT_NEAR(map.Zoom(), 3000, 1e-9);
}

TEST_F(Clipboard, AnalysisTargetIsMarkedReleasedAndNeverSaved)
{
    const QString sym = MakeTable(QStringLiteral("sym"), {{Square(0, 0, 10)}, {{{50, 50}}}});
    ASSERT_NE(Open({sym, C}), nullptr);
    W->MakeLayerEditable(QStringLiteral("sym"));
    const QString own = StyleText(Layer("sym").GetFeatureByID(1).Style());

    // A symbol is not marked.
    Select(QStringLiteral("sym"), {2});
    Trigger("ACT_ANALITIC_TARGET");
    EXPECT_FALSE(W->HasAnalysisTarget());

    // A region takes the highlight (the part of it a region's row keeps: its fill and border);
    // released, its style text comes back exactly.
    Select(QStringLiteral("sym"), {1});
    Form->Action(QStringLiteral("ACT_ANALITIC_TARGET"))->setChecked(false);
    Trigger("ACT_ANALITIC_TARGET");
    ASSERT_TRUE(W->HasAnalysisTarget());
    EXPECT_EQ(StyleText(Layer("sym").GetFeatureByID(1).Style(), 0), StyleText(W->FTargetStyle, 0));
    Trigger("ACT_ANALITIC_TARGET");
    EXPECT_FALSE(W->HasAnalysisTarget());
    EXPECT_EQ(StyleText(Layer("sym").GetFeatureByID(1).Style()), own);

    // Saving while it is marked writes the object's own style.
    Form->Action(QStringLiteral("ACT_ANALITIC_TARGET"))->setChecked(false);
    Trigger("ACT_ANALITIC_TARGET");
    ASSERT_TRUE(W->HasAnalysisTarget());
    ASSERT_TRUE(W->SaveTableFiles(Record("sym")));
    EXPECT_FALSE(W->HasAnalysisTarget());
    {
        engine::Map other;
        engine::LayerInfo info(engine::LayerInfo::Table);
        info.AddParameter(QStringLiteral("FileSpec"), sym);
        info.AddParameter(QStringLiteral("Name"), QStringLiteral("saved"));
        engine::Layer& saved = other.Layers().Add(info);
        EXPECT_EQ(StyleText(saved.GetFeatureByID(1).Style()), own);
    }

    // Changing the editable layer releases it.
    Form->Action(QStringLiteral("ACT_ANALITIC_TARGET"))->setChecked(false);
    Trigger("ACT_ANALITIC_TARGET");
    ASSERT_TRUE(W->HasAnalysisTarget());
    W->MakeLayerEditable(QStringLiteral("c"));
    EXPECT_FALSE(W->HasAnalysisTarget());
    EXPECT_EQ(StyleText(Layer("sym").GetFeatureByID(1).Style()), own);

    // A target whose object was deleted is forgotten, not kept marked for ever.
    W->MakeLayerEditable(QStringLiteral("sym"));
    Select(QStringLiteral("sym"), {1});
    Form->Action(QStringLiteral("ACT_ANALITIC_TARGET"))->setChecked(false);
    Trigger("ACT_ANALITIC_TARGET");
    ASSERT_TRUE(W->HasAnalysisTarget());
    Layer("sym").DeleteFeature(1);
    EXPECT_TRUE(W->ReleaseAnalysisTarget(Record("sym")));
    EXPECT_FALSE(W->HasAnalysisTarget());
}

TEST_F(Clipboard, CutInAreaMasksTheMapOutsideTheRegion)
{
    ASSERT_NE(Open({A}), nullptr);
    engine::Map& map = Map();
    map.SetBackColor(0x000000);
    map.ZoomTo(120, 5, 30);
    const QPoint inside = map.MapToScreen(engine::Point(5, 5)).toPoint();
    const QPoint outside = map.MapToScreen(engine::Point(40, 20)).toPoint();
    const QPoint farOutside = map.MapToScreen(engine::Point(-30, 50)).toPoint();
    // The view draws after a refresh: the pixels are polled until they show the expected state.
    auto shows = [&](bool Masked) {
        map.Refresh();
        return drawtest::WaitUntil([&] {
            const QImage image = W->Map1->grab().toImage();
            const auto white = [&](QPoint P) { return image.pixelColor(P) == QColor(Qt::white); };
            return white(outside) == Masked && white(farOutside) == Masked && !white(inside);
        });
    };
    ASSERT_TRUE(shows(false));

    // A line chosen: nothing happens.
    Select(QStringLiteral("a"), {2});
    Trigger("ACT_MAP_CUTOBJ");
    EXPECT_FALSE(W->IsCutActive());
    EXPECT_EQ(map.Layers().Find(ObjProcessCutLayerName), nullptr);
    EXPECT_TRUE(shows(false));

    Select(QStringLiteral("a"), {1});
    Form->UpdateActionStates();
    Trigger("ACT_MAP_CUTOBJ");
    ASSERT_TRUE(W->IsCutActive());
    EXPECT_TRUE(shows(true));

    // Pressed again (the action shows the area as checked): the mask goes.
    Form->UpdateActionStates();
    ASSERT_TRUE(Form->Action(QStringLiteral("ACT_MAP_CUTOBJ"))->isChecked());
    Trigger("ACT_MAP_CUTOBJ");
    EXPECT_FALSE(W->IsCutActive());
    EXPECT_EQ(map.Layers().Find(ObjProcessCutLayerName), nullptr);
    EXPECT_TRUE(shows(false));
}
