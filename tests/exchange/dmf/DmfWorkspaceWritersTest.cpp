// The reduced workspace writers of DMF catalogues: layer order, the lines per kind of layer, edited
// labels, the view and the catalogue line, the file's form.
#include "exchange/dmf/catalogue/DmfWorkspaceWriters.h"
#include "common/EngineTables.h"
#include "common/TestSupport.h"
#include "common/ValueScope.h"
#include "engine/Dataset.h"
#include "engine/Datasets.h"
#include "engine/Layer.h"
#include "engine/LayerInfo.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/support/Cp1251.h"
#include "engine/view/Labels.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Each test builds a small engine map in a scratch folder, has a writer turn it into a workspace
// file and compares that file line by line. Table() gives a bare layer file. Labelled() also binds
// a dataset, which is what makes the writer add label lines for the layer. Lines() checks the line
// ends before it splits the text, so the tests compare plain strings.
class DmfWorkspaceWriters : public ::testing::Test {
protected:
    // The file's lines: CP1251, every line ended by CR LF.
    QStringList Lines(const QString& File)
    {
        const QByteArray bytes = testsupport::readBytes(File);
        // Equal counts mean that no line feed stands without its carriage return.
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        QStringList lines = engine::Cp1251Decode(bytes).split(QStringLiteral("\r\n"));
        // The text ends in CR LF, so the split leaves an empty string at the end. Without its
        // removal the tests that count from the end of the list would be one off.
        lines.removeLast();
        return lines;
    }
    QString Table(const QString& Name)
    {
        const QString path = Scratch.file(Name + QStringLiteral(".tab"));
        testsupport::WriteSquareTable(path, 0, 0, 10);
        return path;
    }
    // A labelled layer of a table in the map (a dataset bound to it), added at the bottom.
    engine::Layer& Labelled(engine::Map& Map, const QString& Name)
    {
        // Positions count from 1, so Count() + 1 is the place after the last layer: with one layer
        // in the map the new one becomes number 2.
        engine::Layer& layer = Map.Layers().Add(Table(Name), Map.Layers().Count() + 1);
        Map.Datasets().Add(6, layer, layer.Name());
        return layer;
    }

    testsupport::ScratchDir Scratch;
    // The Cyrillic folder name makes the catalogue line depend on the code page.
    const QString Catalogue = QStringLiteral("/data/карта");
};

} // namespace

TEST_F(DmfWorkspaceWriters, MapLayersGoLastFirstWithTheirLines)
{
    engine::Map map;
    const QString a = Table(QStringLiteral("a"));
    engine::Layer& la = map.Layers().Add(a, 1);
    engine::Layer& lb = Labelled(map, QStringLiteral("b"));
    // The order check below means something only if layer a is on top: the file must then begin
    // with b, the last layer of the map.
    ASSERT_EQ(map.Layers().Item(1).Name(), la.Name());
    la.SetVisible(false);
    lb.SetAutoLabel(true);
    const QString file = Scratch.file(QStringLiteral("w.gwp"));
    // A null list of names stands for all layers of the map. The zoom and the centre are given
    // here, so they must come out unchanged in the /MAP line.
    ASSERT_TRUE(WriteMapWorkspace(map, file, nullptr, 2500, 10.5, -3, Catalogue));
    const QStringList lines = Lines(file);
    const QString bFile = lb.FileSpec();
    QStringList expected{QStringLiteral("!LAYER 1"), QStringLiteral("/LAYER File=") + bFile,
                         QStringLiteral("/LAYER Visible=1"), QStringLiteral("/LAYER Selectable=1"),
                         QStringLiteral("/LAYER AutoLabel=1")};
    ASSERT_GT(lines.size(), expected.size());
    EXPECT_EQ(lines.mid(0, expected.size()), expected);
    // The label keys of a layer with a dataset, then the layer keys.
    const qsizetype second = lines.indexOf(QStringLiteral("!LAYER 2"));
    // The lines of b run from 0 to second - 1 and those of a start at second, so the checks below
    // need a valid index.
    ASSERT_GT(second, 0);
    EXPECT_EQ(lines.mid(5, 14).filter(QStringLiteral("/LAYER LabelProperties.")).size(), 14);
    EXPECT_EQ(lines[19], QStringLiteral("/LAYER ZoomLayer=0"));
    EXPECT_EQ(lines[second - 1], QStringLiteral("/LAYER ShowNodes=0"));
    // A: no dataset, no label lines.
    const QStringList aLines = lines.mid(second, lines.indexOf(QString()) - second);
    // The style line is taken from the output itself, so this comparison passes over its text; its
    // beginning is checked on its own below. value(8) gives an empty string when the list is too
    // short, where an index would stop the run.
    EXPECT_EQ(aLines,
              (QStringList{QStringLiteral("!LAYER 2"), QStringLiteral("/LAYER File=") + la.FileSpec(),
                           QStringLiteral("/LAYER Visible=0"), QStringLiteral("/LAYER Selectable=1"),
                           QStringLiteral("/LAYER ZoomLayer=0"), QStringLiteral("/LAYER ZoomMin=0"),
                           QStringLiteral("/LAYER ZoomMax=0"), QStringLiteral("/LAYER OverrideStyle=0"),
                           aLines.value(8), QStringLiteral("/LAYER ShowLineDirection=0"),
                           QStringLiteral("/LAYER ShowCentroids=0"), QStringLiteral("/LAYER ShowNodes=0")}));
    EXPECT_TRUE(aLines.value(8).startsWith(QStringLiteral("/LAYER Style=")));
    // An empty line parts the layers from the view, and the catalogue line closes the file.
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{QString(), QStringLiteral("/MAP Zoom=2500,10.5,-3"),
                                                        QStringLiteral("/DMF Catalog=/data/карта")}));
    // The catalogue line is written in the code page.
    EXPECT_TRUE(testsupport::readBytes(file).contains(engine::Cp1251Encode(QStringLiteral("карта"))));
}

TEST_F(DmfWorkspaceWriters, NamesPickLayersExactlyAndTheViewComesFromTheMapForMinusOne)
{
    engine::Map map;
    engine::Layer& la = map.Layers().Add(Table(QStringLiteral("a")), 1);
    map.ZoomTo(1000, 50, 60);
    // For -1 the writer puts the map's zoom divided by its paper width, not the bare zoom, and
    // takes the centre from the map too. The test forms the same quotient and prints it to 15
    // significant digits, as the file has it.
    const double scale = map.Zoom() / map.PaperWidth();
    const QString file = Scratch.file(QStringLiteral("w.gwp"));
    // "A" differs from the table's name only in case and the other name fits no layer, so neither
    // may pick one.
    const QStringList none{QStringLiteral("A"), QStringLiteral("нема")};
    ASSERT_TRUE(WriteMapWorkspace(map, file, &none, -1, 0, 0, Catalogue));
    // When no name fits, the file still gets one numbered layer, marked Empty, ahead of the view
    // and the catalogue. The 0, 0 passed as the centre must not show up, since -1 hands the whole
    // view to the map.
    EXPECT_EQ(Lines(file), (QStringList{QStringLiteral("!LAYER 1"), QStringLiteral("/LAYER Empty"), QString(),
                                        QStringLiteral("/MAP Zoom=") + QString::number(scale, 'g', 15) +
                                            QStringLiteral(",50,60"),
                                        QStringLiteral("/DMF Catalog=/data/карта")}));
    // A name given twice writes the layer twice; zoom 0 is written as given.
    const QStringList twice{la.Name(), la.Name()};
    ASSERT_TRUE(WriteMapWorkspace(map, file, &twice, 0, 1, 2, QString()));
    const QStringList lines = Lines(file);
    EXPECT_EQ(lines.filter(QStringLiteral("/LAYER File=")).size(), 2);
    EXPECT_TRUE(lines.contains(QStringLiteral("!LAYER 2")));
    // An empty catalogue keeps its line, with nothing after the equals sign.
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{QStringLiteral("/MAP Zoom=0,1,2"), QStringLiteral("/DMF Catalog=")}));
}

TEST_F(DmfWorkspaceWriters, RasterLayersWriteFiveLines)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(Scratch.file(QStringLiteral("photo.png"))));
    // The world file places the picture: a step of 1 in x, no rotation, a step of -1 in y, and the
    // first pixel at 0, 10.
    ASSERT_TRUE(testsupport::writeBytes(Scratch.file(QStringLiteral("photo.pgw")),
                                        "1\r\n0\r\n0\r\n-1\r\n0\r\n10\r\n"));
    engine::Map map;
    engine::LayerInfo info(engine::LayerInfo::Table);
    info.AddParameter(QStringLiteral("FileSpec"), Scratch.file(QStringLiteral("photo.png")));
    engine::Layer& raster = map.Layers().Add(info, 1);
    // The layer was asked for as a table, so the test first makes sure that the engine took the
    // picture for a raster. Otherwise the lines of another kind of layer would be compared.
    ASSERT_EQ(raster.Type(), engine::Layer::Raster);
    // The zoom values are moved off 0, so that the written lines show the layer's own settings.
    raster.SetZoomLayer(true);
    raster.SetZoomMax(12.5);
    const QString file = Scratch.file(QStringLiteral("r.gwp"));
    ASSERT_TRUE(WriteMapWorkspace(map, file, nullptr, 1, 2, 3, Catalogue));
    // A raster has no Selectable, AutoLabel, style or label lines: five keys follow the header,
    // and the empty line at index 6 shows that the block ends there.
    EXPECT_EQ(Lines(file).mid(0, 6),
              (QStringList{QStringLiteral("!LAYER 1"), QStringLiteral("/LAYER File=") + raster.FileSpec(),
                           QStringLiteral("/LAYER Visible=1"), QStringLiteral("/LAYER ZoomLayer=1"),
                           QStringLiteral("/LAYER ZoomMin=0"), QStringLiteral("/LAYER ZoomMax=12.5")}));
    EXPECT_EQ(Lines(file).value(6), QString());
}

TEST_F(DmfWorkspaceWriters, EditedLabelsByTheirChangeMarks)
{
    engine::Map map;
    engine::Layer& layer = Labelled(map, QStringLiteral("l"));
    // Whether a label's visibility counts as a change is judged against this flag. With it on, a
    // hidden label is an edit and a visible one is not.
    layer.SetAutoLabel(true);
    engine::Labels& labels = layer.Labels();
    engine::Label moved; // only moved: nothing to keep
    moved.SetFeatureKey(1);
    moved.SetAnchor(5, 5);
    labels.Add(moved);
    engine::Label captioned;
    captioned.SetFeatureKey(2);
    // The carriage return must reach the file as a backslash and the letter n, or it would break
    // the caption's line in two.
    captioned.SetCaption(QStringLiteral("a\rb"));
    labels.Add(captioned);
    engine::Label hidden; // hidden while the layer labels itself
    hidden.SetFeatureKey(3);
    hidden.SetVisible(false);
    labels.Add(hidden);
    engine::Label shown; // shown as the layer shows it: nothing to keep
    shown.SetFeatureKey(4);
    labels.Add(shown);
    const QString file = Scratch.file(QStringLiteral("l.gwp"));
    ASSERT_TRUE(WriteMapWorkspace(map, file, nullptr, 1, 0, 0, Catalogue));
    const QStringList lines = Lines(file);
    const qsizetype first = lines.indexOf(QStringLiteral("!LABEL 1"));
    ASSERT_GT(first, 0);
    // The headers number only the labels that are kept, while Index holds the feature key:
    // features 2 and 3 become labels 1 and 2. The hidden one had no caption set, so it gets no
    // Caption line. The closing empty string shows that features 1 and 4 left nothing.
    EXPECT_EQ(lines.mid(first, 8),
              (QStringList{QStringLiteral("!LABEL 1"), QStringLiteral("/LABEL Index=2"),
                           QStringLiteral("/LABEL Caption=a\\nb"), QStringLiteral("/LABEL Visible=1"),
                           QStringLiteral("!LABEL 2"), QStringLiteral("/LABEL Index=3"),
                           QStringLiteral("/LABEL Visible=0"), QString()}));
}

TEST_F(DmfWorkspaceWriters, LayerFilesGoLastFirstUnderLayerOne)
{
    const QString file = Scratch.file(QStringLiteral("f.gwp"));
    ASSERT_TRUE(WriteLayerFilesWorkspace({QStringLiteral("/d/X.tab"), QStringLiteral("/d/Шар Y.tab")}, file,
                                         Catalogue));
    // Each file gets the header with number 1, unlike the layers of a map, which are counted.
    // There is no view here, so neither the /MAP line nor the empty line before it is written.
    EXPECT_EQ(Lines(file),
              (QStringList{QStringLiteral("!LAYER 1"), QStringLiteral("/LAYER File=/d/Шар Y.tab"),
                           QStringLiteral("!LAYER 1"), QStringLiteral("/LAYER File=/d/X.tab"),
                           QStringLiteral("/DMF Catalog=/data/карта")}));
    // A workspace that cannot be written: false, and the old file stays whole.
    const QByteArray before = testsupport::readBytes(file);
    // The folder "no" was never made, so the target cannot be created, and the writer must not
    // make the folder itself.
    EXPECT_FALSE(WriteLayerFilesWorkspace({QStringLiteral("/d/X.tab")},
                                          Scratch.file(QStringLiteral("no/f.gwp")), Catalogue));
    EXPECT_FALSE(QFile::exists(Scratch.file(QStringLiteral("no/f.gwp"))));
    EXPECT_EQ(testsupport::readBytes(file), before);
}
