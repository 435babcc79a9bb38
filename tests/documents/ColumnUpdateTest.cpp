// "Обновить колонку" as the clerk runs it from the main window: measures at a precision, the target
// field's type checked, numbering, values appended, codes of a cadastral number, neighbours counted
// and overlapping values collected, two tables paired by position, the dialog's balloons; every
// result read back from the table's working copy through GDAL.
#include "TableToolsTestSupport.h"

#include "documents/TFormUpdateTable.h"
#include "documents/TableSearchSettings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// One run of the dialog as data. The tests fill it by position, as in {table, field, function,
// source table, source field, precision}, so moving a member would silently shift the values in
// those braces.
struct Choice {
    QString Table, Field;
    // Index of the entry in ComboBoxCondition, so the numbers in the tests depend on the order of
    // that list. The default, 8, writes Value itself.
    int Function = 8;
    QString SourceTable, SourceField;
    // Index in the rounding box, which in the results below equals the number of decimals kept: 2
    // gives 1.23 and 5 gives 1.23456. With -1 the box is left as the dialog offers it.
    int Precision = -1;
    QString Value;
    bool OnlySelected = false;
    bool AddValue = false;
};

// Each test writes its own tables with Objects, opens them in the main window, drives the dialog
// through Update or Fill, and reads the results with Column or GdalValue.
class ColumnUpdate : public TableToolsTest {
protected:
    // A table is chosen before its field, on the target side and on the source side, because the
    // field name is looked up for that table. Empty source names and a negative precision leave
    // those boxes untouched, so they keep whatever the dialog offers, including settings of an
    // earlier run. The value and both check boxes are set every time, so nothing of an earlier run
    // stays in them.
    static void Fill(TFormUpdateTable& D, const Choice& C)
    {
        Choose(D.ComboBoxTables, C.Table);
        Choose(D.ComboBoxFields, C.Field);
        D.ComboBoxCondition->setCurrentIndex(C.Function);
        if (!C.SourceTable.isEmpty())
            Choose(D.ComboBoxTablesFrom, C.SourceTable);
        if (!C.SourceField.isEmpty())
            Choose(D.ComboBoxFieldsFrom, C.SourceField);
        if (C.Precision >= 0)
            D.ComboBoxConditionRound->setCurrentIndex(C.Precision);
        D.EditValue->setText(C.Value);
        D.CheckBoxOnlySelected->setChecked(C.OnlySelected);
        D.CheckBoxAddValue->setChecked(C.AddValue);
    }
    // "Обновить колонку" with the dialog filled from C and "Обновить" pressed.
    void Update(TFormMain& Form, const Choice& C)
    {
        // The handler is queued before the command is triggered, since it has to be waiting when
        // the dialog opens. C is captured by value, so the handler owns its settings. The cast to
        // a reference throws if some other dialog comes up.
        Dialogs.Then([C](QDialog& D) {
            auto& dialog = dynamic_cast<TFormUpdateTable&>(D);
            Fill(dialog, C);
            dialog.BOk->click();
        });
        Trigger(Form, "ACT_EXCERPTS_UPDATE");
        // Nothing pending means the dialog really opened and the handler ran. Without this check,
        // a test that expects an unchanged column could pass because the command did nothing.
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
    // Field Field of records 1..Count of the table's working copy.
    QStringList Column(const QString& Table, const char* Field, int Count)
    {
        // Record numbers start at 1, so values[0] belongs to record 1.
        QStringList values;
        for (int fid = 1; fid <= Count; ++fid)
            values << GdalValue(Edited(Table), fid, Field);
        return values;
    }
};

} // namespace

// Runs several functions over the same two rectangles, so the expected numbers can be worked out
// from their sides. The target fields cover four types: text and float are written at once,
// integer needs a confirmation, and date is refused.
TEST_F(ColumnUpdate, MeasuresAreWrittenAtTheirPrecisionAndTheTargetTypeIsChecked)
{
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("txt"), 30);
    fields.AddFloatField(QStringLiteral("area"));
    fields.AddIntegerField(QStringLiteral("n"));
    fields.AddDateField(QStringLiteral("d"));
    // 12345.6 and 100 square metres.
    const QString plots =
        Objects(QStringLiteral("shared/plots.tab"), fields, {Rect(0, 0, 100, 123.456), Rect(200, 0, 10, 10)});
    // Read before the table is opened, to prove later that the updates went to the working copy
    // and not to this file.
    const QString sharedBefore = GdalValue(plots, 1, "area");
    auto form = Open({plots});
    const auto windows = NewTableWindows(*form);
    // An assertion that stops the test, because windows[0] is used further down.
    ASSERT_EQ(windows.size(), 1);

    // Function 5 gives the area in units of 10000 square metres: 12345.6 / 10000 = 1.23456, cut to
    // two decimals as 1.23, and 100 / 10000 = 0.01.
    Update(*form, {QStringLiteral("plots"), QStringLiteral("area"), 5, QStringLiteral("plots"), {}, 2});
    EXPECT_EQ(Column(QStringLiteral("plots"), "area", 2),
              (QStringList{QStringLiteral("1.23"), QStringLiteral("0.01")}));
    // In a text field the precision is an upper limit and zeros are not padded: with five decimals
    // the second record still reads 0.01, not 0.01000.
    Update(*form, {QStringLiteral("plots"), QStringLiteral("txt"), 5, QStringLiteral("plots"), {}, 5});
    EXPECT_EQ(Column(QStringLiteral("plots"), "txt", 2),
              (QStringList{QStringLiteral("1.23456"), QStringLiteral("0.01")}));
    EXPECT_TRUE(Texts(platform::MessageKind::Question).isEmpty());
    // Expected values for the first rectangle, 100 by 123.456 with a corner at the origin: its
    // middle is at 50 and 61.728, its area is 100 * 123.456 = 12345.6, and its perimeter is 2 *
    // (100 + 123.456) = 446.912.
    const struct {
        int Function, Precision;
        const char* Expected;
    } measures[] = {{2, 0, "50"}, {3, 3, "61.728"}, {4, 1, "12345.6"}, {6, 5, "446.912"}};
    for (const auto& m : measures) {
        SCOPED_TRACE(m.Function);
        Update(*form, {QStringLiteral("plots"),
                       QStringLiteral("txt"),
                       m.Function,
                       QStringLiteral("plots"),
                       {},
                       m.Precision});
        EXPECT_EQ(GdalValue(Edited(QStringLiteral("plots")), 1, "txt"), QString::fromUtf8(m.Expected));
    }
    // The table is marked as modified while the shared file still holds its old area, so both
    // halves of the working copy rule are checked together.
    EXPECT_TRUE(Record(QStringLiteral("plots")).Modified);
    EXPECT_EQ(GdalValue(plots, 1, "area"), sharedBefore) << "the shared file waits for saving";
    // The table window on the table shows the new values.
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] { return windows[0]->MapXDataset1->GetCellText(2, 1) == QStringLiteral("1.23"); }));

    // A date field is refused with a warning; nothing is written.
    Messages.Clear();
    Update(*form, {QStringLiteral("plots"), QStringLiteral("d"), 4, QStringLiteral("plots"), {}, 2});
    EXPECT_EQ(Texts(platform::MessageKind::Warning),
              QStringList{QStringLiteral("Поле \"d\" имеет тип \"Дата\" и не подходит для обновления.")});
    EXPECT_TRUE(Texts(platform::MessageKind::Question).isEmpty());
    EXPECT_EQ(Column(QStringLiteral("plots"), "d", 2),
              (QStringList{QStringLiteral("<null>"), QStringLiteral("<null>")}));

    // An integer field asks first: Cancel writes nothing, OK writes whole numbers.
    const QStringList before = Column(QStringLiteral("plots"), "n", 2);
    const QString question = QStringLiteral(
        "Поле \"n\" имеет тип \"Целое\" и вещественные значения будут округлены до целого.\rПродолжить?");
    Messages.Clear();
    // The answer is queued before the command runs, because the question appears while Update is
    // still inside Trigger.
    Messages.Answer(platform::MessageButton::Cancel);
    Update(*form, {QStringLiteral("plots"), QStringLiteral("n"), 4, QStringLiteral("plots"), {}, 2});
    EXPECT_EQ(Texts(platform::MessageKind::Question), QStringList{question});
    EXPECT_EQ(Column(QStringLiteral("plots"), "n", 2), before);
    Messages.Answer(platform::MessageButton::Ok);
    // The measure is rounded and not truncated: 12345.6 becomes 12346, where truncation would give
    // 12345.
    Update(*form, {QStringLiteral("plots"), QStringLiteral("n"), 4, QStringLiteral("plots"), {}, 2});
    EXPECT_EQ(Column(QStringLiteral("plots"), "n", 2),
              (QStringList{QStringLiteral("12346"), QStringLiteral("100")}));
    EXPECT_TRUE(ErrorTexts().isEmpty()) << ErrorTexts().join(QStringLiteral(" | ")).toStdString();
}

// All four records start with n = 7, so a record skipped by the numbering is recognised by a 7
// that is still there.
TEST_F(ColumnUpdate, NumberingFollowsTheSelectionAndValuesAreWrittenOrAppended)
{
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("name"), 20);
    fields.AddIntegerField(QStringLiteral("n"));
    const QString roads = Objects(QStringLiteral("shared/roads.tab"), fields,
                                  {Rect(0, 0, 5, 5), Rect(10, 0, 5, 5), Rect(20, 0, 5, 5), Rect(30, 0, 5, 5)},
                                  {{QStringLiteral("a"), 7},
                                   {QStringLiteral("b"), 7},
                                   {QStringLiteral("c"), 7},
                                   {QStringLiteral("d"), 7}});
    auto form = Open({roads});
    engine::Layer& layer = LayerOf(QStringLiteral("roads"));
    // The keys are added out of order on purpose. Numbering goes by the order of selection: 3 gets
    // 1, 1 gets 2 and 4 gets 3, so the column reads 2, 7, 1, 3 from record 1 on. In table order it
    // would read 1, 7, 2, 3.
    for (int key : {3, 1, 4})
        layer.Selection().Add(layer.GetFeatureByID(key));

    Choice numbering{QStringLiteral("roads"), QStringLiteral("n"), 1};
    numbering.OnlySelected = true;
    Update(*form, numbering);
    EXPECT_EQ(
        Column(QStringLiteral("roads"), "n", 4),
        (QStringList{QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("3")}));

    // The selection still holds three records, but OnlySelected is off here, so the value is
    // appended to all four, record 2 included.
    Choice append{QStringLiteral("roads"), QStringLiteral("name"), 8};
    append.Value = QStringLiteral("-x");
    append.AddValue = true;
    Update(*form, append);
    EXPECT_EQ(Column(QStringLiteral("roads"), "name", 4),
              (QStringList{QStringLiteral("a-x"), QStringLiteral("b-x"), QStringLiteral("c-x"),
                           QStringLiteral("d-x")}));

    // An empty value writes the field type's blank value.
    Update(*form, {QStringLiteral("roads"), QStringLiteral("n"), 8});
    EXPECT_EQ(Column(QStringLiteral("roads"), "n", 4), QStringList(4, QStringLiteral("0")));
    Update(*form, {QStringLiteral("roads"), QStringLiteral("name"), 8});
    // Trimmed before comparing, so a blank value made of spaces counts as empty too.
    for (const QString& v : Column(QStringLiteral("roads"), "name", 4))
        EXPECT_EQ(v.trimmed(), QString()) << v.toStdString();
    // The stored settings are those of the last run, which used function 8 on the name field.
    EXPECT_EQ(TableSearchSettings().Update.Function, 8);
    EXPECT_EQ(TableSearchSettings().Update.FieldName, QStringLiteral("name"));
}

// Function 9 splits the number at its colons and writes the parts to fields found by name, not to
// the field chosen in the dialog. Three tables are opened together: one with code fields, one
// without, and one for the text function.
TEST_F(ColumnUpdate, CadastralNumberCodesGoToTheCodeFieldsTheTableHas)
{
    // The two code fields begin with different letter cases, and both have to be found. They start
    // empty, so any content in them comes from the update.
    engine::Fields withCodes;
    withCodes.AddStringField(QStringLiteral("kadnum"), 30);
    withCodes.AddStringField(QStringLiteral("Код_КОАТУУ"), 10);
    withCodes.AddStringField(QStringLiteral("код_квартала"), 3);
    const QString plots = Objects(QStringLiteral("shared/kad.tab"), withCodes, {Rect(0, 0, 5, 5)},
                                  {{QStringLiteral("1234567890:12:345:0001"), QString(), QString()}});
    engine::Fields plain;
    plain.AddStringField(QStringLiteral("kadnum"), 30);
    const QString other = Objects(QStringLiteral("shared/plain.tab"), plain, {Rect(0, 0, 5, 5)},
                                  {{QStringLiteral("1234567890:12:345:0001")}});
    engine::Fields captionFields;
    captionFields.AddStringField(QStringLiteral("t"), 20);
    // The text object comes first and so becomes record 1; the rectangle is record 2. Both start
    // with "keep", which shows whether a record was written.
    const QString labels =
        Objects(QStringLiteral("shared/labels.tab"), captionFields,
                {Factory.FeatureFactory().CreateText(engine::Point(5, 5), QStringLiteral("Надпись")),
                 Rect(0, 0, 5, 5)},
                {{QStringLiteral("keep")}, {QStringLiteral("keep")}});
    auto form = Open({plots, other, labels});

    // "Добавить значение" appends nothing here: the function leaves the chosen field as it was.
    Choice codes{QStringLiteral("kad"), QStringLiteral("kadnum"), 9};
    codes.AddValue = true;
    Update(*form, codes);
    // In 1234567890:12:345:0001 the first part goes to the first code field and the third part,
    // 345, to the other. The second part, 12, has no field in this table and is not written
    // anywhere.
    EXPECT_EQ(GdalValue(Edited(QStringLiteral("kad")), 1, "Код_КОАТУУ"), QStringLiteral("1234567890"));
    EXPECT_EQ(GdalValue(Edited(QStringLiteral("kad")), 1, "код_квартала"), QStringLiteral("345"));
    EXPECT_EQ(GdalValue(Edited(QStringLiteral("kad")), 1, "kadnum"),
              QStringLiteral("1234567890:12:345:0001"));

    Update(*form, {QStringLiteral("plain"), QStringLiteral("kadnum"), 9});
    EXPECT_FALSE(Record(QStringLiteral("plain")).Modified) << "a table without code fields is not changed";
    EXPECT_EQ(GdalValue(Edited(QStringLiteral("plain")), 1, "kadnum"),
              QStringLiteral("1234567890:12:345:0001"));

    // "Отображаемый текст": a text object's text; other objects keep their value.
    Update(*form, {QStringLiteral("labels"), QStringLiteral("t"), 10});
    EXPECT_EQ(GdalValue(Edited(QStringLiteral("labels")), 1, "t"), QStringLiteral("Надпись"));
    EXPECT_EQ(GdalValue(Edited(QStringLiteral("labels")), 2, "t"), QStringLiteral("keep"));
}

// Functions 7 and 11 look at the same neighbours but differ in what they accept: touching is
// enough to be counted, while collecting a value needs a real overlap.
TEST_F(ColumnUpdate, NeighboursAreCountedAndOverlappingValuesCollected)
{
    engine::Fields parcelFields;
    parcelFields.AddStringField(QStringLiteral("over"), 20);
    parcelFields.AddIntegerField(QStringLiteral("cnt"));
    // Values that neither function would produce here, so a written 0 or blank can be told from a
    // record that was left alone.
    const QList<QVariant> old{QStringLiteral("old"), 9};
    const QString parcels =
        Objects(QStringLiteral("shared/parcels.tab"), parcelFields,
                {Rect(0, 0, 10, 10), Rect(20, 0, 10, 10), Rect(40, 0, 10, 10), Rect(60, 0, 10, 10)},
                {old, old, old, old});
    engine::Fields zoneFields;
    zoneFields.AddStringField(QStringLiteral("code"), 10);
    // a and b overlap the first parcel by 50 m² each; c only touches the second one's border; d
    // overlaps the third by 0.005 m²; the fourth parcel has no neighbour.
    const QString zones =
        Objects(QStringLiteral("shared/zones.tab"), zoneFields,
                {Rect(-5, 0, 10, 10), Rect(5, 0, 10, 10), Rect(30, 0, 5, 10), Rect(49.9, 9.95, 0.1, 0.1)},
                {{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}, {QStringLiteral("d")}});
    auto form = Open({parcels, zones});

    // The second parcel ends at x = 30, where zone c begins, and that contact counts as one
    // neighbour. The tiny overlap of zone d counts too. The fourth parcel gets a written 0 in
    // place of its old 9.
    Update(*form, {QStringLiteral("parcels"), QStringLiteral("cnt"), 7, QStringLiteral("zones")});
    EXPECT_EQ(
        Column(QStringLiteral("parcels"), "cnt", 4),
        (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")}));

    // Records 2 and 3 have a neighbour but no sufficient overlap, so their old text is replaced by
    // a blank. Record 4 has no neighbour at all and is skipped. Zone d covers 0.1 * 0.05 = 0.005
    // of the third parcel.
    Update(*form, {QStringLiteral("parcels"), QStringLiteral("over"), 11, QStringLiteral("zones"),
                   QStringLiteral("code")});
    const QStringList over = Column(QStringLiteral("parcels"), "over", 4);
    ASSERT_EQ(over.size(), 4);
    EXPECT_EQ(over[0], QStringLiteral("a,b"));
    EXPECT_EQ(over[1].trimmed(), QString()) << "a shared border is no overlap";
    EXPECT_EQ(over[2].trimmed(), QString()) << "0.005 m² is below the threshold";
    EXPECT_EQ(over[3], QStringLiteral("old")) << "without a neighbour the value stays";
    EXPECT_TRUE(ErrorTexts().isEmpty()) << ErrorTexts().join(QStringLiteral(" | ")).toStdString();
}

// One dialog is used for three attempts: two are refused with a balloon and the third is accepted.
// A second opening then checks which settings were kept.
TEST_F(ColumnUpdate, AnotherTablePairsByPositionAndTheBalloonsKeepTheDialogOpen)
{
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("name"), 20);
    QList<engine::Feature> ten, seven;
    QList<QList<QVariant>> tenValues, sevenValues;
    for (int i = 0; i < 10; ++i) {
        ten << Rect(20.0 * i, 0, 10, 10);
        tenValues << QList<QVariant>{QStringLiteral("orig")};
    }
    // These objects lie at y = 50 to 60 while the ten lie at y = 0 to 10, so no geometry overlaps
    // and a value can only arrive by record position.
    for (int i = 0; i < 7; ++i) {
        seven << Rect(20.0 * i, 50, 10, 10);
        sevenValues << QList<QVariant>{QStringLiteral("s%1").arg(i + 1)};
    }
    const QString tenFile = Objects(QStringLiteral("shared/ten.tab"), fields, ten, tenValues);
    const QString sevenFile = Objects(QStringLiteral("shared/seven.tab"), fields, seven, sevenValues);
    auto form = Open({tenFile, sevenFile});

    QStringList balloons;
    bool openAfterBalloons = false;
    // Locals are captured by reference here, which works because the handler runs during the
    // Trigger call below, while they still exist.
    Dialogs.Then([&](QDialog& D) {
        auto& dialog = dynamic_cast<TFormUpdateTable&>(D);
        Fill(dialog, {QStringLiteral("ten"), QStringLiteral("name"), 0, QStringLiteral("ten"),
                      QStringLiteral("name")});
        dialog.BOk->click();
        // The second refusal comes from function 11, which does not accept the target table as its
        // own source, whatever the field.
        Fill(dialog, {QStringLiteral("ten"), QStringLiteral("name"), 11, QStringLiteral("ten"),
                      QStringLiteral("name")});
        dialog.BOk->click();
        // Both texts and the visibility are read before the third click, since an accepted click
        // closes the dialog.
        balloons = BalloonTexts();
        openAfterBalloons = dialog.isVisible();
        Fill(dialog, {QStringLiteral("ten"), QStringLiteral("name"), 0, QStringLiteral("seven"),
                      QStringLiteral("name")});
        dialog.BOk->click();
    });
    Trigger(*form, "ACT_EXCERPTS_UPDATE");
    EXPECT_EQ(balloons,
              (QStringList{QStringLiteral("Предупреждение / Совпадение исходной и обновляемой колонок."),
                           QStringLiteral("Предупреждение / Совпадение таблиц.")}));
    EXPECT_TRUE(openAfterBalloons);
    QStringList expected;
    // Seven source records serve ten targets: records 1 to 7 take s1 to s7, and 8 to 10 have no
    // partner and keep "orig".
    for (int i = 1; i <= 10; ++i)
        expected << (i <= 7 ? QStringLiteral("s%1").arg(i) : QStringLiteral("orig"));
    EXPECT_EQ(Column(QStringLiteral("ten"), "name", 10), expected);

    // The next time the dialog offers the last settings; cancelling writes nothing.
    Dialogs.Then([](QDialog& D) {
        auto& dialog = dynamic_cast<TFormUpdateTable&>(D);
        // These are the values of the accepted third attempt. Function 0 takes its values from a
        // source column, so the source field box is shown and the value box is hidden.
        EXPECT_EQ(dialog.ComboBoxTables->currentText(), QStringLiteral("ten"));
        EXPECT_EQ(dialog.ComboBoxCondition->currentIndex(), 0);
        EXPECT_EQ(dialog.ComboBoxTablesFrom->currentText(), QStringLiteral("seven"));
        EXPECT_TRUE(dialog.ComboBoxFieldsFrom->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.EditValue->isVisibleTo(&dialog));
        dialog.BCancel->click();
    });
    Trigger(*form, "ACT_EXCERPTS_UPDATE");
    EXPECT_EQ(Column(QStringLiteral("ten"), "name", 10), expected);
}
