// Adjoining owners' labels: the dialog "Подписи смежника(ов)" opened on the owners' present state,
// the parts shown and hidden without losing a row, and the letters and length labels of the
// working set put back from a workspace's saved states.
#include "cadastre/AdjoinerLabels.h"

#include "cadastre/CadastreSettings.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/layers/WorkLayers.h"

#include "LabelTestSupport.h"
#include <QComboBox>
#include <QPushButton>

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
        RestoreAdjoinerLetterLabels(Layers(), {QStringLiteral("8")}, {QStringLiteral("1*1*1/1*1*1")}));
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
        Layers(), {QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("5 OR 1=1")},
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
    EXPECT_FALSE(RestoreLengthLabels(Layers(), {QStringLiteral("2")}, {QStringLiteral("1*1*1*1")}));
    ASSERT_NE(WorkLayer(QStringLiteral("dliny")), nullptr);
    for (int i = 0; i < 5; ++i)
        Add(QStringLiteral("dliny"), Text(QPointF(10 * i, 0), QStringLiteral("%1.00").arg(i + 20)),
            {{"parent_id", 2}, {"parent_rel", i < 4 ? "len" : "sq"}});
    Add(QStringLiteral("dliny"), Text(QPointF(0, 50), QStringLiteral("7.00")),
        {{"parent_id", 3}, {"parent_rel", "len"}});
    const QList<TLabelRow> before = Rows(QStringLiteral("dliny"));

    EXPECT_TRUE(
        RestoreLengthLabels(Layers(), {QStringLiteral("2"), QStringLiteral("x")},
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

namespace {

const QStringList ChoiceTexts = {QStringLiteral("Не изменять"), QStringLiteral("Нет"),
                                 QStringLiteral("Показывать")};

} // namespace

class AdjoinerDialogTest : public AdjoinerLabelsTest {
protected:
    // EditAdjoinerLabelsVisibility for Owners selected on smezhiniki_cdb: the dialog's starting items
    // come back in Opened; Chosen (item indexes of B0 to B4) is accepted, or the dialog cancelled
    // when empty.
    bool Edit(const QStringList& Owners, QStringList& Opened, const QList<int>& Chosen)
    {
        Dialogs.Then([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Подписи смежника(ов)"));
            for (int i = 0; i < 5; ++i) {
                auto* combo =
                    qobject_cast<QComboBox*>(FormDialog->FieldControl(QStringLiteral("B%1").arg(i)));
                ASSERT_NE(combo, nullptr);
                QStringList items;
                for (int k = 0; k < combo->count(); ++k)
                    items << combo->itemText(k);
                EXPECT_EQ(items, ChoiceTexts);
                Opened << combo->currentText();
                if (!Chosen.isEmpty())
                    combo->setCurrentIndex(Chosen[i]);
            }
            if (Chosen.isEmpty())
                d.reject();
            else
                FormDialog->BSave->click();
            if (d.isVisible())
                d.reject();
        });
        TMapXLayer* layer = Layer(QStringLiteral("smezhiniki_cdb"));
        TMapXFeaturesList features;
        if (layer)
            features.Add(layer->Layer->GetFeatureByID(1));
        return EditAdjoinerLabelsVisibility(Layers(), Owners, features);
    }
    QList<TLabelRow> Adjoiners() const { return FileRows(QStringLiteral("smezhiniki_cdb")); }
    // The border of owner Id's rows hidden as the dialog hides it.
    void HideBorder(int Row)
    {
        TMapXLayer* layer = Layer(QStringLiteral("smezhiniki_cdb"));
        engine::Feature border = layer->Layer->GetFeatureByID(Row);
        engine::Style style = border.Style();
        style.SetRegionPattern(0);
        style.SetRegionBorderStyle(0);
        border.SetStyle(style);
        Window->BeginUpdate();
        layer->Layer->UpdateFeature(border);
        Window->EndUpdate();
    }
};

// One owner: the dialog opens on the owner's state; a letter hidden and shown again is a text of
// L_1 at the same point in the adjoiner style scaled to the map, and the hidden border shows again.
TEST_F(AdjoinerDialogTest, OneOwnerOpensOnItsStateAndHidesAndShowsParts)
{
    Owner(QStringLiteral("smezhiniki_cdb"), 8, 2, {100.123456, 100});
    HideBorder(4);
    const QList<TLabelRow> before = Adjoiners();
    QStringList opened;
    ASSERT_TRUE(Edit({QStringLiteral("8")}, opened, {1, 0, 0, 2, 0}));
    EXPECT_EQ(opened, (QStringList{"Показывать", "Показывать", "Показывать", "Нет", "Не изменять"}));
    QList<TLabelRow> rows = Adjoiners();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].Type, QStringLiteral("point"));
    EXPECT_EQ(rows[0].At, QPointF(100.1234, 100));
    EXPECT_EQ(rows[0]["L_1"], QStringLiteral("А"));
    EXPECT_TRUE(rows[3].Style.contains(QStringLiteral("mapinfo-brush-2"))) << rows[3].Style.toStdString();
    for (int i : {1, 2}) {
        EXPECT_EQ(rows[i].Type, before[i].Type) << i;
        EXPECT_EQ(rows[i].At, before[i].At) << i;
    }

    opened.clear();
    ASSERT_TRUE(Edit({QStringLiteral("8")}, opened, {2, 0, 0, 0, 0}));
    EXPECT_EQ(opened, (QStringList{"Нет", "Показывать", "Показывать", "Показывать", "Не изменять"}));
    rows = Adjoiners();
    EXPECT_EQ(rows[0].Type, QStringLiteral("text"));
    EXPECT_EQ(rows[0].Caption, QStringLiteral("А"));
    EXPECT_EQ(rows[0].At, QPointF(100.1234, 100));
    const engine::Feature letter = Layer(QStringLiteral("smezhiniki_cdb"))->Layer->GetFeatureByID(1);
    engine::Style scaled;
    CopyStyleScaled(CadastreSettings.AdjoinBorderStyle, scaled, Window->DistancePerCm());
    // The files keep a text's height, not its point size: the height is that of the scaled style.
    const engine::Feature expected =
        Factory().CreateText(engine::Point(100.1234, 100), QStringLiteral("А"), 5, scaled);
    EXPECT_EQ(letter.Style().TextFontName(), scaled.TextFontName());
    EXPECT_NEAR(letter.TextHeight(), expected.TextHeight(), expected.TextHeight() * 1e-3);
    EXPECT_EQ(letter.TextPosition(), 5);
}

// Several owners open every field on "Не изменять"; "Нет" for the name hides only their names.
// Showing what is shown writes nothing; Cancel changes nothing either.
TEST_F(AdjoinerDialogTest, SeveralOwnersAndNothingToChange)
{
    Owner(QStringLiteral("smezhiniki_cdb"), 8, 2, {100, 100});
    Owner(QStringLiteral("smezhiniki_cdb"), 9, 2, {200, 100});
    const QList<TLabelRow> before = Adjoiners();
    const QString map =
        Layer(QStringLiteral("smezhiniki_cdb"))->Layer->FileSpec().chopped(3) + QStringLiteral("map");
    QFile file(map);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();

    QStringList opened;
    EXPECT_FALSE(Edit({QStringLiteral("8")}, opened, {}));
    opened.clear();
    ASSERT_TRUE(Edit({QStringLiteral("8")}, opened, {2, 2, 2, 2, 2}));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    file.close();

    opened.clear();
    ASSERT_TRUE(Edit({QStringLiteral("8"), QStringLiteral("9")}, opened, {0, 0, 1, 0, 0}));
    EXPECT_EQ(opened, QStringList(5, QStringLiteral("Не изменять")));
    const QList<TLabelRow> rows = Adjoiners();
    ASSERT_EQ(rows.size(), before.size());
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const bool name = rows[i]["parent_rel"] == QStringLiteral("nam");
        EXPECT_EQ(rows[i].Type, name ? QStringLiteral("point") : before[i].Type);
        EXPECT_EQ(rows[i].At, before[i].At);
        EXPECT_EQ(rows[i]["name"], before[i]["name"]);
    }
}

// Without the owners' layer the warning names the table of the selection's kind; no dialog opens.
TEST_F(AdjoinerDialogTest, MissingLayerWarns)
{
    const engine::Feature plot =
        Add(QStringLiteral("dilanka_cdb"), Region({{0, 0}, {0, 10}, {10, 10}}), {{"obj_id", 2}});
    Messages.Answer(platform::MessageButton::No);
    Window->CloseLayers({QStringLiteral("smezhiniki_cdb")}, true);
    ASSERT_EQ(Layer(QStringLiteral("smezhiniki_cdb")), nullptr);
    Messages.Clear();
    TMapXFeaturesList features;
    features.Add(plot);
    EXPECT_FALSE(EditAdjoinerLabelsVisibility(Layers(), {QStringLiteral("8")}, features));
    EXPECT_EQ(Texts(MessageKind::Warning),
              QStringList{QStringLiteral("Слой: \"smezhiniki_cdb\" не загружен.")});
    Messages.Clear();
    EXPECT_FALSE(EditAdjoinerLabelsVisibility(Layers(), {QStringLiteral("8")}, TMapXFeaturesList()));
    EXPECT_EQ(Texts(MessageKind::Warning), QStringList{QStringLiteral("Слой: \"smezhiniki\" не загружен.")});
    EXPECT_TRUE(Dialogs.Shown.isEmpty());
}
