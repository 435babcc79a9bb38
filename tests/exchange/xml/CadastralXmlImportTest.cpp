// The cadastral XML import into a real exchange import table, read back through GDAL: the plot
// fixture in UTF-8 and in Windows-1251, a table of changed documents, the other kinds of objects,
// and documents whose DTD declares entities.
#include "XmlTestSupport.h"

#include "platform/RecordingMessageService.h"

#include <sys/resource.h>

using namespace in4test;
using namespace xmltest;

namespace {

const QList<QPointF> PlotRing{{1000, 5000}, {1000, 5100}, {1100, 5100}, {1100, 5000}, {1000, 5000}};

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

class CadastralXmlImportTest : public ::testing::Test {
protected:
    testsupport::ScratchDir Scratch;
    QString Table = Scratch.file(QStringLiteral("import.tab"));
    platform::RecordingMessageService Messages;
};

// Owner and restriction pieces added to the fixture.
const QString OwnersEnd = QStringLiteral("</Proprietors>");
const QString ParcelEnd = QStringLiteral("</ParcelInfo>");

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

QString Adjoiner(const QString& Name, const QString& Boundary)
{
    return QStringLiteral("<AdjacentUnitInfo><AdditionalInfoBlock><AdditionalInfo>%1</AdditionalInfo>"
                          "</AdditionalInfoBlock>%2</AdjacentUnitInfo>")
        .arg(Name, Boundary);
}

} // namespace

TEST_F(CadastralXmlImportTest, ThePlotFixtureGivesOneRowInUtf8AndInWindows1251)
{
    const QString utf8 = PlotXml();
    const QByteArray cp1251 = engine::Cp1251Encode(
        Changed(utf8, QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"windows-1251\"")));
    ASSERT_NE(cp1251, utf8.toUtf8());
    for (const QByteArray& bytes : {utf8.toUtf8(), cp1251}) {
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
    const auto with = [](QMap<QString, QString> V, const QMap<QString, QString>& Changes) {
        for (auto it = Changes.begin(); it != Changes.end(); ++it)
            V[it.key()] = it.value();
        return V;
    };
    struct Case {
        const char* Name;
        QString Text;
        TXmlImportKinds Kinds;
        QList<QMap<QString, QString>> Rows;
    };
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
    const engine::Fields all = ExchangeImportFields(25);
    for (int i = 1; i <= all.Count(); ++i)
        if (all.Item(i).Name() != QLatin1String("TD"))
            fields.AddStringField(all.Item(i).Name(), all.Item(i).Width());
    MakeTable(Table, fields);
    ASSERT_TRUE(ImportInto(Table, PlotXml().toUtf8(), PlotsOnly()));
    const QList<GdalRow> rows = ReadRows(Table);
    ASSERT_EQ(rows.size(), 1);
    QMap<QString, QString> expected = PlotValues();
    expected.remove(QStringLiteral("TD"));
    EXPECT_EQ(rows[0].Values, expected);
}

TEST_F(CadastralXmlImportTest, EntityDeclarationsAreRefusedBeforeAnyExpansion)
{
    const QString secret = Scratch.file(QStringLiteral("secret.txt"));
    ASSERT_TRUE(testsupport::writeBytes(secret, "geheim"));
    QString laughs = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n");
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
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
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
    MakeTable(Table);
    ASSERT_TRUE(ImportInto(Table, plain.toUtf8(), PlotsOnly()));
    EXPECT_EQ(ReadRows(Table).size(), 1);
}
