// The IN4 export without the window: the whole file of a plot compared byte for byte, the file
// read back by the IN4 import, the file names made of field values (safe, never outside the
// folder, never over an existing file), the precision of the coordinates and the writer's layout.
#include "In4TestSupport.h"

#include "cadastre/CadastreSettings.h"
#include "common/EngineTables.h"
#include "common/ValueScope.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Datasets.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "exchange/import/ExchangeImportOptions.h"
#include "exchange/in4/In4Export.h"
#include "exchange/in4/In4ImportRun.h"
#include "exchange/in4/In4Writer.h"
#include "platform/RecordingMessageService.h"

using namespace in4test;

namespace {

// The corners stand without the closing point. Square() adds it for the table, and the import test
// compares the ring it reads back, opened again, with this list.
const QList<QPointF> Outline{{1000, 5000}, {1000, 5100}, {1100, 5100}, {1100, 5000}};

// These tests call the export, the title maker and the writer directly, with no window.
// OpenPlots() writes a fresh table and opens it in the map, Options() points the export at the
// output folder, and Export() writes a file for the layer's features and returns the paths. The
// field descriptors are read from a global, so a test sets them before it calls Export().
class In4ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CadastreSettings.ExportOrganizacia = QStringLiteral("Орг");
        CadastreSettings.ExportPrecision = QStringLiteral("00");
        // The import options are shared by the whole program, so they are reset both before and
        // after each test.
        ResetExchangeImportOptions();
    }
    void TearDown() override { ResetExchangeImportOptions(); }

    // A table of regions with a field "name" and a field "owner" (values per region), opened in
    // Map with its dataset; the record of its layer.
    TMapXLayer& OpenPlots(const QList<engine::Points>& Regions, const QStringList& Owners = {})
    {
        // The counter gives each table a file name of its own, as the tables opened earlier in a
        // test stay on disk. The file names test also counts the files by it.
        const QString path = Scratch.file(QStringLiteral("plots/plots%1.tab").arg(++Tables));
        engine::Fields fields;
        fields.AddStringField(QStringLiteral("name"), 50);
        fields.AddStringField(QStringLiteral("owner"), 50);
        engine::Features fs;
        QList<QList<QVariant>> values;
        for (int i = 0; i < Regions.size(); ++i) {
            fs.Add(Map.FeatureFactory().CreateRegion(Regions[i]));
            // value() gives an empty string for a region without an owner in the list, so tests
            // that need no owner can leave the list out.
            values << QList<QVariant>{QStringLiteral("ділянка"), Owners.value(i)};
        }
        testsupport::WriteTable(path, fields, fs, values);
        engine::Layer& layer = Map.Layers().Add(path);
        Map.Datasets().Add(6, layer, layer.Name());
        Record = std::make_unique<TMapXLayer>(layer.shared_from_this());
        Record->Name = layer.Name();
        // The reference is good until the next call, which replaces the record.
        return *Record;
    }
    static engine::Points Square()
    {
        engine::Points p;
        for (const QPointF& q : Outline)
            p.AddXY(q.x(), q.y());
        p.AddXY(1000, 5000);
        return p;
    }
    TIn4ExportOptions Options(TIn4FileNameSource As = TIn4FileNameSource::CadNumber)
    {
        TIn4ExportOptions o;
        o.Folder = Out;
        o.FileNameAs = As;
        return o;
    }
    QStringList Export(TMapXLayer& Rec, const TIn4ExportOptions& O)
    {
        // All features of the layer are exported, so no selection has to be made.
        return ExportIn4Plots(Rec, Map, Rec.Layer->AllFeatures(), O);
    }
    // The lines of a written file, read as Windows-1251.
    static QStringList FileLines(const QString& Path)
    {
        return engine::Cp1251Decode(testsupport::readBytes(Path)).split(QStringLiteral("\r\n"));
    }

    testsupport::ScratchDir Scratch;
    // The folder is made while the fixture is built. Scratch must stay declared above this member,
    // since members are built in the order of their declaration.
    QString Out = [this] {
        const QString dir = Scratch.file(QStringLiteral("out"));
        QDir().mkpath(dir);
        return dir;
    }();
    platform::RecordingMessageService Messages;
    engine::Map Map;
    // Members are destroyed in reverse order: the record goes before the map that its layer
    // belongs to, and the map goes before the scratch folder with its files. Keep the declarations
    // in this order.
    std::unique_ptr<TMapXLayer> Record;
    int Tables = 0;
    ValueScope<QString> Organisation{CadastreSettings.ExportOrganizacia, CadastreSettings.ExportOrganizacia};
    ValueScope<QString> Precision{CadastreSettings.ExportPrecision, CadastreSettings.ExportPrecision};
    // The tests assign this list themselves; the scope holds the value it had before them.
    ValueScope<QStringList> Heads{CadastreParams.In4ExportFieldHeaders, CadastreParams.In4ExportFieldHeaders};
    TIn4ExportClockScope Clock{[] { return QDate(2024, 2, 1); }};
};

} // namespace

TEST_F(In4ExportTest, WritesTheWholeFileOfAPlot)
{
    CadastreParams.In4ExportFieldHeaders = Descriptors(PlotSources);
    TMapXLayer& rec = OpenPlots({Square()});
    const QStringList written = Export(rec, Options());
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    // The name is the number put together from its parts: 3220880000, 01, 002 and 0015 give
    // 3220880000010020015.
    const QString path = QDir(Out).filePath(QStringLiteral("3220880000010020015.in4"));
    ASSERT_EQ(written, QStringList{path});

    const QStringList lines = ExportedPlotLines();
    const QByteArray bytes = testsupport::readBytes(path);
    EXPECT_EQ(engine::Cp1251Decode(bytes), engine::Cp1251Decode(In4Text(lines)));
    EXPECT_EQ(bytes, In4Text(lines));
    // The letters that look Latin are what the format wants: Cyrillic Х and В, Latin i.
    EXPECT_TRUE(bytes.contains("CS=\"2,\xD5\","));
    EXPECT_TRUE(bytes.contains("GA=\"\xC2,"));
    EXPECT_TRUE(bytes.contains("# \xc4i\xeb\xff\xed\xea\xe0"));
    // Nothing else was left in the folder (no temporary file).
    EXPECT_EQ(QDir(Out).entryList(QDir::Files | QDir::Hidden), QStringList{"3220880000010020015.in4"});
}

TEST_F(In4ExportTest, TheImportReadsTheWrittenFileBack)
{
    CadastreParams.In4ExportFieldHeaders = Descriptors(PlotSources);
    TMapXLayer& rec = OpenPlots({Square()});
    const QStringList written = Export(rec, Options());
    ASSERT_EQ(written.size(), 1);

    const QString table = MakeImportTable(Scratch.file(QStringLiteral("import/import.tab")));
    {
        // The map lives in a block of its own, so it is closed before the table is read back
        // below.
        engine::Map map;
        engine::Layer& layer = map.Layers().Add(table);
        TIn4ImportRun run(layer, map, {true, true, true, true});
        ASSERT_TRUE(run.ImportFile(written[0])) << LastMessage.toStdString();
        // The run is finished while its layer and map still exist.
        run.Finish();
    }
    const QList<GdalRow> rows = ReadRows(table);
    // One plot gives three regions: its quarter, the plot itself and one with no field filled. The
    // quarter carries only the three parts of its number, while the plot carries all the items of
    // the file. Its area of 1.0000 is 100 by 100, or 10 000, divided by 10 000.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].Values, Fields({{"DS", "3220880000"}, {"SD", "01"}, {"BC", "002"}}));
    EXPECT_EQ(rows[1].Values, Fields({{"CADNUM", "3220880000010020015"},
                                      {"DS", "3220880000"},
                                      {"SD", "01"},
                                      {"BC", "002"},
                                      {"SC", "0015"},
                                      {"AD", "вул. Садова 1,-,-,-"},
                                      {"NM", "Власник"},
                                      {"TX", "02.01"},
                                      {"AU", "-,-,-,-,-,-,-,-,-"},
                                      {"KZ", "-"},
                                      {"CV", "-"},
                                      {"AS", "1.0000"},
                                      {"TD", "-"},
                                      {"PZ", "-"}}));
    EXPECT_EQ(rows[2].Values, Fields({}));
    for (const GdalRow& row : rows) {
        EXPECT_EQ(row.Kind, QStringLiteral("region"));
        // The file holds the axes the other way round, so getting the outline back also shows that
        // the import undoes the swap made by the writer.
        EXPECT_EQ(OpenRing(row.Points), Outline);
    }
}

TEST_F(In4ExportTest, FileNamesAndItemsByTheDescriptorsAndTheChoice)
{
    // Files lists the names from two exports into one folder. The title and the items part ways in
    // the zero rows: 00, 000 and 0000 still name the file, but DS and SC become "-". With zone 01
    // the last nine digits are no longer all zeros, and both items are written. SC is made of
    // quarter and plot, so 002 and 0015 give 0020015.
    struct Case {
        const char* What;
        QStringList Sources;
        TIn4FileNameSource As;
        QString Owner;
        QStringList Files; // after two runs
        QString DS, SC, NM;
    } cases[] = {
        {"the start table",
         {},
         TIn4FileNameSource::CadNumber,
         "",
         {"обменний файл.in4", "обменний файл_2.in4"},
         "-",
         "-",
         "-"},
        {"a number whose last nine digits are zeros",
         {"3220880000", "00", "000", "0000"},
         TIn4FileNameSource::CadNumber,
         "",
         {"3220880000000000000.in4", "3220880000000000000_2.in4"},
         "-",
         "-",
         "-"},
        {"zone 01 of a quarter and plot 0: the last nine are not all zeros",
         {"3220880000", "01", "000", "0000"},
         TIn4FileNameSource::CadNumber,
         "",
         {"3220880000010000000.in4", "3220880000010000000_2.in4"},
         "3220880000",
         "0000000",
         "-"},
        {"a number with colons",
         {"3220880000:", "01:", "002:", "0015"},
         TIn4FileNameSource::CadNumber,
         "",
         {"3220880000_01_002_0015.in4", "3220880000_01_002_0015_2.in4"},
         "3220880000",
         "0020015",
         "-"},
        {"the owner as the name",
         {"3220880000", "01", "002", "0015", "owner"},
         TIn4FileNameSource::Owner,
         "Іваненко І.І.",
         {"Іваненко І.І.in4", "Іваненко І.І_2.in4"},
         "3220880000",
         "0020015",
         "Іваненко І.І."},
        {"an owner climbing out of the folder",
         {"", "", "", "", "owner"},
         TIn4FileNameSource::Owner,
         "../../etc/x",
         {"_.._etc_x.in4", "_.._etc_x_2.in4"},
         "-",
         "-",
         "../../etc/x"},
        {"an owner \"..\"",
         {"", "", "", "", "owner"},
         TIn4FileNameSource::Owner,
         "..",
         {"обменний файл.in4", "обменний файл_2.in4"},
         "-",
         "-",
         ".."},
        {"the address as the name",
         {"", "", "", "", "", "вул. \"Нова\" 3"},
         TIn4FileNameSource::Address,
         "",
         {"вул. `Нова` 3.in4", "вул. `Нова` 3_2.in4"},
         "-",
         "-",
         "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The folder is emptied for each case, so the _2 can come only from the second run of the
        // same case.
        QDir(Out).removeRecursively();
        QDir().mkpath(Out);
        CadastreParams.In4ExportFieldHeaders = Descriptors(c.Sources);
        // The record refers to a layer of the map, so it goes before the layers are removed.
        Record.reset();
        Map.Layers().RemoveAll();
        TMapXLayer& rec = OpenPlots({Square()}, {c.Owner});
        QStringList names;
        // The second run meets the file of the first one and must choose the next free name
        // instead of writing over it.
        for (int run = 0; run < 2; ++run)
            for (const QString& path : Export(rec, Options(c.As))) {
                // For the owner "../../etc/x" the slashes become underscores, giving
                // ".._.._etc_x", and the leading dots are then dropped. What is left, "_.._etc_x",
                // is one plain name inside the folder.
                EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(Out).absoluteFilePath());
                names << QFileInfo(path).fileName();
            }
        EXPECT_EQ(names, c.Files);
        QStringList onDisk = QDir(Out).entryList(QDir::Files | QDir::Hidden);
        // The disk is compared as well as the returned names, hidden files included, so a file
        // that was left behind but not reported would show.
        EXPECT_EQ(onDisk, QStringList(c.Files));
        // Nothing went anywhere else.
        EXPECT_EQ(QDir(Scratch.file(QStringLiteral("plots"))).entryList(QDir::Files).size(), 4 * Tables);
        // The scratch folder may hold the output and the tables and nothing else, which catches a
        // name that climbed one level up.
        EXPECT_EQ(QDir(Scratch.file(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList({"out", "plots"}));
        const QStringList lines = FileLines(QDir(Out).filePath(c.Files.value(0)));
        // The items keep the owner as it is in the table. Only the file's title is changed, so NM
        // still reads "../../etc/x" where the title does not.
        EXPECT_TRUE(lines.contains(QStringLiteral("DS=\"%1\",").arg(c.DS)));
        EXPECT_TRUE(lines.contains(QStringLiteral("SC=\"%1\",").arg(c.SC)));
        EXPECT_TRUE(lines.contains(QStringLiteral("NM=\"%1\",").arg(c.NM)));
    }
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
}

TEST_F(In4ExportTest, SafeFileTitles)
{
    // The name takes 600 bytes in UTF-8, far above the 255 that a file name may have on common
    // file systems.
    const QString longName(300, QChar(0x0416)); // "Ж", two bytes each
    struct Case {
        QString Name, Title;
    } cases[] = {
        {"3220880000010020015", "3220880000010020015"},
        {"a*b/c:d?e\\f|g", "a_b_c_d_e_f_g"},
        {"\"ТОВ\" 'Лан'", "`ТОВ` `Лан`"},
        {"  . ділянка .. ", "ділянка"},
        {"a\tb\nc\x01", "a_b_c_"},
        {"...", "обменний файл"},
        {"", "обменний файл"},
        {longName, QString(120, QChar(0x0416))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name.left(40).toStdString());
        // Characters that file names cannot hold become underscores and both kinds of quotes
        // become backquotes. Blanks and dots are trimmed from both ends, and a title with nothing
        // left gets the default one.
        EXPECT_EQ(In4SafeFileTitle(c.Name), c.Title);
    }
    // An odd byte count: the cut never splits a character.
    const QString title = In4SafeFileTitle(QStringLiteral("a") + longName);
    // The title may take 240 bytes, which leaves 15 for "_9999999999.in4". That is 120 letters of
    // two bytes. After a leading "a" only 119 fit, 239 bytes in all, since one more would make
    // 241.
    EXPECT_LE((title + QStringLiteral("_9999999999.in4")).toUtf8().size(), 255);
    EXPECT_EQ(title, QStringLiteral("a") + QString(119, QChar(0x0416)));
}

TEST_F(In4ExportTest, CoordinatesAreCutToFourDecimalsThenWrittenAtThePrecision)
{
    // The first row tells cutting from rounding: 1000.125649 is cut to 1000.12564 and written as
    // 1000.1256, while rounding to five places would give 1000.12565 and could end in 1000.1257. X
    // and Y are the map's coordinates, and the line has them exchanged.
    struct Case {
        QString Precision;
        double X, Y;
        QString Line;
    } cases[] = {
        // Cut after the fifth decimal first, so the sixth never counts.
        {"0000", 1000.125649, 5000.00004, "N=1,NP=\"1\",X=5000.0000,Y=1000.1256,MX=0.00,MY=0.00,"},
        {"0000", 1000.12567, 5000.1, "N=1,NP=\"1\",X=5000.1000,Y=1000.1257,MX=0.00,MY=0.00,"},
        {"00", 1000.1256, 5000.004, "N=1,NP=\"1\",X=5000.00,Y=1000.13,MX=0.00,MY=0.00,"},
        {"0", 1000.1256, -5000.27, "N=1,NP=\"1\",X=-5000.3,Y=1000.1,MX=0.00,MY=0.00,"},
        {"", 1000.6, 5000.4, "N=1,NP=\"1\",X=5000,Y=1001,MX=0.00,MY=0.00,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Precision.toStdString() + " " + c.Line.toStdString());
        TIn4PlotText plot;
        // The setting is a pattern of zeros, and its length is the number of decimals: "00" gives
        // 2, and an empty one gives whole numbers, so 1000.6 is written as 1001.
        plot.Digits = In4PrecisionDigits(c.Precision);
        engine::Points ring;
        ring.AddXY(c.X, c.Y);
        // Only the first point is compared; the other two are there to make a ring.
        ring.AddXY(c.X + 10, c.Y);
        ring.AddXY(c.X + 10, c.Y + 10);
        plot.Rings << ring;
        const QStringList lines = engine::Cp1251Decode(In4FileText(plot)).split(QStringLiteral("\r\n"));
        EXPECT_TRUE(lines.contains(c.Line)) << lines.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(In4ExportTest, WriterLayoutWithoutPointsAndWithAwkwardValues)
{
    // The plot has no rings at all, so each block of the file ends with its own last item instead
    // of point lines.
    TIn4PlotText plot;
    plot.Date = QDate(2024, 12, 31);
    plot.Owner = QStringLiteral("ТОВ \"Лан\"\r\nфілія");
    // Without the colons this is 19 digits, and the last seven, 002 and 0015, make the SC item.
    plot.CadNumber = QStringLiteral("3220880000:01:002:0015");
    const QStringList lines = engine::Cp1251Decode(In4FileText(plot)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0), QStringLiteral("###31.12.2024"));
    // Without point lines the last item of each block keeps no comma.
    EXPECT_TRUE(lines.contains(QStringLiteral("PB=0.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("PS=0.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("PL=0.00")));
    // The last line ends in CR LF too, so the split leaves an empty string after it and the last
    // item is one place before the end.
    EXPECT_EQ(lines.last(), QString());
    EXPECT_EQ(lines.value(lines.size() - 2), QStringLiteral("PL=0.00"));
    // A quote goes as the reader takes it back, a line break as a blank.
    EXPECT_TRUE(lines.contains(QStringLiteral("NM=\"ТОВ \\\"Лан\\\"  філія\",")));
    QString key, value;
    // The line goes through the parser of the import, which must take the backslashes off again;
    // the line break does not come back and stays two blanks.
    In4KeyValue(QStringLiteral("NM=\"ТОВ \\\"Лан\\\"  філія\","), key, value);
    EXPECT_EQ(value, QStringLiteral("ТОВ \"Лан\"  філія"));
    // A number with colons: its digits.
    EXPECT_TRUE(lines.contains(QStringLiteral("SC=\"0020015\",")));
}
