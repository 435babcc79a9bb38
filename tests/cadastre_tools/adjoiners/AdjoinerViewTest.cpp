// "Информация о смежниках" and "Видимость подписей смежника" from the real main window's actions on a
// real catalogue: the list "Смежники участка" worked through its widgets under offscreen Qt, the
// owner dialog answered by script, the adjoiner table read back through GDAL.
#include "AdjoinerTestSupport.h"
#include "cadastre_tools/adjoiners/TFormAdjoinEdit.h"
#include "cadastre_tools/adjoiners/TFormAdjoinView.h"
#include "common/WidgetInput.h"
#include "core/gui/TFormDialog.h"
#include "engine/Selection.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

using namespace adjoinertest;
using platform::MessageKind;

namespace {

// The lines of the list as "Код|Название|Буквы".
QStringList Lines(const TFormAdjoinView& View)
{
    QStringList lines;
    for (int i = 0; i < View.ItemCount(); ++i)
        lines << View.ItemText(i, 1) + QLatin1Char('|') + View.ItemText(i, 2) + QLatin1Char('|') +
                     View.ItemText(i, 3);
    return lines;
}

QPoint CellCentre(QTableView& Table, int Row, int Column)
{
    return Table.visualRect(Table.model()->index(Row, Column)).center();
}

void SelectLine(TFormAdjoinView& View, int Line)
{
    testsupport::Click(View.ListView1->viewport(), CellCentre(*View.ListView1, Line, 2));
}

void ClickHeader(TFormAdjoinView& View, int Column)
{
    QHeaderView* header = View.ListView1->horizontalHeader();
    testsupport::Click(header->viewport(),
                       QPoint(header->sectionViewportPosition(Column) + header->sectionSize(Column) / 2,
                              header->height() / 2));
}

} // namespace

class AdjoinerViewTest : public AdjoinerWindowTest {
protected:
    void SetUp() override
    {
        AdjoinerWindowTest::SetUp();
        SavedSortColumn = AdjoinViewSortColumn;
        SavedNames = AdjoinerNames;
        AdjoinerNames.reset();
    }
    void TearDown() override
    {
        AdjoinViewSortColumn = SavedSortColumn;
        AdjoinerNames = SavedNames;
        AdjoinerWindowTest::TearDown();
    }
    // A row of an owner of plot Parent on Table.
    engine::Feature Owner(int Id, const char* Rel, const QString& Name, const char* L1, const char* L2,
                          int Parent = 5, QMap<QString, QVariant> Given = {},
                          const char* Table = "smezhiniki_cdb")
    {
        Given.insert(QStringLiteral("obj_id"), Id);
        Given.insert(QStringLiteral("parent_id"), Parent);
        Given.insert(QStringLiteral("parent_rel"), QString::fromLatin1(Rel));
        Given.insert(QStringLiteral("name"), Name);
        Given.insert(QStringLiteral("L_1"), QString::fromUtf8(L1));
        Given.insert(QStringLiteral("L_2"), QString::fromUtf8(L2));
        // The strip is a region, as the store makes it (the commands' states ask for one).
        if (QLatin1String(Rel) == QLatin1String("brd"))
            return AddRow(Table, Region({{50, 50}, {50, 51}, {51, 51}}), Given);
        return AddRow(Table, W->Map().FeatureFactory().CreateSymbol(engine::Point(50, 50)), Given);
    }
    // Owner 9 (three rows, "Бондар" Б-В) stored first, then owner 10 (twelve rows, the first named
    // "Коваль" А-Б, the name row with person data), and owner 7 of another plot.
    void ThreeOwners()
    {
        for (const char* rel : {"brd", "nam", "pts"})
            Owner(9, rel, QStringLiteral("Бондар"), "Б", "В");
        Owner(10, "brd", QStringLiteral("Коваль"), "А", "Б");
        for (const char* rel : {"lin", "lin", "le1", "le2"})
            Owner(10, rel, QStringLiteral("Коваль І."), "А", "Б");
        Owner(10, "nam", QStringLiteral("Коваль І."), "А", "Б", 5,
              {{QStringLiteral("fio"), QStringLiteral("Коваль Іван")}, {QStringLiteral("jur_phiz"), "физ"}});
        for (int i = 0; i < 6; ++i)
            Owner(10, "pts", QStringLiteral("Коваль І."), "А", "Б");
        Owner(7, "brd", QStringLiteral("Чужий"), "А", "Б", 6);
    }
    void SelectPlot(const engine::Feature& P) { Layer("dilanka_cdb")->Layer->Selection().Replace(P); }
    void Trigger(const char* Action) { Form->Action(QString::fromLatin1(Action))->trigger(); }
    // Runs "Информация о смежниках" on the selected plot; Script works the list.
    void ShowInfo(std::function<void(TFormAdjoinView&)> Script)
    {
        Dialogs.Then([Script](QDialog& d) {
            auto* view = qobject_cast<TFormAdjoinView*>(&d);
            ASSERT_NE(view, nullptr) << d.objectName().toStdString();
            Script(*view);
            if (view->isVisible())
                view->BCancel->click();
        });
        Trigger("ACT_ADJOIN_INFO");
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
    QStringList IdsOfRows() const
    {
        QStringList ids;
        for (const StoredRow& row : Rows())
            ids << row["obj_id"];
        return ids;
    }

    int SavedSortColumn = 0;
    std::optional<QStringList> SavedNames;
};

TEST_F(AdjoinerViewTest, ListsEachOwnerOnceAndSortsAsTexts)
{
    ThreeOwners();
    SelectPlot(Plot);
    ShowInfo([](TFormAdjoinView& v) {
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Смежники участка"));
        EXPECT_GE(v.width(), 450);
        EXPECT_GE(v.height(), 250);
        QStringList headers;
        for (int c = 0; c < 4; ++c)
            headers << v.Items->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(headers, QStringList({"FKey", "Код", "Название", "Буквы"}));
        EXPECT_TRUE(v.BEdit->isEnabled());
        // The twelve rows of owner 10 are one line, with its first row's name and letters.
        EXPECT_EQ(Lines(v), QStringList({"9|Бондар|Б-В", "10|Коваль|А-Б"}));
        EXPECT_EQ(v.ItemText(0, 0), QString());
        EXPECT_EQ(v.FFeatures.Count(), 15);

        ClickHeader(v, 1);
        EXPECT_EQ(AdjoinViewSortColumn, 1);
        EXPECT_EQ(Lines(v), QStringList({"10|Коваль|А-Б", "9|Бондар|Б-В"}));
        ClickHeader(v, 2);
        EXPECT_EQ(AdjoinViewSortColumn, 2);
        EXPECT_EQ(Lines(v), QStringList({"9|Бондар|Б-В", "10|Коваль|А-Б"}));
    });
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
}

// Latin letters compare without regard to case, everything else by its Cyrillic code-page byte.
TEST(AdjoinViewSort, TextOrder)
{
    const struct {
        const char* A;
        const char* B;
        bool Less;
    } cases[] = {
        {"10", "9", true},     {"9", "10", false},       {"abc", "ABD", true}, {"ABC", "abc", false},
        {"abc", "ABC", false}, {"Zeta", "alpha", false}, {"Z", "А", true},     {"Я", "а", true},
        {"а", "Я", false},     {"Ё", "А", true},         {"і", "А", true},     {"Бон", "Бондар", true},
        {"", "a", true},       {"a", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.A) + " < " + c.B);
        EXPECT_EQ(AdjoinViewTextLess(QString::fromUtf8(c.A), QString::fromUtf8(c.B)), c.Less);
    }
}

TEST_F(AdjoinerViewTest, DeleteOneOwnerThenAllAfterTheirQuestions)
{
    ThreeOwners();
    SelectPlot(Plot);
    ShowInfo([this](TFormAdjoinView& v) {
        SelectLine(v, 1);
        // Cancel keeps everything.
        Messages.Answer(platform::MessageButton::Cancel);
        v.BDelete->click();
        EXPECT_EQ(v.ItemCount(), 2);
        EXPECT_EQ(Texts(MessageKind::Question),
                  QStringList{QStringLiteral("Удалить данные о смежнике: \"Коваль (А-Б)\"?\r"
                                             "Восстановлению данные не подлежат.")});
        // OK through the Delete key removes the owner's twelve rows and its line.
        Messages.Clear();
        Messages.Answer(platform::MessageButton::Ok);
        testsupport::KeyClick(v.ListView1, Qt::Key_Delete);
        EXPECT_EQ(Texts(MessageKind::Question).size(), 1);
        EXPECT_EQ(Lines(v), QStringList{"9|Бондар|Б-В"});
        EXPECT_EQ(IdsOfRows(), QStringList({"9", "9", "9", "7"}));

        Messages.Clear();
        Messages.Answer(platform::MessageButton::Ok);
        v.BDeleteAll->click();
        EXPECT_EQ(Texts(MessageKind::Question),
                  QStringList{QStringLiteral(
                      "Удалить данные о всех смежниках?\rВосстановлению данные не подлежат.")});
        EXPECT_EQ(v.ItemCount(), 0);
        // Another plot's owner stays.
        EXPECT_EQ(IdsOfRows(), QStringList{"7"});
        // Nothing is left to delete: no further question.
        Messages.Clear();
        v.BDeleteAll->click();
        EXPECT_TRUE(Messages.Shown.isEmpty());
    });
}

TEST_F(AdjoinerViewTest, ReadOnlyTableDisablesTheChanges)
{
    ThreeOwners();
    Layer("smezhiniki_cdb")->ReadOnly = true;
    SelectPlot(Plot);
    ShowInfo([this](TFormAdjoinView& v) {
        EXPECT_FALSE(v.BEdit->isEnabled());
        EXPECT_FALSE(v.BDelete->isEnabled());
        EXPECT_FALSE(v.BDeleteAll->isEnabled());
        EXPECT_TRUE(v.BCancel->isEnabled());
        SelectLine(v, 0);
        // No owner dialog (the scripts would fail on one) and no question.
        testsupport::DoubleClick(v.ListView1->viewport(), CellCentre(*v.ListView1, 0, 2));
        testsupport::KeyClick(v.ListView1, Qt::Key_Delete);
        EXPECT_TRUE(Messages.Shown.isEmpty());
        EXPECT_EQ(v.ItemCount(), 2);
    });
    EXPECT_EQ(Rows().size(), 16);
}

// A double click opens the owner on its name row; the name reaches every row, the person data only
// the name row, and the line shows the new name and letters.
TEST_F(AdjoinerViewTest, EditingWritesTheNameEverywhereAndThePersonOnlyOnTheNameRow)
{
    ThreeOwners();
    SelectPlot(Plot);
    ShowInfo([this](TFormAdjoinView& v) {
        Dialogs.Then([](QDialog& d) {
            auto* edit = qobject_cast<TFormAdjoinEdit*>(&d);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->EditObjID->text(), QStringLiteral("10"));
            EXPECT_EQ(edit->findChild<QLineEdit*>(QStringLiteral("fio"))->text(),
                      QStringLiteral("Коваль Іван"));
            edit->ComboBoxName->setCurrentText(QStringLiteral("Коваленко"));
            edit->EditLetter2->setText(QStringLiteral("Г"));
            edit->findChild<QLineEdit*>(QStringLiteral("fio"))->setText(QStringLiteral("Коваленко Іван"));
            edit->BOk->click();
        });
        testsupport::DoubleClick(v.ListView1->viewport(), CellCentre(*v.ListView1, 1, 2));
        EXPECT_EQ(Lines(v), QStringList({"9|Бондар|Б-В", "10|Коваленко|А-Г"}));
    });
    int owner = 0;
    for (const StoredRow& row : Rows()) {
        if (row["obj_id"] != QLatin1String("10")) {
            EXPECT_NE(row["name"], QStringLiteral("Коваленко"));
            continue;
        }
        ++owner;
        SCOPED_TRACE(row["parent_rel"].toStdString());
        EXPECT_EQ(row["name"], QStringLiteral("Коваленко"));
        EXPECT_EQ(row["L_2"], QStringLiteral("Г"));
        EXPECT_EQ(row["fio"],
                  row["parent_rel"] == QLatin1String("nam") ? QStringLiteral("Коваленко Іван") : QString());
    }
    EXPECT_EQ(owner, 12);
}

// The command's refusals, each with its text; no list opens.
TEST_F(AdjoinerViewTest, InfoRefusesWhatIsNoCataloguePlotWithOwners)
{
    ThreeOwners();
    const engine::Feature quarter =
        AddRow("kvartal_cdb", Region({{0, 0}, {0, 20}, {20, 20}, {20, 0}}), {{"obj_id", 3}});
    const engine::Feature drawn = AddRow("dilanka_cdb", Region({{30, 0}, {30, 5}, {35, 5}}), {});
    const engine::Feature lonely =
        AddRow("dilanka_cdb", Region({{40, 0}, {40, 5}, {45, 5}}), {{"obj_id", 12}});
    const struct {
        const char* Name;
        const char* Table;
        engine::Feature Object;
        QStringList Warnings;
    } cases[] = {
        {"a quarter", "kvartal_cdb", quarter, {QStringLiteral("Выделите участок.")}},
        {"a plot outside the catalogue",
         "dilanka_cdb",
         drawn,
         {QStringLiteral("Выделенный объект не содержит кадастровой информации.")}},
        {"a plot without owners", "dilanka_cdb", lonely, {QStringLiteral("Смежники не созданы.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.Clear();
        for (const char* table : {"kvartal_cdb", "dilanka_cdb"})
            Layer(table)->Layer->Selection().ClearSelection();
        if (c.Table)
            Layer(c.Table)->Layer->Selection().Replace(c.Object);
        Trigger("ACT_ADJOIN_INFO");
        EXPECT_EQ(Texts(MessageKind::Warning), c.Warnings);
        EXPECT_TRUE(Dialogs.Shown.isEmpty());
    }
    // Nothing selected: the command is not offered.
    for (const char* table : {"kvartal_cdb", "dilanka_cdb"})
        Layer(table)->Layer->Selection().ClearSelection();
    EXPECT_FALSE(Form->Action(QStringLiteral("ACT_ADJOIN_INFO"))->isEnabled());
    // A plot of the working set looks for its owners on "smezhiniki", which is not open.
    TMapXLayer* work = cadastretest::AddWorkSetMemoryLayer(*W, QStringLiteral("dilanka"));
    ASSERT_NE(work, nullptr);
    engine::RowValues values = work->GetDataset()->RowValues(engine::Feature());
    values.Item(QStringLiteral("obj_id")).SetValue(5);
    const engine::Feature workPlot = work->Layer->AddFeature(Region({{0, 0}, {0, 10}, {10, 10}}), values);
    Messages.Clear();
    work->Layer->Selection().Replace(workPlot);
    Trigger("ACT_ADJOIN_INFO");
    EXPECT_EQ(Texts(MessageKind::Warning), QStringList{QStringLiteral("Слой смежников не загружен.")});
    EXPECT_TRUE(Dialogs.Shown.isEmpty());
}

// "Видимость подписей смежника": the selected rows of one owner open the label dialog on that owner,
// and its answer shows the first letter as the text of L_1.
TEST_F(AdjoinerViewTest, LabelCommandHandsTheSelectedOwnersToTheLabelDialog)
{
    ThreeOwners();
    TMapXLayer* adjoiners = Layer("smezhiniki_cdb");
    engine::Features chosen;
    for (int key : {4, 6, 7}) // owner 10: "brd", "lin", "le1"; the strip first, a region
        chosen.Add(adjoiners->Layer->GetFeatureByID(key));
    adjoiners->Layer->Selection().Replace(chosen);
    Dialogs.Then([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Подписи смежника(ов)"));
        auto* first = qobject_cast<QComboBox*>(FormDialog->FieldControl(QStringLiteral("B0")));
        ASSERT_NE(first, nullptr);
        // One owner: the dialog shows its state (the letter is a hidden point).
        EXPECT_EQ(first->currentText(), QStringLiteral("Нет"));
        first->setCurrentIndex(2);
        FormDialog->BSave->click();
        if (d.isVisible())
            d.reject();
    });
    Trigger("ACT_ADJOIN_VIS");
    EXPECT_EQ(Dialogs.Shown.size(), 1);
    EXPECT_TRUE(Texts(MessageKind::Warning).isEmpty()) << Texts(MessageKind::Warning).join("|").toStdString();
    const QList<StoredRow> rows = Rows();
    ASSERT_EQ(rows.size(), 16);
    EXPECT_EQ(rows[6]["parent_rel"], QStringLiteral("le1"));
    EXPECT_EQ(rows[6].Geometry, QStringLiteral("text"));
    EXPECT_EQ(rows[6].Caption, QStringLiteral("А"));
    // Owner 9's letter rows were not selected and stay as they were.
    EXPECT_EQ(rows[1].Geometry, QStringLiteral("point"));
}

TEST_F(AdjoinerViewTest, LabelCommandRefusals)
{
    ThreeOwners();
    TMapXLayer* adjoiners = Layer("smezhiniki_cdb");
    TMapXLayer* work = cadastretest::AddWorkSetMemoryLayer(*W, QStringLiteral("smezhiniki"));
    ASSERT_NE(work, nullptr);
    const engine::Feature workRow = work->Layer->AddFeature(Region({{1, 1}, {1, 2}, {2, 2}}), [&] {
        engine::RowValues v = work->GetDataset()->RowValues(engine::Feature());
        v.Item(QStringLiteral("obj_id")).SetValue(21);
        return v;
    }());
    const engine::Feature unnumbered = Owner(0, "brd", QStringLiteral("Без номера"), "А", "Б");
    const QString both =
        QStringLiteral("Объекты выделены на базовом и рабочем кадастровых слоях одновременно.\r"
                       "Необходимо использовать что-то одно.");
    const struct {
        const char* Name;
        QList<std::pair<TMapXLayer*, engine::Feature>> Selected;
        QStringList Warnings;
    } cases[] = {
        {"a plot",
         {{Layer("dilanka_cdb"), Plot}},
         {QStringLiteral("Слой: \"dilanka_cdb\"\rНе слой смежников."),
          QStringLiteral("Объекты смежников не найдены.")}},
        {"an object outside the catalogue",
         {{adjoiners, unnumbered}},
         {QStringLiteral(
              "Слой: \"smezhiniki_cdb\"\rНекоторые объекты из выделенных не являются смежниками участка."),
          QStringLiteral("Объекты смежников не найдены.")}},
        {"catalogue and working set",
         {{adjoiners, adjoiners->Layer->GetFeatureByID(1)}, {work, workRow}},
         {both}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.Clear();
        for (TMapXLayer* layer : {adjoiners, work, Layer("dilanka_cdb")})
            layer->Layer->Selection().ClearSelection();
        for (const auto& [layer, object] : c.Selected)
            layer->Layer->Selection().Add(object);
        Trigger("ACT_ADJOIN_VIS");
        EXPECT_EQ(Texts(MessageKind::Warning), c.Warnings);
        EXPECT_TRUE(Dialogs.Shown.isEmpty());
    }
    // Nothing selected: the action is not offered, and the routine itself says why.
    Messages.Clear();
    for (TMapXLayer* layer : {adjoiners, work, Layer("dilanka_cdb")})
        layer->Layer->Selection().ClearSelection();
    EXPECT_FALSE(Form->Action(QStringLiteral("ACT_ADJOIN_VIS"))->isEnabled());
    MapWindowHooks().SetAdjoinerLabelsVisibilityForSelection(*W);
    EXPECT_EQ(Texts(MessageKind::Warning),
              QStringList{QStringLiteral("Выделите смежника(ов) из кадастрового каталога.")});
}
