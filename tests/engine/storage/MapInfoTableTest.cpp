// Reading MapInfo tables (and shapefiles) through MapInfoTable: what ogrinfo reports, Cyrillic
// names and values, read-only refusal and damaged files.
#include "engine/storage/MapInfoTable.h"
#include "MapInfoTestUtil.h"
#include "common/TestSupport.h"
#include "engine/MapEngineError.h"
#include "engine/support/GdalDrivers.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QDate>
#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace engine;
using namespace mapinfotest;

namespace {

// One field line of the report. Type keeps the word ogrinfo prints, so the test maps it to
// FieldType itself; a Real of Width 0 is expected to be a Float and one with a width a Numeric.
struct OgrField {
    QString Name, Type;
    int Width = 0, Precision = 0;
};
// One feature of the report. Fid is used unchanged as the row key of the table, and a field that
// the report leaves out has no key in Values, which the test takes to mean a null value.
struct OgrFeature {
    qint64 Fid = 0;
    QMap<QString, QString> Values;
    // Stays empty when the report shows no geometry line for the feature.
    QString Wkt;
};
struct OgrReport {
    QList<OgrField> Fields;
    QList<OgrFeature> Features;
};

// Goes through the report line by line with four patterns, tried in a fixed order. A value or
// geometry line belongs to the feature last started, so both are taken only once a feature line
// has been seen; lines that match nothing are skipped.
OgrReport readOgrinfo(const QString& path)
{
    OgrReport r;
    // The name must start at the margin, which keeps the indented value lines of features out.
    // "Имя: String (20.0)" gives the name, the type, width 20 and precision 0.
    static const QRegularExpression field(QStringLiteral(
        "^(\\S.*): (String|Integer|Integer64|Real|Date|DateTime|Time) \\((\\d+)\\.(\\d+)\\)$"));
    // The number after the colon is the feature id: "OGRFeature(x):3" gives 3.
    static const QRegularExpression feature(QStringLiteral("^OGRFeature\\(.*\\):(\\d+)$"));
    // Two leading blanks, then name, type in brackets and value: "  Номер (Integer) = 7" gives
    // "Номер" and "7". The value may be empty.
    static const QRegularExpression value(QStringLiteral("^  (.+) \\((\\w+)\\) = (.*)$"));
    // Capitals straight before a bracket, as in "  POLYGON ((". It is tried after the value
    // pattern, so a value line is not taken for a shape.
    static const QRegularExpression geometry(QStringLiteral("^  [A-Z]+ ?\\("));
    // The -al switch makes ogrinfo print the features of all layers and not just a summary.
    for (const QString& line : ogrinfo({QStringLiteral("-al"), path}).split(u'\n')) {
        QRegularExpressionMatch m;
        if ((m = field.match(line)).hasMatch()) {
            r.Fields.append({m.captured(1), m.captured(2), m.captured(3).toInt(), m.captured(4).toInt()});
        } else if ((m = feature.match(line)).hasMatch()) {
            // From here on, value and geometry lines go to this new last element.
            r.Features.append(OgrFeature());
            r.Features.last().Fid = m.captured(1).toLongLong();
        } else if (!r.Features.isEmpty() && (m = value.match(line)).hasMatch()) {
            r.Features.last().Values.insert(m.captured(1), m.captured(3));
        } else if (!r.Features.isEmpty() && geometry.match(line).hasMatch()) {
            r.Features.last().Wkt = line.trimmed();
        }
    }
    return r;
}

// Counts by walking the rows instead of asking RowCount, which also counts deleted rows until the
// table is packed. The callback returns true each time so that the walk goes on to the end.
int liveRows(const MapInfoTable& t)
{
    int n = 0;
    t.ForEachRow([&](int, const Record&) {
        ++n;
        return true;
    });
    return n;
}

} // namespace

class MapInfoTableOgrinfo : public ::testing::TestWithParam<const char*> {};

// Fields, widths, values and coordinates are what ogrinfo reports for the same file.
TEST_P(MapInfoTableOgrinfo, OpeningGivesWhatOgrinfoReports)
{
    const QString path = testsupport::fixturePath(QString::fromUtf8(GetParam()));
    const OgrReport expected = readOgrinfo(path);
    // Stops with a clear message when the tool gave no usable report; otherwise the mismatches
    // below would seem to be the table's doing.
    ASSERT_FALSE(expected.Fields.isEmpty()) << "ogrinfo gave nothing for " << path.toStdString();

    auto table = MapInfoTable::Open(path, false);
    // Has to be an ASSERT, since the loop uses one index for both lists.
    ASSERT_EQ(table->Fields().size(), expected.Fields.size());
    for (qsizetype i = 0; i < expected.Fields.size(); ++i) {
        const FieldDef& f = table->Fields()[i];
        const OgrField& e = expected.Fields[i];
        SCOPED_TRACE(e.Name.toStdString());
        EXPECT_EQ(f.Name, e.Name);
        EXPECT_EQ(f.Width, e.Width);
        EXPECT_EQ(f.Decimals, e.Precision);
        // A logical field appears in the report as a String, so either engine type is accepted
        // here; its values are then compared as "T" or not.
        if (e.Type == u"String")
            EXPECT_TRUE(f.Type == FieldType::String || f.Type == FieldType::Logical);
        else if (e.Type == u"Integer")
            EXPECT_TRUE(f.Type == FieldType::Integer || f.Type == FieldType::SmallInt);
        else if (e.Type == u"Real")
            EXPECT_EQ(f.Type, e.Width > 0 ? FieldType::Numeric : FieldType::Float);
        else if (e.Type == u"Date") {
            EXPECT_EQ(f.Type, FieldType::Date);
        }
    }

    // The loop below visits the reported features alone, so this count is what catches extra rows
    // in the table.
    EXPECT_EQ(liveRows(*table), expected.Features.size());
    for (const OgrFeature& e : expected.Features) {
        SCOPED_TRACE("feature " + std::to_string(e.Fid));
        Record r;
        // The feature ids of these formats are the row keys as they stand, with no shift by one.
        ASSERT_TRUE(table->ReadRow(int(e.Fid), r));
        for (qsizetype i = 0; i < table->Fields().size(); ++i) {
            const FieldDef& f = table->Fields()[i];
            const QVariant& v = r.Values[i];
            // A field missing from the report must come back as an invalid QVariant, not as an
            // empty string or zero.
            if (!e.Values.contains(f.Name)) {
                EXPECT_FALSE(v.isValid()) << f.Name.toStdString();
                continue;
            }
            const QString text = e.Values.value(f.Name);
            // Each value is compared in the field's own type, because the same number can be
            // printed in several ways: "1.50" and "1.5" are equal here.
            switch (f.Type) {
            case FieldType::String:
                EXPECT_EQ(v.toString(), text);
                break;
            case FieldType::Logical:
                // Any text other than "T" counts as false.
                EXPECT_EQ(v.toBool(), text == u"T");
                break;
            case FieldType::Integer:
            case FieldType::SmallInt:
                EXPECT_EQ(v.toInt(), text.toInt());
                break;
            case FieldType::Numeric:
            case FieldType::Float:
                EXPECT_DOUBLE_EQ(v.toDouble(), text.toDouble());
                break;
            case FieldType::Date:
                // ogrinfo prints dates year first with slashes, so the date is put in that form
                // before comparing.
                EXPECT_EQ(v.toDate().toString(QStringLiteral("yyyy/MM/dd")), text);
                break;
            }
        }
        // Both shapes are flattened to plain lists of numbers. This checks the coordinates and
        // their order, but not how they are split into parts.
        const QList<double> wkt = wktNumbers(e.Wkt);
        const QList<double> ours = coordinates(r.Geometry);
        // Guards the index in the loop below and prints the shape when the counts differ.
        ASSERT_EQ(ours.size(), wkt.size()) << e.Wkt.toStdString();
        for (qsizetype i = 0; i < wkt.size(); ++i)
            EXPECT_NEAR(ours[i], wkt[i], 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MapInfoTableOgrinfo,
                         ::testing::Values("mapinfo/кварталы.tab", "mapinfo/участки.mif"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest wants names of plain letters and digits, which the
                             // Cyrillic paths with slashes are not. Names must also be unique: a
                             // third fixture would get "Mif" again, so extend this choice along
                             // with the list.
                             return std::string(info.index == 0 ? "Tab" : "Mif");
                         });

// The MIF fixture holds every field type and object type with Cyrillic names and values.
TEST(MapInfoTable, ReadsCyrillicFieldsTypesAndEveryObjectKind)
{
    auto t = MapInfoTable::Open(testsupport::fixturePath(QStringLiteral("mapinfo/участки.mif")), false);
    const QList<FieldDef>& f = t->Fields();
    // The lists of names and types and the value indexes below all rely on this field order.
    ASSERT_EQ(f.size(), 7);
    const QStringList names = {QStringLiteral("Имя"),     QStringLiteral("Номер"), QStringLiteral("Малое"),
                               QStringLiteral("Площадь"), QStringLiteral("Доля"),  QStringLiteral("Дата"),
                               QStringLiteral("Признак")};
    const QList<FieldType> types = {FieldType::String,  FieldType::Integer, FieldType::SmallInt,
                                    FieldType::Numeric, FieldType::Float,   FieldType::Date,
                                    FieldType::Logical};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(f[i].Name, names[i]);
        EXPECT_EQ(f[i].Type, types[i]) << i;
    }
    EXPECT_EQ(f[0].Width, 20);
    EXPECT_EQ(f[3].Width, 12);
    EXPECT_EQ(f[3].Decimals, 2);
    EXPECT_TRUE(t->IsReadOnly());
    EXPECT_EQ(t->RowCount(), 7);

    Record r;
    ASSERT_TRUE(t->ReadRow(1, r));
    EXPECT_EQ(r.Values[0].toString(), QStringLiteral("Участок №1"));
    // A negative number in the small integer field shows that its sign is kept.
    EXPECT_EQ(r.Values[2].toInt(), -5);
    EXPECT_DOUBLE_EQ(r.Values[3].toDouble(), 1234.56);
    EXPECT_EQ(r.Values[5].toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(r.Values[6].toBool(), true);
    EXPECT_EQ(r.Geometry.Type, FeatureType::Region);
    ASSERT_EQ(r.Geometry.Parts.size(), 3); // outer ring, its hole, a second outer ring
    for (const PointList& p : r.Geometry.Parts)
        EXPECT_EQ(p.first(), p.last());
    // Rings are kept closed, with the first point repeated at the end, so four points here mean a
    // hole with three corners.
    EXPECT_EQ(r.Geometry.Parts[1].size(), 4);

    ASSERT_TRUE(t->ReadRow(2, r));
    EXPECT_EQ(r.Values[0].toString(), QStringLiteral("Линия \"Б\""));
    EXPECT_EQ(r.Geometry.Type, FeatureType::Polyline);
    // Each section of a polyline is a part of its own.
    EXPECT_EQ(r.Geometry.Parts.size(), 2);

    ASSERT_TRUE(t->ReadRow(3, r));
    EXPECT_EQ(r.Geometry.Type, FeatureType::Symbol);
    EXPECT_DOUBLE_EQ(r.Geometry.Anchor.X, 5431234.5678);
    EXPECT_EQ(r.ObjectStyle.SymbolCharacter(), 35);

    ASSERT_TRUE(t->ReadRow(4, r));
    EXPECT_EQ(r.Geometry.Type, FeatureType::Text);
    EXPECT_EQ(r.Geometry.Caption, QStringLiteral("Кадастровый номер"));
    EXPECT_DOUBLE_EQ(r.Geometry.TextAngle, 30.0);
    EXPECT_GT(r.Geometry.TextHeight, 0.0);

    ASSERT_TRUE(t->ReadRow(5, r));
    EXPECT_EQ(r.Geometry.Type, FeatureType::MultiPoint);
    // The points of a multipoint share a single part, unlike the sections of a polyline.
    ASSERT_EQ(r.Geometry.Parts.size(), 1);
    EXPECT_EQ(r.Geometry.Parts[0].size(), 3);

    ASSERT_TRUE(t->ReadRow(6, r));
    EXPECT_EQ(r.Geometry.Type, FeatureType::Collection);
    // A collection keeps its objects in Members, each with its own type.
    ASSERT_EQ(r.Geometry.Members.size(), 2);
    EXPECT_EQ(r.Geometry.Members[0].Type, FeatureType::Region);
    EXPECT_EQ(r.Geometry.Members[1].Type, FeatureType::Polyline);

    ASSERT_TRUE(t->ReadRow(7, r));
    // A row without an object is still a live row: ReadRow succeeds and the type is Null.
    EXPECT_EQ(r.Geometry.Type, FeatureType::Null);
    EXPECT_FALSE(r.Values[5].isValid()); // an empty date reads as null
}

// An opened .tab reports the bounds of its own integer grid, not just its projection.
TEST(MapInfoTable, CoordSysCarriesTheTableBounds)
{
    auto t = MapInfoTable::Open(testsupport::fixturePath(QStringLiteral("mapinfo/кварталы.tab")), false);
    const CoordSys cs = t->TableCoordSys();
    EXPECT_EQ(cs.Type(), 0);
    EXPECT_EQ(cs.Units(), 7);
    const Rectangle b = cs.Bounds();
    // The tolerance leaves room for rounding, since these bounds come from the table's integer
    // grid.
    EXPECT_NEAR(b.XMin, 5400000, 1e-3);
    EXPECT_NEAR(b.YMin, 7100000, 1e-3);
    EXPECT_NEAR(b.XMax, 5500000, 1e-3);
    EXPECT_NEAR(b.YMax, 7200000, 1e-3);
}

// Old tables marked "Neutral" hold CP1251 bytes all the same.
TEST(MapInfoTable, NeutralCharsetIsReadAsCp1251)
{
    testsupport::ScratchDir dir;
    // Works on a copy, as the test edits the description file and later writes a row.
    const QString path = copyTable(QStringLiteral("mapinfo/кварталы.tab"), dir.path());
    QByteArray tab = testsupport::readBytes(path);
    // Only the charset name in the .tab text changes; the bytes of the .dat and .map files stay
    // CP1251, so the texts below are right only if "Neutral" is decoded that way.
    tab.replace("WindowsCyrillic", "Neutral");
    ASSERT_TRUE(testsupport::writeBytes(path, tab));

    auto t = MapInfoTable::Open(path, false);
    // The three texts checked here come from different files: the field name from the .tab, the
    // value from the .dat and the caption from the .map.
    EXPECT_EQ(t->Fields()[0].Name, QStringLiteral("Имя"));
    Record r;
    ASSERT_TRUE(t->ReadRow(1, r));
    EXPECT_EQ(r.Values[0].toString(), QStringLiteral("Участок №1"));
    ASSERT_TRUE(t->ReadRow(4, r));
    EXPECT_EQ(r.Geometry.Caption, QStringLiteral("Кадастровый номер"));

    // Written back as CP1251 too.
    t = MapInfoTable::Open(path, true);
    ASSERT_TRUE(t->ReadRow(1, r));
    // "Ё" makes a good probe: in CP1251 it is byte A8, apart from the main run of Cyrillic letters
    // that starts at C0.
    r.Values[0] = QStringLiteral("Ёлкино, уч. 5");
    t->UpdateRow(1, r);
    // Dropping three characters of the path removes "tab" and keeps the dot. The table is still
    // open here, so UpdateRow must have put the row on disk by the time it returns.
    EXPECT_TRUE(testsupport::readBytes(path.chopped(3) + QStringLiteral("dat"))
                    .contains("\xa8\xeb\xea\xe8\xed\xee")); // "Ёлкино" in CP1251
    // The second table is a temporary that is gone after this line, while the row it filled is
    // used on the next one.
    ASSERT_TRUE(MapInfoTable::Open(path, false)->ReadRow(1, r));
    EXPECT_EQ(r.Values[0].toString(), QStringLiteral("Ёлкино, уч. 5"));
}

// Tries the four writing calls on a table opened without update, then compares the .map bytes with
// those read before opening, to show that a refused call leaves that file as it was.
TEST(MapInfoTable, ReadOnlyTablesRefuseEveryWrite)
{
    testsupport::ScratchDir dir;
    const QString path = copyTable(QStringLiteral("mapinfo/кварталы.tab"), dir.path());
    const QByteArray before = testsupport::readBytes(path.chopped(3) + QStringLiteral("map"));
    auto t = MapInfoTable::Open(path, false);
    ASSERT_TRUE(t->IsReadOnly());
    Record r;
    // Reading is still allowed, and it gives AddRow and UpdateRow a real row, so the refusal comes
    // from the mode and not from a bad record.
    ASSERT_TRUE(t->ReadRow(1, r));
    EXPECT_THROW(t->AddRow(r), MapEngineError);
    EXPECT_THROW(t->UpdateRow(1, r), MapEngineError);
    EXPECT_THROW(t->DeleteRow(1), MapEngineError);
    EXPECT_THROW(t->Pack(), MapEngineError);
    EXPECT_EQ(testsupport::readBytes(path.chopped(3) + QStringLiteral("map")), before);
    EXPECT_EQ(t->RowCount(), 5);

    // MIF tables cannot be updated in place: they open read-only even when asked for update.
    auto mif = MapInfoTable::Open(copyTable(QStringLiteral("mapinfo/участки.mif"), dir.path()), true);
    EXPECT_TRUE(mif->IsReadOnly());
    EXPECT_THROW(mif->DeleteRow(1), MapEngineError);
}

// Damaged or missing files give MapEngineError with the table's name, never a crash.
TEST(MapInfoTable, DamagedFilesGiveMapEngineError)
{
    // One way to spoil a table: Extension picks which of its files is hit, and Change turns the
    // whole content of that file into the damaged one.
    struct Damage {
        const char* Name;
        const char* Extension;
        std::function<QByteArray(const QByteArray&)> Change;
    };
    // The cases cover both kinds of damage: files cut short, and files of the right length with
    // wrong content. The zeroed header, for example, replaces the first 512 bytes and keeps the
    // rest.
    const QList<Damage> cases = {
        {"truncated map", "map", [](const QByteArray& b) { return b.left(700); }},
        {"map header zeroed", "map", [](const QByteArray& b) { return QByteArray(512, '\0') + b.mid(512); }},
        {"garbage map", "map", [](const QByteArray& b) { return QByteArray(b.size(), '\x5a'); }},
        {"garbage dat", "dat", [](const QByteArray& b) { return QByteArray(b.size(), '\xa7'); }},
        {"truncated dat", "dat", [](const QByteArray& b) { return b.left(40); }},
        {"empty tab", "tab", [](const QByteArray&) { return QByteArray(); }},
        {"garbage tab", "tab", [](const QByteArray& b) { return QByteArray(b.size(), '\x01'); }},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.Name);
        // A fresh folder and copy for each case, so that damage does not add up from one case to
        // the next.
        testsupport::ScratchDir dir;
        const QString path = copyTable(QStringLiteral("mapinfo/кварталы.tab"), dir.path());
        const QString file = path.chopped(3) + QString::fromLatin1(d.Extension);
        ASSERT_TRUE(testsupport::writeBytes(file, d.Change(testsupport::readBytes(file))));
        // Opening for update must refuse the same files as opening for reading.
        for (bool update : {false, true}) {
            try {
                auto t = MapInfoTable::Open(path, update);
                // Reached only when Open did not throw. It records the failure and lets the
                // remaining cases run; an exception of another type is not caught here and fails
                // the test.
                ADD_FAILURE() << "opened a damaged table";
            } catch (const MapEngineError& e) {
                // The message must name the table whichever of its files was damaged.
                EXPECT_TRUE(e.text().contains(QStringLiteral("кварталы"))) << e.what();
            }
        }
    }
    EXPECT_THROW(MapInfoTable::Open(QStringLiteral("/nonexistent/нет.tab"), false), MapEngineError);
    testsupport::ScratchDir dir;
    ASSERT_TRUE(testsupport::writeBytes(dir.file(QStringLiteral("x.txt")), "text"));
    EXPECT_THROW(MapInfoTable::Open(dir.file(QStringLiteral("x.txt")), false), MapEngineError);
}

// A .dat header claiming more records than the file holds (damaged, or made to harm) is refused
// at once with the damaged-table message; the loader used to look for every claimed row, tens of
// seconds for 2,147,483,647 (the bound below only catches that, it is no speed goal).
TEST(MapInfoTable, ADatHeaderClaimingMoreRecordsThanItsFileHoldsIsRefusedAtOnce)
{
    // Rewrites just the record count in the header of a .dat file and leaves its length and rows
    // alone, so that the claim and the real size disagree. Gives false if the file could not be
    // written.
    const auto patchCount = [](const QString& dat, quint32 count) {
        QByteArray bytes = testsupport::readBytes(dat);
        // The count is in bytes 4 to 7 of the header, lowest byte first: 100000 is 0x000186A0 and
        // is written as A0 86 01 00.
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = char((count >> (8 * i)) & 0xFF);
        return testsupport::writeBytes(dat, bytes);
    };
    // 5 records of 54 bytes after a header of 257, and the end mark: room for 6 at most.
    for (const quint32 claimed : {7u, 100000u, 2147483647u}) {
        // The first count, 7, is just one more than the 6 named in the message; the last is the
        // largest signed 32-bit number.
        SCOPED_TRACE(claimed);
        testsupport::ScratchDir dir;
        const QString path = copyTable(QStringLiteral("mapinfo/кварталы.tab"), dir.path());
        ASSERT_TRUE(patchCount(dir.file(QStringLiteral("кварталы.dat")), claimed));
        for (bool update : {false, true}) {
            // A new clock for each opening, so the limit applies to one attempt and not to the
            // sum.
            QElapsedTimer clock;
            clock.start();
            try {
                auto t = MapInfoTable::Open(path, update);
                ADD_FAILURE() << "opened a table whose header claims " << claimed << " records";
            } catch (const MapEngineError& e) {
                // The whole text is compared, with the path exactly as given to Open and the
                // claimed count as a plain number.
                EXPECT_EQ(e.text().toStdString(),
                          QStringLiteral("Таблица \"%1\" повреждена: в заголовке файла \"кварталы.dat\" "
                                         "указано записей: %2, а места в файле не больше чем для 6")
                              .arg(path)
                              .arg(claimed)
                              .toStdString());
            }
            // Stands after the catch, so the time is checked whether the opening was refused or
            // not.
            EXPECT_LT(clock.elapsed(), 10000);
        }
    }
    // The count as written opens.
    testsupport::ScratchDir dir;
    const QString path = copyTable(QStringLiteral("mapinfo/кварталы.tab"), dir.path());
    // Writes the true count through the same helper, which shows that the patching itself does not
    // spoil the file and that the refusals above came from the numbers.
    ASSERT_TRUE(patchCount(dir.file(QStringLiteral("кварталы.dat")), 5));
    EXPECT_EQ(MapInfoTable::Open(path, false)->RowCount(), 5);
}

// A .mif whose bounds hold a sign apart from its digits, as GDAL's public test table small_ntf.mif
// writes them: GDAL reads the table, and so does the engine, with the bounds meant.
TEST(MapInfoTable, MifBoundsWithABlankAfterTheSignOpen)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("ntf.mif"));
    // Four points with the first repeated last: a triangle in one closed ring.
    const QByteArray region = "Region 1\n4\n407131.721 155322.441\n407134.468 155329.616\n"
                              "407142.741 155327.242\n407131.721 155322.441\nPen (1, 2, 0)\n";
    // The blank under test is in "- 106367759.649", the lower Y bound. The region is written twice
    // to give two rows.
    ASSERT_TRUE(testsupport::writeBytes(
        path, "Version 300\nCharset \"WindowsLatin1\"\nDelimiter \",\"\n"
              "CoordSys Earth Projection 3, 1002, \"m\", 0, 46.8, 45.898918964419, 47.696014502038, "
              "600000, 2200000 Bounds (-113967455.417, - 106367759.649) (115167455.417, 122767151.185)\n"
              "Columns 1\n  NAME Char (10)\nData\n" +
                  region + region));
    // The .mid file holds the values, one line per object in the same order, so two lines go with
    // the two regions.
    ASSERT_TRUE(testsupport::writeBytes(dir.file(QStringLiteral("ntf.mid")), "\"a\"\n\"b\"\n"));
    {
        // A control: GDAL alone must read the file, or a failure below would say nothing about the
        // engine. The block closes the dataset before the engine opens the table.
        std::unique_ptr<GDALDataset> gdal(
            GDALDataset::Open(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
        ASSERT_NE(gdal, nullptr);
        // TRUE makes GDAL count the features even if that means reading the whole file.
        EXPECT_EQ(gdal->GetLayer(0)->GetFeatureCount(TRUE), 2);
    }
    std::unique_ptr<MapInfoTable> t;
    ASSERT_NO_THROW(t = MapInfoTable::Open(path, false));
    EXPECT_EQ(t->RowCount(), 2);
    EXPECT_EQ(t->TableCoordSys().Type(), 3);
    // Had the sign been lost with the blank, YMin would be positive here.
    EXPECT_EQ(t->TableCoordSys().Bounds(),
              Rectangle(-113967455.417, -106367759.649, 115167455.417, 122767151.185));
    Record r;
    // Reading the second row also shows that the first region was read to its proper end.
    ASSERT_TRUE(t->ReadRow(2, r));
    ASSERT_EQ(r.Geometry.Parts.size(), 1);
    EXPECT_NEAR(r.Geometry.Parts[0][1].X, 407134.468, 1e-6);
}

// Shapefiles (layer information of type 3) are read through GDAL, read-only, keys from 1.
TEST(MapInfoTable, ShapefilesOpenReadOnly)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("дороги.shp"));
    {
        // The shapefile is made here with GDAL itself, so its names, values and coordinates are
        // known exactly.
        GDALDriver* drv = engine::GdalDriver("ESRI Shapefile");
        // Zero sizes and bands with an unknown data type are how GDAL is asked for a dataset of
        // vectors without a raster.
        GDALDataset* ds = drv->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
        ASSERT_NE(ds, nullptr);
        char** lco = CSLSetNameValue(nullptr, "ENCODING", "CP1251");
        // The null is the spatial reference: with none given no .prj is written, and the last part
        // of the test relies on that.
        OGRLayer* l = ds->CreateLayer("дороги", nullptr, wkbLineString, lco);
        CSLDestroy(lco);
        OGRFieldDefn name("Назв", OFTString);
        name.SetWidth(30);
        ASSERT_EQ(l->CreateField(&name), OGRERR_NONE);
        OGRFieldDefn len("Длина", OFTReal);
        // This width and the two decimals are why the field is expected to open as Numeric below.
        len.SetWidth(10);
        len.SetPrecision(2);
        ASSERT_EQ(l->CreateField(&len), OGRERR_NONE);
        for (int i = 0; i < 2; ++i) {
            OGRFeature f(l->GetLayerDefn());
            f.SetField(0, i == 0 ? "Лесная" : "Полевая");
            f.SetField(1, 12.5 + i);
            auto* ls = new OGRLineString;
            // The second line, with i = 1, runs from (1, 0) to (11, 5); its end point is checked
            // twice below.
            ls->addPoint(i, 0);
            ls->addPoint(i + 10, 5);
            // The feature takes ownership of the line, so it must not be deleted here.
            f.SetGeometryDirectly(ls);
            ASSERT_EQ(l->CreateFeature(&f), OGRERR_NONE);
        }
        // Closing writes out what GDAL still holds in memory and frees the layer too, so it has to
        // come before the engine opens the file.
        GDALClose(ds);
    }
    // The caller gives the coordinate system here, and the table must report its bounds unchanged.
    auto t = MapInfoTable::OpenShapefile(path, CoordSys::NonEarth(7, Rectangle(-100, -100, 100, 100)));
    EXPECT_TRUE(t->IsReadOnly());
    EXPECT_EQ(t->RowCount(), 2);
    EXPECT_EQ(t->TableCoordSys().Bounds(), Rectangle(-100, -100, 100, 100));
    ASSERT_EQ(t->Fields().size(), 2);
    EXPECT_EQ(t->Fields()[0].Name, QStringLiteral("Назв"));
    EXPECT_EQ(t->Fields()[1].Type, FieldType::Numeric);
    Record r;
    // GDAL numbers shapefile features from 0, so key 2 is the one made with i = 1: "Полевая", 12.5
    // + 1 = 13.5.
    ASSERT_TRUE(t->ReadRow(2, r));
    EXPECT_EQ(r.Values[0].toString(), QStringLiteral("Полевая"));
    EXPECT_DOUBLE_EQ(r.Values[1].toDouble(), 13.5);
    EXPECT_EQ(r.Geometry.Type, FeatureType::Polyline);
    EXPECT_EQ(r.Geometry.Parts[0].last(), Point(11, 5));
    EXPECT_THROW(t->DeleteRow(1), MapEngineError);

    // Through the general entry point too, with the system from the .prj (none: plan metres).
    auto u = MapInfoTable::Open(path, true);
    // Update was asked for, yet a shapefile still opens read-only.
    EXPECT_TRUE(u->IsReadOnly());
    EXPECT_EQ(u->TableCoordSys().Type(), 0);
    // No bounds were given this time, so the table must supply some wide enough to hold its own
    // lines.
    EXPECT_TRUE(u->TableCoordSys().Bounds().Contains(Point(11, 5)));
}
