// The keeper of catalogue changes: writes, deletes and adds over several tables, failed at every
// position by the write probe, put back so that every table reads back through GDAL as before;
// run to the end, the changes reach the files.
#include "cadastre/CatalogueRowKeeper.h"
#include "CatalogueScenario.h"
#include "engine/Features.h"
#include "engine/MapEngineError.h"

using namespace cadastretest;

namespace {

class CatalogueRowKeeperTest : public CatalogueScenarioTest {
protected:
    // The stored object of Table whose Field is Value (the first one).
    engine::Feature Find(const QString& Table, const QString& Field, const QString& Value) const
    {
        TMapXLayer* record = Layer(Table);
        for (const engine::Feature& f : record->Layer->AllFeatures())
            if (record->GetDataset()->Value(f, Field).trimmed() == Value)
                return f;
        ADD_FAILURE() << "no " << Field.toStdString() << "=" << Value.toStdString() << " in "
                      << Table.toStdString();
        return engine::Feature();
    }
    QList<engine::Feature> FindAll(const QString& Table, const QString& Field, const QString& Value) const
    {
        TMapXLayer* record = Layer(Table);
        QList<engine::Feature> found;
        for (const engine::Feature& f : record->Layer->AllFeatures())
            if (record->GetDataset()->Value(f, Field).trimmed() == Value)
                found << f;
        return found;
    }
    QMap<QString, int> Counts() const
    {
        QMap<QString, int> counts;
        for (const QString& t : CatalogueTableNames())
            counts.insert(t, Layer(t)->Layer->FeatureCount());
        return counts;
    }

    // A run over five tables that mixes every kind of change and every order of them on one row.
    void Run(CatalogueRowKeeper& Keeper)
    {
        // Written, then deleted: comes back as before the write.
        engine::Feature landUse =
            Find(QStringLiteral("ugodie_cdb"), QStringLiteral("obj_id"), QStringLiteral("3"));
        landUse.Parts().Item(1).SetXY(1, 12, 12);
        const engine::RowValues area =
            RowOf(QStringLiteral("ugodie_cdb"), {{"obj_id", 3}, {"parent_id", 2}, {"obj_sq", "1.0000"}});
        Keeper.Write(landUse, &area);
        Keeper.Delete(landUse);
        // Texts and symbols deleted.
        for (const engine::Feature& point :
             FindAll(QStringLiteral("tohki_cdb"), QStringLiteral("parent_id"), QStringLiteral("5")))
            Keeper.Delete(point);
        Keeper.Delete(Find(QStringLiteral("uzly_cdb"), QStringLiteral("parent_id"), QStringLiteral("2")));
        // Added, then written.
        const engine::RowValues fresh =
            RowOf(QStringLiteral("ugodie_cdb"), {{"obj_id", 11}, {"parent_id", 2}, {"code_6zem", "003.01"}});
        engine::Feature added = Keeper.Add(*Layer(QStringLiteral("ugodie_cdb"))->Layer,
                                           Region({{10, 10}, {10, 20}, {20, 20}}), &fresh);
        const engine::RowValues changed =
            RowOf(QStringLiteral("ugodie_cdb"), {{"obj_id", 11}, {"parent_id", 2}, {"code_6zem", "004.01"}});
        Keeper.Write(added, &changed);
        // Added, then deleted.
        const engine::Feature gone =
            Keeper.Add(*Layer(QStringLiteral("dliny_cdb"))->Layer, Text({5, 5}, QStringLiteral("9.99")));
        Keeper.Delete(gone);
        // Written only; added without values.
        engine::Feature quarter =
            Find(QStringLiteral("kvartal_cdb"), QStringLiteral("obj_id"), QStringLiteral("1"));
        const engine::RowValues info =
            RowOf(QStringLiteral("kvartal_cdb"), {{"obj_id", 1}, {"info", "новый"}});
        Keeper.Write(quarter, &info);
        Keeper.Add(*Layer(QStringLiteral("dliny_cdb"))->Layer, Text({6, 6}, QStringLiteral("1.23")));
    }
};

} // namespace

TEST_F(CatalogueRowKeeperTest, FailureAtAnyChangePutsEveryTableBack)
{
    Scenario();
    const QMap<QString, QStringList> before = All();
    const QMap<QString, int> counts = Counts();
    // 2 + 4 + 1 + 2 + 2 + 2 changes.
    const int changes = 13;
    for (int failAt = 1; failAt <= changes; ++failAt) {
        SCOPED_TRACE(failAt);
        int seen = 0;
        CatalogueRowKeeper keeper(Window->Map());
        bool failed = false;
        try {
            CatalogueWriteProbeScope probe([&](const engine::Feature&) {
                if (++seen == failAt)
                    throw engine::MapEngineError(QStringLiteral("Диск переполнен"));
            });
            Run(keeper);
        } catch (const engine::MapEngineError&) {
            failed = true;
        }
        ASSERT_TRUE(failed);
        EXPECT_EQ(keeper.WriteCount(), failAt);
        QString message;
        EXPECT_TRUE(keeper.PutBack(message)) << message.toStdString();
        EXPECT_EQ(Counts(), counts);
        const QMap<QString, QStringList> after = All();
        for (const QString& table : CatalogueTableNames())
            ASSERT_EQ(after[table].join('\n').toStdString(), before[table].join('\n').toStdString())
                << table.toStdString();
    }
}

TEST_F(CatalogueRowKeeperTest, FinishedRunReachesTheFiles)
{
    Scenario();
    const QMap<QString, QStringList> before = All();
    CatalogueRowKeeper keeper(Window->Map());
    Run(keeper);
    EXPECT_EQ(keeper.WriteCount(), 13);
    keeper.Finish();
    // A put back after Finish has nothing left to undo.
    QString message;
    EXPECT_TRUE(keeper.PutBack(message));

    EXPECT_EQ(Column(QStringLiteral("ugodie_cdb"), QStringLiteral("obj_id")), (QStringList{"4", "6", "11"}));
    EXPECT_EQ(Column(QStringLiteral("ugodie_cdb"), QStringLiteral("code_6zem")).last(),
              QStringLiteral("004.01"));
    EXPECT_FALSE(
        Column(QStringLiteral("tohki_cdb"), QStringLiteral("parent_id")).contains(QStringLiteral("5")));
    EXPECT_EQ(Column(QStringLiteral("uzly_cdb"), QStringLiteral("parent_id")).count(QStringLiteral("2")), 3);
    EXPECT_EQ(Column(QStringLiteral("kvartal_cdb"), QStringLiteral("info")), QStringList{"новый"});
    const QStringList labels = Snapshot(Path(QStringLiteral("dliny_cdb")));
    EXPECT_EQ(labels.size(), before[QStringLiteral("dliny_cdb")].size() + 1);
    EXPECT_TRUE(labels.last().contains(QStringLiteral("1.23")));
    EXPECT_FALSE(labels.join('\n').contains(QStringLiteral("9.99")));
}

// A row deleted and put back keeps its object, style and caption: a text label with its own font
// and a numbered point hidden as an invisible symbol.
TEST_F(CatalogueRowKeeperTest, DeletedRowComesBackWithItsStyleAndValues)
{
    Scenario();
    engine::Feature label =
        Find(QStringLiteral("dliny_cdb"), QStringLiteral("parent_rel"), QStringLiteral("sq"));
    engine::Style style = label.Style();
    style.SetTextFontColor(engine::ColorFromRgb(255, 0, 0));
    label.SetStyle(style);
    Window->BeginUpdate();
    label.Update();
    Window->EndUpdate();
    const QMap<QString, QStringList> before = All();
    CatalogueRowKeeper keeper(Window->Map());
    keeper.Delete(Find(QStringLiteral("dliny_cdb"), QStringLiteral("parent_rel"), QStringLiteral("sq")));
    keeper.Delete(Find(QStringLiteral("tohki_cdb"), QStringLiteral("parent_id"), QStringLiteral("1")));
    QString message;
    ASSERT_TRUE(keeper.PutBack(message)) << message.toStdString();
    EXPECT_EQ(All(), before);
    EXPECT_TRUE(before[QStringLiteral("dliny_cdb")].join('\n').contains(QStringLiteral("#ff0000")))
        << before[QStringLiteral("dliny_cdb")].join('\n').toStdString();
}
