// "Удалить информацию об участке (или оформления)" in the main window on the catalogue scenario:
// what each choice deletes (the rows expected gone are picked from GDAL's reading of the tables
// before, the rest must read back unchanged), several plots of one quarter, the selection checks
// and their warnings, and an engine error at every deletion leaving every table as before.
#include "CatalogueScenario.h"
#include "app/mainwindow/TFormToolWnd.h"
#include "app/commands/WindowMessages.h"
#include "cadastre/CatalogueRowKeeper.h"
#include "cadastre/TFormCadDeleteDilInfo.h"
#include "cadastre/WorkSet.h"
#include "engine/MapEngineError.h"
#include "engine/Selection.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

using namespace cadastretest;
using platform::MessageKind;

namespace {

using Fields = QMap<QString, QString>;
// Whether a row of a table (its values as GDAL reads them) is to be deleted.
using GoneRule = std::function<bool(const QString& Table, const Fields& Row)>;
using Choice = std::function<void(TFormCadDeleteDilInfo&)>;

const QString Refused =
    QStringLiteral("Открыты участки для печати. Перед удалением этот режим необходимо закрыть.");
const QString WrongLayer = QStringLiteral("Выделите участок(и) на слое \"dilanka_cdb\".");
const QString NotPlots =
    QStringLiteral("Некоторые объекты из выделенных не являются кадастровыми участками.");

bool In(const QString& Id, const QStringList& Ids)
{
    return Ids.contains(Id);
}

// The rows of Plots' own tables whose parent_id is one of Plots.
bool OwnedBy(const QString& Table, const Fields& Row, const QStringList& Tables, const QStringList& Plots)
{
    return Tables.contains(Table) && In(Row.value(QStringLiteral("parent_id")), Plots);
}

Choice Full(bool WithQuarter)
{
    return [WithQuarter](TFormCadDeleteDilInfo& d) {
        d.RBDeleteFull->click();
        if (d.CBDeleteFullKv->isChecked() != WithQuarter)
            d.CBDeleteFullKv->click();
    };
}

Choice Custom(const QList<QCheckBox * TFormCadDeleteDilInfo::*>& Boxes)
{
    return [Boxes](TFormCadDeleteDilInfo& d) {
        for (QCheckBox* TFormCadDeleteDilInfo::*box : Boxes)
            (d.*box)->click();
    };
}

class PlotDeletionTest : public CatalogueScenarioTest {
protected:
    void Select(TMapXLayer* Layer, const QList<engine::Feature>& Objects)
    {
        Window->BeginUpdate();
        Window->Map().Layers().ClearSelection();
        for (const engine::Feature& f : Objects)
            Layer->Layer->Selection().Add(f);
        Window->EndUpdate();
        Window->UpdateSelectionInfo(false);
        Form->UpdateActionStates();
    }
    void SelectPlots(const QList<int>& Ids)
    {
        QList<engine::Feature> plots;
        for (int id : Ids)
            plots << Plot(id);
        Select(Layer(QStringLiteral("dilanka_cdb")), plots);
    }
    // "Удалить информацию об участке (или оформления)"; Choose answers the deletion choice and
    // presses "Удалить" (no Choose: the choice must not be shown).
    void Delete(const Choice& Choose)
    {
        if (Choose)
            Dialogs.Then([Choose](QDialog& d) {
                auto& choice = dynamic_cast<TFormCadDeleteDilInfo&>(d);
                Choose(choice);
                choice.BOk->click();
            });
        QAction* action = Form->Action(QStringLiteral("ACT_CAD_DELETE"));
        ASSERT_TRUE(action->isEnabled());
        const int shown = int(Dialogs.Shown.size());
        action->trigger();
        EXPECT_EQ(Dialogs.Pending(), 0);
        EXPECT_EQ(int(Dialogs.Shown.size()) - shown, Choose ? 1 : 0);
        Dialogs.Shown.clear();
    }
    QStringList Texts(MessageKind Kind) const
    {
        QStringList texts;
        for (const platform::ShownMessage& m : Messages.OfKind(Kind))
            texts << m.Text;
        return texts;
    }
    // Every table as it must read after deleting the rows Gone picks from the tables as they read
    // now (rows sorted, as All gives them).
    QMap<QString, QStringList> Expected(const GoneRule& Gone, int* GoneCount = nullptr) const
    {
        QMap<QString, QStringList> expected;
        int count = 0;
        for (const QString& t : CatalogueTableNames()) {
            const QStringList texts = Snapshot(Path(t));
            const QList<GRow> rows = ReadRows(Path(t));
            EXPECT_EQ(texts.size(), rows.size());
            QStringList kept;
            for (int i = 0; i < rows.size(); ++i) {
                if (Gone(t, rows[i].Fields))
                    ++count;
                else
                    kept << texts[i];
            }
            kept.sort();
            expected.insert(t, kept);
        }
        if (GoneCount)
            *GoneCount = count;
        return expected;
    }
    void ExpectTables(const QMap<QString, QStringList>& Expected) const
    {
        const QMap<QString, QStringList> now = All();
        for (const QString& t : CatalogueTableNames())
            EXPECT_EQ(now[t].join('\n').toStdString(), Expected[t].join('\n').toStdString())
                << t.toStdString();
    }
};

// The tables of plot 2's own rows and the objects whose numbered points go with plot 2.
const QStringList Owned = {"ugodie_cdb", "ogranichenie_cdb", "smezhiniki_cdb", "uzly_cdb", "dliny_cdb"};
const QStringList Numbered2 = {"1", "2", "3", "4", "7"};

} // namespace

// Each choice on plot 2 deletes exactly its rows; plot 5, its dependants and the unnumbered plot
// stay, and so does every other row.
TEST_F(PlotDeletionTest, EachChoiceDeletesExactlyItsRows)
{
    const struct {
        const char* Name;
        Choice Choose;
        GoneRule Gone;
    } cases[] = {
        {"full without the quarter", Full(false),
         [](const QString& t, const Fields& r) {
             return (t == "dilanka_cdb" && r["obj_id"] == "2") || OwnedBy(t, r, Owned, {"2"}) ||
                    (t == "tohki_cdb" && In(r["parent_id"], Numbered2));
         }},
        {"full with the quarter", Full(true),
         [](const QString& t, const Fields& r) {
             return (t == "dilanka_cdb" && r["obj_id"] == "2") ||
                    (t == "kvartal_cdb" && r["obj_id"] == "1") || OwnedBy(t, r, Owned, {"2"}) ||
                    (t == "tohki_cdb" && In(r["parent_id"], Numbered2));
         }},
        {"numbering alone", Custom({&TFormCadDeleteDilInfo::CBDeleteNum}),
         [](const QString& t, const Fields& r) { return t == "tohki_cdb" && In(r["parent_id"], Numbered2); }},
        {"quarter alone", Custom({&TFormCadDeleteDilInfo::CBDeleteKv}),
         [](const QString& t, const Fields& r) { return t == "kvartal_cdb" && r["obj_id"] == "1"; }},
        {"adjoining owners and nodes",
         Custom({&TFormCadDeleteDilInfo::CBDeleteAdj, &TFormCadDeleteDilInfo::CBDeleteNode}),
         [](const QString& t, const Fields& r) {
             return OwnedBy(t, r, {"smezhiniki_cdb", "uzly_cdb"}, {"2"});
         }},
        // Their numbered points stay: numbering is not chosen.
        {"lengths, restrictions and land uses",
         Custom({&TFormCadDeleteDilInfo::CBDeleteLen, &TFormCadDeleteDilInfo::CBDeleteOgr,
                 &TFormCadDeleteDilInfo::CBDeleteUg}),
         [](const QString& t, const Fields& r) {
             return OwnedBy(t, r, {"dliny_cdb", "ogranichenie_cdb", "ugodie_cdb"}, {"2"});
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        OpenEmptyCatalogue(QStringLiteral("case%1").arg(++n));
        Scenario();
        int gone = 0;
        const QMap<QString, QStringList> expected = Expected(c.Gone, &gone);
        EXPECT_GT(gone, 0);
        Messages.Clear();
        SelectPlots({2});
        // The information window shows plot 2.
        Window->FInfoLayer = Layer(QStringLiteral("dilanka_cdb"));
        Window->FInfoFeature = Plot(2);
        Window->SendToMain(WM_MAP_SHOW_INFO, 0);
        TFormToolWnd* info = Form->InfoWindow();
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->ShownLayer(), Layer(QStringLiteral("dilanka_cdb")));
        Delete(c.Choose);
        EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
        ExpectTables(expected);
        // The plot's selection goes with the plot; a plot that stays stays selected.
        const bool plotGone = QByteArray(c.Name).startsWith("full");
        EXPECT_EQ(Window->GetSelectedLayerName(),
                  plotGone ? QStringLiteral("(нет)") : QStringLiteral("dilanka_cdb"));
        // The information window forgets a deleted plot only.
        EXPECT_EQ(info->ShownLayer(), plotGone ? nullptr : Layer(QStringLiteral("dilanka_cdb")));
    }
}

// Plots 2 and 5 of one quarter: the quarter goes once, the numbered points of both plots, their
// land uses and restrictions and of the quarter go; each row is deleted once.
TEST_F(PlotDeletionTest, TwoPlotsOfOneQuarter)
{
    Scenario();
    int gone = 0;
    const QMap<QString, QStringList> expected = Expected(
        [](const QString& t, const Fields& r) {
            return (t == "kvartal_cdb" && r["obj_id"] == "1") ||
                   (t == "tohki_cdb" && In(r["parent_id"], {"1", "2", "3", "4", "5", "6", "7", "9"}));
        },
        &gone);
    QMap<QString, int> deleted;
    {
        CatalogueWriteProbeScope probe([&](const engine::Feature& f) { ++deleted[f.Layer()->Name()]; });
        SelectPlots({2, 5});
        Delete(Custom({&TFormCadDeleteDilInfo::CBDeleteKv, &TFormCadDeleteDilInfo::CBDeleteNum}));
    }
    EXPECT_TRUE(Messages.Shown.isEmpty());
    ExpectTables(expected);
    EXPECT_EQ(deleted, (QMap<QString, int>{{"kvartal_cdb", 1}, {"tohki_cdb", gone - 1}}));
}

// The selection checks: each refusal shows its warning, shows no choice and changes nothing; a
// selection with an unnumbered plot warns and goes on.
TEST_F(PlotDeletionTest, SelectionChecksWarn)
{
    Scenario();
    QMap<QString, QStringList> before = All();

    // Unnumbered plot alone.
    Select(Layer(QStringLiteral("dilanka_cdb")), {Unnumbered});
    Delete(nullptr);
    EXPECT_EQ(
        Texts(MessageKind::Warning),
        (QStringList{NotPlots, QStringLiteral("Среди выделенных нет правильных кадастровых участков.")}));
    // A land use.
    Messages.Clear();
    TMapXLayer* landUses = Layer(QStringLiteral("ugodie_cdb"));
    Select(landUses, {landUses->Layer->AllFeatures().Item(1)});
    Delete(nullptr);
    EXPECT_EQ(Texts(MessageKind::Warning), QStringList{WrongLayer});
    // Plots chosen for printing.
    Messages.Clear();
    Window->FPrintPlots = QStringList{QStringLiteral("2")};
    SelectPlots({2});
    Delete(nullptr);
    EXPECT_EQ(Texts(MessageKind::Warning), QStringList{Refused});
    Window->FPrintPlots.clear();
    // A read-only plot layer.
    Messages.Clear();
    Layer(QStringLiteral("dilanka_cdb"))->ReadOnly = true;
    Delete(nullptr);
    Layer(QStringLiteral("dilanka_cdb"))->ReadOnly = false;
    EXPECT_EQ(Texts(MessageKind::Warning),
              QStringList{QStringLiteral("Слой \"dilanka_cdb\" открыт для чтения.")});
    // The choice cancelled.
    Messages.Clear();
    Dialogs.Then([](QDialog& d) { dynamic_cast<TFormCadDeleteDilInfo&>(d).BCancel->click(); });
    Form->Action(QStringLiteral("ACT_CAD_DELETE"))->trigger();
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_TRUE(Messages.Shown.isEmpty());
    // Nothing selected: the action is off; the routine itself warns.
    Messages.Clear();
    Select(Layer(QStringLiteral("dilanka_cdb")), {});
    EXPECT_FALSE(Form->Action(QStringLiteral("ACT_CAD_DELETE"))->isEnabled());
    MapWindowHooks().DeletePlotInfo(*Window);
    EXPECT_EQ(Texts(MessageKind::Warning),
              QStringList{QStringLiteral("Выделите участок из кадастрового каталога.")});
    ExpectTables(before);

    // The working set of plot 2 open: its plot on "dilanka" is refused as not on "dilanka_cdb", and
    // plot 2 on "dilanka_cdb" while the working set is open.
    Messages.Clear();
    BuildWorkSet(*Window, {QStringLiteral("2")}, {QStringLiteral("1")});
    TMapXLayer* set = Layer(QStringLiteral("dilanka"));
    ASSERT_NE(set, nullptr);
    ASSERT_TRUE(set->IsWorkSet);
    ASSERT_EQ(set->Layer->FeatureCount(), 1);
    Select(set, {set->Layer->AllFeatures().Item(1)});
    Delete(nullptr);
    // The catalogue shown again ("Показать\Скрыть каталог") to select on it.
    MapWindowHooks().ShowCatalogueLayers(*Window, 1, 1);
    SelectPlots({2});
    Delete(nullptr);
    EXPECT_EQ(Texts(MessageKind::Warning), (QStringList{WrongLayer, Refused}));
    ExpectTables(before);
    BuildWorkSet(*Window, {}, {});
    ASSERT_EQ(Layer(QStringLiteral("dilanka")), nullptr);
    ASSERT_TRUE(Window->FPrintPlots.isEmpty());

    // Plot 2 with the unnumbered plot: the warning, then the numbering of plot 2 goes.
    Messages.Clear();
    const QMap<QString, QStringList> expected = Expected(
        [](const QString& t, const Fields& r) { return t == "tohki_cdb" && In(r["parent_id"], Numbered2); });
    Select(Layer(QStringLiteral("dilanka_cdb")), {Plot(2), Unnumbered});
    Delete(Custom({&TFormCadDeleteDilInfo::CBDeleteNum}));
    EXPECT_EQ(Texts(MessageKind::Warning), QStringList{NotPlots});
    ExpectTables(expected);
}

// An engine error at any deletion of a full deletion with the quarter shows the error text of its
// table and puts back every row deleted before it: every table reads back as before. The run
// without an error then deletes every row.
TEST_F(PlotDeletionTest, EngineErrorAtAnyDeletionLeavesEveryTableAsBefore)
{
    Scenario();
    const QMap<QString, QStringList> before = All();
    int gone = 0;
    const QMap<QString, QStringList> expected = Expected(
        [](const QString& t, const Fields& r) {
            return (t == "dilanka_cdb" && r["obj_id"] == "2") || (t == "kvartal_cdb" && r["obj_id"] == "1") ||
                   OwnedBy(t, r, Owned, {"2"}) || (t == "tohki_cdb" && In(r["parent_id"], Numbered2));
        },
        &gone);
    ASSERT_GT(gone, 30);
    for (int failAt = 1; failAt <= gone + 1; ++failAt) {
        SCOPED_TRACE(failAt);
        Messages.Clear();
        int deletions = 0;
        QString failedTable;
        {
            CatalogueWriteProbeScope probe([&](const engine::Feature& f) {
                if (++deletions == failAt) {
                    failedTable = f.Layer()->Name();
                    throw engine::MapEngineError(QStringLiteral("Диск переполнен"));
                }
            });
            SelectPlots({2});
            Delete(Full(true));
        }
        if (failAt > gone) {
            EXPECT_EQ(deletions, gone);
            EXPECT_TRUE(Messages.Shown.isEmpty());
            ExpectTables(expected);
            break;
        }
        const QString text =
            failedTable == QStringLiteral("tohki_cdb")
                ? QStringLiteral("Операция: Удаление точек.\rДиск переполнен")
                : QStringLiteral("Операция: Удаление участка(ов) c ID: 2 из кадастровой базы, слой: \"") +
                      failedTable + QStringLiteral("\".\rДиск переполнен");
        EXPECT_EQ(Texts(MessageKind::Error), QStringList{text});
        EXPECT_EQ(Messages.OfKind(MessageKind::Error).value(0).Caption, QStringLiteral("Ошибка"));
        const QMap<QString, QStringList> after = All();
        for (const QString& t : CatalogueTableNames())
            ASSERT_EQ(after[t].join('\n').toStdString(), before[t].join('\n').toStdString())
                << t.toStdString();
    }
}
