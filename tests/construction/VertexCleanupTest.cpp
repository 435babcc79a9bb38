// The clean-ups before a plot goes into the catalogue, from the main window's commands "Удалить
// дубликаты узлов" and "Петли во внутренние контура", read back as GDAL reads the table: vertices
// closer than the duplicate radius removed, loops turned into rings of their own, and the area and
// perimeter of catalogue objects written again.
#include "GdalShapes.h"
#include "MouseConstructionWindow.h"
#include "cadastre/CatalogueSchema.h"
#include "common/ValueScope.h"

using namespace mousetest;

namespace {

// A global put back when the scope ends.
// A square with a triangular loop from (5,0) inside it: 100 m² less the 6 m² triangle.
const Ring Looped = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 0}, {3, 3}, {7, 3}, {5, 0}, {0, 0}};
const Ring Plain = {{20, 0}, {20, 10}, {30, 10}, {30, 0}, {20, 0}};

const QString NumberingNotice = QStringLiteral(
    "Для кадастрового объекта были обновлены площадь/периметр.\r\rВам требуется переделать нумерацию "
    "(удалить-пронумеровать).");
const QString NoLoops = QStringLiteral(
    "Операция: Преобразование петлей\rНекоторые объекты не были преобразованы, т.к. не содержали петлей.");

engine::Fields PlotFields()
{
    return CatalogueFields(*FindCatalogueTable(QStringLiteral("dilanka_cdb")));
}

// The texts the message service was given of a kind, with their captions.
QStringList Shown(platform::RecordingMessageService& Messages, platform::MessageKind Kind)
{
    QStringList shown;
    for (const platform::ShownMessage& m : Messages.OfKind(Kind))
        shown << m.Caption + QLatin1Char('|') + m.Text;
    return shown;
}

} // namespace

TEST_F(RealMapWindows, DuplicateNodesGoWithinTheRadiusOfTheVertexKeptBefore)
{
    const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
    const struct {
        const char* Name;
        bool Region;
        Ring Before, After;
    } cases[] = {
        {"0.05 m: the second goes", false, {{0, 0}, {0.05, 0}, {5, 0}}, {{0, 0}, {5, 0}}},
        {"0.1 m: kept", false, {{0, 10}, {0.1, 10}, {5, 10}}, {{0, 10}, {0.1, 10}, {5, 10}}},
        {"each compared with the first",
         false,
         {{0, 20}, {0.03, 20}, {0.06, 20}, {5, 20}},
         {{0, 20}, {5, 20}}},
        {"the closing point stays",
         true,
         {{0, 30}, {0, 40}, {10, 40}, {10, 30}, {0.03, 30.04}, {0, 30}},
         {{0, 30}, {0, 40}, {10, 40}, {10, 30}, {0, 30}}},
        {"the last stored point against the first: never",
         false,
         {{0, 50}, {5, 50}, {0.05, 50}},
         {{0, 50}, {5, 50}, {0.05, 50}}},
    };
    MouseWindow m(Messages, path, [&](engine::Map& Map) {
        engine::Features f;
        for (const auto& c : cases)
            f.Add(c.Region ? Region(Map, {c.Before}) : Line(Map, c.Before));
        f.Add(Map.FeatureFactory().CreateSymbol(engine::Point(100, 100))); // 6
        return f;
    });
    ASSERT_NE(m.W, nullptr);
    ValueScope<double> radius(FindDublsRadius, 0.1);

    m.Select({1, 2, 3, 4, 5});
    m.Trigger("ACT_OBJBUILD_REMOVE_DUBNODES");
    EXPECT_EQ(Shown(Messages, platform::MessageKind::Information),
              QStringList{QStringLiteral("Информация|Найдено и удалено узлов: 4")});
    const std::vector<Row> rows = m.Rows();
    ASSERT_EQ(rows.size(), 6u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Name);
        ASSERT_EQ(rows[i].Rings.size(), 1u);
        ExpectRing(rows[i].Rings[0], cases[i].After, 1e-4);
    }

    // Nothing left to remove: still the summary, with 0.
    m.Trigger("ACT_OBJBUILD_REMOVE_DUBNODES");
    EXPECT_EQ(Shown(Messages, platform::MessageKind::Information).value(1),
              QStringLiteral("Информация|Найдено и удалено узлов: 0"));

    // A point only: nothing to work on.
    m.Select({6});
    m.W->RunGisOperation(moRemoveDuplicateNodes);
    EXPECT_EQ(m.Warnings(),
              QStringList{QStringLiteral(
                  "На редактируемом слое нет подходящих объектов.\rСделайте слой редактируемым или "
                  "измените выделение объектов.\rУдалить дубликаты узлов можно для: многоугольника и "
                  "линии.")});
    EXPECT_TRUE(m.Errors().isEmpty());
}

TEST_F(RealMapWindows, LoopsBecomeInnerContoursAndCatalogueMeasuresFollow)
{
    const engine::Fields fields = PlotFields();
    const auto make = [](engine::Map& Map) {
        engine::Features f;
        f.Add(Region(Map, {Looped})); // 1
        f.Add(Region(Map, {Plain}));  // 2
        return f;
    };
    // The field values of row Row as GDAL reads them, by name.
    const auto value = [&](const QString& Path, size_t Row, const char* Field) {
        const std::vector<gdalshapes::Shape> shapes = gdalshapes::Read(Path);
        const int at = fields.IndexOf(QString::fromLatin1(Field));
        return Row < shapes.size() && at > 0 ? shapes[Row].Values.value(at - 1) : QStringLiteral("?");
    };

    {
        // On the catalogue's plots, in silent mode: the notice still shows.
        const QString path = Scratch.file(QStringLiteral("catalogue/dilanka_cdb.tab"));
        MouseWindow m(Messages, path, make, 0, &fields);
        ASSERT_NE(m.W, nullptr);
        ValueScope<bool> silent(SilentMode, true);
        m.Select({1});
        m.Trigger("ACT_GEOBUILD_HOLE_CONVERT");
        const std::vector<gdalshapes::Shape> shapes = gdalshapes::Read(m.Rec->WorkFile);
        ASSERT_EQ(shapes.size(), 2u);
        // The square and the triangle, each a ring of its own (a hole reads back beside its ring).
        std::vector<double> rings = shapes[0].RingAreas;
        std::sort(rings.begin(), rings.end());
        ASSERT_EQ(rings.size(), 2u);
        EXPECT_NEAR(rings[0], 6, 1e-6);
        EXPECT_NEAR(rings[1], 100, 1e-6);
        EXPECT_EQ(value(m.Rec->WorkFile, 0, "obj_sq"), QStringLiteral("94.0000"));
        EXPECT_EQ(value(m.Rec->WorkFile, 0, "obj_perim"), QStringLiteral("51.21"));
        const QStringList notices = Shown(Messages, platform::MessageKind::Information);
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0].endsWith(QLatin1Char('|') + NumberingNotice)) << notices[0].toStdString();
        EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
    }
    Messages.Clear();
    {
        // With a polygon without a loop beside it: the first converted, the second left, and told.
        const QString path = Scratch.file(QStringLiteral("catalogue2/dilanka_cdb.tab"));
        MouseWindow m(Messages, path, make, 0, &fields);
        ASSERT_NE(m.W, nullptr);
        m.Select({1, 2});
        m.Trigger("ACT_GEOBUILD_HOLE_CONVERT");
        const std::vector<gdalshapes::Shape> shapes = gdalshapes::Read(m.Rec->WorkFile);
        ASSERT_EQ(shapes.size(), 2u);
        EXPECT_EQ(shapes[0].Rings, 2);
        EXPECT_EQ(shapes[1].Rings, 1);
        EXPECT_NEAR(shapes[1].Area, 100, 1e-6);
        EXPECT_EQ(value(m.Rec->WorkFile, 1, "obj_sq"), QString());
        EXPECT_EQ(Shown(Messages, platform::MessageKind::Error),
                  QStringList{QStringLiteral("Сообщение|") + NoLoops});
        EXPECT_EQ(Messages.OfKind(platform::MessageKind::Information).size(), 1);
    }
    Messages.Clear();
    {
        // A plot table named in other letters: the geometry changes, the fields do not.
        const QString path = Scratch.file(QStringLiteral("other/dilanka_cdb.tab"));
        MouseWindow m(Messages, path, make, 0, &fields);
        ASSERT_NE(m.W, nullptr);
        // Layers opened from files take the file's title in small letters: the name given here.
        m.Rec->Layer->SetName(QStringLiteral("Dilanka_cdb"));
        m.Rec->Name = QStringLiteral("Dilanka_cdb");
        m.W->FEditLayerName = m.Rec->Name;
        m.Select({1});
        m.Trigger("ACT_GEOBUILD_HOLE_CONVERT");
        const std::vector<gdalshapes::Shape> shapes = gdalshapes::Read(m.Rec->WorkFile);
        ASSERT_EQ(shapes.size(), 2u);
        EXPECT_EQ(shapes[0].Rings, 2);
        EXPECT_EQ(value(m.Rec->WorkFile, 0, "obj_sq"), QString());
        EXPECT_EQ(value(m.Rec->WorkFile, 0, "obj_perim"), QString());
        EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Information).isEmpty());
        EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
    }

    // Nothing selected on the editable layer.
    Messages.Clear();
    const QString path = Scratch.file(QStringLiteral("plain/plots.tab"));
    MouseWindow m(Messages, path, make);
    ASSERT_NE(m.W, nullptr);
    m.Select({});
    m.W->RunGisOperation(moLoopsToHoles);
    EXPECT_EQ(m.Warnings(),
              QStringList{QStringLiteral("На редактируемом слое нет выделенных объектов.\rСделайте слой "
                                         "редактируемым или измените выделение объектов.")});
}
