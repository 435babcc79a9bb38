// The cadastral XML import into a real exchange import table, read back through GDAL: the plot
// fixture in UTF-8 and in Windows-1251, a table of changed documents, the other kinds of objects,
// and documents whose DTD declares entities.
#include "XmlTestSupport.h"

#include "common/ValueScope.h"
#include "construction/PaletteColors.h"
#include "core/base/GlobalVar.h"
#include "core/layers/MapLayersHost.h"
#include "exchange/xml/CadastralXmlImportWindow.h"
#include "platform/RecordingMessageService.h"

#include <QRandomGenerator>

#include <sys/resource.h>

using namespace in4test;
using namespace xmltest;

namespace {

// The plot's ring as the tests read it back. It is closed, the first point standing again as the
// fifth, and QList compares in order, so start point and direction count too. A point's x is the
// document's <Y>: moving the <Y> values in PlotOfARun moves the ring east.
const QList<QPointF> PlotRing{{1000, 5000}, {1000, 5100}, {1100, 5100}, {1100, 5000}, {1000, 5000}};

// The row expected of the unchanged fixture. CADNUM is DS, SD, BC and SC joined without
// separators: 3220880000 + 01 + 002 + 0015 gives 3220880000010020015. A case that changes one of
// these parts has to change CADNUM with it.
QMap<QString, QString> PlotValues()
{
    return Fields({{"CADNUM", "3220880000010020015"},
                   {"DS", "3220880000"},
                   {"SD", "01"},
                   {"BC", "002"},
                   {"SC", "0015"},
                   {"AS", "1.0000"},
                   {"AD", "Київ,Хрещатик,1"},
                   {"KZ", "100"},
                   {"TX", "житлова забудова"},
                   {"CV", "02.01"},
                   {"NM", "Тестенко Тест Тестович"},
                   {"TD", "Виконавець"},
                   {"PZ", "Договір,2020-01-01,5"}});
}

// Scratch has to stay declared above Table: members are initialised in the order of their
// declaration, and Table takes its path from Scratch.
class CadastralXmlImportTest : public ::testing::Test {
protected:
    testsupport::ScratchDir Scratch;
    QString Table = Scratch.file(QStringLiteral("import.tab"));
    platform::RecordingMessageService Messages;
};

// Owner and restriction pieces added to the fixture.
const QString OwnersEnd = QStringLiteral("</Proprietors>");
// To add markup, a test replaces this closing tag by the new piece followed by the same tag. The
// addition becomes the parcel's last child and the document stays well formed.
const QString ParcelEnd = QStringLiteral("</ParcelInfo>");

// This owner has no MiddleName element. The import is expected to give "D E" for it, with no
// trailing space, joined to the owner before it by "|".
QString SecondOwner()
{
    return QStringLiteral(
        "<ProprietorInfo><Authentication><NaturalPerson><FullName><LastName>D</LastName>"
        "<FirstName>E</FirstName></FullName></NaturalPerson></Authentication></ProprietorInfo>");
}

QString Restriction(const QString& Name)
{
    return QStringLiteral(
               "<Restrictions><RestrictionInfo><RestrictionCode>01.01</RestrictionCode>"
               "<RestrictionName>%1</RestrictionName><Externals><Boundary><Lines><Line><ULID>10</ULID>"
               "</Line><Line><ULID>11</ULID></Line></Lines></Boundary></Externals></RestrictionInfo>"
               "</Restrictions>")
        .arg(Name);
}

// Boundary is put in as markup, so a caller can pass an empty element or one with lines. Both
// texts go through a single arg() call, which does not look for place markers inside the text it
// has just inserted.
QString Adjoiner(const QString& Name, const QString& Boundary)
{
    return QStringLiteral("<AdjacentUnitInfo><AdditionalInfoBlock><AdditionalInfo>%1</AdditionalInfo>"
                          "</AdditionalInfoBlock>%2</AdjacentUnitInfo>")
        .arg(Name, Boundary);
}

// The plot fixture moved Shift metres east, its parcel numbered Parcel, with two adjoining owners
// and a restriction.
QString PlotOfARun(int Shift, const QString& Parcel)
{
    QString text =
        Changed(PlotXml(), QStringLiteral("<ParcelID>0015<"), QStringLiteral("<ParcelID>%1<").arg(Parcel));
    // The two values are replaced one after the other, so Shift must not turn the first into the
    // second: with 100, 1000 would become 1100 and be moved again in the next pass. The shifts
    // used are multiples of 300; 300 gives 1300 and 1400.
    for (const char* y : {"1000", "1100"})
        text = Changed(text, QStringLiteral("<Y>%1</Y>").arg(QLatin1String(y)),
                       QStringLiteral("<Y>%1</Y>").arg(QString::fromLatin1(y).toInt() + Shift));
    const QString line = QStringLiteral("<AdjacentBoundary><Lines><Line><ULID>%1</ULID></Line></Lines>"
                                        "</AdjacentBoundary>");
    // A file built here gives four rows with all kinds on, in this order: the plot, the two
    // adjoining owners, the restriction. The tests rely on that when they count rows and pick them
    // by index.
    return Changed(text, ParcelEnd,
                   QStringLiteral("<AdjacentUnits>") +
                       Adjoiner(QStringLiteral("Сусід ") + Parcel, line.arg(10)) +
                       Adjoiner(QStringLiteral("Інший"), line.arg(11)) + QStringLiteral("</AdjacentUnits>") +
                       Restriction(QStringLiteral("Охоронна зона, ЛЕП")) + ParcelEnd);
}

// Every kind of object imported, the palette drawn from a generator of a fixed seed.
class XmlImportRunTest : public CadastralXmlImportTest {
protected:
    // Runs after the member initialisers, so the app folder made by AppMade is there for the
    // palette file. The "in" folder must exist before WritePlots writes to it. A failed ASSERT
    // here keeps the test body from running without a palette.
    void SetUp() override
    {
        QDir().mkpath(Scratch.file(QStringLiteral("in")));
        ASSERT_TRUE(testsupport::writeBytes(Scratch.file(QStringLiteral("app/palette.dat")),
                                            "# colours\n1 255\n2 65280\n3 16711680\n4 8421504\n"));
    }
    // Files plots numbered from 0001, 300 m apart.
    QStringList WritePlots(int Count)
    {
        // File and parcel numbers are padded with zeros: n = 7 gives p007.xml with parcel 0007,
        // moved 2100 m. A failed write is reported by EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        QStringList files;
        for (int n = 1; n <= Count; ++n) {
            files << Scratch.file(QStringLiteral("in/p%1.xml").arg(n, 3, 10, QLatin1Char('0')));
            EXPECT_TRUE(testsupport::writeBytes(
                files.last(),
                PlotOfARun(300 * n, QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'))).toUtf8()));
        }
        return files;
    }
    // The rows of a new table after Import ran on a plain map showing it.
    QList<GdalRow> RowsAfter(const QString& Name, const std::function<void(MapLayersHost&)>& Import)
    {
        // The generator is made anew with the same seed on every call. Two calls therefore draw
        // the same sequence of palette colours, and their styles can be compared row by row; a
        // generator shared between the calls would go on where the first one ended.
        const QString table = MakeTable(Scratch.file(Name));
        Target.Table = table;
        QRandomGenerator random(11);
        const TPaletteRandomScope palette(random);
        {
            // The block ends the lives of the layers and the map before ReadRows opens the table,
            // so the rows are read from a file the map no longer holds.
            engine::Map map;
            engine::Layer& layer = map.Layers().Add(table);
            TPlainMapLayers layers(map);
            Import(layers);
            // Taken while the layer still exists: this is the count the open map sees, to be
            // compared with the rows found in the file afterwards.
            Shown = layer.FeatureCount();
        }
        return ReadRows(table);
    }
    // Declared for its side effect: the folder is made while the fixture is constructed, ahead of
    // SetUp, which writes palette.dat into it.
    const bool AppMade = QDir().mkpath(Scratch.file(QStringLiteral("app")));
    const ValueScope<QString> App{GlobalVar.Settings.AppDir, Scratch.file(QStringLiteral("app"))};
    // Every kind of object, into the table of the run at hand.
    TExchangeImportTarget Target{QString(), {true, true, true, true, true}};
    // The row count the open layer reported at the end of the last RowsAfter call; a further call
    // overwrites it.
    int Shown = 0;
};

} // namespace

// A run writes its table at the end, in one go from its first row (60 files of five kinds count
// as 300 rows to come): the table is the one the files give one by one, row for row, values,
// points and styles (the adjoining owners' palette colours included).
TEST_F(XmlImportRunTest, ARunGivesTheTableOfItsFilesReadOneByOne)
{
    // Sixty files of four rows give 240 rows. Both passes read the same files in the same order,
    // so row i of one table belongs to row i of the other.
    const QStringList files = WritePlots(60);
    const QList<GdalRow> oneByOne = RowsAfter(QStringLiteral("one.tab"), [&](MapLayersHost& Layers) {
        for (qsizetype i = 0; i < files.size(); ++i)
            EXPECT_TRUE(ImportCadastralXmlFile(Layers, Target, files[i], i > 0)) << LastMessage.toStdString();
    });
    QStringList started;
    // The last callback answers whether the run goes on. ++steps > 0 holds on each call, so
    // nothing stops this run, and the count of 60 shows that it was asked once per file.
    int steps = 0;
    const QList<GdalRow> run = RowsAfter(QStringLiteral("run.tab"), [&](MapLayersHost& Layers) {
        EXPECT_TRUE(ImportCadastralXmlFiles(
            Layers, Target, files, true, [&](const QString& File) { started << File; },
            [&] { return ++steps > 0; }));
    });
    EXPECT_EQ(started, files);
    EXPECT_EQ(steps, 60);
    EXPECT_EQ(Shown, 60 * 4);
    // Both sizes are asserted, not just expected: the loop indexes the two lists together, and the
    // checks after it reach up to row 239.
    ASSERT_EQ(run.size(), 60 * 4);
    ASSERT_EQ(oneByOne.size(), run.size());
    // Equal styles alone would also hold if all lines had one fixed colour. More than one style
    // among the lines shows that the palette really took part in the comparison.
    QSet<QString> colours;
    for (qsizetype i = 0; i < run.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(run[i].Kind, oneByOne[i].Kind);
        EXPECT_EQ(run[i].Values, oneByOne[i].Values);
        EXPECT_EQ(run[i].Points, oneByOne[i].Points);
        EXPECT_EQ(run[i].Style, oneByOne[i].Style);
        if (run[i].Kind == QLatin1String("line"))
            colours << run[i].Style;
    }
    EXPECT_GT(colours.size(), 1) << "the adjoining owners' colours come from the palette";
    // The last file's plot, with its texts and a restriction name whose comma was turned.
    EXPECT_EQ(run[236].Values.value(QStringLiteral("SC")), QStringLiteral("0060"));
    EXPECT_EQ(run[236].Values.value(QStringLiteral("AD")), QStringLiteral("Київ,Хрещатик,1"));
    // File 60 starts at row 59 * 4 = 236. Its shift is 300 * 60 = 18000, which takes the ring's
    // first x from 1000 to 19000.
    EXPECT_EQ(run[236].Points.value(0), QPointF(19000, 5000));
    EXPECT_EQ(run[237].Values.value(QStringLiteral("NM")), QStringLiteral("Сусід 0060"));
    // Row 239 is the fourth and last row of file 60, its restriction. The comma in the name comes
    // back as U+201A, a different character that looks like it.
    EXPECT_EQ(run[239].Values.value(QStringLiteral("CV")), QString::fromUtf8("Охоронна зона\u201A ЛЕП"));
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

// Where a run ends: a broken file ends it when failures stop it and is passed over otherwise, a
// stop ends it after the file read last; the rows of the files read are written either way.
TEST_F(XmlImportRunTest, ABrokenFileOrAStopEndsTheRunWithTheRowsReadSoFar)
{
    QStringList files = WritePlots(4);
    const QString broken = Scratch.file(QStringLiteral("in/broken.xml"));
    ASSERT_TRUE(testsupport::writeBytes(broken, "<UkrainianCadastralExchangeFile><InfoPart>"));
    // The broken file becomes the third: p001, p002, broken, p003, p004. It counts as started,
    // which is why the run that ends on it expects three files started but the parcels of two.
    files.insert(2, broken);
    // Result is false as soon as a file failed, even when the run passed over it and read the
    // rest. A stop asked for by the callback is no failure and gives true.
    struct Case {
        const char* Name;
        bool StopOnFailure;
        int StopAfter; // files, 0: never
        bool Result;
        QStringList Parcels;
        int Started;
    };
    const QList<Case> cases{
        {"a broken file ends the run", true, 0, false, {"0001", "0002"}, 3},
        {"a broken file is passed over", false, 0, false, {"0001", "0002", "0003", "0004"}, 5},
        {"stopped after two files", true, 2, true, {"0001", "0002"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.Clear();
        int started = 0, steps = 0;
        // Starts as the opposite of what is expected, so the check below fails if the import did
        // not set it.
        bool result = !c.Result;
        const QList<GdalRow> rows =
            RowsAfter(QStringLiteral("%1.tab").arg(c.Name).replace(' ', '_'), [&](MapLayersHost& Layers) {
                // The step callback returns false on the call whose number equals StopAfter.
                // Counting starts at 1, so 0 is never met and the run goes to its own end.
                result = ImportCadastralXmlFiles(
                    Layers, Target, files, c.StopOnFailure, [&](const QString&) { ++started; },
                    [&] { return ++steps != c.StopAfter; });
            });
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(started, c.Started);
        // Of a file's four rows the plot is the one with SC filled; the adjoining owners and the
        // restriction leave it empty. Skipping empty values leaves one number per file, in the
        // order of reading.
        QStringList parcels;
        for (const GdalRow& r : rows)
            if (!r.Values.value(QStringLiteral("SC")).isEmpty())
                parcels << r.Values.value(QStringLiteral("SC"));
        EXPECT_EQ(parcels, c.Parcels);
        EXPECT_EQ(rows.size(), c.Parcels.size() * 4);
        // The broken file gives exactly one error, whether it ends the run or is passed over. A
        // stop gives none.
        EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Error).size(), c.Result ? 0 : 1);
    }
}

TEST_F(CadastralXmlImportTest, ThePlotFixtureGivesOneRowInUtf8AndInWindows1251)
{
    const QString utf8 = PlotXml();
    // The encoding named in the declaration is changed before the text is encoded. With UTF-8
    // still declared, the Windows-1251 bytes of the Cyrillic texts would be read by the wrong
    // rules.
    const QByteArray cp1251 = engine::Cp1251Encode(
        Changed(utf8, QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"windows-1251\"")));
    ASSERT_NE(cp1251, utf8.toUtf8());
    for (const QByteArray& bytes : {utf8.toUtf8(), cp1251}) {
        // The table is made again in each round; otherwise the second encoding would find the
        // first one's row and the count of one would not hold.
        MakeTable(Table);
        int made = 0;
        ASSERT_TRUE(ImportInto(Table, bytes, PlotsOnly(), &made));
        EXPECT_EQ(made, 1);
        const QList<GdalRow> rows = ReadRows(Table);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].Values, PlotValues());
        EXPECT_EQ(rows[0].Kind, QStringLiteral("region"));
        EXPECT_EQ(rows[0].Points, PlotRing);
        EXPECT_EQ(PenColour(rows[0].Style), QStringLiteral("#0000ff")) << rows[0].Style.toStdString();
    }
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(CadastralXmlImportTest, ChangedDocumentsGiveTheirRows)
{
    const QString plot = PlotXml();
    // V is taken by value, so the caller's map stays as it was. A change overwrites the value of
    // its key or adds the key when it is missing.
    const auto with = [](QMap<QString, QString> V, const QMap<QString, QString>& Changes) {
        for (auto it = Changes.begin(); it != Changes.end(); ++it)
            V[it.key()] = it.value();
        return V;
    };
    struct Case {
        const char* Name;
        QString Text;
        // Five switches in the order of the struct. The cases below show the fourth to be the
        // adjoining owners and the fifth the restrictions.
        TExchangeImportKinds Kinds;
        QList<QMap<QString, QString>> Rows;
    };
    // An unknown line, an unreadable area and switched-off kinds are no failures: the import still
    // returns true. Zone "-" empties SD and drops out of CADNUM: 3220880000 + 002 + 0015 gives
    // 32208800000020015. In the two-owner case the brackets around ">Тест<" keep the replacement
    // from touching longer names that begin the same way.
    const QList<Case> cases{
        {"an unknown line deletes the plot",
         Changed(plot, QStringLiteral("<Line><ULID>11</ULID>"), QStringLiteral("<Line><ULID>99</ULID>")),
         PlotsOnly(),
         {}},
        {"zone number \"-\"",
         Changed(plot, QStringLiteral("<CadastralZoneNumber>01<"), QStringLiteral("<CadastralZoneNumber>-<")),
         PlotsOnly(),
         {with(PlotValues(), {{"SD", ""}, {"CADNUM", "32208800000020015"}})}},
        {"area not a number",
         Changed(plot, QStringLiteral("<Size>1.0<"), QStringLiteral("<Size>abc<")),
         PlotsOnly(),
         {with(PlotValues(), {{"AS", "0.0000"}})}},
        {"two owners, the second without a middle name",
         Changed(Changed(Changed(Changed(plot, QStringLiteral(">Тестенко<"), QStringLiteral(">A<")),
                                 QStringLiteral(">Тест<"), QStringLiteral(">B<")),
                         QStringLiteral(">Тестович<"), QStringLiteral(">C<")),
                 OwnersEnd, SecondOwner() + OwnersEnd),
         PlotsOnly(),
         {with(PlotValues(), {{"NM", "A B C|D E"}})}},
        {"a restriction whose name holds a comma",
         Changed(plot, ParcelEnd, Restriction(QStringLiteral("а, б")) + ParcelEnd),
         {false, false, false, false, true},
         {Fields({{"KZ", "01.01"}, {"CV", QStringLiteral("а\u201A б")}})}},
        {"all kinds off", plot, {false, false, false, false, false}, {}},
        {"an adjoining owner whose boundary has no lines is left out, the next one read",
         Changed(plot, ParcelEnd,
                 QStringLiteral("<AdjacentUnits>") +
                     Adjoiner(QStringLiteral("Перший"), QStringLiteral("<AdjacentBoundary/>")) +
                     Adjoiner(QStringLiteral("Другий"),
                              QStringLiteral("<AdjacentBoundary><Lines><Line><ULID>10</ULID></Line></Lines>"
                                             "</AdjacentBoundary>")) +
                     QStringLiteral("</AdjacentUnits>") + ParcelEnd),
         {false, false, false, true, false},
         {Fields({{"NM", "Другий"}})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeTable(Table);
        ASSERT_TRUE(ImportInto(Table, c.Text.toUtf8(), c.Kinds));
        const QList<GdalRow> rows = ReadRows(Table);
        // The sizes must agree before the loop indexes c.Rows by the table's rows. For a case
        // without rows this is the whole check.
        ASSERT_EQ(rows.size(), c.Rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].Values, c.Rows[i]);
    }
}

TEST_F(CadastralXmlImportTest, AnAdjoiningOwnersLineWalksBackwardsFromItsFP)
{
    const QString text = Changed(
        PlotXml(), ParcelEnd,
        QStringLiteral("<AdjacentUnits>") +
            Adjoiner(QStringLiteral("Сусід"),
                     QStringLiteral("<AdjacentBoundary><Lines><Line><ULID>10</ULID><FP>3</FP></Line></Lines>"
                                    "</AdjacentBoundary>")) +
            QStringLiteral("</AdjacentUnits>") + ParcelEnd);
    MakeTable(Table);
    // Just the fourth switch is on, so the plot itself makes no row and the single row is the
    // adjoining owner's.
    ASSERT_TRUE(ImportInto(Table, text.toUtf8(), {false, false, false, true, false}));
    const QList<GdalRow> rows = ReadRows(Table);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].Kind, QStringLiteral("line"));
    // FP names the line's last point: it is walked backwards.
    EXPECT_EQ(rows[0].Points, (QList<QPointF>{{1100, 5100}, {1000, 5100}, {1000, 5000}}));
}

TEST_F(CadastralXmlImportTest, ATableWithoutTDGetsEveryOtherValue)
{
    engine::Fields fields;
    // The standard fields, copied without TD. Items are counted from 1, hence the loop up to and
    // including Count().
    const engine::Fields all = ExchangeImportFields(25);
    for (int i = 1; i <= all.Count(); ++i)
        if (all.Item(i).Name() != QLatin1String("TD"))
            fields.AddStringField(all.Item(i).Name(), all.Item(i).Width());
    MakeTable(Table, fields);
    ASSERT_TRUE(ImportInto(Table, PlotXml().toUtf8(), PlotsOnly()));
    const QList<GdalRow> rows = ReadRows(Table);
    ASSERT_EQ(rows.size(), 1);
    // The key is removed, not set to an empty text: QMap compares keys as well as values, and a
    // row read from this table has no TD at all.
    QMap<QString, QString> expected = PlotValues();
    expected.remove(QStringLiteral("TD"));
    EXPECT_EQ(rows[0].Values, expected);
}

TEST_F(CadastralXmlImportTest, EntityDeclarationsAreRefusedBeforeAnyExpansion)
{
    // A file with known text, named by the second document as an external entity. It really
    // exists, so a refusal cannot come from a missing file.
    const QString secret = Scratch.file(QStringLiteral("secret.txt"));
    ASSERT_TRUE(testsupport::writeBytes(secret, "geheim"));
    QString laughs = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n");
    // Each entity holds ten references to the one before: lol1 is ten times "lol", lol2 ten times
    // lol1. Fully expanded, lol9 would be 10^9 copies, about 3 * 10^9 characters, from a document
    // of a few hundred bytes. For i = 1 the number is left empty, so that it refers to lol.
    for (int i = 1; i <= 9; ++i)
        laughs +=
            QStringLiteral("<!ENTITY lol%1 \"%2\">\n")
                .arg(i)
                .arg(QStringLiteral("&lol%1;").arg(i == 1 ? QString() : QString::number(i - 1)).repeated(10));
    laughs += QStringLiteral("]>\n<lolz>&lol9;</lolz>\n");
    const QString external =
        QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY xxe SYSTEM \"file://%1\">]>"
                       "<a><InfoPart>&xxe;</InfoPart></a>")
            .arg(secret);
    // ru_maxrss is the peak memory of the process, counted in kilobytes on Linux. The difference
    // around the two loads may not reach 64 * 1024, that is 64 MB, far below what expanding lol9
    // would take.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    // Both documents must end the same way: a false result, the message about declarations, and no
    // root element left behind.
    for (const QString& text : {laughs, external}) {
        TXmlDocument doc;
        EXPECT_FALSE(doc.LoadFromBytes(text.toUtf8()));
        EXPECT_EQ(doc.Error(), QStringLiteral("Объявления сущностей в DTD не допускаются."));
        EXPECT_EQ(doc.DocumentElement(), nullptr);
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes";

    // A DOCTYPE that declares no entity is an ordinary document.
    const QString plain = Changed(PlotXml(), QStringLiteral("<UkrainianCadastralExchangeFile>"),
                                  QStringLiteral("<!DOCTYPE UkrainianCadastralExchangeFile>\n"
                                                 "<UkrainianCadastralExchangeFile>"));
    // The declaration above names the root element but holds no entity, so the plot must come
    // through as from the plain fixture.
    MakeTable(Table);
    ASSERT_TRUE(ImportInto(Table, plain.toUtf8(), PlotsOnly()));
    EXPECT_EQ(ReadRows(Table).size(), 1);
}
