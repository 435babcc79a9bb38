// Thematic maps from the main window: "Создать тематическую карту" with its field list, names and
// checks, "Настройка тематической карты" with visibility, settings and removal, and the theme list
// opened by a double click on a theme's legend.
#include "FinishingTestSupport.h"

#include "core/gui/TFormQueryBuild.h"
#include "documents/TFormThemeAdd.h"
#include "documents/TFormThemeModify.h"
#include "engine/Dataset.h"
#include "engine/Themes.h"
#include "engine/support/GdalDrivers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <gdal_priv.h>

namespace {

// Drives the theme dialogs through the main window's actions and then checks the themes kept by
// the dataset. A test opens the table first, queues a script for the dialog that is about to
// appear, and triggers the action; the script fills in the controls and closes the dialog.
// Themes() belongs to the dataset, so tests can also add themes directly and see what the dialogs
// make of them. Message boxes and balloons are read back from the fixture's records.
class ThematicMaps : public FinishingTest {
protected:
    // Table "parcels": A float, B integer, name text; three squares 100 m apart.
    QString Parcels()
    {
        engine::Fields fields;
        fields.AddFloatField(QStringLiteral("A"));
        fields.AddIntegerField(QStringLiteral("B"));
        fields.AddStringField(QStringLiteral("name"), 20);
        QList<mapcommands::TObject> objects;
        // Row i gets A = 1.5 + 10i, B = i + 1 and the same number as text, so the second square
        // starts at x = 100 and holds 11.5, 2 and "2". The digits in the text field give Val(name)
        // a number to work on.
        for (int i = 0; i < 3; ++i)
            objects << mapcommands::TObject{mapcommands::Square(100.0 * i, 0, 50),
                                            false,
                                            QString(),
                                            {1.5 + i * 10, i + 1, QStringLiteral("%1").arg(i + 1)}};
        return MakeTable(QStringLiteral("parcels"), fields, objects);
    }
    // Finds the table by the name Parcels() gave it, so the tests call it once that table is open.
    // It returns a reference to the dataset behind the window, which is why changes made by a
    // dialog show up in it.
    engine::Dataset& Dataset()
    {
        engine::Dataset* ds = Record(QStringLiteral("parcels"))->GetDataset();
        EXPECT_NE(ds, nullptr);
        return *ds;
    }
    // Keeps the order of the rows, so comparing the result checks the order of the list as well as
    // its texts.
    static QStringList Items(const QListWidget* List)
    {
        QStringList texts;
        for (int i = 0; i < List->count(); ++i)
            texts << List->item(i)->text();
        return texts;
    }
    // "Создать тематическую карту" worked by Script (which closes the dialog).
    void CreateTheme(std::function<void(TFormThemeAdd&)> Script)
    {
        // The script is queued before the action is triggered, because the dialog runs while
        // Trigger is still at work. The cast to a reference throws if some other dialog comes up,
        // so a script cannot go on with the wrong one.
        Dialogs.Then([Script](QDialog& D) { Script(dynamic_cast<TFormThemeAdd&>(D)); });
        Trigger("ACT_MAP_THEME_CREATE");
        // Nothing left in the queue means that the dialog did open and took its script. Without
        // this a command that opened nothing could pass unnoticed.
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
    static void Check(QListWidget* List, const QString& Text)
    {
        // Exact matching keeps "A" from also finding "Val(name)", and the size check makes sure
        // that one row is meant before it is ticked. A failed assertion leaves this helper, not
        // the test that called it.
        const auto found = List->findItems(Text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << Text.toStdString();
        found.first()->setCheckState(Qt::Checked);
    }
};

} // namespace

TEST_F(ThematicMaps, FieldsAreOfferedByTypeAndNamesStayUnique)
{
    ASSERT_NE(Open({Parcels()}), nullptr);
    // Both rounds make the same choices on purpose: the first takes the plain name "parcels -
    // A,B", and the second collides with it and has to get "_2".
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        CreateTheme([](TFormThemeAdd& D) {
            EXPECT_FALSE(D.ListTables->isEnabled()) << "no type yet";
            EXPECT_EQ(D.ListTables->count(), 1);
            EXPECT_EQ(D.ListTables->itemText(0), QStringLiteral("parcels"));
            // The type comes first because it decides how the fields are offered. Type 0 lists the
            // text field as the expression Val(name), while type 5 below lists it as plain "name".
            D.ListTypes->setCurrentRow(0);
            EXPECT_TRUE(D.ListTables->isEnabled());
            EXPECT_FALSE(D.BBuildField->isEnabled()) << "no table yet";
            // Choosing the table is what fills the field list; the type alone has only enabled the
            // table box.
            D.ListTables->setCurrentIndex(0);
            EXPECT_EQ(Items(D.ListFields),
                      (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Val(name)")}));
            D.ListTypes->setCurrentRow(5);
            EXPECT_EQ(Items(D.ListFields),
                      (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("name")}));
            // An item whose check state was never set returns an invalid QVariant, and Qt draws no
            // check box for it. Comparing with Qt::Unchecked would not tell a missing box from an
            // empty one.
            EXPECT_EQ(D.ListFields->item(0)->data(Qt::CheckStateRole), QVariant())
                << "one field: no check boxes";
            // Type 2 makes a pie chart, which takes several fields, so its rows are ticked instead
            // of one being made current. The ticked names, joined with a comma, end up in the
            // theme's name.
            D.ListTypes->setCurrentRow(2);
            Check(D.ListFields, QStringLiteral("A"));
            Check(D.ListFields, QStringLiteral("B"));
            D.BOk->click();
        });
    }
    engine::Themes& themes = Dataset().Themes();
    // Themes are numbered from one in the order they were added, so Item(2) is the one from the
    // second round. The count is asserted first so that both items exist when they are read.
    ASSERT_EQ(themes.Count(), 2);
    EXPECT_EQ(themes.Item(1).Name(), QStringLiteral("parcels - A,B"));
    EXPECT_EQ(themes.Item(2).Name(), QStringLiteral("parcels - A,B_2"));
    EXPECT_EQ(themes.Item(1).Kind(), engine::ThemeKind::PieChart);
    EXPECT_EQ(themes.Item(2).Fields(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    // A ranges theme on the text field's value: the expression becomes a field of the dataset.
    CreateTheme([](TFormThemeAdd& D) {
        D.ListTypes->setCurrentRow(0);
        D.ListTables->setCurrentIndex(0);
        // Row 2 is Val(name), the third entry that type 0 offers for this table.
        D.ListFields->setCurrentRow(2);
        D.BOk->click();
    });
    ASSERT_EQ(themes.Count(), 3);
    EXPECT_EQ(themes.Item(3).Name(), QStringLiteral("parcels - Val(name)"));
    // Zero stands for a field that is not there, so any other index shows that the expression was
    // added to the dataset's fields.
    EXPECT_NE(Dataset().Fields().IndexOf(QStringLiteral("Val(name)")), 0);
    EXPECT_TRUE(Texts(platform::MessageKind::Error).isEmpty());
}

TEST_F(ThematicMaps, ACompositeFieldIsOfferedAndTheSettingsOpenOnRequest)
{
    ASSERT_NE(Open({Parcels()}), nullptr);
    QStringList columns, fieldsAfter;
    QString settingsTitle;
    // Captures by reference are fine here, since CreateTheme runs the script to its end before it
    // returns. The nested scripts store their findings in the test's variables, which are checked
    // after the dialogs have closed.
    CreateTheme([&](TFormThemeAdd& D) {
        D.ListTypes->setCurrentRow(3);
        D.ListTables->setCurrentIndex(0);
        // "Составить...": the builder lists the fields and "obj"; its expression becomes a field.
        Dialogs.Then([&columns](QDialog& B) {
            auto& builder = dynamic_cast<TFormQueryBuild&>(B);
            for (int i = 0; i < builder.ComboBoxColumns->count(); ++i)
                columns << builder.ComboBoxColumns->itemText(i);
            // The builder joins its lines with a space, so "A * 2 +" and "B" come back as the
            // single expression "A * 2 + B".
            builder.SetLines({QStringLiteral("A * 2 +"), QStringLiteral("B")});
            builder.findChild<QPushButton*>(QStringLiteral("BSave"))->click();
        });
        // The builder opens inside this click, so its script had to be queued just before. When
        // the click returns, the new expression is already in the field list.
        D.BBuildField->click();
        fieldsAfter = Items(D.ListFields);
        // A composed field is put at the end of the list, which makes its row the size of the list
        // less one.
        D.ListFields->setCurrentRow(int(fieldsAfter.size()) - 1);
        D.CheckBoxShowSett->setChecked(true);
        // With the box ticked, pressing OK goes on to the settings dialog, so its script has to be
        // waiting by then. Rejecting that dialog leaves the new theme in place, as the count of 1
        // below shows.
        Dialogs.Then([&settingsTitle](QDialog& S) {
            settingsTitle = S.windowTitle();
            S.reject();
        });
        D.BOk->click();
    });
    EXPECT_TRUE(columns.contains(QStringLiteral("A")));
    EXPECT_EQ(columns.last(), QStringLiteral("obj"));
    // Asserted because last() must not be called on an empty list.
    ASSERT_FALSE(fieldsAfter.isEmpty());
    EXPECT_EQ(fieldsAfter.last(), QStringLiteral("A * 2 + B"));
    EXPECT_EQ(settingsTitle, QStringLiteral("Тематическая карта: parcels - A * 2 + B"));
    ASSERT_EQ(Dataset().Themes().Count(), 1);
    EXPECT_EQ(Dataset().Themes().Item(1).Kind(), engine::ThemeKind::GraduatedSymbols);
    EXPECT_TRUE(Texts(platform::MessageKind::Error).isEmpty());
}

TEST_F(ThematicMaps, MissingChoicesAreRefusedInOrder)
{
    ASSERT_NE(Open({Parcels()}), nullptr);
    // OK is pressed four times, with one more choice made between the presses: no type, then no
    // table, then no fields for type 1, then no field for type 3. The last two balloons differ
    // because type 1 takes several fields and type 3 takes one.
    CreateTheme([this](TFormThemeAdd& D) {
        D.BOk->click();
        D.ListTypes->setCurrentRow(1);
        D.BOk->click();
        D.ListTables->setCurrentIndex(0);
        D.BOk->click();
        D.ListTypes->setCurrentRow(3);
        D.BOk->click();
        EXPECT_TRUE(D.isVisible()) << "the dialog stays open";
        EXPECT_EQ(Balloons(),
                  (QStringList{QStringLiteral("Тип карты не указан."), QStringLiteral("Таблица не выбрана."),
                               QStringLiteral("Поля не выбраны."), QStringLiteral("Поле не выбрано.")}));
        // The refusals leave the dialog open, so the script has to close it or Trigger would not
        // return.
        D.BCancel->click();
    });
    EXPECT_EQ(Dataset().Themes().Count(), 0);
}

TEST_F(ThematicMaps, AWindowOfRastersOnlyOffersNoTable)
{
    const QString tif = Scratch.file(QStringLiteral("scan/plan.tif"));
    QDir().mkpath(QFileInfo(tif).path());
    // The drivers must be registered before the GTiff driver can be asked for by name.
    engine::RegisterGdalDrivers();
    GDALDataset* ds =
        engine::GdalDriver("GTiff")->Create(tif.toUtf8().constData(), 20, 10, 1, GDT_Byte, nullptr);
    ASSERT_NE(ds, nullptr);
    // Closing writes the image out and releases the file, which has to happen before the program
    // opens it.
    GDALClose(ds);
    QFile tfw(Scratch.file(QStringLiteral("scan/plan.tfw")));
    ASSERT_TRUE(tfw.open(QIODevice::WriteOnly));
    // A world file of six lines: pixels 1 unit wide, two zero rotation terms, rows running
    // downwards by 1, and the centre of the upper left pixel at (0, 10). The picture of 20 by 10
    // pixels thus gets a place on the map.
    tfw.write("1\r\n0\r\n0\r\n-1\r\n0\r\n10\r\n");
    tfw.close();
    ASSERT_NE(Open({tif}), nullptr);
    CreateTheme([this](TFormThemeAdd& D) {
        EXPECT_EQ(D.ListTables->count(), 0);
        // With a type chosen the first check passes, so the balloon that follows can come only
        // from the missing table.
        D.ListTypes->setCurrentRow(0);
        D.BOk->click();
        EXPECT_EQ(Balloons(), QStringList{QStringLiteral("Таблица не выбрана.")});
        D.BCancel->click();
    });
}

TEST_F(ThematicMaps, TheListShowsHidesEditsAndDeletesThemes)
{
    ASSERT_NE(Open({Parcels()}), nullptr);
    engine::Themes& themes = Dataset().Themes();
    // Added straight to the dataset, so the names and types are fixed without going through the
    // creation dialog. The first two are of type 0 and use different fields, and the third is
    // hidden to give the list an unticked row.
    themes.Add(0, QStringLiteral("A"), QStringLiteral("first"));
    themes.Add(0, QStringLiteral("B"), QStringLiteral("second"));
    themes.Add(5, QStringLiteral("name"), QStringLiteral("third"));
    themes.Item(3).SetVisible(false);
    Map().Refresh();

    // The middle of the first square, which runs from 0 to 50 in both directions, so the sampled
    // pixel lies well away from its outline.
    const QPointF centre = Map().MapToScreen(engine::Point(25, 25));
    // Rendering at once before reading makes the colour reflect the themes as they are now, not as
    // they were at the last paint.
    const auto pixel = [&] {
        W->Map1->RenderNow();
        return W->Map1->Picture().pixelColor(centre.toPoint());
    };
    // Taken while "first" and "second" are still visible, to compare with the square's own fill at
    // the end.
    const QColor themed = pixel();

    // The answer to the deletion question is queued ahead, because that box appears inside the
    // click on BDelete.
    Messages.Answer(platform::MessageButton::Ok);
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormThemeModify&>(D);
        ASSERT_EQ(Items(d.ListThemes),
                  (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
        EXPECT_EQ(d.ListThemes->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(d.ListThemes->item(2)->checkState(), Qt::Unchecked);
        EXPECT_FALSE(d.BSettings->isEnabled()) << "no theme chosen from the main window";
        d.ListThemes->setCurrentRow(0);
        EXPECT_TRUE(d.BDelete->isEnabled());
        d.BDelete->click();
        // Removing "first" moves the others up one row, so row 0 below means "second".
        EXPECT_EQ(Items(d.ListThemes), (QStringList{QStringLiteral("second"), QStringLiteral("third")}));
        // "Свойства" on the new first item edits "second".
        d.ListThemes->setCurrentRow(0);
        Dialogs.Then([](QDialog& S) {
            auto* count = S.findChild<QSpinBox*>(QStringLiteral("RangeCount"));
            ASSERT_NE(count, nullptr);
            // Three differs from the five ranges that "third" still has at the end, so the test
            // can tell that the settings reached the chosen theme and no other.
            count->setValue(3);
            S.accept();
        });
        d.BSettings->click();
        // The check box hides the theme.
        d.ListThemes->item(0)->setCheckState(Qt::Unchecked);
        // Cancel does not take back the work done in the list: the deletion, the range count and
        // the hidden state are all found in the dataset afterwards.
        d.BCancel->click();
    });
    Trigger("ACT_MAP_THEME_MODIFY");
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_EQ(Texts(platform::MessageKind::Question),
              QStringList{QStringLiteral("Удалить тематическую карту: \"first\"")});
    ASSERT_EQ(themes.Count(), 2);
    EXPECT_EQ(themes.Item(1).Name(), QStringLiteral("second"));
    EXPECT_EQ(themes.Item(1).RangeCount(), 3);
    EXPECT_EQ(themes.Item(2).RangeCount(), 5);
    EXPECT_FALSE(themes.Item(1).Visible());

    // With no visible theme left the square shows its own green fill again.
    EXPECT_NE(themed, QColor(0, 255, 0)) << "the ranges theme painted the square";
    // The window may repaint a little later than the dialog closes, so the colour is polled
    // instead of being read once. The check before it matters as well: had the themed colour been
    // green too, this one would prove nothing.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return pixel() == QColor(0, 255, 0); }));
}

TEST_F(ThematicMaps, ADoubleClickOnALegendOpensTheListAtItsTheme)
{
    ASSERT_NE(Open({Parcels()}), nullptr);
    engine::Themes& themes = Dataset().Themes();
    themes.Add(0, QStringLiteral("A"), QStringLiteral("first"));
    // With the first legend hidden, a click can hit only the second one. The dialog must then pick
    // the second row, which a plain default to the first row would not do.
    themes.Item(1).Legend().SetVisible(false);
    engine::Theme& second = themes.Add(5, QStringLiteral("name"), QStringLiteral("second"));
    second.Legend().SetLeft(200);
    second.Legend().SetTop(150);
    Map().Refresh();
    Trigger("ACT_SELECT_POINT");
    // The view sizes the legend box when it draws it.
    W->Map1->RenderNow();
    // A legend that has not been drawn has no size, and its middle would fall on its corner. The
    // assertion stops the test before such a point is used.
    ASSERT_GT(second.Legend().Width(), 0);
    // The middle of the box in window pixels. A legend 120 wide and 60 high at (200, 150) would be
    // clicked at (260, 180).
    const QPoint inside(qRound(second.Legend().Left() + second.Legend().Width() / 2),
                        qRound(second.Legend().Top() + second.Legend().Height() / 2));
    QString current;
    Dialogs.Then([&current](QDialog& D) {
        auto& d = dynamic_cast<TFormThemeModify&>(D);
        // No current row gives an empty string, so the comparison at the end fails with a readable
        // message and nothing is called on a null item.
        current = d.ListThemes->currentItem() ? d.ListThemes->currentItem()->text() : QString();
        // The list opened from the menu starts with this button disabled; here the clicked legend
        // has already chosen a theme.
        EXPECT_TRUE(d.BSettings->isEnabled());
        d.BCancel->click();
    });
    testsupport::MoveTo(W->Map1, inside);
    testsupport::DoubleClick(W->Map1, inside);
    // The dialog may open from the event loop after the double click has returned, so the test
    // waits until its script has been taken.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Dialogs.Pending() == 0; }));
    EXPECT_EQ(current, QStringLiteral("second"));
}
