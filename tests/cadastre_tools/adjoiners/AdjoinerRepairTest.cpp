// "Исправление смежников" from the main menu of a real main window on a real catalogue: owners stored
// by the store step, then damaged row by row, repaired, and read back through GDAL (bytes, for an
// owner that needs nothing).
#include "AdjoinerTestSupport.h"

#include "cadastre/CadastreSettings.h"
#include "engine/Selection.h"

#include <QAction>
#include <QFile>
#include <QMenuBar>

using namespace adjoinertest;
using platform::MessageKind;

class AdjoinerRepairTest : public AdjoinerWindowTest {
protected:
    void SetUp() override
    {
        AdjoinerWindowTest::SetUp();
        AdjoinBorderUseDirection = false;
    }
    // An owner stored along the plot's bottom side and beyond: (0,0), (10,0), (20,0), no leaders,
    // the strip on the left, 1 m wide. Its obj_id is 11, 12, ... in storing order.
    void StoreOwner()
    {
        Stretch({{0, 0}, {10, 0}, {20, 0}});
        W->CreateAdjoiner(moAdjoinerStore);
        ASSERT_TRUE(Messages.Shown.isEmpty());
    }
    TMapXLayer& Adjoiners() const { return *Layer("smezhiniki_cdb"); }
    // The rows of kind Rel (all of them) of the adjoiner table.
    QList<int> KeysOf(const char* Rel) const
    {
        QList<int> keys;
        const engine::Dataset& data = *Adjoiners().GetDataset();
        for (const engine::Feature& f : Adjoiners().Layer->AllFeatures())
            if (data.Value(f, QStringLiteral("parent_rel")).trimmed() == QLatin1String(Rel))
                keys << f.FeatureKey();
        return keys;
    }
    void SetValue(int Key, const char* Field, const QVariant& Value)
    {
        engine::Feature row = Adjoiners().Layer->GetFeatureByID(Key);
        engine::RowValues values = Adjoiners().GetDataset()->RowValues(row);
        values.Item(QString::fromLatin1(Field)).SetValue(Value);
        TMapUpdateGuard update(*W);
        row.Update(values);
    }
    void Delete(const QList<int>& Keys)
    {
        TMapUpdateGuard update(*W);
        for (int key : Keys)
            Adjoiners().Layer->DeleteFeature(key);
    }
    // Selects the rows Keys of the adjoiner table and runs the repair from its menu item, answering
    // the administrator question with OK.
    void Repair(const QList<int>& Keys)
    {
        engine::Features rows;
        for (int key : Keys)
            rows.Add(Adjoiners().Layer->GetFeatureByID(key));
        Adjoiners().Layer->Selection().Replace(rows);
        Messages.Clear();
        Messages.Answer(platform::MessageButton::Ok);
        QAction* item = Form->menuBar()->findChild<QAction*>(QStringLiteral("N41"));
        ASSERT_NE(item, nullptr);
        item->trigger();
    }
    QByteArray TableBytes() const
    {
        QByteArray bytes;
        for (const char* ext : {".tab", ".dat", ".map", ".id"}) {
            QFile f(QFileInfo(Adjoiners().Layer->FileSpec()).path() + QLatin1Char('/') +
                    QFileInfo(Adjoiners().Layer->FileSpec()).completeBaseName() + QLatin1String(ext));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
            bytes += f.readAll();
        }
        return bytes;
    }
};

// An owner with every row, leaders included, and numbered nodes.
TEST_F(AdjoinerRepairTest, ACompleteOwnerIsLeftUnchanged)
{
    AdjoinBorderUseDirection = true;
    Stretch({{0, -3}, {0, 0}, {3, 0}});
    W->CreateAdjoiner(moAdjoinerStore);
    ASSERT_EQ(Rows().size(), 7);
    const QByteArray before = TableBytes();
    Repair({KeysOf("brd").first()});
    EXPECT_EQ(Texts(MessageKind::Information), QStringList{QStringLiteral("закончено")});
    EXPECT_TRUE(Texts(MessageKind::Warning).isEmpty());
    EXPECT_TRUE(Texts(MessageKind::Error).isEmpty());
    EXPECT_EQ(TableBytes(), before);
}

// The letters, the name and both leaders made again from the strip: hidden points at the height
// beyond the strip edge's ends and beside its second point, leaders along its first and last sides.
TEST_F(AdjoinerRepairTest, MissingRowsAreMadeFromTheStrip)
{
    StoreOwner();
    Delete(KeysOf("le1") + KeysOf("le2") + KeysOf("nam"));
    Repair({KeysOf("brd").first()});
    EXPECT_EQ(Texts(MessageKind::Information), QStringList{QStringLiteral("закончено")});
    const QList<StoredRow> rows = Rows();
    ASSERT_EQ(Kinds(rows), QStringList({"brd", "pts", "pts", "pts", "le1", "le2", "nam", "lin", "lin"}));
    for (const StoredRow& row : rows.mid(4)) {
        SCOPED_TRACE(row["parent_rel"].toStdString());
        EXPECT_EQ(row["obj_id"], QStringLiteral("11"));
        EXPECT_EQ(row["parent_id"], QStringLiteral("5"));
        EXPECT_EQ(row["name"], QStringLiteral("Петренко П.П."));
        EXPECT_EQ(row["L_1"], QStringLiteral("А"));
        EXPECT_EQ(row["L_2"], QStringLiteral("Б"));
        EXPECT_EQ(row["fio"], QString());
    }
    EXPECT_EQ(rows[4].Geometry, QStringLiteral("point"));
    EXPECT_EQ(rows[4].Points, Polyline{QPointF(-1, 0)});
    EXPECT_EQ(rows[5].Geometry, QStringLiteral("point"));
    EXPECT_EQ(rows[5].Points, Polyline{QPointF(21, 0)});
    EXPECT_EQ(rows[6].Geometry, QStringLiteral("point"));
    EXPECT_EQ(rows[6].Points, Polyline{QPointF(10, 1)});
    EXPECT_EQ(rows[7].Points, Polyline({{0, 0}, {10, 0}}));
    EXPECT_EQ(rows[8].Points, Polyline({{20, 0}, {10, 0}}));
}

TEST_F(AdjoinerRepairTest, LetBecomesTheFirstLetterAndOneLeaderIsEnough)
{
    AdjoinBorderUseDirection = true;
    Stretch({{0, -3}, {0, 0}, {3, 0}});
    W->CreateAdjoiner(moAdjoinerStore);
    SetValue(KeysOf("le1").first(), "parent_rel", QStringLiteral("let"));
    Delete({KeysOf("lin").last()});
    const int before = int(Rows().size());
    Repair({KeysOf("pts").first()});
    EXPECT_EQ(Texts(MessageKind::Information), QStringList{QStringLiteral("закончено")});
    const QList<StoredRow> rows = Rows();
    EXPECT_EQ(int(rows.size()), before);
    EXPECT_EQ(Kinds(rows), QStringList({"brd", "lin", "le1", "le2", "nam", "pts"}));
    // The renamed row is the first letter's text, where it was.
    EXPECT_EQ(rows[2].Geometry, QStringLiteral("text"));
    EXPECT_EQ(rows[2].Points, Polyline{QPointF(0, -7)});
}

// Node numbers come from the boundary point with the same coordinate texts; an owner without a strip
// still gets its renaming and numbering, and nothing else.
TEST_F(AdjoinerRepairTest, NodesAreNumberedByEqualCoordinateTexts)
{
    const auto point = [this](double X, double Y) {
        return W->Map().FeatureFactory().CreateSymbol(engine::Point(X, Y), CadastreParams.InvisibleStyle);
    };
    AddRow("tohki_cdb", point(10, 0),
           {{"parent_id", 5}, {"parent_node", "1_7"}, {"pt_x", "10.0"}, {"pt_y", "0.00"}});
    AddRow("tohki_cdb", point(10, 0),
           {{"parent_id", 6}, {"parent_node", "1_9"}, {"pt_x", "10.00"}, {"pt_y", "0.00"}});
    AddRow("tohki_cdb", point(10, 0),
           {{"parent_id", 5}, {"parent_node", "1_4"}, {"pt_x", "10.00"}, {"pt_y", "0.00"}});
    const QMap<QString, QVariant> owner = {
        {"obj_id", 30}, {"parent_id", 5}, {"name", "Сосед"}, {"L_1", "В"}, {"L_2", "Г"}};
    auto row = [&](const char* Rel, const char* X, const char* Node) {
        QMap<QString, QVariant> values = owner;
        values.insert(QStringLiteral("parent_rel"), QString::fromLatin1(Rel));
        values.insert(QStringLiteral("pt_x"), QString::fromLatin1(X));
        values.insert(QStringLiteral("pt_y"), QStringLiteral("0.00"));
        values.insert(QStringLiteral("parent_node"), QString::fromLatin1(Node));
        return AddRow("smezhiniki_cdb", point(10, 0), values);
    };
    row("let", "", " ");
    row("pts", "10.00", " ");
    row("pts", "20.00", " ");
    Repair({1});
    EXPECT_EQ(Texts(MessageKind::Information), QStringList{QStringLiteral("закончено")});
    EXPECT_TRUE(Texts(MessageKind::Warning).isEmpty()) << Texts(MessageKind::Warning).join("|").toStdString();
    const QList<StoredRow> rows = Rows();
    ASSERT_EQ(Kinds(rows), QStringList({"le1", "pts", "pts"}));
    EXPECT_EQ(rows[1]["parent_node"], QStringLiteral("1_4"));
    EXPECT_EQ(rows[2]["parent_node"], QString());
}

// Without "tohki_cdb" in the window the numbering waits for it, with one warning for the whole run;
// the renaming still runs.
TEST_F(AdjoinerRepairTest, WithoutTheNodeTableTheNumberingIsSkippedOnce)
{
    W->CloseLayers({QStringLiteral("tohki_cdb")}, true);
    ASSERT_EQ(Layer("tohki_cdb"), nullptr);
    const auto point = [this] { return W->Map().FeatureFactory().CreateSymbol(engine::Point(10, 0)); };
    for (int id : {30, 31})
        for (const char* rel : {"let", "pts"})
            AddRow("smezhiniki_cdb", point(),
                   {{"obj_id", id},
                    {"parent_id", 5},
                    {"parent_rel", rel},
                    {"parent_node", " "},
                    {"pt_x", "10.00"}});
    Repair({1, 3});
    EXPECT_EQ(Texts(MessageKind::Warning), QStringList{QStringLiteral("Слой: \"tohki_cdb\" не загружен.")});
    EXPECT_EQ(Texts(MessageKind::Information), QStringList{QStringLiteral("закончено")});
    EXPECT_EQ(Kinds(Rows()), QStringList({"le1", "pts", "le1", "pts"}));
}

TEST_F(AdjoinerRepairTest, RefusalsAndTheAdministratorQuestion)
{
    StoreOwner();
    const engine::Feature drawn = AddRow("smezhiniki_cdb", Region({{30, 0}, {30, 5}, {35, 5}}), {});
    const QByteArray before = TableBytes();
    const QString question =
        QStringLiteral("Утилита предназначена для администратора. Продолжить выполнение?");
    const struct {
        const char* Name;
        platform::MessageButton Answer;
        const char* Table; // the selection's table, none when null
        int Key;
        bool ReadOnly;
        QStringList Warnings;
    } cases[] = {
        {"cancelled", platform::MessageButton::Cancel, "smezhiniki_cdb", 1, false, {}},
        {"nothing selected",
         platform::MessageButton::Ok,
         nullptr,
         0,
         false,
         {QStringLiteral("Выделите смежника(ов) из кадастрового каталога.")}},
        {"a plot",
         platform::MessageButton::Ok,
         "dilanka_cdb",
         1,
         false,
         {QStringLiteral("Выделите смежника(ов) на слое \"smezhiniki_cdb\".")}},
        {"read-only",
         platform::MessageButton::Ok,
         "smezhiniki_cdb",
         1,
         true,
         {QStringLiteral("Слой \"smezhiniki_cdb\" открыт для чтения.")}},
        {"no catalogue owner",
         platform::MessageButton::Ok,
         "smezhiniki_cdb",
         drawn.FeatureKey(),
         false,
         {QStringLiteral("Некоторые объекты из выделенных не являются кадастровыми."),
          QStringLiteral("Среди выделенных нет правильных кадастровых участков.")}},
    };
    QAction* item = Form->menuBar()->findChild<QAction*>(QStringLiteral("N41"));
    ASSERT_NE(item, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const char* table : {"smezhiniki_cdb", "dilanka_cdb"})
            Layer(table)->Layer->Selection().ClearSelection();
        if (c.Table)
            Layer(c.Table)->Layer->Selection().Replace(Layer(c.Table)->Layer->GetFeatureByID(c.Key));
        Adjoiners().ReadOnly = c.ReadOnly;
        Messages.Clear();
        Messages.Answer(c.Answer);
        item->trigger();
        EXPECT_EQ(Texts(MessageKind::Question), QStringList{question});
        EXPECT_EQ(Texts(MessageKind::Warning), c.Warnings);
        EXPECT_TRUE(Texts(MessageKind::Information).isEmpty());
    }
    Adjoiners().ReadOnly = false;
    EXPECT_EQ(TableBytes(), before);
}
