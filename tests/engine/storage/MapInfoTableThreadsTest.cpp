// Tables loaded on several threads hold exactly what loading in order gives: the same rows and
// keys (deleted rows included, at share boundaries and at the end), side-file objects, values and
// styles, and a damaged row far into the file fails with the same text.
#include "MapInfoTestUtil.h"
#include "common/TestSupport.h"
#include "engine/MapEngineError.h"
#include "engine/storage/MapInfoTable.h"
#include "engine/support/GdalDrivers.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QDate>
#include <QFile>
#include <QtEndian>

using namespace engine;
using namespace mapinfotest;

namespace {

constexpr int kRows = 3000;

QList<FieldDef> fields()
{
    return {{QStringLiteral("Имя"), FieldType::String, 30, 0, false},
            {QStringLiteral("Номер"), FieldType::Integer, 0, 0, false},
            {QStringLiteral("Доля"), FieldType::Float, 0, 0, false},
            {QStringLiteral("Дата"), FieldType::Date, 0, 0, false},
            {QStringLiteral("Есть"), FieldType::Logical, 0, 0, false}};
}

// Rows deleted: both sides of the boundaries of five and of ten shares, a whole share of ten,
// scattered ones and the last rows.
bool deleted(int key)
{
    return key == 600 || key == 601 || (key >= 1199 && key <= 1201) || (key >= 1501 && key <= 1800) ||
           key % 97 == 0 || key > kRows - 8;
}

bool isRegion(int key)
{
    return (key - 1) % objectKinds().size() == 0;
}

// Everything a row reads back as, in one text: deleted or the object, its style and its values.
QString describe(const MapInfoTable& t, int key)
{
    Record r;
    if (!t.ReadRow(key, r))
        return QStringLiteral("deleted");
    QString s = QStringLiteral("%1 \"%2\" %3 %4 %5 %6 |")
                    .arg(int(r.Geometry.Type))
                    .arg(r.Geometry.Caption)
                    .arg(r.Geometry.TextAngle)
                    .arg(r.Geometry.TextHeight)
                    .arg(r.Geometry.TextPosition)
                    .arg(r.Geometry.Smooth);
    for (const GeometryData& m : r.Geometry.Members)
        s += QString::number(int(m.Type)) + u' ';
    for (double v : coordinates(r.Geometry))
        s += QString::number(v, 'g', 17) + u',';
    s += u'|' + r.ObjectStyle.ToOgrStyleString(r.Geometry) + u'|';
    for (const QVariant& v : r.Values)
        s += v.isNull() ? QStringLiteral("null;")
                        : QString::fromLatin1(v.typeName()) + u':' + v.toString() + u';';
    Rectangle b;
    if (t.RowBounds(key, b))
        s += QStringLiteral("|%1 %2 %3 %4").arg(b.XMin).arg(b.YMin).arg(b.XMax).arg(b.YMax);
    return s;
}

QStringList describeAll(const MapInfoTable& t)
{
    QStringList out;
    for (int key = 1; key <= t.RowCount(); ++key)
        out << describe(t, key);
    return out;
}

void makeTable(const QString& path)
{
    auto t =
        MapInfoTable::Create(path, fields(), CoordSys::NonEarth(7, Rectangle(-1000, -1000, 100000, 100000)));
    const QList<ObjectKind> kinds = objectKinds();
    t->BeginBatch();
    t->ReserveRows(kRows);
    for (int key = 1; key <= kRows; ++key) {
        Record r;
        r.Geometry = kinds[(key - 1) % kinds.size()].Geometry;
        // Each text its own caption and height, so that a text read under another row's key shows.
        if (r.Geometry.Type == FeatureType::Text) {
            r.Geometry.Caption += QStringLiteral(" %1").arg(key);
            r.Geometry.TextHeight += key / 100.0;
        }
        // Styles change in runs, so that the shares meet them in different orders.
        r.ObjectStyle.SetLineColor(0x102030 * ((key / 70) % 6));
        r.ObjectStyle.SetLineWidth(1 + (key / 350) % 3);
        r.Values = {key % 11 == 0 ? QVariant() : QVariant(QStringLiteral("Участок №%1").arg(key)),
                    QVariant(key * 7 - 1000), QVariant(key / 3.0),
                    key % 13 == 0 ? QVariant() : QVariant(QDate(2000, 1, 1).addDays(key)),
                    QVariant(key % 2 == 0)};
        EXPECT_EQ(t->AddRow(r), key);
    }
    t->EndBatch();
    t->BeginBatch();
    for (int key = 1; key <= kRows; ++key)
        if (deleted(key))
            t->DeleteRow(key);
    t->EndBatch();
}

QString openError(const QString& path, bool update)
{
    try {
        auto t = MapInfoTable::Open(path, update);
    } catch (const MapEngineError& e) {
        return e.text();
    }
    return QStringLiteral("opened");
}

} // namespace

TEST(MapInfoTableThreads, SameRowsKeysAndErrorsAsReadingInOrder)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("участки.tab"));
    makeTable(path);
    ASSERT_TRUE(QFile::exists(MapInfoSideStore::PathFor(path))) << "no side-file objects";

    QStringList inOrder;
    {
        MapInfoTable::LoadThreads one(1, 1);
        auto t = MapInfoTable::Open(path, false);
        inOrder = describeAll(*t);
    }
    // The table holds what was written: the expectations do not rest on the loader alone.
    ASSERT_EQ(inOrder.size(), kRows);
    for (int key : {1, 5, 11, 12, 599, 600, 602, 1500, 1801, kRows - 8, kRows}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(inOrder[key - 1] == QStringLiteral("deleted"), deleted(key));
    }
    // Side-file objects come back whole.
    EXPECT_TRUE(inOrder[10].startsWith(QString::number(int(FeatureType::MultiPoint)) + u' '))
        << inOrder[10].toStdString();
    EXPECT_TRUE(inOrder[11].startsWith(QString::number(int(FeatureType::Collection)) + u' '))
        << inOrder[11].toStdString();

    for (int threads : {2, 5, 8, 10}) {
        for (bool update : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 threads, update %2").arg(threads).arg(update).toStdString());
            MapInfoTable::LoadThreads several(threads, 1);
            auto t = MapInfoTable::Open(path, update);
            const QStringList rows = describeAll(*t);
            ASSERT_EQ(rows.size(), inOrder.size());
            for (int i = 0; i < rows.size(); ++i)
                ASSERT_EQ(rows[i].toStdString(), inOrder[i].toStdString()) << "key " << i + 1;
            if (update) {
                // Reloading reads the table the same way again.
                t->Reload();
                EXPECT_EQ(describeAll(*t), inOrder);
            }
        }
    }

    // Rows far into the file whose .ID entries point at another row's object: one near the end of
    // a share, one at the start of the next (met first); the first in row order is reported.
    QByteArray ids = testsupport::readBytes(path.chopped(3) + QStringLiteral("id"));
    for (int at : {kRows * 79 / 100, kRows * 9 / 10}) {
        int damaged = at;
        while (deleted(damaged) || !isRegion(damaged))
            ++damaged;
        ASSERT_GE(ids.size(), damaged * 4);
        std::memcpy(ids.data() + (damaged - 1) * 4, ids.constData(), 4); // the entry of row 1
    }
    ASSERT_TRUE(testsupport::writeBytes(path.chopped(3) + QStringLiteral("id"), ids));
    QString expected;
    {
        MapInfoTable::LoadThreads one(1, 1);
        expected = openError(path, false);
    }
    ASSERT_TRUE(expected.contains(QStringLiteral("повреждена"))) << expected.toStdString();
    ASSERT_TRUE(expected.contains(QStringLiteral("участки"))) << expected.toStdString();
    for (int threads : {2, 5, 8, 10}) {
        SCOPED_TRACE(threads);
        MapInfoTable::LoadThreads several(threads, 1);
        EXPECT_EQ(openError(path, false).toStdString(), expected.toStdString());
        EXPECT_EQ(openError(path, true).toStdString(), expected.toStdString());
    }
}

// A shapefile with records marked deleted: the same rows on several threads as in order.
TEST(MapInfoTableThreads, ShapefileRowsAsReadInOrder)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("точки.shp"));
    {
        GDALDriver* drv = engine::GdalDriver("ESRI Shapefile");
        GDALDataset* ds = drv->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
        ASSERT_NE(ds, nullptr);
        OGRLayer* l = ds->CreateLayer("points", nullptr, wkbPolygon, nullptr);
        OGRFieldDefn name("name", OFTString);
        name.SetWidth(20);
        ASSERT_EQ(l->CreateField(&name), OGRERR_NONE);
        for (int i = 0; i < 1000; ++i) {
            OGRFeature f(l->GetLayerDefn());
            f.SetField(0, QStringLiteral("p%1").arg(i).toUtf8().constData());
            OGRLinearRing ring;
            ring.addPoint(i, 0);
            ring.addPoint(i + 1, 0);
            ring.addPoint(i + 1, 1 + i % 5);
            ring.closeRings();
            OGRPolygon poly;
            poly.addRing(&ring);
            f.SetGeometry(&poly);
            ASSERT_EQ(l->CreateFeature(&f), OGRERR_NONE);
        }
        GDALClose(ds);
        // Records marked deleted stay in the file (no repacking).
        const char* options[] = {"AUTO_REPACK=NO", nullptr};
        ds = GDALDataset::Open(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, options,
                               nullptr);
        ASSERT_NE(ds, nullptr);
        for (int fid : {0, 249, 250, 251, 500, 777, 998, 999})
            ASSERT_EQ(ds->GetLayer(0)->DeleteFeature(fid), OGRERR_NONE);
        GDALClose(ds);
    }
    QStringList inOrder;
    {
        MapInfoTable::LoadThreads one(1, 1);
        inOrder = describeAll(*MapInfoTable::OpenShapefile(path));
    }
    ASSERT_GE(inOrder.size(), 998);
    EXPECT_EQ(inOrder[0], QStringLiteral("deleted"));
    EXPECT_EQ(inOrder[250], QStringLiteral("deleted"));
    EXPECT_NE(inOrder[1], QStringLiteral("deleted"));
    for (int threads : {3, 4, 7}) {
        SCOPED_TRACE(threads);
        MapInfoTable::LoadThreads several(threads, 1);
        EXPECT_EQ(describeAll(*MapInfoTable::OpenShapefile(path)), inOrder);
    }
}
