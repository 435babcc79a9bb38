// Survey pickets, exchange files and query layers through the main window's file opening: the
// tables made for them (read back through GDAL), the hand-over to the construction and the
// importers, the questions and the refusals.
#include "app/MainMapDrawUtil.h"
#include "app/RealMapWindowsTest.h"
#include "app/mapwindow/MapWindowContext.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "common/EngineTables.h"
#include "core/base/IniFiles.h"
#include "core/coords/Projections.h"
#include "core/layers/LayerLookup.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/ExchangeExtents.h"
#include "core/tables/PicketFiles.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/support/GdalDrivers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {

// Creates the missing folders first, so a test can name a path such as "a/Plan.xml" directly, and
// replaces a file that is already there. The file is closed when f goes out of scope, so the
// program under test can read all the bytes once this returns.
void Write(const QString& Path, const QByteArray& Bytes)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile f(Path);
    // A fatal failure leaves only this helper; the calling test carries on and fails at its later
    // checks.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Bytes);
}

// "name type width" of each field and the number of objects, as GDAL reads the table.
struct GdalTable {
    QStringList Fields;
    // Stays -1 when the table cannot be opened, which keeps that apart from an open table with 0
    // objects.
    qint64 Objects = -1;
};

// Reads the table with GDAL rather than the program's own engine, so the checks see what is really
// on disk. A file that does not open gives no fields and -1 objects, and the comparison in the
// test fails instead of the helper.
GdalTable ReadTable(const QString& Path)
{
    // GDAL opens nothing until its drivers are registered, and a test may get here before the
    // program has done it.
    engine::RegisterGdalDrivers();
    GdalTable t;
    GDALDataset* ds = GDALDataset::FromHandle(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return t;
    OGRLayer* layer = ds->GetLayer(0);
    OGRFeatureDefn* defn = layer->GetLayerDefn();
    for (int i = 0; i < defn->GetFieldCount(); ++i) {
        OGRFieldDefn* f = defn->GetFieldDefn(i);
        // The width is reported for strings only and is 0 for other types, so a text field reads
        // "Name String 50" and a number "X Real 0".
        t.Fields << QStringLiteral("%1 %2 %3")
                        .arg(QString::fromUtf8(f->GetNameRef()),
                             QString::fromUtf8(OGRFieldDefn::GetFieldTypeName(f->GetType())))
                        .arg(f->GetType() == OFTString ? f->GetWidth() : 0);
    }
    t.Objects = layer->GetFeatureCount();
    // The layer and its field definitions belong to the dataset, so everything needed is copied
    // into t before the close.
    GDALClose(ds);
    return t;
}

// Null both for an index past the end, where value() gives a null pointer, and for a window of
// another class; callers assert on it before use.
TFormMainMap* MapAt(TFormMain& Form, int I)
{
    return dynamic_cast<TFormMainMap*>(Form.MapWindows().value(I));
}

// Replaces the picket construction with a recorder, so the tests see what the file opening hands
// over while the new tables stay empty.
class ImportDocuments : public RealMapWindows {
protected:
    void SetUp() override
    {
        RealMapWindows::SetUp();
        // The hook holds a pointer to the fixture, so it must not run after the test has ended.
        // Each run is copied into Imports, to be looked at once OpenFiles has returned.
        MapWindowHooks().ImportPickets = [this](MapWindowContext&, const TPicketImportRun& Run) {
            Imports << Run;
        };
    }
    TMapWindowHooksScope Hooks;
    QList<TPicketImportRun> Imports;
};

// The fields common to both picket kinds, in the notation of ReadTable. A csv source gets COD as a
// fifth field, which the tests append to a copy.
const QStringList PicketFields = {QStringLiteral("Name String 50"), QStringLiteral("X Real 0"),
                                  QStringLiteral("Y Real 0"), QStringLiteral("Z Real 0")};

} // namespace

TEST_F(ImportDocuments, PicketFilesMakeAReadOnlyTableBesideThemAndStartTheConstruction)
{
    struct Case {
        const char* what;
        const char* file;
        QByteArray text;
        TPicketFileKind kind;
        bool cod;
        double x, y; // a point the table's system must hold; NAN: no check
    };
    // The expected points show the column order. In the csv row the values after the number are x
    // and y, giving 1000.5, 2000.5. In the txt rows y comes first, so "5432,10  6789,20" gives x
    // 6789.2 and y 5432.1, with a decimal comma and tabs or runs of spaces between the values.
    const Case cases[] = {
        {"csv", "survey/points.csv", "1,1000.5,2000.5,10,угол\r\n2,1010,2010,11,\r\n", TPicketFileKind::Csv,
         true, 1000.5, 2000.5},
        {"txt, number y x z", "survey/line.txt", "12\t5432,10  6789,20 100\r\n13 5440 6790 101\r\n",
         TPicketFileKind::Txt, false, 6789.2, 5432.1},
        {"txt with an empty first line", "survey/empty.txt", "\r\n1 200 300 4\r\n", TPicketFileKind::Txt,
         false, 300, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so the records of the previous case must go before the
        // counts of this one mean anything.
        Imports.clear();
        Messages.Clear();
        const QString source = Scratch.file(QLatin1String(c.file));
        Write(source, c.text);
        // Only the last extension is exchanged: "survey/points.csv" leads to "survey/points.tab"
        // in the same folder.
        const QString table = QFileInfo(source).dir().filePath(QFileInfo(source).completeBaseName() + ".tab");
        // A main window for each case, so that the single map window expected below can only come
        // from this file.
        TFormMain form;
        form.OpenFiles({source}, nullptr, 1, false);
        ASSERT_EQ(form.MapWindows().size(), 1);
        EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
        ASSERT_EQ(Imports.size(), 1);
        EXPECT_EQ(Imports[0].Kind, c.kind);
        EXPECT_EQ(Imports[0].SourceFile, source);
        EXPECT_EQ(Imports[0].TableFile, table);
        // Each kind of picket file has its own remembered style; the symbol's font colour stands
        // for the whole style here.
        const engine::Style& style = c.kind == TPicketFileKind::Csv ? RememberedParams.PicketsCsvStyle
                                                                    : RememberedParams.PicketsTxtStyle;
        EXPECT_EQ(Imports[0].Style.SymbolFontColor(), style.SymbolFontColor());

        QStringList fields = PicketFields;
        if (c.cod)
            fields << QStringLiteral("COD String 50");
        const GdalTable read = ReadTable(table);
        EXPECT_EQ(read.Fields, fields);
        // The recording hook adds no points, so the table has its structure and nothing else.
        EXPECT_EQ(read.Objects, 0);
        // The read-only mark is kept on disk in an ini file named after the table, here
        // "points.aaa". The open layer's own flag is checked separately below.
        EXPECT_EQ(IniReadString(QFileInfo(table).dir().filePath(QFileInfo(table).completeBaseName() + ".aaa"),
                                QStringLiteral("PROPERTY"), QStringLiteral("TableReadOnly"), QString()),
                  QStringLiteral("1"));

        TFormMainMap* w = MapAt(form, 0);
        ASSERT_NE(w, nullptr);
        TMapXLayer* rec = w->FindRecord(QFileInfo(table).completeBaseName());
        ASSERT_NE(rec, nullptr);
        EXPECT_TRUE(rec->ReadOnly);
        EXPECT_TRUE(rec->WorkFile.isEmpty()) << "opened in place";
        // The system's bounds must be wide enough for the coordinates in the file; this does not
        // look at any stored object.
        EXPECT_TRUE(rec->Layer->CoordSys().Bounds().Contains(engine::Point(c.x, c.y)));
        // The file's plan projection in metres.
        mxProjection plan;
        // The expected system is worked out from the same source file in three steps: the
        // parameter text, its parsed form, then the engine's system. Each step needs the result of
        // the one before, hence the assertions between them.
        PlanCoordSysOfExchangeFile(source, plan.Params);
        EXPECT_TRUE(plan.Params.startsWith(QStringLiteral("0,7,"))) << plan.Params.toStdString();
        ASSERT_TRUE(ParseProjectionParams(plan.Params, plan.CoordSys));
        engine::CoordSys planSys;
        ASSERT_TRUE(ProjectionToCoordSys(plan, planSys));
        // Only the X limits are compared with the expected system; the Y range is covered just by
        // the point check above.
        EXPECT_NEAR(rec->Layer->CoordSys().Bounds().XMin, planSys.Bounds().XMin, 1e-3);
        EXPECT_NEAR(rec->Layer->CoordSys().Bounds().XMax, planSys.Bounds().XMax, 1e-3);
    }
}

TEST_F(ImportDocuments, AnExistingPicketTableIsReplacedOnlyWhenTheUserAgrees)
{
    const QString source = Scratch.file(QStringLiteral("survey/points.csv"));
    const QString table = Scratch.file(QStringLiteral("survey/points.tab"));
    Write(source, "1,10,20,0,a\r\n");
    // The old table has the same base name as the csv, so opening the pickets runs into it. Its
    // single square tells the two apart later: 1 object means the old table, 0 the new one.
    testsupport::WriteSquareTable(table, 0, 0, 10);
    ASSERT_EQ(ReadTable(table).Objects, 1);
    const QString question =
        QStringLiteral("Файл существует: \"") + table + QStringLiteral("\"\rПерезаписать его?");

    // Cancel must act just like No. Both passes use the table written above, so a refusal that
    // damaged it would also show in the next pass.
    for (platform::MessageButton answer : {platform::MessageButton::No, platform::MessageButton::Cancel}) {
        SCOPED_TRACE(answer == platform::MessageButton::No ? "No" : "Cancel");
        Messages.Clear();
        // The answer is set before the files are opened, because the question comes up inside
        // OpenFiles.
        Messages.Answer(answer);
        TFormMain form;
        form.OpenFiles({source}, nullptr, 1, false);
        ASSERT_EQ(Messages.OfKind(platform::MessageKind::Question).size(), 1);
        EXPECT_EQ(Messages.OfKind(platform::MessageKind::Question)[0].Text, question);
        EXPECT_TRUE(form.MapWindows().isEmpty()) << "nothing opened, the window closed";
        EXPECT_EQ(ReadTable(table).Objects, 1) << "the table kept";
        EXPECT_TRUE(Imports.isEmpty());
    }

    Messages.Clear();
    Messages.Answer(platform::MessageButton::Yes);
    TFormMain form;
    form.OpenFiles({source}, nullptr, 1, false);
    ASSERT_EQ(form.MapWindows().size(), 1);
    const GdalTable read = ReadTable(table);
    // No objects together with the picket fields shows that the old table was replaced, not kept
    // or added to.
    EXPECT_EQ(read.Objects, 0);
    EXPECT_EQ(read.Fields, PicketFields + QStringList{QStringLiteral("COD String 50")});
    // Imports is not cleared in this test, so the one run counts all three openings: the two
    // refusals handed nothing over.
    ASSERT_EQ(Imports.size(), 1);
    EXPECT_EQ(Imports[0].TableFile, table);
}

TEST_F(ImportDocuments, AMissingPicketFileIsReported)
{
    const QString missing = Scratch.file(QStringLiteral("nowhere/points.csv"));
    TFormMain form;
    form.OpenFiles({missing}, nullptr, 1, false);
    const QList<platform::ShownMessage> errors = Messages.OfKind(platform::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Text, QStringLiteral("Операция: Открыть пикеты\rОшибка: Файл не найден: \"") +
                                  missing + QLatin1Char('"'));
    EXPECT_TRUE(Imports.isEmpty());
    // The refusal leaves no table at the place where one would have been made.
    EXPECT_FALSE(QFileInfo::exists(Scratch.file(QStringLiteral("nowhere/points.tab"))));
}

TEST_F(ImportDocuments, ExchangeFilesGetAnImportTableInTheCacheFolder)
{
    // A flat copy of what the importer is given, so it can be compared after the call.
    struct Call {
        QString File, Table;
        bool NoZoom, Zone, Plots, LandUses, Adjoiners, Restrictions;
    };
    // Declared before the main window and therefore destroyed after it; the hook below writes into
    // this list by reference.
    QList<Call> calls;
    MapWindowHooks().ImportCadastralXml = [&](MapWindowContext&, const QString& File,
                                              const TExchangeImportTarget& Target, bool NoZoom) {
        const TExchangeImportKinds& k = Target.Kinds;
        // The values fill Call by position. The flags are all bool, so a changed order would
        // compile and quietly mix up the kinds.
        calls.append({File, Target.Table, NoZoom, k.Zones, k.Plots, k.LandUses, k.Adjoiners, k.Restrictions});
        return true;
    };
    // Two files with the same name in different folders, so their tables compete for one name in
    // the common cache folder.
    const QString first = Scratch.file(QStringLiteral("a/Plan.xml"));
    const QString second = Scratch.file(QStringLiteral("b/Plan.xml"));
    Write(first, "<?xml version=\"1.0\"?><Plan><X>1000.5</X><Y>2000.5</Y></Plan>");
    Write(second, "<?xml version=\"1.0\"?><Plan/>");
    const QString cache = GlobalVar.Settings.CacheDir;
    // An empty path would make QDir mean the working directory, and the table checks below would
    // look in the wrong place.
    ASSERT_FALSE(cache.isEmpty());

    TFormMain form;
    form.OpenFiles({first}, nullptr, 1, false);
    ASSERT_EQ(form.MapWindows().size(), 1);
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
    TFormMainMap* w = MapAt(form, 0);
    ASSERT_NE(w, nullptr);
    TMapXLayer* rec = w->FindRecord(QStringLiteral("plan"));
    ASSERT_NE(rec, nullptr);
    const QString table = QDir(cache).filePath(QStringLiteral("plan.tab"));
    // The layer's file is the table in the cache, while the exchange file is remembered as its
    // origin. Unlike a picket table it is temporary and can be edited.
    EXPECT_EQ(rec->FileName, table);
    EXPECT_EQ(rec->OriginalFile, first);
    EXPECT_TRUE(rec->Temporary);
    EXPECT_FALSE(rec->ReadOnly);
    const GdalTable read = ReadTable(table);
    // Joined into one string, the comparison covers the names, types, widths and order of all 15
    // fields at once.
    EXPECT_EQ(
        read.Fields.join(QLatin1Char(',')),
        QStringLiteral("CADNUM String 20,DS String 10,SD String 2,BC String 3,SC String 4,AD String 250,"
                       "NM String 250,TX String 250,AU String 250,KZ String 50,CV String 50,AS String 50,"
                       "TD String 200,PZ String 250,LE String 250"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].File, first);
    EXPECT_EQ(calls[0].Table, table);
    EXPECT_FALSE(calls[0].NoZoom);
    EXPECT_FALSE(calls[0].Zone);
    EXPECT_TRUE(calls[0].Plots);
    EXPECT_TRUE(calls[0].LandUses);
    EXPECT_FALSE(calls[0].Adjoiners);
    EXPECT_TRUE(calls[0].Restrictions);

    // A second "Plan.xml" into the same window: a table of its own, the view kept.
    engine::Map& map = w->Map();
    map.ZoomTo(250, 1234, 5678);
    // The view is read back from the map, so the later comparison is with what the map really
    // shows after ZoomTo.
    const double zoom = map.Zoom(), cx = map.CenterX(), cy = map.CenterY();
    form.OpenFiles({second}, w, 0, false);
    ASSERT_EQ(calls.size(), 2);
    // "plan.tab" is taken by the first file, so the second gets the suffix "_2".
    EXPECT_EQ(calls[1].Table, QDir(cache).filePath(QStringLiteral("plan_2.tab")));
    EXPECT_EQ(ReadTable(calls[1].Table).Fields.size(), 15);
    EXPECT_EQ(ReadTable(table).Fields.size(), 15) << "the first table left as it was";
    EXPECT_NE(FindLayerByFile(w->FLayers, calls[1].Table), nullptr);
    // The recording importer never touches the view, so these checks are about the opening itself.
    EXPECT_DOUBLE_EQ(map.Zoom(), zoom);
    EXPECT_DOUBLE_EQ(map.CenterX(), cx);
    EXPECT_DOUBLE_EQ(map.CenterY(), cy);
}

TEST_F(ImportDocuments, WithoutAnImporterTheImportTableOpensEmptyAndTheProgramsFaultIsNamed)
{
    const QString json = Scratch.file(QStringLiteral("coords.json"));
    Write(json, "[{\"x\": 10.5, \"y\": 20.5}]");
    TFormMain form;
    // No hook for JSON is set here. The table is made and opened before the importer is called
    // for, so the window stays and only the import is reported as failed.
    form.OpenFiles({json}, nullptr, 1, false);
    ASSERT_EQ(form.MapWindows().size(), 1);
    // Only a program put together without the exchange formats gets here: it names the entry.
    const QList<platform::ShownMessage> shown = Messages.OfKind(platform::MessageKind::Error);
    ASSERT_EQ(shown.size(), 1);
    const QString table = QDir(GlobalVar.Settings.CacheDir).filePath(QStringLiteral("coords.tab"));
    EXPECT_EQ(shown[0].Text,
              QStringLiteral("Ошибка программы: не установлена процедура \"ImportJsonCoordinates\"."));
    // 0 and not -1: the table exists and can be read, it just has no objects.
    EXPECT_EQ(ReadTable(table).Objects, 0);

    // A missing exchange file: the list opener's box.
    Messages.Clear();
    const QString missing = Scratch.file(QStringLiteral("gone.xml"));
    form.OpenFiles({missing}, MapAt(form, 0), 0, false);
    const QList<platform::ShownMessage> errors = Messages.OfKind(platform::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Text,
              QStringLiteral("Операция: Открыть обменный файл XML\rОшибка: Файл не найден: \"") + missing +
                  QLatin1Char('"'));
}

TEST_F(ImportDocuments, QueryLayersFromTheirTexts)
{
    // The searched table: three squares with their areas.
    const QString plots = Scratch.file(QStringLiteral("data/plots.tab"));
    {
        engine::Map m;
        engine::Features objects;
        // Squares of one size, 20 units apart. The areas written below are plain column values,
        // not measured from the shapes, so a query on "area" is answered from the table's data.
        for (int i = 0; i < 3; ++i)
            objects.Add(m.FeatureFactory().CreateRegion(testsupport::SquareCorners(i * 20, 0, 10)));
        // The order of the fields matters: the checks read the name as value 0 and the area as
        // value 1 of a row.
        engine::Fields fields;
        fields.AddStringField(QStringLiteral("name"), 10);
        fields.AddFloatField(QStringLiteral("area"));
        testsupport::WriteTable(
            plots, fields, objects,
            {{QStringLiteral("a"), 50.0}, {QStringLiteral("b"), 150.0}, {QStringLiteral("c"), 300.0}});
    }
    TFormMain form;
    form.OpenFiles({plots}, nullptr, 1, true);
    ASSERT_EQ(form.MapWindows().size(), 1);
    TFormMainMap* w = MapAt(form, 0);
    ASSERT_NE(w, nullptr);

    TMapXLayer* rec = nullptr;
    // The text is a list of key=value pairs split by semicolons: source table, kind, layer name
    // and condition. Of the areas 50, 150 and 300 only the last two are above 100, so "b" and "c"
    // are expected.
    const QString text = QStringLiteral("ИсходнаяТаблица=plots;Тип=впамять;Имя=q1;Запрос=area > 100");
    ASSERT_TRUE(w->OpenQueryLayer(text, rec));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->Name, QStringLiteral("q1"));
    EXPECT_EQ(rec->Query, text);
    // A layer in memory has no file; its file name is a made-up one, the word and four digits, and
    // nothing of that name may appear on disk.
    EXPECT_TRUE(rec->FileName.contains(QRegularExpression(QStringLiteral("^Запрос[0-9]{4}$"))))
        << rec->FileName.toStdString();
    EXPECT_FALSE(QFileInfo::exists(rec->FileName));
    ASSERT_EQ(rec->Layer->FeatureCount(), 2);
    QStringList found;
    // Each row becomes "name=area", with padding trimmed from the name, so the contents and the
    // order of the found rows are checked together.
    for (const engine::Feature& f : rec->Layer->AllFeatures())
        found << rec->Layer->RowData(f.FeatureKey()).value(0).toString().trimmed() + QLatin1Char('=') +
                     QString::number(rec->Layer->RowData(f.FeatureKey()).value(1).toDouble());
    EXPECT_EQ(found, (QStringList{QStringLiteral("b=150"), QStringLiteral("c=300")}));
    EXPECT_EQ(w->Map().Layers().Item(1).Name(), QStringLiteral("q1")) << "at the top";

    // A condition that is not one of the search language reaches the caller; nothing is made.
    const int layers = w->Map().Layers().Count();
    // A condition without its right-hand side throws, whereas a missing file or a kind that is not
    // opened here returns false.
    EXPECT_THROW(
        w->OpenQueryLayer(QStringLiteral("ИсходнаяТаблица=plots;Тип=впамять;Имя=q2;Запрос=area >"), rec),
        std::exception);
    EXPECT_EQ(w->Map().Layers().Count(), layers);

    // "вфайл": an existing table opens under its name with the lock mark; a missing one makes nothing.
    const QString result = Scratch.file(QStringLiteral("data/result.tab"));
    // One square, though all three plots meet "area > 1". The count of 1 below therefore shows
    // that the existing table is opened as it is and not filled again from the query.
    testsupport::WriteSquareTable(result, 100, 100, 5);
    ASSERT_TRUE(w->OpenQueryLayer(
        QStringLiteral("ИсходнаяТаблица=plots;Тип=вфайл;Имя=q3;Запрос=area > 1;Файл=") + result, rec));
    EXPECT_EQ(rec->Name, QStringLiteral("q3"));
    EXPECT_EQ(rec->FileName, result);
    EXPECT_EQ(rec->Layer->FeatureCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(Scratch.file(QStringLiteral("data/result.lockvmark"))));

    const QString missing = Scratch.file(QStringLiteral("data/none.tab"));
    // Counted after q3 was added; the missing file and the refused kinds that follow must all
    // leave this number unchanged.
    const int before = w->Map().Layers().Count();
    EXPECT_FALSE(w->OpenQueryLayer(QStringLiteral("Тип=вфайл;Имя=q4;Файл=") + missing, rec));
    // rec still pointed to q3 before the call, so null shows that a refusal resets it.
    EXPECT_EQ(rec, nullptr);
    EXPECT_FALSE(QFileInfo::exists(missing));
    // Covers companion files of any extension, the lock mark included.
    EXPECT_EQ(
        QDir(Scratch.file(QStringLiteral("data"))).entryList({QStringLiteral("none.*")}, QDir::Files).size(),
        0);
    for (const char* kind : {"инфо", "вбазу", ""}) {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(w->OpenQueryLayer(QStringLiteral("ИсходнаяТаблица=plots;Тип=") +
                                           QString::fromUtf8(kind) +
                                           QStringLiteral(";Имя=q5;Запрос=area > 1"),
                                       rec));
        EXPECT_EQ(rec, nullptr);
    }
    EXPECT_EQ(w->Map().Layers().Count(), before);
}
