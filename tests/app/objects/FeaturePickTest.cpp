// Picking one object for the information window and the geometry dialog: the information tool
// and a double click on the real map window of the real main window, the choice among several
// objects answered through the engine's dialog runner, the main window's information window read.
#include "app/ObjectTestUtil.h"
#include "app/objects/TFormMapFeatureRegion.h"
#include "app/mainwindow/TFormToolWnd.h"
#include "common/WidgetInput.h"

#include <QComboBox>
#include <QLabel>

using namespace objecttest;

namespace {

class FeaturePick : public ObjectCommands {
protected:
    QPoint Pixel(double X, double Y) const { return W->Map().MapToScreen(engine::Point(X, Y)).toPoint(); }
    void UseTool(int Tool)
    {
        CurrentMapTool = Tool;
        W->Map1->SetCurrentTool(Tool);
    }
    void ClickAt(double X, double Y)
    {
        testsupport::Press(W->Map1, Pixel(X, Y));
        testsupport::Release(W->Map1, Pixel(X, Y));
    }
    // The texts of the information window's lines.
    QStringList InfoLines() const
    {
        QStringList lines;
        if (TFormToolWnd* info = Form->InfoWindow())
            for (QLabel* label : info->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                lines << label->text();
        return lines;
    }
    // Answers the choice of objects: records its caption, label and items, picks Choice (-1: Cancel).
    engine::DialogRunner AnswerChoice(int Choice)
    {
        return [this, Choice](QDialog& D) {
            auto* dialog = dynamic_cast<TFormDialog*>(&D);
            if (!dialog)
                return int(QDialog::Rejected);
            Captions << dialog->windowTitle() << dialog->FieldLabel(QStringLiteral("B0"))->text();
            auto* combo = qobject_cast<QComboBox*>(dialog->FieldControl(QStringLiteral("B1")));
            Offered.clear();
            for (int i = 0; combo && i < combo->count(); ++i)
                Offered << combo->itemText(i);
            if (Choice < 0 || !combo)
                return int(QDialog::Rejected);
            combo->setCurrentIndex(Choice);
            return int(QDialog::Accepted);
        };
    }

    QStringList Captions, Offered;
};

} // namespace

TEST_F(FeaturePick, InfoToolOffersTheObjectsOfTheUpperLayerOnly)
{
    engine::Features plots;
    plots.Add(Region({mapcommands::Square(0, 0, 100)}));
    plots.Add(Region({mapcommands::Square(50, 50, 100)}));
    engine::Features base;
    base.Add(Region({mapcommands::Square(0, 0, 200)}));
    ASSERT_NE(Open({Write(QStringLiteral("base"), base), Write(QStringLiteral("plots"), plots)}), nullptr);
    ASSERT_LT(Map().Layers().IndexOf(&Layer(QStringLiteral("plots"))),
              Map().Layers().IndexOf(&Layer(QStringLiteral("base"))))
        << "plots must lie above base";
    Map().ZoomTo(400, 100, 100);
    UseTool(mtInfo);

    // Two overlapping regions: both offered; Cancel shows no record.
    {
        DialogRunnerScope runner(AnswerChoice(-1));
        ClickAt(75, 75);
    }
    EXPECT_EQ(Captions,
              (QStringList{QStringLiteral("Показать информацию"), QStringLiteral("Укажите объект:")}));
    EXPECT_EQ(Offered, (QStringList{QStringLiteral("plots - Многоугольник"),
                                    QStringLiteral("plots - Многоугольник")}));
    EXPECT_EQ(InfoLines(), QStringList{QStringLiteral("Нет выбранных записей.")});
    EXPECT_EQ(W->FInfoLayer, nullptr);

    // The second one chosen: the information object is that region of "plots".
    Captions.clear();
    {
        DialogRunnerScope runner(AnswerChoice(1));
        ClickAt(75, 75);
    }
    EXPECT_EQ(Offered.size(), 2);
    EXPECT_EQ(W->FInfoLayer, Record(QStringLiteral("plots")));
    EXPECT_EQ(W->FInfoFeature.FeatureKey(), 2);
    EXPECT_NE(InfoLines(), QStringList{QStringLiteral("Нет выбранных записей.")});

    // One object of the upper layer under the cursor: no choice; only the lower layer: its object.
    Captions.clear();
    {
        DialogRunnerScope runner(AnswerChoice(-1));
        ClickAt(25, 25);
        EXPECT_TRUE(Captions.isEmpty());
        EXPECT_EQ(W->FInfoLayer, Record(QStringLiteral("plots")));
        EXPECT_EQ(W->FInfoFeature.FeatureKey(), 1);
        ClickAt(190, 10);
        EXPECT_TRUE(Captions.isEmpty());
        EXPECT_EQ(W->FInfoLayer, Record(QStringLiteral("base")));
        // Empty map: no record.
        ClickAt(350, 350);
    }
    EXPECT_EQ(W->FInfoLayer, nullptr);
    EXPECT_EQ(InfoLines(), QStringList{QStringLiteral("Нет выбранных записей.")});
}

TEST_F(FeaturePick, DoubleClickAndTheGeometryCommands)
{
    engine::GeometryData region;
    region.Type = engine::FeatureType::Region;
    region.Parts = {{{300, 0}, {300, 50}, {350, 50}, {350, 0}, {300, 0}}};
    engine::GeometryData line;
    line.Type = engine::FeatureType::Polyline;
    line.Parts = {{{300, 60}, {350, 90}}};
    engine::GeometryData collection;
    collection.Type = engine::FeatureType::Collection;
    collection.Members = {region, line};
    engine::Features objects;
    objects.Add(Region({mapcommands::Square(0, 0, 100)}));
    objects.Add(engine::Feature(collection));
    ASSERT_NE(Open({Write(QStringLiteral("plots"), objects)}), nullptr);
    Map().ZoomTo(500, 200, 50);
    UseTool(mtSelectPoint);
    QStringList opened;
    DialogRunnerScope runner([&](QDialog& D) {
        opened << D.windowTitle();
        return int(mrCancel);
    });

    // A double click on a collection: the warning, no dialog.
    testsupport::DoubleClick(W->Map1, Pixel(325, 25));
    EXPECT_TRUE(opened.isEmpty());
    const QList<platform::ShownMessage> warnings = Messages.OfKind(platform::MessageKind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].Text, QStringLiteral("Тип объекта: Коллекция. Редактирование не поддерживается."));

    // On the region: its dialog.
    testsupport::DoubleClick(W->Map1, Pixel(50, 50));
    EXPECT_EQ(opened, QStringList{QStringLiteral("Объект - Область")});

    // "Геоинформация" with nothing selected does nothing; with a selection, the popup item too.
    opened.clear();
    Layer(QStringLiteral("plots")).Selection().ClearSelection();
    W->UpdateSelectionInfo(true);
    Trigger("ACT_OBJ_GEO");
    Trigger("ACT_MAPINFO_INFO");
    EXPECT_TRUE(opened.isEmpty());
    Select(QStringLiteral("plots"), {1});
    TriggerWindow("ACT_OBJ_GEO");
    EXPECT_EQ(opened, QStringList{QStringLiteral("Объект - Область")});

    // "БД информация" of the selection, and of the popup.
    Trigger("ACT_OBJ_DB");
    EXPECT_EQ(W->FInfoLayer, Record(QStringLiteral("plots")));
    EXPECT_EQ(W->FInfoFeature.FeatureKey(), 1);
    Layer(QStringLiteral("plots")).Selection().ClearSelection();
    W->UpdateSelectionInfo(true);
    TriggerWindow("ACT_OBJ_DB");
    EXPECT_EQ(W->FInfoLayer, nullptr);
    EXPECT_EQ(InfoLines(), QStringList{QStringLiteral("Нет выбранных записей.")});
}
