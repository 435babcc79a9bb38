// The layer style text of the division sets: the reader's defaults and "1" as the only true, the
// label field found in any case, the reading that stops at a refused value, and texts built from a
// layer that apply back to the same settings.
#include "webmaps/division/LayerStyleText.h"
#include "common/EngineTables.h"
#include "common/TestSupport.h"
#include "core/settings/MapGlobal.h"
#include "core/settings/StyleText.h"
#include "engine/MapEngine.h"

#include <gtest/gtest.h>

namespace {

// A layer whose table has the fields "kod" and "nazva" (lower case), with its dataset.
struct StyledLayer {
    engine::Map Map;
    engine::Layer* Layer = nullptr;
    engine::Dataset* Dataset = nullptr;

    explicit StyledLayer(const testsupport::ScratchDir& Dir,
                         const QString& Name = QStringLiteral("units.tab"))
    {
        const QString path = Dir.file(Name);
        engine::Features none;
        engine::Fields fields;
        fields.AddStringField(QStringLiteral("kod"), 10);
        fields.AddStringField(QStringLiteral("nazva"), 40);
        testsupport::WriteTable(path, fields, none);
        Layer = &Map.Layers().Add(path);
        Dataset = &Map.Datasets().Add(6, *Layer);
    }

    // Every setting away from the reader's defaults, so that a setting left alone shows.
    void Disturb()
    {
        Layer->SetVisible(true);
        Layer->SetSelectable(false);
        Layer->SetAutoLabel(true);
        Layer->SetZoomLayer(true);
        Layer->SetZoomMin(7);
        Layer->SetZoomMax(9);
        Layer->SetOverrideStyle(true);
        engine::LabelProperties& l = Layer->LabelProperties();
        l.SetVisible(false);
        l.SetLabelZoom(true);
        l.SetLabelZoomMin(3);
        l.SetLineType(2);
        l.SetOffset(9);
        l.SetParallel(false);
        l.SetDuplicate(true);
        l.SetOverlap(false);
        l.SetLabelMax(7);
        l.SetPosition(5);
        l.SetLabelPartialObjects(false);
        l.SetDataset(QStringLiteral("x"));
        l.SetDataField(QStringLiteral("kod"));
    }
};

// The settings a case checks, as one line: the layer's eight values, then the label values.
QString settingsLine(const engine::Layer& L)
{
    const engine::LabelProperties& l = L.LabelProperties();
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 | %8 %9 %10 %11 %12 %13 %14 %15 %16 %17 %18 [%19]")
        .arg(L.Visible())
        .arg(L.Selectable())
        .arg(L.AutoLabel())
        .arg(L.ZoomLayer())
        .arg(L.ZoomMin())
        .arg(L.ZoomMax())
        .arg(L.OverrideStyle())
        .arg(l.Visible())
        .arg(l.LabelZoom())
        .arg(l.LineType())
        .arg(l.Offset())
        .arg(l.Parallel())
        .arg(l.Duplicate())
        .arg(l.Overlap())
        .arg(l.LabelMax())
        .arg(l.Position())
        .arg(l.LabelPartialObjects())
        .arg(l.LabelZoomMin())
        .arg(l.DataField());
}

} // namespace

TEST(LayerStyleText, TheReaderTakesItsDefaultsAndOnlyOneIsTrue)
{
    struct Case {
        const char* Text;
        const char* Settings;
    } cases[] = {
        // Invisible, selectable, no labels, no zoom range, no uniform style; every label default.
        {"0*1*0*0*0*0*0*?", "0 1 0 0 0 0 0 | 1 0 0 2 1 0 1 100 0 1 0 []"},
        // Every value given; the field named in other letter case is the dataset's "nazva".
        {"1*0*1*1*100*5000*1*?*0*1.5000*9.0000*1*2*5*0*1*0*50*8*0*NAZVA?",
         "1 0 1 1 100 5000 1 | 0 1 2 5 0 1 0 50 8 0 1.5 [nazva]"},
        // "True", "yes" and "2" are not "1"; numbers that do not read take their defaults.
        {"True*yes*2*1*abc*1,5*0*?*1*x*y*0*q*z*1*1*1*w*v*1*kod?",
         "0 0 0 1 0 0 0 | 1 0 0 2 1 1 1 100 0 1 0 [kod]"},
        // Items missing at the end take their defaults; no "?" at all is a layer part alone.
        {"0*0", "0 0 0 0 0 0 0 | 1 0 0 2 1 0 1 100 0 1 0 []"},
        // A field the table does not have labels nothing.
        {"1*1*0*0*0*0*0*?*1*0*0*0*0*2*1*0*1*100*0*1*NOFIELD?", "1 1 0 0 0 0 0 | 1 0 0 2 1 0 1 100 0 1 0 []"},
        // An offset the layer refuses ends the reading: the line type before it is set, the rest stays.
        {"1*1*0*0*0*0*0*?*0*0*0*0*1*99*1*1*1*1*1*1*kod?", "1 1 0 0 0 0 0 | 0 0 1 9 0 1 0 7 5 0 0 [kod]"},
        // A style text that does not read ends it at the layer's style.
        {"0*1*0*0*3*4*0*bad,style?*0*0*0*0*0*0*0*0*0*0*0*0*?", "0 1 0 0 3 4 0 | 0 1 2 9 0 1 0 7 5 0 3 [kod]"},
    };
    testsupport::ScratchDir dir;
    StyledLayer s(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        s.Disturb();
        ApplyLayerStyle(QString::fromUtf8(c.Text), *s.Layer, s.Dataset);
        EXPECT_EQ(settingsLine(*s.Layer), QString::fromUtf8(c.Settings));
    }
}

TEST(LayerStyleText, TheLabelFieldNeedsTheDatasetAndAnEmptyTextChangesNothing)
{
    testsupport::ScratchDir dir;
    StyledLayer s(dir);
    s.Disturb();
    const QString before = settingsLine(*s.Layer);
    ApplyLayerStyle(QString(), *s.Layer, s.Dataset);
    EXPECT_EQ(settingsLine(*s.Layer), before);

    ApplyLayerStyle(QStringLiteral("1*1*0*0*0*0*0*?*1*0*0*0*0*2*1*0*1*100*0*1*NAZVA?"), *s.Layer, nullptr);
    EXPECT_EQ(s.Layer->LabelProperties().DataField(), QString());
    EXPECT_EQ(s.Layer->LabelProperties().Dataset(), QString());
    ApplyLayerStyle(QStringLiteral("1*1*0*0*0*0*0*?*1*0*0*0*0*2*1*0*1*100*0*1*NAZVA?"), *s.Layer, s.Dataset);
    EXPECT_EQ(s.Layer->LabelProperties().Dataset(), s.Dataset->Name());
    EXPECT_EQ(LayerStyleLabelField(QStringLiteral("1*1?*1*2*NAZVA?")), QString());
    EXPECT_EQ(LayerStyleLabelField(QStringLiteral("1?*1*0*0*0*0*2*1*0*1*100*0*1*NAZVA?")),
              QStringLiteral("NAZVA"));
}

TEST(LayerStyleText, ATextBuiltFromALayerAppliesBackToTheSameSettings)
{
    testsupport::ScratchDir dir;
    StyledLayer s(dir);
    engine::Style style = CurrentStyle;
    style.SetLineColor(0x0000FF);
    style.SetRegionColor(0x00FF00);
    style.SetTextFontName(QStringLiteral("Arial"));
    s.Disturb();
    s.Layer->SetStyle(style);
    s.Layer->SetZoomMin(0.25);
    s.Layer->LabelProperties().SetLabelZoom(true);
    s.Layer->LabelProperties().SetLabelZoomMin(12.5);
    s.Layer->LabelProperties().SetLabelZoomMax(40);
    s.Layer->LabelProperties().SetStyle(style);
    const QString text = LayerStyleText(LayerStyleValuesOf(*s.Layer));
    EXPECT_TRUE(text.contains(QStringLiteral("*12.5000*40.0000*1*2*9*0*1*0*7*5*0*kod?")))
        << text.toStdString();

    StyledLayer t(dir, QStringLiteral("copy.tab"));
    ApplyLayerStyle(text, *t.Layer, t.Dataset);
    EXPECT_EQ(settingsLine(*t.Layer), settingsLine(*s.Layer));
    EXPECT_EQ(t.Layer->Style(), style);
    EXPECT_EQ(t.Layer->LabelProperties().Style(), style);
    EXPECT_EQ(LayerStyleText(LayerStyleValuesOf(*t.Layer)), text);

    // Without styles (a table without dataset) both style items are empty and read as CurrentStyle.
    TLayerStyleValues plain = LayerStyleValuesOf(*s.Layer);
    plain.HasStyles = false;
    const QString bare = LayerStyleText(plain);
    EXPECT_TRUE(bare.startsWith(QStringLiteral("1*0*1*1*0.25*9*1*?*0*"))) << bare.toStdString();
    ApplyLayerStyle(bare, *t.Layer, t.Dataset);
    EXPECT_EQ(t.Layer->Style(), CurrentStyle);
}
