// Adjoining owners' labels: the dialog "Подписи смежника(ов)" opened on the owners' present state,
// the parts shown and hidden without losing a row, and the letters and length labels of the
// working set put back from a workspace's saved states.
#include "cadastre/AdjoinerLabels.h"
#include "LabelTestSupport.h"

using platform::MessageKind;

class AdjoinerLabelsTest : public LabelWindowTest {
protected:
    // One owner's letters, name, border and leader line in Table, as the adjoiner tools draw them.
    void Owner(const QString& Table, int Id, int Plot, const QPointF& At)
    {
        const Values common = {{"obj_id", Id},
                               {"parent_id", Plot},
                               {"L_1", "А"},
                               {"L_2", "Б"},
                               {"name", QStringLiteral("Иванов И.И.")}};
        auto with = [&](const char* Rel) {
            Values v = common;
            v.insert(QStringLiteral("parent_rel"), QString::fromLatin1(Rel));
            return v;
        };
        Add(Table, Text(At, QStringLiteral("А")), with("le1"));
        Add(Table, Text(At + QPointF(10, 0), QStringLiteral("Б")), with("le2"));
        Add(Table, Text(At + QPointF(5, 5), QStringLiteral("Иванов И.И.")), with("nam"));
        Add(Table, Region({At, At + QPointF(0, 2), At + QPointF(10, 2), At + QPointF(10, 0)}), with("brd"));
    }
};

// Saved letters: "0*0*0" keeps "le1", the second state moves "le2" and sets its size; a hidden
// letter is left alone; an owner id that is not a number is skipped, the others are restored.
TEST_F(AdjoinerLabelsTest, RestoreLettersMovesShownLettersOnly)
{
    EXPECT_FALSE(
        RestoreAdjoinerLetterLabels(*Window, {QStringLiteral("8")}, {QStringLiteral("1*1*1/1*1*1")}));
    ASSERT_NE(WorkLayer(QStringLiteral("smezhiniki")), nullptr);
    Owner(QStringLiteral("smezhiniki"), 8, 2, {100, 100});
    Owner(QStringLiteral("smezhiniki"), 9, 2, {200, 100});
    Owner(QStringLiteral("smezhiniki"), 5, 2, {300, 100});
    // Owner 9's second letter is hidden.
    {
        TMapXLayer* layer = Layer(QStringLiteral("smezhiniki"));
        engine::Feature second = layer->Layer->GetFeatureByID(6);
        ASSERT_EQ(layer->GetDataset()->Value(second, QStringLiteral("parent_rel")).trimmed(),
                  QStringLiteral("le2"));
        const engine::Feature point = HiddenPoint({210, 100});
        layer->Layer->UpdateFeature(second, &point);
    }
    const QList<TLabelRow> before = Rows(QStringLiteral("smezhiniki"));

    EXPECT_TRUE(RestoreAdjoinerLetterLabels(
        *Window, {QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("5 OR 1=1")},
        {QStringLiteral("0*0*0/512.5*300.25*10"), QStringLiteral("0*0*0/512.5*300.25*10"),
         QStringLiteral("1*1*20/2*2*20")}));
    const QList<TLabelRow> rows = Rows(QStringLiteral("smezhiniki"));
    ASSERT_EQ(rows.size(), before.size());
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        if (i == 1) {
            EXPECT_EQ(rows[i].At, QPointF(512.5, 300.25));
            EXPECT_EQ(rows[i].FontSize, 10);
            EXPECT_EQ(rows[i].Caption, QStringLiteral("Б"));
            continue;
        }
        EXPECT_EQ(rows[i].Type, before[i].Type);
        EXPECT_EQ(rows[i].At, before[i].At);
        EXPECT_EQ(rows[i].FontSize, before[i].FontSize);
    }
}

// Saved length labels: a state of three entries for a plot of five labels restores the first three
// (point, size, angle) and leaves the rest; the labels of other plots stay.
TEST_F(AdjoinerLabelsTest, RestoreLengthsTakesAsManyEntriesAsTheStateHas)
{
    EXPECT_FALSE(RestoreLengthLabels(*Window, {QStringLiteral("2")}, {QStringLiteral("1*1*1*1")}));
    ASSERT_NE(WorkLayer(QStringLiteral("dliny")), nullptr);
    for (int i = 0; i < 5; ++i)
        Add(QStringLiteral("dliny"), Text(QPointF(10 * i, 0), QStringLiteral("%1.00").arg(i + 20)),
            {{"parent_id", 2}, {"parent_rel", i < 4 ? "len" : "sq"}});
    Add(QStringLiteral("dliny"), Text(QPointF(0, 50), QStringLiteral("7.00")),
        {{"parent_id", 3}, {"parent_rel", "len"}});
    const QList<TLabelRow> before = Rows(QStringLiteral("dliny"));

    EXPECT_TRUE(
        RestoreLengthLabels(*Window, {QStringLiteral("2"), QStringLiteral("x")},
                            {QStringLiteral("5*6*12*30/0*0*0*0/7*8*abc*-45"), QStringLiteral("1*1*1*1")}));
    const QList<TLabelRow> rows = Rows(QStringLiteral("dliny"));
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].At, QPointF(5, 6));
    EXPECT_EQ(rows[0].FontSize, 12);
    EXPECT_EQ(Layer(QStringLiteral("dliny"))->Layer->GetFeatureByID(1).Style().TextRotation(), 30);
    EXPECT_EQ(rows[1].At, before[1].At);
    EXPECT_EQ(rows[1].FontSize, before[1].FontSize);
    // A size that does not convert keeps the size; the rest of the entry applies.
    EXPECT_EQ(rows[2].At, QPointF(7, 8));
    EXPECT_EQ(rows[2].FontSize, before[2].FontSize);
    EXPECT_EQ(Layer(QStringLiteral("dliny"))->Layer->GetFeatureByID(3).Style().TextRotation(), -45);
    for (int i = 3; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].At, before[i].At);
        EXPECT_EQ(rows[i].FontSize, before[i].FontSize);
    }
}
