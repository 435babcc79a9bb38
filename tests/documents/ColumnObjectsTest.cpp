// "Создать точечные объекты" and "Создать текстовые объекты" as the surveyor runs them from the main
// window: points from X/Y columns into another table or in place of the records' objects, texts of
// every field type, the empty-value rule, the dialog's checks and "Стоп".
#include "MapObjectToolsSupport.h"

#include "app/mapwindow/TFormMainMap.h"
#include "core/gui/TFormWait.h"
#include "documents/DocumentSettings.h"
#include "documents/TFormCreatePointsViaXY.h"
#include "documents/TFormCreateTextsViaCaption.h"
#include "engine/RowValues.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

namespace {

// Opens the tables for both tools and drives their dialogs. A test hands over a script that fills
// in the dialog and closes it with OK or Cancel, then reads the result back from the edited table.
class ColumnObjects : public MapObjectTools {
protected:
    // "src": four squares with X and Y as text, "dst": an empty editable table.
    std::unique_ptr<TFormMain> OpenPointTables()
    {
        engine::Fields fields;
        fields.AddStringField(QStringLiteral("name"), 20);
        fields.AddStringField(QStringLiteral("x"), 20);
        fields.AddStringField(QStringLiteral("y"), 20);
        // Five corners for five records. Only "a" and "d" have two readable coordinates: "b" has
        // an empty X, "c" a decimal comma in X and "e" letters in Y. The coordinate columns are
        // strings so that such values can be stored at all.
        const QString src =
            Squares(QStringLiteral("pts/src.tab"), fields,
                    {engine::Point(0, 0), engine::Point(20, 0), engine::Point(40, 0), engine::Point(60, 0),
                     engine::Point(80, 0)},
                    10,
                    {{QStringLiteral("a"), QStringLiteral("100.123456"), QStringLiteral("200.5")},
                     {QStringLiteral("b"), QString(), QStringLiteral("5")},
                     {QStringLiteral("c"), QStringLiteral("1,5"), QStringLiteral("2")},
                     {QStringLiteral("d"), QStringLiteral("-30"), QStringLiteral("40.25")},
                     {QStringLiteral("e"), QStringLiteral("7"), QStringLiteral("abc")}});
        auto form = Open({src, Empty(QStringLiteral("pts/dst.tab"))});
        Map->MakeLayerEditable(QStringLiteral("dst"));
        return form;
    }
    void RunPoints(TFormMain& Form, std::function<void(TFormCreatePointsViaXY&)> Script)
    {
        // The script is queued before the command is triggered, because the dialog opens and
        // closes within that call. The cast to a reference throws if a different dialog appears.
        Dialogs.Then([Script](QDialog& D) {
            auto& dialog = dynamic_cast<TFormCreatePointsViaXY&>(D);
            Script(dialog);
        });
        Trigger(Form, "ACT_CREATE_POINTS");
        // A script still pending means that the dialog never opened; without this check the
        // expectations inside the script would be skipped unnoticed.
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
    void RunTexts(TFormMain& Form, std::function<void(TFormCreateTextsViaCaption&)> Script)
    {
        Dialogs.Then([Script](QDialog& D) {
            auto& dialog = dynamic_cast<TFormCreateTextsViaCaption&>(D);
            Script(dialog);
        });
        Trigger(Form, "ACT_CREATE_TEXTS");
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
};

} // namespace

TEST_F(ColumnObjects, PointsGoIntoAnotherTableRoundedAndOnlyWhereBothCoordinatesRead)
{
    PointCoordRoundToUse = true;
    // Two decimals: the X of record "a", 100.123456, must arrive as 100.12, while 200.5 and 40.25
    // stay as they are.
    PointCoordRoundTo = 2;
    auto form = OpenPointTables();
    RunPoints(*form, [](TFormCreatePointsViaXY& D) {
        EXPECT_EQ(D.windowTitle(), QStringLiteral("Построить точечные объекты"));
        Choose(D.ComboBoxTables, QStringLiteral("src"));
        EXPECT_EQ(D.ComboBoxX->currentText(), QStringLiteral("name")) << "the first field";
        EXPECT_EQ(D.ComboBoxY->currentText(), QStringLiteral("x")) << "the second field";
        Choose(D.ComboBoxX, QStringLiteral("x"));
        Choose(D.ComboBoxY, QStringLiteral("y"));
        // The same table as source and target offers the replacement; another forces new objects.
        Choose(D.ComboBoxDstTables, QStringLiteral("src"));
        EXPECT_TRUE(D.ComboBoxTypeCreate->isEnabled());
        // Replacement is picked on purpose before the target changes, to show that moving to
        // another table does not just disable the box but also sets it back to adding new objects.
        D.ComboBoxTypeCreate->setCurrentIndex(1);
        Choose(D.ComboBoxDstTables, QStringLiteral("dst"));
        EXPECT_FALSE(D.ComboBoxTypeCreate->isEnabled());
        EXPECT_EQ(D.ComboBoxTypeCreate->currentText(), QStringLiteral("Добавить новые объекты"));
        EXPECT_EQ(D.FSample.size(), QSize(20, 20));
        D.BOk->click();
    });
    EXPECT_TRUE(Texts(platform::MessageKind::Error).isEmpty());
    const QList<GdalObject> made = GdalObjects(Edited(QStringLiteral("dst")));
    ASSERT_EQ(made.size(), 2) << "empty, \",\" and letters give no point";
    EXPECT_EQ(made[0].Type, QStringLiteral("POINT"));
    // The tolerance is far below the rounding step, so an unrounded 100.123456 would fail here.
    EXPECT_NEAR(made[0].X, 100.12, 1e-9);
    EXPECT_NEAR(made[0].Y, 200.5, 1e-9);
    EXPECT_NEAR(made[1].X, -30, 1e-9);
    EXPECT_NEAR(made[1].Y, 40.25, 1e-9);
    EXPECT_EQ(GdalObjects(Edited(QStringLiteral("src"))).size(), 5) << "the source is untouched";
    // OK stores the choices in the shared DocumentParams, which is where the second run below gets
    // its starting values.
    EXPECT_EQ(DocumentParams.PointsFieldX, QStringLiteral("x"));
    EXPECT_EQ(DocumentParams.PointsTargetTable, QStringLiteral("dst"));

    // The next run opens with the remembered choices.
    RunPoints(*form, [](TFormCreatePointsViaXY& D) {
        EXPECT_EQ(D.ComboBoxTables->currentText(), QStringLiteral("src"));
        EXPECT_EQ(D.ComboBoxX->currentText(), QStringLiteral("x"));
        EXPECT_EQ(D.ComboBoxY->currentText(), QStringLiteral("y"));
        EXPECT_EQ(D.ComboBoxDstTables->currentText(), QStringLiteral("dst"));
        D.BCancel->click();
    });
    EXPECT_EQ(GdalObjects(Edited(QStringLiteral("dst"))).size(), 2) << "Cancel makes nothing";
}

TEST_F(ColumnObjects, ReplacingKeepsTheRecordsValuesAndMissingChoicesAreRefused)
{
    auto form = OpenPointTables();
    // Here the source itself is edited, since its own objects are to be replaced.
    Map->MakeLayerEditable(QStringLiteral("src"));
    // Without a field the balloon keeps the dialog open.
    bool open = false;
    RunPoints(*form, [&](TFormCreatePointsViaXY& D) {
        Choose(D.ComboBoxTables, QStringLiteral("src"));
        // Index -1 leaves the box without a selection, which is the missing field that OK has to
        // refuse.
        D.ComboBoxY->setCurrentIndex(-1);
        D.BOk->click();
        // Visibility is read right after the OK click, while the script still runs; Cancel then
        // closes the dialog so that the command can return.
        open = D.isVisible();
        D.BCancel->click();
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(BalloonTexts(), QStringList{QStringLiteral("Предупреждение / Поле не указано.")});

    RunPoints(*form, [](TFormCreatePointsViaXY& D) {
        Choose(D.ComboBoxTables, QStringLiteral("src"));
        Choose(D.ComboBoxX, QStringLiteral("x"));
        Choose(D.ComboBoxY, QStringLiteral("y"));
        Choose(D.ComboBoxDstTables, QStringLiteral("src"));
        // Entry 1 is the replacement, which can be chosen because source and target are the same
        // table.
        D.ComboBoxTypeCreate->setCurrentIndex(1);
        D.BOk->click();
    });
    const QList<GdalObject> rows = GdalObjects(Edited(QStringLiteral("src")), "name");
    // Still five rows: replacing changes the geometry of existing records and neither adds nor
    // drops any, even where no point could be made.
    ASSERT_EQ(rows.size(), 5);
    const QStringList names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                            QStringLiteral("d"), QStringLiteral("e")};
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].Value, names[i]);
        // Records 1 and 4 read both coordinates: their squares became points.
        EXPECT_EQ(rows[i].Type, i == 0 || i == 3 ? QStringLiteral("POINT") : QStringLiteral("POLYGON"));
    }
    EXPECT_NEAR(rows[3].X, -30, 1e-9);
    EXPECT_NEAR(rows[3].Y, 40.25, 1e-9);
    // The other open table gets nothing when the source is its own target.
    EXPECT_EQ(GdalObjects(Edited(QStringLiteral("dst"))).size(), 0);
}

TEST_F(ColumnObjects, TextsFollowTheFieldTypeAndTheEmptyValueRule)
{
    // name, small, num (10, 2), day, flag, cnt, area per record.
    const QString parcels =
        ParcelsTable(QStringLiteral("txt/parcels.tab"),
                     {Row(QStringLiteral("first"), 3, 12.5, QDate(2024, 5, 17), true, 0, 1.25),
                      Row(QString(), 0, 0, QDate(), false, 7, 0)});
    auto form = Open({parcels, Empty(QStringLiteral("txt/labels.tab"))});
    Map->MakeLayerEditable(QStringLiteral("labels"));
    struct Case {
        const char* Field;
        bool Skip;
        QStringList Texts; // of records 1 and 2 in order; a skipped record has none
    };
    // The second record is the empty one: no name, zeros in the number fields and a false flag.
    // With skipping on, "num" gives only "12.50"; with it off, "0.00" follows. A false flag is a
    // value, not an empty one, so "Нет" appears even when skipping. For "cnt" the zero is in the
    // first record, so there the second one survives. Without skipping, the empty name still makes
    // a text object, with an empty text.
    const Case cases[] = {
        {"num", true, {QStringLiteral("12.50")}},
        {"num", false, {QStringLiteral("12.50"), QStringLiteral("0.00")}},
        {"flag", true, {QStringLiteral("Да"), QStringLiteral("Нет")}},
        {"cnt", true, {QStringLiteral("7")}},
        {"cnt", false, {QStringLiteral("0"), QStringLiteral("7")}},
        {"name", true, {QStringLiteral("first")}},
        {"name", false, {QStringLiteral("first"), QString()}},
        {"small", true, {QStringLiteral("3")}},
        {"area", true, {QStringLiteral("1.25")}},
    };
    // The cases share one target table and their texts pile up, so this marks where the objects of
    // the current case begin.
    int before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Field) + (c.Skip ? " skipping" : ""));
        // The script sets all of its choices anew, so nothing remembered from the previous case
        // can decide the result.
        RunTexts(*form, [&](TFormCreateTextsViaCaption& D) {
            Choose(D.ComboBoxTables, QStringLiteral("parcels"));
            Choose(D.ComboBoxField, QString::fromLatin1(c.Field));
            Choose(D.ComboBoxDstTables, QStringLiteral("labels"));
            D.CheckBoxSkipNull->setChecked(c.Skip);
            D.BOk->click();
        });
        const QList<GdalObject> all = GdalObjects(Edited(QStringLiteral("labels")));
        QStringList texts;
        for (int i = before; i < all.size(); ++i) {
            EXPECT_EQ(all[i].Type, QStringLiteral("TEXT"));
            texts << all[i].Text;
        }
        EXPECT_EQ(texts, c.Texts);
        before = int(all.size());
    }
    EXPECT_TRUE(Texts(platform::MessageKind::Error).isEmpty());
    // The texts stand at the centres of the records' squares (0..10 and 20..30).
    const engine::Features labels = LayerOf(QStringLiteral("labels")).AllFeatures();
    // Stops the test before an item is asked of a collection that may be empty.
    ASSERT_GT(labels.Count(), 1);
    EXPECT_NEAR(labels.Item(1).CenterY(), 5, 1e-6);
    // "area" is the field of the last case, so the remembered choice follows the latest run.
    EXPECT_EQ(DocumentParams.TextsField, QStringLiteral("area"));
}

TEST_F(ColumnObjects, StopKeepsThePointsMadeSoFar)
{
    // 150 records: the progress window shows, and its Stop ends the run after some of them.
    engine::Fields fields;
    fields.AddFloatField(QStringLiteral("x"));
    fields.AddFloatField(QStringLiteral("y"));
    QList<engine::Point> corners;
    QList<QList<QVariant>> values;
    // The squares are 10 wide and start 20 apart, so they do not touch. Both coordinates of all
    // records are readable numbers, which leaves Stop as the only reason for fewer than 150
    // points.
    for (int i = 0; i < 150; ++i) {
        corners << engine::Point(20.0 * i, 0);
        values << QList<QVariant>{double(i), double(i)};
    }
    auto form = Open({Squares(QStringLiteral("stop/many.tab"), fields, corners, 10, values),
                      Empty(QStringLiteral("stop/out.tab"))});
    Map->MakeLayerEditable(QStringLiteral("out"));
    // "Стоп" once the gauge passed 40 records.
    QTimer stopper;
    // A zero interval fires whenever the event loop gets a turn, so the gauge is looked at as
    // often as the running tool lets events through.
    stopper.setInterval(0);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        // The progress window may not exist yet or may be hidden when the timer fires, so both are
        // checked before its position is read.
        if (FormWait && FormWait->isVisible() && FormWait->Position() >= 40) {
            FormWait->BCancelClick();
            // One press is enough; stopping the timer keeps later turns from pressing again.
            stopper.stop();
        }
    });
    stopper.start();
    RunPoints(*form, [](TFormCreatePointsViaXY& D) {
        Choose(D.ComboBoxTables, QStringLiteral("many"));
        Choose(D.ComboBoxX, QStringLiteral("x"));
        Choose(D.ComboBoxY, QStringLiteral("y"));
        Choose(D.ComboBoxDstTables, QStringLiteral("out"));
        D.BOk->click();
    });
    const int made = int(GdalObjects(Edited(QStringLiteral("out"))).size());
    // Only the bounds are checked, because the exact number depends on when the timer gets its
    // turn.
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 150);
}

TEST(ColumnValueTexts, ByFieldType)
{
    struct Case {
        engine::FieldDef Def;
        QVariant Value;
        bool Skip;
        // No value means that the record gets no text object, while an empty string means an
        // object with an empty text. The two String rows below differ in just this.
        std::optional<QString> Text;
    };
    // Width and decimals matter for the Numeric rows: 12.5 becomes "12.50" with two decimals and
    // "13" with none, and an unskipped zero with three is "0.000". Float has no fixed decimals and
    // gives "2.5".
    auto def = [](engine::FieldType Type, int Width = 0, int Decimals = 0) {
        engine::FieldDef d;
        d.Name = QStringLiteral("f");
        d.Type = Type;
        d.Width = Width;
        d.Decimals = Decimals;
        return d;
    };
    const Case cases[] = {
        {def(engine::FieldType::Numeric, 10, 2), 12.5, true, QStringLiteral("12.50")},
        {def(engine::FieldType::Numeric, 10, 0), 12.5, true, QStringLiteral("13")},
        {def(engine::FieldType::Numeric, 10, 3), 0.0, true, std::nullopt},
        {def(engine::FieldType::Numeric, 10, 3), 0.0, false, QStringLiteral("0.000")},
        {def(engine::FieldType::Integer), 0, true, std::nullopt},
        {def(engine::FieldType::Integer), 0, false, QStringLiteral("0")},
        {def(engine::FieldType::SmallInt), 0, true, std::nullopt},
        {def(engine::FieldType::Float), 2.5, true, QStringLiteral("2.5")},
        {def(engine::FieldType::Logical), true, true, QStringLiteral("Да")},
        {def(engine::FieldType::Logical), false, true, QStringLiteral("Нет")},
        {def(engine::FieldType::String, 10), QString(), true, std::nullopt},
        {def(engine::FieldType::String, 10), QString(), false, QString()},
        {def(engine::FieldType::Date), QVariant(), true, std::nullopt},
        {def(engine::FieldType::Date), QDate(2024, 1, 2), true, QStringLiteral("02.01.2024")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Def.Type == engine::FieldType::Logical ? "logical" : c.Value.toString().toStdString());
        const engine::RowValue value(engine::Field(c.Def), c.Value);
        // Comparing optionals keeps "no text" apart from "empty text", which a comparison of plain
        // strings would blur.
        EXPECT_EQ(ColumnValueText(value, c.Skip), c.Text);
    }
}
