// Id fields read as numbers or "0", searches by lists of numbers with the numbers bound, never
// pasted, and the children of a catalogue object.
#include "cadastre/CatalogueQueries.h"
#include "CatalogueTestSupport.h"
#include "app/MainMapTestUtil.h"
#include "core/tables/TableFiles.h"
#include "engine/Dataset.h"
#include "engine/Features.h"
#include "engine/Fields.h"
#include "engine/Layer.h"

using namespace cadastretest;
using namespace mainmaptest;

namespace {

// Runs the catalogue query functions against real table files opened in a map window. SetUp
// prepares a folder under the cache, and each test then fills tables there, through Table or the
// catalogue creation call, before querying them. Ids turns a found collection into texts, so
// expectations compare both the ids and their order. Members are built in declaration order and
// destroyed in reverse: Window takes the address of Main, so Main has to stay declared above it.
class CatalogueQueriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(GlobalVar.Settings.CacheDir);
        Folder = Cache.Dir.file(QStringLiteral("tables"));
        // The table files are created inside this folder, so it has to exist before a test body
        // runs; mkpath also succeeds when the folder is already there.
        QDir().mkpath(Folder);
    }
    // A table of squares, one per row of values, opened in the window.
    TMapXLayer* Table(const QString& Title, const engine::Fields& Fields, const QList<QList<QVariant>>& Rows)
    {
        // Title becomes the file name, so two tables made in one test need different titles.
        const QString path = Folder + QLatin1Char('/') + Title + QStringLiteral(".tab");
        EXPECT_TRUE(CreateTabFile(path, DefaultProjection, Fields, false)) << LastMessage.toStdString();
        TMapXLayer* record = nullptr;
        EXPECT_TRUE(Window.OpenTableLayer(path, false, record, false));
        // EXPECT_TRUE records a failure but carries on, and ASSERT macros cannot be used in a
        // function that returns a value, hence the explicit exit. It comes before BeginUpdate, so
        // no update is left open; callers check for null.
        if (!record)
            return nullptr;
        Window.BeginUpdate();
        double x = 0;
        for (const QList<QVariant>& row : Rows) {
            const engine::Feature f = record->Layer->AddFeature(Square(Window.Map(), x, 0, 5, 0xFF));
            // The row is tied to its square by the key of the feature AddFeature returned, so the
            // object must be added first.
            record->Layer->WriteRowData(f.FeatureKey(), row);
            x += 10;
        }
        Window.EndUpdate();
        return record;
    }
    // The ids of Found as Field gives them.
    static QStringList Ids(TMapXLayer& Layer, const engine::Features& Found, const QString& Field)
    {
        QStringList ids;
        // Features counts from 1, so the last valid index is Count() itself.
        for (int i = 1; i <= Found.Count(); ++i)
            ids << Layer.GetDataset()->Value(Found.Item(i), Field);
        return ids;
    }

    CacheScope Cache;
    CadastreScope Scope;
    platform::RecordingMessageService Messages;
    MainStandIn Main;
    TFormMainMap Window{&Main};
    QString Folder;
};

} // namespace

TEST_F(CatalogueQueriesTest, IdFieldsReadAsIntegerTextsOrZero)
{
    engine::Fields fields;
    // A text field, because an integer field could not hold inputs such as "12a" or "-".
    fields.AddStringField(QStringLiteral("obj_id"), 20);
    const struct {
        const char* Stored;
        const char* Read;
    } cases[] = {{"12", "12"}, {"-3", "-3"}, {"12a", "0"}, {"", "0"}, {"-", "0"}, {"1 OR 1", "0"}};
    QList<QList<QVariant>> rows;
    for (const auto& c : cases)
        rows << QList<QVariant>{QString::fromLatin1(c.Stored)};
    TMapXLayer* layer = Table(QStringLiteral("ids"), fields, rows);
    ASSERT_NE(layer, nullptr);
    const engine::Features all = layer->Layer->AllFeatures();
    // Guards the loop below, which pairs object i + 1 with cases[i] and relies on objects coming
    // back in the order they were added.
    ASSERT_EQ(all.Count(), int(std::size(cases)));
    for (int i = 0; i < all.Count(); ++i) {
        SCOPED_TRACE(cases[i].Stored);
        // The "x" is a marker: if the call left value untouched, the comparison would fail instead
        // of passing on an old result.
        QString value = QStringLiteral("x");
        ReadFeatureIdField(*layer, all.Item(i + 1), value, QStringLiteral("obj_id"));
        EXPECT_EQ(value, QString::fromLatin1(cases[i].Read));
        // A field the table does not have.
        value = QStringLiteral("x");
        ReadFeatureIdField(*layer, all.Item(i + 1), value, QStringLiteral("parent_id"));
        EXPECT_EQ(value, QStringLiteral("0"));
    }
}

TEST_F(CatalogueQueriesTest, ListsOfNumbersFindTheirRowsAndNothingElse)
{
    engine::Fields fields;
    fields.AddIntegerField(QStringLiteral("obj_id"));
    TMapXLayer* layer = Table(QStringLiteral("plots"), fields, {{11}, {15}, {12}});
    ASSERT_NE(layer, nullptr);

    TIdCondition condition;
    BuildOrCondition({QStringLiteral("12"), QStringLiteral("15")}, QStringLiteral("obj_id"), condition);
    EXPECT_EQ(condition.Text, QStringLiteral("obj_id=12 OR obj_id=15"));
    // The ids come back in table order, not list order: the rows are 11, 15, 12 and the list is
    // 12, 15, so the result is 15, 12.
    EXPECT_EQ(Ids(*layer, SearchIdCondition(*layer, condition), QStringLiteral("obj_id")),
              QStringList({QStringLiteral("15"), QStringLiteral("12")}));

    // An empty list leaves the condition as it was; a later list is joined with OR.
    const TIdCondition before = condition;
    BuildOrCondition({}, QStringLiteral("obj_id"), condition);
    EXPECT_EQ(condition.Condition, before.Condition);
    EXPECT_EQ(condition.Text, before.Text);
    BuildOrCondition({QStringLiteral("11")}, QStringLiteral("obj_id"), condition);
    EXPECT_EQ(condition.Text, QStringLiteral("obj_id=12 OR obj_id=15 OR obj_id=11"));
    EXPECT_EQ(SearchIdCondition(*layer, condition).Count(), 3);

    // A value that is not a number never reaches the condition.
    TIdCondition hostile;
    BuildOrCondition({QStringLiteral("12"), QStringLiteral("1 OR obj_id<>0")}, QStringLiteral("obj_id"),
                     hostile);
    EXPECT_EQ(hostile.Text, QStringLiteral("obj_id=12"));
    // Had the second text become part of the search, obj_id<>0 would have matched all three rows;
    // a single 12 shows it was dropped while the valid number beside it was kept.
    EXPECT_EQ(Ids(*layer, SearchIdCondition(*layer, hostile), QStringLiteral("obj_id")),
              QStringList{QStringLiteral("12")});

    QString joined;
    JoinIds({QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("8")}, joined);
    EXPECT_EQ(joined, QStringLiteral("3,5,8"));
}

TEST_F(CatalogueQueriesTest, ChildrenAreTheObjectsNamingTheParentsNumber)
{
    ASSERT_TRUE(CreateCatalogueTables(nullptr, Folder, DefaultProjection));
    TMapXLayer* cadastre = nullptr;
    ASSERT_TRUE(Window.OpenCatalogue(Folder + QStringLiteral("/cadastre.tab"), false, cadastre));
    // These tables are looked up by name, not opened here: opening the cadastre table has to bring
    // them into the window as well.
    TMapXLayer* plots = Window.FindRecord(QStringLiteral("dilanka_cdb"));
    TMapXLayer* uses = Window.FindRecord(QStringLiteral("ugodie_cdb"));
    TMapXLayer* quarters = Window.FindRecord(QStringLiteral("kvartal_cdb"));
    ASSERT_TRUE(plots && uses && quarters);
    Window.BeginUpdate();
    // Plots 1 and 2; land uses 3 and 5 of plot 2, 4 of plot 1.
    QList<engine::Feature> plot;
    for (int id : {1, 2}) {
        const engine::Feature f = plots->Layer->AddFeature(Square(Window.Map(), 100 * id, 0, 50, 0xFF));
        plots->Layer->WriteRowData(f.FeatureKey(), {0, id, 0, 0});
        plot << f;
    }
    for (const auto& [id, parent] : QList<QPair<int, int>>{{3, 2}, {4, 1}, {5, 2}}) {
        const engine::Feature f = uses->Layer->AddFeature(Square(Window.Map(), 10 * id, 0, 5, 0xFF));
        // Values go by position: the second is the object's own number, the third the parent's
        // number that the child search matches. The row of parent 1 lies between the two of parent
        // 2, so the search has to skip it.
        uses->Layer->WriteRowData(f.FeatureKey(), {0, id, parent});
    }
    Window.EndUpdate();

    engine::Features found;
    // The list counts from 0 while plot numbers start at 1, so at(1) is plot 2.
    FindChildObjects(plot.at(1), *plots->GetDataset(), found, *uses);
    EXPECT_EQ(Ids(*uses, found, QStringLiteral("obj_id")),
              QStringList({QStringLiteral("3"), QStringLiteral("5")}));
    // The same collection is passed again; getting only 4, not 3, 5, 4, shows that earlier results
    // are replaced.
    FindChildObjects(plot.at(0), *plots->GetDataset(), found, *uses);
    EXPECT_EQ(Ids(*uses, found, QStringLiteral("obj_id")), QStringList{QStringLiteral("4")});
    // A failing search (the child table has no parent_id) gives an empty collection.
    FindChildObjects(plot.at(1), *plots->GetDataset(), found, *cadastre);
    // The collection still held land use 4 from the previous search, so zero means it was emptied,
    // not merely left alone.
    EXPECT_EQ(found.Count(), 0);
    EXPECT_TRUE(Messages.Shown.isEmpty());
}
