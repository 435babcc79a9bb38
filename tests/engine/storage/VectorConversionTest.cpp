#include "engine/storage/VectorConversion.h"

#include "common/TestSupport.h"
#include "engine/coords/Units.h"
#include "engine/storage/MapInfoTable.h"
#include "engine/support/GdalDrivers.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// A table of one square with a text field, in a plan system in metres.
QString SquareTable(const QString& Path, const QString& Name)
{
    const CoordSys plan = CoordSys::NonEarth(unit::Meter, Rectangle(-1000, -1000, 1000, 1000));
    auto t = MapInfoTable::Create(Path, {FieldDef{QStringLiteral("name"), FieldType::String, 20}}, plan);
    Record r;
    r.Geometry.Type = FeatureType::Region;
    r.Geometry.Parts = {{Point(0, 0), Point(0, 10), Point(10, 10), Point(10, 0), Point(0, 0)}};
    r.Values = {Name};
    t->AddRow(r);
    return Path;
}

QStringList FilesIn(const QString& Dir)
{
    return QDir(Dir).entryList(QDir::Files, QDir::Name);
}

} // namespace

TEST(VectorConversion, ResultCodesLeaveNoFilesBehind)
{
    testsupport::ScratchDir dir;
    const QString table = SquareTable(dir.file("sq.tab"), QStringLiteral("Квадрат"));
    testsupport::writeBytes(dir.file("broken.shp"), QByteArray(200, '\x01'));
    testsupport::writeBytes(dir.file("broken.mif"), "Version 300\nnonsense\n");
    const QStringList before = FilesIn(dir.path());
    struct Case {
        const char* Source;
        const char* Target;
        int Code;
    };
    const Case cases[] = {
        {"missing.shp", "out.tab", vcShapeOpenSource},    {"broken.shp", "out.tab", vcShapeOpenSource},
        {"missing.mif", "out.tab", vcMifOpenSource},      {"broken.mif", "out.tab", vcMifOpenSource},
        {"missing.tab", "out.shp", vcShapeOpenSource},    {"missing.tab", "out.mif", vcMifOpenSource},
        {"sq.tab", "nodir/out.shp", vcShapeCreateTarget}, {"sq.tab", "nodir/out.mif", vcMifCreateTarget},
        {"sq.tab", "out.dxf", vcNotImplemented},          {"sq.tab", "out.tab", vcNotImplemented},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Source) + " -> " + c.Target);
        QString detail;
        EXPECT_EQ(ConvertVectorFile(dir.file(c.Source), dir.file(c.Target), &detail), c.Code);
        if (c.Code > 0)
            EXPECT_FALSE(detail.isEmpty());
        EXPECT_EQ(FilesIn(dir.path()), before);
    }
    (void)table;
}

TEST(VectorConversion, ShapefileRoundTripKeepsCyrillicAndThePlanSystem)
{
    testsupport::ScratchDir dir;
    const QString table = SquareTable(dir.file("sq.tab"), QStringLiteral("Квадрат"));
    ASSERT_EQ(ConvertVectorFile(table, dir.file("sq.shp")), vcOk);
    QFile cpg(dir.file("sq.cpg"));
    ASSERT_TRUE(cpg.open(QIODevice::ReadOnly));
    EXPECT_EQ(cpg.readAll(), QByteArray("1251"));
    // Without a ".prj" the caller's plan system is taken.
    QFile::remove(dir.file("sq.prj"));
    const CoordSys plan = CoordSys::NonEarth(unit::Meter, Rectangle(-5000, -5000, 5000, 5000));
    ASSERT_EQ(ConvertVectorFile(dir.file("sq.shp"), dir.file("back.tab"), nullptr, &plan), vcOk);
    auto back = MapInfoTable::Open(dir.file("back.tab"), false);
    ASSERT_EQ(back->LiveRowCount(), 1);
    Record r;
    ASSERT_TRUE(back->ReadRow(1, r));
    EXPECT_EQ(r.Values.value(0).toString(), QStringLiteral("Квадрат"));
    EXPECT_EQ(r.Geometry.Type, FeatureType::Region);
    const Rectangle b = back->TableCoordSys().Bounds();
    EXPECT_NEAR(b.XMin, -5000, 1e-3);
    EXPECT_NEAR(b.YMax, 5000, 1e-3);
    EXPECT_TRUE(FilesIn(dir.path()).filter(QStringLiteral("~")).isEmpty());
}

TEST(VectorConversion, AFailedReplacementKeepsTheOldTarget)
{
    testsupport::ScratchDir dir;
    const QString table = SquareTable(dir.file("sq.tab"), QStringLiteral("новый"));
    const QString target = SquareTable(dir.file("old.tab"), QStringLiteral("старый"));
    testsupport::writeBytes(dir.file("broken.mif"), "Version 300\nnonsense\n");
    EXPECT_EQ(ConvertVectorFile(dir.file("broken.mif"), target), vcMifOpenSource);
    Record r;
    ASSERT_TRUE(MapInfoTable::Open(target, false)->ReadRow(1, r));
    EXPECT_EQ(r.Values.value(0).toString(), QStringLiteral("старый"));
    // A good conversion replaces it whole.
    ASSERT_EQ(ConvertVectorFile(table, dir.file("sq.mif")), vcOk);
    ASSERT_EQ(ConvertVectorFile(dir.file("sq.mif"), target), vcOk);
    ASSERT_TRUE(MapInfoTable::Open(target, false)->ReadRow(1, r));
    EXPECT_EQ(r.Values.value(0).toString(), QStringLiteral("новый"));
}
