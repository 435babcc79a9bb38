// "Выборка объектов по стилю" as the clerk runs it from the main window: every object of a kind,
// the objects of the selected object's fill, a style picked in the engine's style dialog, only the
// objects in the window, nothing found, and the disabled check boxes stored unchecked.
#include "TableToolsTestSupport.h"

#include "documents/TFormSelectByStyle.h"
#include "documents/TableSearchSettings.h"
#include "engine/view/EngineDialog.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

class SelectByStyle : public TableToolsTest {
protected:
    void SetUp() override
    {
        TableToolsTest::SetUp();
        engine::Style red, blue, thin, thick;
        red.SetRegionPattern(2);
        red.SetRegionColor(0x0000FF);
        blue.SetRegionPattern(2);
        blue.SetRegionColor(0xFF0000);
        thin.SetLineColor(0x0000FF);
        thin.SetLineWidth(1);
        thick.SetLineColor(0xFF0000);
        thick.SetLineWidth(3);
        auto line = [this](double X, const engine::Style& Style) {
            engine::Points p;
            p.AddXY(X, 30);
            p.AddXY(X + 10, 40);
            return Factory.FeatureFactory().CreateLine(p, Style);
        };
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("obj_id"));
        // 1 red at 0..10, 2 blue at 20..30, 3 red at 100..110, 4 and 5 polylines, 6 a symbol.
        MixedFile = Objects(QStringLiteral("shared/mixed.tab"), fields,
                            {Rect(0, 0, 10, 10, red), Rect(20, 0, 10, 10, blue), Rect(100, 0, 10, 10, red),
                             line(0, thin), line(20, thick),
                             Factory.FeatureFactory().CreateSymbol(engine::Point(50, 50))});
        OtherFile = Objects(QStringLiteral("shared/other.tab"), fields, {Rect(0, 0, 10, 10)});
    }
    // The dialog worked by Script, then "Выделить".
    void Run(TFormMain& Form, std::function<void(TFormSelectByStyle&)> Script)
    {
        Dialogs.Then([Script](QDialog& D) {
            auto& dialog = dynamic_cast<TFormSelectByStyle&>(D);
            Script(dialog);
            dialog.BOk->click();
        });
        Trigger(Form, "ACT_EXCERPTS_BYSTYLE");
        EXPECT_EQ(Dialogs.Pending(), 0);
    }

    QString MixedFile, OtherFile;
};

} // namespace

TEST_F(SelectByStyle, EveryObjectOfAKindOrThoseOfTheSelectedObjectsFill)
{
    auto form = Open({MixedFile, OtherFile});
    engine::Layer& mixed = LayerOf(QStringLiteral("mixed"));

    // "Ломаная" without "Граница": every polyline. A box of another kind, checked while disabled,
    // is stored unchecked.
    Messages.Answer(platform::MessageButton::Cancel);
    Run(*form, [](TFormSelectByStyle& D) {
        EXPECT_EQ(D.ComboBoxType->currentIndex(), -1) << "no kind at the first start";
        Choose(D.ComboBoxTables, QStringLiteral("mixed"));
        D.ComboBoxType->setCurrentIndex(1);
        EXPECT_TRUE(D.CheckBoxBorder->isEnabled());
        EXPECT_FALSE(D.CheckBoxRegion->isEnabled());
        D.CheckBoxBorder->setChecked(false);
        D.CheckBoxFont->setChecked(true);
        EXPECT_FALSE(D.BPickStyleLine->isEnabled());
    });
    EXPECT_EQ(SelectedKeys(mixed), (QList<int>{4, 5}));
    EXPECT_EQ(Texts(platform::MessageKind::Information), QStringList{QStringLiteral("Найдено объектов: 2")});
    EXPECT_EQ(Texts(platform::MessageKind::Question),
              QStringList{QStringLiteral("Найти выделение на карте?")});
    EXPECT_FALSE(TableSearchSettings().StyleSelect.Font);
    EXPECT_EQ(TableSearchSettings().StyleSelect.Kind, 1);
    EXPECT_EQ(TableSearchSettings().StyleSelect.Table, QStringLiteral("mixed"));

    // With a red region selected the dialog opens on its table, kind and style: "Штрифовка" selects
    // the red regions only.
    mixed.Selection().Replace(mixed.GetFeatureByID(3));
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return Map->GetSelectedLayerName() == QStringLiteral("mixed"); }));
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Ok);
    Run(*form, [](TFormSelectByStyle& D) {
        EXPECT_EQ(D.ComboBoxTables->currentText(), QStringLiteral("mixed"));
        EXPECT_EQ(D.ComboBoxType->currentIndex(), 0);
        EXPECT_EQ(D.FStyle.RegionColor(), 0x0000FF);
        D.CheckBoxRegion->setChecked(true);
        EXPECT_TRUE(D.BPickStyleRegion->isEnabled());
    });
    EXPECT_EQ(SelectedKeys(mixed), (QList<int>{1, 3}));
    EXPECT_EQ(Texts(platform::MessageKind::Information), QStringList{QStringLiteral("Найдено объектов: 2")});
    const engine::Rectangle shown = Map->Map().Bounds();
    EXPECT_TRUE(shown.XMin <= 0 && shown.XMax >= 110) << "OK shows both regions";

    // A fill picked in the region style dialog: the blue region alone.
    Messages.Answer(platform::MessageButton::Cancel);
    Run(*form, [this](TFormSelectByStyle& D) {
        D.CheckBoxRegion->setChecked(true);
        Dialogs.Then([](QDialog& Style) {
            auto* colour = Style.findChild<engine::ColorButton*>(QStringLiteral("Color"));
            ASSERT_NE(colour, nullptr);
            colour->SetValue(0xFF0000);
            Style.accept();
        });
        D.BPickStyleRegion->click();
        EXPECT_EQ(D.FStyle.RegionColor(), 0xFF0000);
    });
    EXPECT_EQ(SelectedKeys(mixed), QList<int>{2});
}

TEST_F(SelectByStyle, OnlyObjectsInTheWindowAndNothingFound)
{
    auto form = Open({MixedFile, OtherFile});
    engine::Layer& mixed = LayerOf(QStringLiteral("mixed"));
    engine::Layer& other = LayerOf(QStringLiteral("other"));
    // The window shows x 7..37: the first region crosses its left edge, the third lies outside.
    Map->Map().ZoomTo(30, 22, 5);
    Messages.Answer(platform::MessageButton::Cancel);
    Run(*form, [](TFormSelectByStyle& D) {
        Choose(D.ComboBoxTables, QStringLiteral("mixed"));
        D.ComboBoxType->setCurrentIndex(0);
        D.CheckBoxRegion->setChecked(false);
        D.CheckBoxInMap->setChecked(true);
    });
    EXPECT_EQ(SelectedKeys(mixed), (QList<int>{1, 2}));
    EXPECT_TRUE(TableSearchSettings().StyleSelect.InView);

    // No text object: the count 0, every selection cleared, no question.
    other.Selection().SelectAll();
    Messages.Clear();
    Run(*form, [](TFormSelectByStyle& D) {
        Choose(D.ComboBoxTables, QStringLiteral("mixed"));
        D.ComboBoxType->setCurrentIndex(3);
        D.CheckBoxInMap->setChecked(false);
    });
    EXPECT_EQ(Texts(platform::MessageKind::Information), QStringList{QStringLiteral("Найдено объектов: 0")});
    EXPECT_TRUE(Texts(platform::MessageKind::Question).isEmpty());
    EXPECT_EQ(mixed.Selection().Count(), 0);
    EXPECT_EQ(other.Selection().Count(), 0);

    // Without a kind the balloon keeps the dialog open.
    bool open = false;
    Dialogs.Then([&](QDialog& D) {
        auto& dialog = dynamic_cast<TFormSelectByStyle&>(D);
        dialog.ComboBoxType->setCurrentIndex(-1);
        dialog.BOk->click();
        open = dialog.isVisible();
        dialog.BCancel->click();
    });
    Trigger(*form, "ACT_EXCERPTS_BYSTYLE");
    EXPECT_TRUE(open);
    EXPECT_EQ(BalloonTexts(), QStringList{QStringLiteral("Предупреждение / Тип объекта не указан.")});
}
