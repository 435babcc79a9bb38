// Tables from elsewhere written back through MapInfoTable keep what they declared: the charset of
// their texts (read as declared, written in it again) and their bounds (so every unchanged object
// keeps its stored coordinates).
#include "MapInfoTestUtil.h"
#include "common/TestSupport.h"
#include "engine/MapEngineError.h"
#include "engine/storage/MapInfoTabHeader.h"
#include "engine/storage/MapInfoTable.h"

#include "engine/support/GdalDrivers.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace engine;
using namespace mapinfotest;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs ogr2ogr; the output (with GDAL's warnings) for the failure message.
bool ogr2ogr(const QStringList& args, QString& output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ogr2ogr"), args);
    const bool ok = p.waitForFinished(60000) && p.exitCode() == 0;
    output = QString::fromUtf8(p.readAll());
    return ok;
}

// A .mif/.mid pair with two text columns and two points.
void writeMif(const QString& base, const QByteArray& charset, const QByteArray& name1,
              const QByteArray& name2, const QList<QByteArray>& rows)
{
    writeFile(base + QStringLiteral(".mif"),
              "Version 300\nCharset \"" + charset + "\"\nDelimiter \",\"\nColumns 2\n  " + name1 +
                  " Char(20)\n  " + name2 + " Char(20)\nData\n\nPoint 10 20\nPoint 11 21\n");
    writeFile(base + QStringLiteral(".mid"), rows.join("\n") + "\n");
}

void appendCoordinates(const OGRGeometry& g, QList<double>& out)
{
    switch (wkbFlatten(g.getGeometryType())) {
    case wkbPoint:
        out << g.toPoint()->getX() << g.toPoint()->getY();
        break;
    case wkbLineString:
        for (int i = 0; i < g.toLineString()->getNumPoints(); ++i)
            out << g.toLineString()->getX(i) << g.toLineString()->getY(i);
        break;
    case wkbPolygon:
        for (const OGRLinearRing* ring : *g.toPolygon())
            appendCoordinates(*ring, out);
        break;
    default:
        if (const OGRGeometryCollection* c = dynamic_cast<const OGRGeometryCollection*>(&g))
            for (const OGRGeometry* m : *c)
                appendCoordinates(*m, out);
        else
            ADD_FAILURE() << "unexpected object " << g.getGeometryName();
    }
}

} // namespace

// Tables in several charsets: read as declared, written anew (Pack) in the same charset, so that
// GDAL reads the same names and values after.
TEST(MapInfoTableKeep, CharsetIsReadAsDeclaredAndKept)
{
    struct Case {
        QByteArray Charset;  // as the header declares it
        QByteArray Encoding; // how the test writes the bytes
        QString Name1, Name2, Value1, Value2, Changed;
    };
    const QList<Case> cases = {
        {"UTF-8", "UTF-8", QStringLiteral("Имя"), QStringLiteral("Улица"), QStringLiteral("Дом №1"),
         QStringLiteral("Ёлочная"), QStringLiteral("Щука ёж ≈€")},
        {"WindowsLatin1", "CP1252", QStringLiteral("Nom"), QStringLiteral("Rue"), QStringLiteral("Café"),
         QStringLiteral("Straße"), QStringLiteral("Crème brûlée")},
        {"WindowsCyrillic", "CP1251", QStringLiteral("Имя"), QStringLiteral("Улица"),
         QStringLiteral("Дом №1"), QStringLiteral("Ёлочная"), QStringLiteral("Щука ёж")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Charset.toStdString());
        testsupport::ScratchDir dir;
        // The test's own bytes in the charset: UTF-8 as is; the others through iconv.
        auto encode = [&](const QString& s) {
            if (c.Encoding == "UTF-8")
                return s.toUtf8();
            QProcess iconv;
            iconv.start(QStringLiteral("iconv"),
                        {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), c.Encoding});
            iconv.write(s.toUtf8());
            iconv.closeWriteChannel();
            iconv.waitForFinished(10000);
            return iconv.readAllStandardOutput();
        };
        const QString base = dir.file(QStringLiteral("src"));
        writeMif(base, c.Charset, encode(c.Name1), encode(c.Name2),
                 {"\"" + encode(c.Value1) + "\",\"" + encode(c.Value2) + "\"", "\"a\",\"b\""});

        // GDAL's own reading of the .mif is what the engine must read.
        const QString mif = base + QStringLiteral(".mif");
        const QString info = ogrinfo({QStringLiteral("-al"), QStringLiteral("-q"), mif});
        ASSERT_TRUE(info.contains(c.Name1 + QStringLiteral(" (String) = ") + c.Value1)) << info.toStdString();
        auto fromMif = MapInfoTable::Open(mif, false);
        ASSERT_EQ(fromMif->Fields().size(), 2);
        EXPECT_EQ(fromMif->Fields()[0].Name, c.Name1);
        EXPECT_EQ(fromMif->Fields()[1].Name, c.Name2);
        Record r;
        ASSERT_TRUE(fromMif->ReadRow(1, r));
        EXPECT_EQ(r.Values[0].toString(), c.Value1);
        EXPECT_EQ(r.Values[1].toString(), c.Value2);

        // A .tab in the charset: made by GDAL where it knows the charset; GDAL cannot write a
        // UTF-8 table, so there its table of raw bytes gets the UTF-8 header the test writes.
        const QString tab = dir.file(QStringLiteral("t.tab"));
        QString out;
        if (c.Encoding == "UTF-8") {
            const QString ascii = dir.file(QStringLiteral("ascii"));
            writeMif(ascii, "Neutral", "A", "B",
                     {"\"" + encode(c.Value1) + "\",\"" + encode(c.Value2) + "\"", "\"a\",\"b\""});
            ASSERT_TRUE(
                ogr2ogr({QStringLiteral("-f"), QStringLiteral("MapInfo File"), QStringLiteral("-dsco"),
                         QStringLiteral("ENCODING="), tab, ascii + QStringLiteral(".mif")},
                        out))
                << out.toStdString();
            QByteArray header = readFile(tab);
            header.replace("Neutral", "UTF-8");
            header.replace("    A Char", "    " + encode(c.Name1) + " Char");
            header.replace("    B Char", "    " + encode(c.Name2) + " Char");
            writeFile(tab, header);
        } else {
            ASSERT_TRUE(
                ogr2ogr({QStringLiteral("-f"), QStringLiteral("MapInfo File"), QStringLiteral("-dsco"),
                         QStringLiteral("ENCODING=") + QString::fromLatin1(c.Encoding), tab, mif},
                        out))
                << out.toStdString();
        }
        ASSERT_TRUE(readFile(tab).contains("Charset \"" + c.Charset + "\""));

        {
            auto t = MapInfoTable::Open(tab, true);
            ASSERT_EQ(t->Fields().size(), 2);
            EXPECT_EQ(t->Fields()[0].Name, c.Name1);
            ASSERT_TRUE(t->ReadRow(1, r));
            EXPECT_EQ(r.Values[0].toString(), c.Value1);
            EXPECT_EQ(r.Values[1].toString(), c.Value2);
            ASSERT_TRUE(t->ReadRow(2, r));
            r.Values[0] = c.Changed;
            t->UpdateRow(2, r); // written into the table as it stands
            t->DeleteRow(1);
            t->Pack(); // written anew
        }
        const QByteArray header = readFile(tab);
        EXPECT_TRUE(header.contains("Charset \"" + c.Charset + "\"")) << header.toStdString();
        const QString after = ogrinfo({QStringLiteral("-al"), QStringLiteral("-q"), tab});
        EXPECT_TRUE(after.contains(c.Name1 + QStringLiteral(" (String) = ") + c.Changed))
            << after.toStdString();
        EXPECT_TRUE(after.contains(c.Name2 + QStringLiteral(" (String) = b"))) << after.toStdString();
        EXPECT_FALSE(after.contains(c.Value1)) << after.toStdString();
        auto back = MapInfoTable::Open(tab, false);
        ASSERT_EQ(back->RowCount(), 1);
        ASSERT_TRUE(back->ReadRow(1, r));
        EXPECT_EQ(back->Fields()[1].Name, c.Name2);
        EXPECT_EQ(r.Values[0].toString(), c.Changed);
    }
}

// A table whose bounds are finer than its system's default: written anew (Pack) or copied into a
// new table with its system, it keeps its bounds, and GDAL reads every unchanged object's stored
// coordinates exactly as before.
TEST(MapInfoTableKeep, BoundsAndStoredCoordinatesAreKept)
{
    for (const QString& bounds :
         {QStringLiteral("BOUNDS=599000,2199000,601000,2201000"),
          QStringLiteral("BOUNDS=-113000,1527000,1553000,3193000.5"),
          QStringLiteral("BOUNDS=-113967455.417,-106367759.649,115167455.417,122767151.185"), QString(),
          QStringLiteral(" Bounds (-113967455.417, - 106367759.649) (115167455.417, 122767151.185)")}) {
        SCOPED_TRACE(bounds.toStdString());
        testsupport::ScratchDir dir;
        const QString base = dir.file(QStringLiteral("fine"));
        writeFile(
            base + QStringLiteral(".mif"),
            "Version 300\nCharset \"WindowsCyrillic\"\nDelimiter \",\"\n"
            "CoordSys Earth Projection 3, 1002, \"m\", 0, 46.8, 45.898918964419, 47.696014502038, 600000, "
            "2200000" +
                (bounds.startsWith(u' ') ? bounds.toLatin1() : QByteArray()) +
                "\nColumns 1\n  ID Integer\nData\n\nPoint 600123.45678 2200456.78912\n"
                "Region 1\n4\n600001.00131 2200001.00347\n600002.00719 2200003.00953\n600004.12345 "
                "2200001.54321\n600001.00131 2200001.00347\n");
        writeFile(base + QStringLiteral(".mid"), "1\n2\n");
        const QString tab = dir.file(QStringLiteral("fine.tab"));
        QString out;
        QStringList args = {QStringLiteral("-f"), QStringLiteral("MapInfo File"), tab,
                            base + QStringLiteral(".mif")};
        if (bounds.startsWith(QStringLiteral("BOUNDS")))
            args << QStringLiteral("-lco") << bounds;
        ASSERT_TRUE(ogr2ogr(args, out)) << out.toStdString();
        // Every stored coordinate as GDAL reads it (in full: ogrinfo rounds to the table's grid).
        auto geometries = [](const QString& path) {
            QList<double> out;
            RegisterGdalDrivers();
            GDALDataset* ds = GDALDataset::Open(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY);
            if (ds == nullptr)
                return out;
            for (auto& f : ds->GetLayer(0)) {
                OGRGeometry* g = f->GetGeometryRef();
                if (g == nullptr)
                    continue;
                appendCoordinates(*g, out);
            }
            GDALClose(ds);
            return out;
        };
        const QList<double> before = geometries(tab);
        ASSERT_EQ(before.size(), 2 + 8);
        // The fixture holds the fine coordinates at all (GDAL's own default bounds would not).
        if (bounds.startsWith(QStringLiteral("BOUNDS=5"))) {
            ASSERT_NEAR(before[0], 600123.45678, 1e-4);
        }

        const QString copy = dir.file(QStringLiteral("copy.tab"));
        {
            auto t = MapInfoTable::Open(tab, true);
            Record r;
            ASSERT_TRUE(t->ReadRow(1, r));
            r.Values[0] = 10;
            t->UpdateRow(1, r); // the values change, the object does not
            t->Pack();

            auto c = MapInfoTable::Create(copy, t->Fields(), t->TableCoordSys());
            c->BeginBatch();
            for (int key = 1; key <= t->RowCount(); ++key)
                if (t->ReadRow(key, r))
                    c->AddRow(r);
            c->EndBatch();
        }
        EXPECT_EQ(geometries(tab), before);
        EXPECT_EQ(geometries(copy), before);
        EXPECT_TRUE(ogrinfo({QStringLiteral("-al"), QStringLiteral("-q"), tab})
                        .contains(QStringLiteral("ID (Integer) = 10")));
    }
}

// A .mif in a coordinate system the engine cannot map is refused with a message naming the
// table and the system (read as another system its coordinates would be destroyed when written
// back); a system the engine knows opens with its numbers, bounds on a line of their own included.
TEST(MapInfoTableKeep, UnknownCoordinateSystemIsRefusedNotGuessed)
{
    struct Case {
        QByteArray Clause;
        bool Opens;
        double XMax; // bounds when it opens
    };
    const QList<Case> cases = {
        {"CoordSys Earth Projection 34, 104, \"m\", 10, 20, 30, 40, 500000, 100000", false, 0},
        {"CoordSys Earth Projection 35, 104, \"m\", 10, 20, 30, 40, 500000, 100000\n  Bounds (0, 0) "
         "(1000000, "
         "9000000)",
         false, 0},
        {"CoordSys NonEarth Units \"m\"\n  Bounds (600000, 4300000) (620000, 4320000)", true, 620000},
        {"CoordSys Earth Projection 8, 104, \"m\", 39, 0, 0.9996, 500000, 0 Bounds (0, 0) (1000000, 9000000)",
         true, 1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Clause.toStdString());
        testsupport::ScratchDir dir;
        const QString mif = dir.file(QStringLiteral("proj.mif"));
        const QByteArray text = "Version 300\nCharset \"WindowsCyrillic\"\nDelimiter \",\"\n" + c.Clause +
                                "\nColumns 1\n  ID Integer\nData\n\nPoint 612345.678 4312345.678\n";
        writeFile(mif, text);
        writeFile(dir.file(QStringLiteral("proj.mid")), "1\n");
        if (c.Opens) {
            auto t = MapInfoTable::Open(mif, false);
            EXPECT_DOUBLE_EQ(t->TableCoordSys().Bounds().XMax, c.XMax);
            Record r;
            ASSERT_TRUE(t->ReadRow(1, r));
            EXPECT_DOUBLE_EQ(r.Geometry.Anchor.X, 612345.678);
        } else {
            try {
                MapInfoTable::Open(mif, false);
                ADD_FAILURE() << "opened";
            } catch (const MapEngineError& e) {
                EXPECT_TRUE(e.text().contains(mif)) << e.text().toStdString();
                EXPECT_TRUE(e.text().contains(QStringLiteral("не поддерживается"))) << e.text().toStdString();
                EXPECT_TRUE(e.text().contains(QString::fromLatin1(c.Clause.left(30))))
                    << e.text().toStdString();
            }
        }
        EXPECT_EQ(readFile(mif), text);
    }
}

// A .tab whose .map header names a projection the engine cannot map (GDAL alone would read it as
// longitude/latitude) is refused like such a .mif, and its files stay as they were; the same
// table in a projection the engine knows opens with its stored numbers.
TEST(MapInfoTableKeep, TabInUnknownProjectionIsRefusedAndLeftAlone)
{
    testsupport::ScratchDir dir;
    const QString mif = dir.file(QStringLiteral("src.mif"));
    writeFile(mif, "Version 300\nCharset \"WindowsCyrillic\"\nDelimiter \",\"\n"
                   "CoordSys Earth Projection 8, 104, \"m\", 39, 0, 0.9996, 500000, 0\n"
                   "Columns 1\n  ID Integer\nData\n\nPoint 612345.678 4312345.678\n");
    writeFile(dir.file(QStringLiteral("src.mid")), "7\n");
    struct Case {
        int Projection; // written into the .map header; -1 leaves GDAL's
        bool Opens;
    };
    for (const Case& c : {Case{-1, true}, Case{34, false}, Case{35, false}, Case{200, false}}) {
        SCOPED_TRACE(c.Projection);
        const QString tab = dir.file(QStringLiteral("p%1.tab").arg(c.Projection + 1));
        QString out;
        ASSERT_TRUE(ogr2ogr({QStringLiteral("-f"), QStringLiteral("MapInfo File"), QStringLiteral("-lco"),
                             QStringLiteral("BOUNDS=600000,4300000,700000,4400000"), tab, mif},
                            out))
            << out.toStdString();
        const QString map = MapInfoTabHeader::Companion(tab, QStringLiteral("map"));
        if (c.Projection >= 0) {
            // The projection number of a MapInfo .map header: one byte at 0x16D.
            QFile f(map);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.seek(0x16D));
            ASSERT_EQ(f.write(QByteArray(1, char(c.Projection))), 1);
        }
        QList<QByteArray> files;
        for (const char* ext : {"tab", "dat", "map", "id"})
            files << readFile(MapInfoTabHeader::Companion(tab, QString::fromLatin1(ext)));
        const QString before = ogrinfo({QStringLiteral("-al"), QStringLiteral("-q"), tab});
        ASSERT_TRUE(before.contains(QStringLiteral("POINT (612345.678 4312345.678)")))
            << before.toStdString();

        for (bool forUpdate : {false, true}) {
            if (c.Opens) {
                auto t = MapInfoTable::Open(tab, forUpdate);
                EXPECT_EQ(t->TableCoordSys().Type(), 8);
                Record r;
                ASSERT_TRUE(t->ReadRow(1, r));
                EXPECT_NEAR(r.Geometry.Anchor.X, 612345.678, 1e-6);
                EXPECT_NEAR(r.Geometry.Anchor.Y, 4312345.678, 1e-6);
                continue;
            }
            try {
                MapInfoTable::Open(tab, forUpdate);
                ADD_FAILURE() << "opened";
            } catch (const MapEngineError& e) {
                const QString text = e.text();
                EXPECT_TRUE(text.contains(tab)) << text.toStdString();
                EXPECT_TRUE(text.contains(QStringLiteral("не поддерживается"))) << text.toStdString();
                EXPECT_TRUE(text.contains(QStringLiteral("Projection %1").arg(c.Projection)))
                    << text.toStdString();
            }
        }
        if (c.Opens)
            continue;
        QList<QByteArray> after;
        for (const char* ext : {"tab", "dat", "map", "id"})
            after << readFile(MapInfoTabHeader::Companion(tab, QString::fromLatin1(ext)));
        EXPECT_EQ(after, files);
        EXPECT_EQ(ogrinfo({QStringLiteral("-al"), QStringLiteral("-q"), tab}), before);
    }
}
