// "Раскрасить произвольными цветами" through the main window's command on a shared table made
// editable, with a seeded palette source; the styles are read back from the saved file as GDAL's
// style strings.
#include "ConstructionTestUtil.h"

#include "GdalShapes.h"
#include "app/RealMapWindowsTest.h"
#include "common/EngineTables.h"
#include "construction/ConstructionSettings.h"
#include "construction/PaletteColors.h"
#include "core/layers/MapXLayer.h"

#include <QAction>
#include <QCheckBox>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

using XY = std::pair<double, double>;

engine::Feature Shape(engine::FeatureType Type, double X, const engine::Style& Style)
{
    engine::Map m;
    engine::PointList list;
    for (const XY& p : std::vector<XY>{{X, 0}, {X, 10}, {X + 10, 10}, {X + 10, 0}})
        list.append(engine::Point(p.first, p.second));
    engine::Feature f;
    switch (Type) {
    case engine::FeatureType::Region:
        f = m.FeatureFactory().CreateRegion(engine::Points(list));
        break;
    case engine::FeatureType::Polyline:
        f = m.FeatureFactory().CreateLine(engine::Points(list));
        break;
    case engine::FeatureType::Symbol:
        f = m.FeatureFactory().CreateSymbol(engine::Point(X, 0));
        break;
    default:
        f = m.FeatureFactory().CreateText(engine::Point(X, 0), QStringLiteral("пк1"));
        break;
    }
    f.SetStyle(Style);
    return f;
}

// "#rrggbb" of the BRUSH's fore colour and of the PEN's colour in a GDAL style string.
QString Brush(const QString& Style)
{
    return QRegularExpression(QStringLiteral("BRUSH\\([^)]*fc:(#[0-9a-fA-F]{6})"))
        .match(Style)
        .captured(1)
        .toLower();
}
QString Pen(const QString& Style)
{
    return QRegularExpression(QStringLiteral("PEN\\([^)]*c:(#[0-9a-fA-F]{6})"))
        .match(Style)
        .captured(1)
        .toLower();
}
QString PenWidth(const QString& Style)
{
    return QRegularExpression(QStringLiteral("PEN\\(w:([0-9.]+)")).match(Style).captured(1);
}
QString PenPattern(const QString& Style)
{
    return QRegularExpression(QStringLiteral("PEN\\([^)]*mapinfo-pen-([0-9]+)")).match(Style).captured(1);
}
QString BrushPattern(const QString& Style)
{
    return QRegularExpression(QStringLiteral("BRUSH\\([^)]*mapinfo-brush-([0-9]+)")).match(Style).captured(1);
}

// The palette: red, green and blue as MapX colours, and their "#rrggbb".
const qint32 Palette[] = {engine::ColorFromRgb(255, 0, 0), engine::ColorFromRgb(0, 128, 0),
                          engine::ColorFromRgb(0, 0, 255)};
const char* const PaletteHex[] = {"#ff0000", "#008000", "#0000ff"};

} // namespace

class RandomColours : public RealMapWindows {
protected:
    void SetUp() override
    {
        RealMapWindows::SetUp();
        InstallConstruction();
        FormDialog = &Dialog;
        SavedPalette = PaletteColours;
        PaletteColours.clear();
        for (qint32 c : Palette)
            PaletteColours << QString::number(c);

        // Two polygons of their own hatch and borders, a polyline, a point and a text.
        engine::Style first;
        first.SetRegionPattern(5);
        first.SetRegionColor(engine::ColorFromRgb(200, 200, 200));
        first.SetRegionBorderColor(engine::ColorFromRgb(0x12, 0x34, 0x56));
        first.SetRegionBorderStyle(3);
        first.SetRegionBorderWidth(4);
        first.SetLineColor(engine::ColorFromRgb(0xaa, 0xbb, 0xcc));
        first.SetLineWidth(1);
        first.SetLineStyle(2);
        engine::Style second = first;
        second.SetRegionPattern(2);
        second.SetRegionColor(engine::ColorFromRgb(0xff, 0xff, 0));
        second.SetRegionBorderColor(engine::ColorFromRgb(0, 0xff, 0xff));
        second.SetRegionBorderWidth(2);
        second.SetRegionBorderStyle(2);
        engine::Style line = second;
        line.SetLineColor(engine::ColorFromRgb(0x99, 0, 0x99));
        line.SetLineWidth(3);
        line.SetLineStyle(5);
        engine::Features objects;
        objects.Add(Shape(engine::FeatureType::Region, 0, first));
        objects.Add(Shape(engine::FeatureType::Region, 20, second));
        objects.Add(Shape(engine::FeatureType::Polyline, 40, line));
        objects.Add(Shape(engine::FeatureType::Symbol, 60, first));
        objects.Add(Shape(engine::FeatureType::Text, 80, first));
        Path = Scratch.file(QStringLiteral("shared/plots.tab"));
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("obj_id"));
        testsupport::WriteTable(Path, fields, objects, {}, engine::Rectangle(-1000, -1000, 1000, 1000));
        Before = gdalshapes::Read(Path);
        ASSERT_EQ(Before.size(), 5u);

        Form = std::make_unique<TFormMain>(QStringList{Path});
        Form->resize(1000, 700);
        Form->show();
        ASSERT_TRUE(drawtest::WaitUntil([&] { return Form->MapWindows().size() == 1; }));
        W = dynamic_cast<TFormMainMap*>(Form->MapWindows().first());
        ASSERT_NE(W, nullptr);
        W->MakeLayerEditable(QStringLiteral("plots"));
        Form->ShowChildWindow(W);
    }
    void TearDown() override
    {
        PaletteColours = SavedPalette;
        RealMapWindows::TearDown();
    }
    void SelectAll()
    {
        TMapXLayer* rec = W->FindRecord(QStringLiteral("plots"));
        rec->Layer->Selection().Replace(rec->Layer->AllFeatures());
    }
    // Answers "Установить параметры" with the three boxes, or cancels; notes the boxes offered.
    void Answer(bool Keep, bool Fill, bool Line, bool Cancel = false, QList<bool>* Offered = nullptr)
    {
        Dialogs.Then([=, this](QDialog&) {
            EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Установить параметры"));
            QList<bool> offered;
            const QStringList names{"B1", "B2", "B3"};
            const bool values[] = {Keep, Fill, Line};
            for (int i = 0; i < 3; ++i) {
                auto* box = qobject_cast<QCheckBox*>(Dialog.FieldControl(names[i]));
                ASSERT_NE(box, nullptr);
                offered << box->isChecked();
                box->setChecked(values[i]);
            }
            EXPECT_EQ(Dialog.FieldLabel(QStringLiteral("B0"))->text(),
                      QStringLiteral("Основной стиль (присвоить всем одинаковый)"));
            if (Offered)
                *Offered = offered;
            if (Cancel)
                Dialog.reject();
            else
                Dialog.BSave->click();
        });
    }
    // Runs the command on every object, saves the table when Changed (a cancelled run leaves
    // nothing to save) and reads it back.
    std::vector<gdalshapes::Shape> Run(bool Changed = true)
    {
        SelectAll();
        QAction* action = Form->Action(QStringLiteral("ACT_GEOBUILD_COLOR"));
        EXPECT_TRUE(drawtest::WaitUntil([&] { return action->isEnabled(); }));
        action->trigger();
        EXPECT_EQ(Dialogs.Pending(), 0);
        QAction* save = Form->Action(QStringLiteral("ACT_TABLE_SAVE"));
        if (Changed) {
            EXPECT_TRUE(drawtest::WaitUntil([&] { return save->isEnabled(); }));
            save->trigger();
        }
        return gdalshapes::Read(Path);
    }
    // The palette colours a source seeded with Seed gives to Count objects, one draw each.
    static QStringList Draws(quint32 Seed, int Count)
    {
        QRandomGenerator oracle(Seed);
        QStringList hex;
        for (int i = 0; i < Count; ++i)
            hex << QString::fromLatin1(PaletteHex[oracle.bounded(3)]);
        return hex;
    }

    drawtest::SettingsScope Settings;
    constructiontest::GlobalsScope Globals;
    TMapWindowHooksScope Hooks;
    TOperationTablesScope Tables;
    TFormDialog Dialog;
    testsupport::DialogScripts Dialogs;
    QStringList SavedPalette;
    QString Path;
    std::vector<gdalshapes::Shape> Before;
    std::unique_ptr<TFormMain> Form;
    TFormMainMap* W = nullptr;
};

TEST_F(RandomColours, AllBoxesOffGiveEveryPolygonAndPolylineTheMainStyleWithItsBorderAsLine)
{
    QList<bool> offered;
    Answer(false, false, false, false, &offered);
    const auto after = Run();
    // The start values: keep off, fill on, line on.
    EXPECT_EQ(offered, (QList<bool>{false, true, true}));
    ASSERT_EQ(after.size(), 5u);
    // The main style is the first object's: both polygons take its hatch, fill and border.
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Brush(after[i].Style), "#c8c8c8");
        EXPECT_EQ(BrushPattern(after[i].Style), "5");
        EXPECT_EQ(Pen(after[i].Style), "#123456");
        EXPECT_EQ(PenPattern(after[i].Style), PenPattern(Before[0].Style));
        EXPECT_EQ(PenWidth(after[i].Style), "4");
    }
    // The polyline's line is the main style's border, not the first object's own line.
    EXPECT_EQ(Pen(after[2].Style), "#123456");
    EXPECT_EQ(PenPattern(after[2].Style), PenPattern(Before[0].Style));
    EXPECT_EQ(PenWidth(after[2].Style), "4");
    // Point and text stay as they were.
    EXPECT_EQ(after[3].Style, Before[3].Style);
    EXPECT_EQ(after[4].Style, Before[4].Style);
    EXPECT_TRUE(Messages.Shown.isEmpty());
    EXPECT_FALSE(ConstructionParams.RandomColoursVaryFill);
}

TEST_F(RandomColours, KeptStylesGetSeededPaletteColoursFillAndLineAlike)
{
    QRandomGenerator source(1234);
    TPaletteRandomScope scope(source);
    // Keep and fill on, line off: only the fill colours change, hatch and borders stay.
    Answer(true, true, false);
    const QStringList drawn = Draws(1234, 5);
    auto after = Run();
    ASSERT_EQ(after.size(), 5u);
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Brush(after[i].Style), drawn[i]);
        EXPECT_EQ(BrushPattern(after[i].Style), BrushPattern(Before[i].Style));
        EXPECT_EQ(Pen(after[i].Style), Pen(Before[i].Style));
        EXPECT_EQ(PenWidth(after[i].Style), PenWidth(Before[i].Style));
        EXPECT_EQ(PenPattern(after[i].Style), PenPattern(Before[i].Style));
    }
    EXPECT_EQ(after[2].Style, Before[2].Style);
    EXPECT_EQ(after[3].Style, Before[3].Style);
    EXPECT_EQ(after[4].Style, Before[4].Style);

    // Keep, fill and line: one colour for fill and line of each object; the next draws.
    Before = after;
    QList<bool> offered;
    Answer(true, true, true, false, &offered);
    after = Run();
    EXPECT_EQ(offered, (QList<bool>{true, true, false}));
    QRandomGenerator oracle(1234);
    for (int i = 0; i < 5; ++i)
        oracle.bounded(3);
    QStringList next;
    for (int i = 0; i < 5; ++i)
        next << QString::fromLatin1(PaletteHex[oracle.bounded(3)]);
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Brush(after[i].Style), next[i]);
        EXPECT_EQ(Pen(after[i].Style), next[i]);
        EXPECT_EQ(PenWidth(after[i].Style), PenWidth(Before[i].Style));
    }
    EXPECT_EQ(Pen(after[2].Style), next[2]);
    EXPECT_EQ(PenWidth(after[2].Style), "3");
    EXPECT_EQ(after[3].Style, Before[3].Style);
    EXPECT_EQ(after[4].Style, Before[4].Style);
}

TEST_F(RandomColours, AnEmptyPaletteGivesBlackAndCancelChangesNothing)
{
    // Cancel: the file and the remembered options as they were.
    ConstructionParams.RandomColoursKeepStyle = true;
    ConstructionParams.RandomColoursVaryLine = false;
    Answer(false, false, true, true);
    auto after = Run(false);
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].Style, Before[i].Style) << i;
    EXPECT_TRUE(ConstructionParams.RandomColoursKeepStyle);
    EXPECT_TRUE(ConstructionParams.RandomColoursVaryFill);
    EXPECT_FALSE(ConstructionParams.RandomColoursVaryLine);

    PaletteColours.clear();
    Answer(true, true, true);
    after = Run();
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Brush(after[i].Style), "#000000");
        EXPECT_EQ(Pen(after[i].Style), "#000000");
    }
    EXPECT_EQ(Pen(after[2].Style), "#000000");
    EXPECT_EQ(after[3].Style, Before[3].Style);
}
