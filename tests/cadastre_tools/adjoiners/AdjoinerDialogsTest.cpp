// The owner dialog "Редактировать смежника" and the drawing options "Создание границы смежника" under
// offscreen Qt on a real catalogue: the person controls and their lists, the checks of "Сохранить",
// the name shortcuts (bound names, the run's name list), the rows written, and the options exchange.
#include "AdjoinerTestSupport.h"

#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre_tools/adjoiners/TFormAdjoinCreate.h"
#include "cadastre_tools/adjoiners/TFormAdjoinEdit.h"
#include "construction/PaletteColors.h"
#include "core/layers/WorkLayers.h"
#include "engine/Features.h"
#include "engine/view/EngineDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QToolButton>

using namespace adjoinertest;
using platform::MessageKind;

// Fixture for the owner dialog. Tests put rows into the adjoiner table with Owner, work a dialog
// directly or through a queued script, and then compare either its controls or the stored rows.
class AdjoinerEditTest : public AdjoinerWindowTest {
protected:
    void SetUp() override
    {
        AdjoinerWindowTest::SetUp();
        // The offered names live in a global that outlasts a dialog. Emptying it here makes each
        // test build its list from its own rows, and TearDown puts the earlier value back.
        SavedNames = AdjoinerNames;
        AdjoinerNames.reset();
    }
    void TearDown() override
    {
        AdjoinerNames = SavedNames;
        AdjoinerWindowTest::TearDown();
    }
    TMapXLayer& Adjoiners() const { return *Layer("smezhiniki_cdb"); }
    // A row of the adjoiner table; Rel and Name with the other values given.
    engine::Feature Owner(int Id, const char* Rel, const QString& Name, QMap<QString, QVariant> Given = {},
                          const QPointF& At = {50, 50})
    {
        // Given is a copy, and inserting into a QMap replaces an existing key. The four values
        // below therefore win over the same keys in Given, and the caller's map stays as it was.
        Given.insert(QStringLiteral("obj_id"), Id);
        Given.insert(QStringLiteral("parent_id"), 5);
        Given.insert(QStringLiteral("parent_rel"), QString::fromLatin1(Rel));
        Given.insert(QStringLiteral("name"), Name);
        // The default point (50, 50) keeps a row away from (10, 5) and (0, 5), the places the
        // neighbour list test passes for owners on the plot's border.
        return AddRow("smezhiniki_cdb", W->Map().FeatureFactory().CreateSymbol(engine::Point(At.x(), At.y())),
                      Given);
    }
    // Finds the control by its object name, which is also the field name. A missing control, or
    // one that is neither a line edit nor a combo box, gives an empty string, so a misspelt field
    // looks like an empty value.
    QString Text(TFormAdjoinEdit& D, const char* Field) const
    {
        QWidget* control = D.findChild<QWidget*>(QString::fromLatin1(Field));
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            return edit->text();
        if (auto* combo = qobject_cast<QComboBox*>(control))
            return combo->currentText();
        return QString();
    }
    std::optional<QStringList> SavedNames;
};

TEST_F(AdjoinerEditTest, PersonControlsAreTheTableFieldsAndHideForACompany)
{
    TFormAdjoinEdit d;
    d.PrepareNew(QStringLiteral("5"), QStringLiteral("Сосед"), Adjoiners());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Редактировать смежника"));
    // Every person control names a field of the adjoiner table and carries the tag.
    ASSERT_EQ(d.PersonControls().size(), 18);
    for (QWidget* control : d.PersonControls()) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_TRUE(DatasetHasField(*Adjoiners().GetDataset(), control->objectName()));
        EXPECT_EQ(control->property("tag").toInt(), 1);
    }
    EXPECT_EQ(d.EditObjID->text(), QStringLiteral("<новое>"));
    EXPECT_EQ(d.EditParentID->text(), QStringLiteral("5"));
    EXPECT_EQ(Text(d, "grazhdanstvo"), QStringLiteral("Україна"));
    EXPECT_EQ(Text(d, "propyska_kraina"), QStringLiteral("804"));
    EXPECT_EQ(d.passport_date->displayFormat(), QStringLiteral("dd.MM.yyyy"));
    // The count together with the first and last entries pins the list without spelling it all
    // out. An entry added or dropped changes the count, and one put at either end shows up in the
    // text checks.
    ASSERT_EQ(d.grazhdanstvo->count(), 246);
    EXPECT_EQ(d.grazhdanstvo->itemText(0), QStringLiteral("Австралія"));
    EXPECT_EQ(d.grazhdanstvo->itemText(245), QStringLiteral("Японія"));
    EXPECT_GE(d.grazhdanstvo->findText(QStringLiteral("Україна")), 0);
    ASSERT_EQ(d.passport_tip->count(), 15);
    EXPECT_EQ(d.passport_tip->itemText(0), QStringLiteral("Документ, що посвідчує статус біженця"));
    EXPECT_EQ(d.passport_tip->itemText(2), QStringLiteral("Паспорт громадянина України"));
    EXPECT_EQ(
        d.passport_tip->itemText(14),
        QStringLiteral("Тимчасове посвідчення особи громадянина України терміном дії не більш як 2 місяці"));
    // The letters are upper case, two at most.
    EXPECT_EQ(d.EditLetter1->maxLength(), 2);
    EXPECT_EQ(d.EditLetter2->maxLength(), 2);
    d.EditLetter1->setText(QStringLiteral("аб"));
    // QLineEdit emits textEdited only for the user's typing, not for setText. The signal is sent
    // by hand so that the handler runs and turns "аб" into "АБ".
    emit d.EditLetter1->textEdited(d.EditLetter1->text());
    EXPECT_EQ(d.EditLetter1->text(), QStringLiteral("АБ"));

    // The private person's controls and their labels, by their hint.
    QList<QWidget*> privateOnes;
    // The hint is a dynamic property set on labels as well as on inputs, so one search over all
    // child widgets collects everything that should disappear for a company.
    for (QWidget* w : d.findChildren<QWidget*>())
        if (w->property("hint").toString() == QStringLiteral("физ"))
            privateOnes << w;
    QStringList labels;
    for (QWidget* w : privateOnes)
        if (auto* label = qobject_cast<QLabel*>(w))
            labels << label->text();
    // Sorted because findChildren returns widgets in the order of the object tree, which the
    // expected list should not depend on.
    labels.sort();
    EXPECT_EQ(labels, QStringList({"Гражданство", "Паспорт:", "выдан", "дата", "серия №", "тип"}));
    // "юр" comes first and last: the first pass hides the controls from the initial state, the
    // last one hides them again after they were shown. "другое" counts as a person, so its
    // controls stay.
    for (const char* kind : {"юр", "физ", "другое", "юр"}) {
        SCOPED_TRACE(kind);
        d.jur_phiz->setCurrentText(QString::fromUtf8(kind));
        const bool company = QString::fromUtf8(kind) == QStringLiteral("юр");
        // The dialog is never shown here, so isVisible would be false for every control. isHidden
        // tells whether the control itself was hidden.
        for (QWidget* w : privateOnes)
            EXPECT_EQ(w->isHidden(), company) << w->objectName().toStdString();
        // The name field has no part in the switching: a company needs it too, so it stays for
        // every kind.
        EXPECT_FALSE(d.findChild<QWidget*>(QStringLiteral("fio"))->isHidden());
    }
}

TEST_F(AdjoinerEditTest, SaveChecksNameAndLettersWithBalloonsAndStaysOpen)
{
    TFormAdjoinEdit d;
    d.PrepareNew(QStringLiteral("5"), QStringLiteral("Сосед"), Adjoiners());
    const struct {
        const char* Name;
        const char* First;
        const char* Second;
        const char* Balloon;
        QWidget* At;
    } cases[] = {
        {"", "А", "Б", "Имя смежника не указано.", d.ComboBoxName},
        {"Сосед", "", "Б", "Первая буква не указана.", d.EditLetter1},
        {"Сосед", "А", "", "Вторая буква не указана.", d.EditLetter2},
    };
    // Each row leaves exactly one of the three values empty, so the single balloon can only come
    // from that check. Clearing the messages first keeps the previous row's balloon out of the
    // count.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Balloon);
        Messages.Clear();
        d.ComboBoxName->setCurrentText(QString::fromUtf8(c.Name));
        d.EditLetter1->setText(QString::fromUtf8(c.First));
        d.EditLetter2->setText(QString::fromUtf8(c.Second));
        bool open = false;
        // The script runs inside RunDialog's loop. If the save were accepted, the dialog would
        // already be closed when its visibility is read. Cancel then ends the loop, which is why
        // the result is mrCancel.
        Dialogs.Then([&](QDialog&) {
            d.BOk->click();
            open = d.isVisible();
            d.BCancel->click();
        });
        EXPECT_EQ(engine::RunDialog(d), int(mrCancel));
        EXPECT_TRUE(open);
        const QList<platform::ShownMessage> balloons = Messages.OfKind(MessageKind::Balloon);
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_EQ(balloons[0].Caption, QStringLiteral("Предупреждение"));
        EXPECT_EQ(balloons[0].Text, QString::fromUtf8(c.Balloon));
        EXPECT_EQ(balloons[0].Balloon.Control, c.At);
    }
    // The last row left "Сосед" and "А" in place, so filling in the second letter alone is enough
    // to pass. A successful save ends the dialog with mrYes, not with an OK code.
    Dialogs.Then([&](QDialog&) {
        d.EditLetter2->setText(QStringLiteral("Б"));
        d.BOk->click();
    });
    EXPECT_EQ(engine::RunDialog(d), int(mrYes));
}

TEST_F(AdjoinerEditTest, AStoredNonDateShowsTheFirstDayOf1900AndIsWrittenBackUntouched)
{
    const engine::Feature row = Owner(20, "nam", QStringLiteral("Сосед"),
                                      {{"passport_date", " "}, {"jur_phiz", "физ"}, {"fio", "Ф"}});
    Owner(20, "brd", QStringLiteral("Сосед"));
    // The untouched pass has to come first: the touched one stores a real date in the same row,
    // after which there would be no non-date left to load.
    for (const bool touch : {false, true}) {
        SCOPED_TRACE(touch);
        TFormAdjoinEdit d;
        // The row is fetched again by its key on each pass, so the dialog loads what the table
        // holds now and not the feature returned when the row was added.
        ASSERT_TRUE(d.LoadFromFeature(Adjoiners().Layer->GetFeatureByID(row.FeatureKey()),
                                      *Adjoiners().GetDataset()));
        EXPECT_EQ(d.passport_date->date(), QDate(1900, 1, 1));
        if (touch)
            d.passport_date->setDate(QDate(2001, 2, 3));
        engine::Features rows = FindObjectsById(Adjoiners(), QStringLiteral("obj_id"), QStringLiteral("20"));
        ASSERT_TRUE(d.WriteToFeatures(rows, *Adjoiners().GetDataset()));
        const QList<StoredRow> stored = OfKind(Rows(), "nam");
        ASSERT_EQ(stored.size(), 1);
        // Untouched, the field must read back empty and not as 01.01.1900. Touched, 3 February
        // 2001 comes back as "03.02.2001", day first.
        EXPECT_EQ(stored[0]["passport_date"], touch ? QStringLiteral("03.02.2001") : QString());
        // Touched once, the date stays a date.
        if (touch) {
            TFormAdjoinEdit again;
            ASSERT_TRUE(again.LoadFromFeature(Adjoiners().Layer->GetFeatureByID(row.FeatureKey()),
                                              *Adjoiners().GetDataset()));
            EXPECT_EQ(again.passport_date->date(), QDate(2001, 2, 3));
        }
    }
}

TEST_F(AdjoinerEditTest, WritingChangesTheNameEverywhereAndThePersonDataOnTheNameRowOnly)
{
    Owner(30, "brd", QStringLiteral("Старое"));
    Owner(30, "le1", QStringLiteral("Старое"));
    const engine::Feature name =
        Owner(30, "nam", QStringLiteral("Старое"), {{"jur_phiz", "физ"}, {"inn", "999"}});
    // A different owner in the same table. It is not among the rows handed to WriteToFeatures, so
    // its name and "fio" have to survive the write.
    Owner(31, "nam", QStringLiteral("Другой"), {{"fio", "Не трогать"}});
    TFormAdjoinEdit d;
    ASSERT_TRUE(
        d.LoadFromFeature(Adjoiners().Layer->GetFeatureByID(name.FeatureKey()), *Adjoiners().GetDataset()));
    d.ComboBoxName->setCurrentText(QStringLiteral("Новое"));
    d.EditLetter1->setText(QStringLiteral("В"));
    d.EditLetter2->setText(QStringLiteral("Г"));
    d.findChild<QLineEdit*>(QStringLiteral("fio"))->setText(QStringLiteral("Новое Ф.И.О."));
    // The row holds "999". Emptying the control checks that an empty answer overwrites the stored
    // value instead of being skipped.
    d.findChild<QLineEdit*>(QStringLiteral("inn"))->clear();
    // The search by obj_id gathers the owner's three rows, "brd", "le1" and "nam". WriteToFeatures
    // changes just the rows it is given, so this set decides how far a new name spreads.
    engine::Features rows = FindObjectsById(Adjoiners(), QStringLiteral("obj_id"), QStringLiteral("30"));
    ASSERT_EQ(rows.Count(), 3);
    ASSERT_TRUE(d.WriteToFeatures(rows, *Adjoiners().GetDataset()));
    for (const StoredRow& row : Rows()) {
        SCOPED_TRACE(row["parent_rel"].toStdString());
        if (row["obj_id"] == QLatin1String("31")) {
            EXPECT_EQ(row["name"], QStringLiteral("Другой"));
            EXPECT_EQ(row["fio"], QStringLiteral("Не трогать"));
            continue;
        }
        EXPECT_EQ(row["name"], QStringLiteral("Новое"));
        EXPECT_EQ(row["L_1"], QStringLiteral("В"));
        EXPECT_EQ(row["L_2"], QStringLiteral("Г"));
        // Name and letters are repeated on each row of the owner, but the person data belong to
        // the "nam" row. On "brd" and "le1" these fields have to stay empty.
        const bool nam = row["parent_rel"] == QLatin1String("nam");
        EXPECT_EQ(row["fio"], nam ? QStringLiteral("Новое Ф.И.О.") : QString());
        EXPECT_EQ(row["jur_phiz"], nam ? QStringLiteral("физ") : QString());
        EXPECT_EQ(row["inn"], QString());
    }
}

// A name is found as it is: quotes, "%" and "_" are plain characters, case does not count.
TEST_F(AdjoinerEditTest, FillFromNameCopiesExactlyThatOwnersPersonData)
{
    // Read as a pattern, "ТОВ _Ромашка_" would also match the quoted name of owner 41, because "_"
    // stands for any one character there. The different "fio" values show which row was really
    // used.
    Owner(40, "nam", QStringLiteral("ТОВ _Ромашка_"), {{"jur_phiz", "юр"}, {"fio", "Чужой"}});
    Owner(41, "nam", QStringLiteral("ТОВ \"Ромашка\""),
          {{"jur_phiz", "юр"}, {"fio", "Ромашка"}, {"inn", "123"}});
    // Same owner and same name, but on the strip's row. If the lookup did not restrict itself to
    // "nam" rows, this "fio" could be copied instead.
    Owner(41, "brd", QStringLiteral("ТОВ \"Ромашка\""), {{"fio", "Не с той строки"}});
    // As a pattern "50%" would find this row. Taken literally it finds none, so the table of cases
    // expects nothing to be copied for it.
    Owner(42, "nam", QStringLiteral("50 га"), {{"fio", "Пятьдесят"}});
    const struct {
        QString Name;
        QString Fio; // "" when nothing is copied
    } cases[] = {
        {QStringLiteral("ТОВ \"Ромашка\""), QStringLiteral("Ромашка")},
        {QStringLiteral("тов \"ромашка\""), QStringLiteral("Ромашка")},
        {QStringLiteral("ТОВ _Ромашка_"), QStringLiteral("Чужой")},
        {QStringLiteral("50%"), QString()},
        {QStringLiteral("50 га"), QStringLiteral("Пятьдесят")},
        {QStringLiteral("%"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        TFormAdjoinEdit d;
        d.PrepareNew(QStringLiteral("5"), QString(), Adjoiners());
        // A marker value: when no owner has the name, the field must keep it, which shows that a
        // failed lookup does not clear the person data.
        d.findChild<QLineEdit*>(QStringLiteral("fio"))->setText(QStringLiteral("как было"));
        // The result is true even when no owner is found. The name goes into the combo box as
        // given, so "тов \"ромашка\"" keeps its lower case although it matched the capitalised
        // row.
        ASSERT_TRUE(d.FillFromName(c.Name));
        EXPECT_EQ(d.ComboBoxName->currentText(), c.Name);
        EXPECT_EQ(Text(d, "fio"), c.Fio.isEmpty() ? QStringLiteral("как было") : c.Fio);
    }
    // Chosen in the neighbour list: the owners whose strips touch the plot.
    TFormAdjoinEdit d;
    d.PrepareNew(QStringLiteral("5"), QString(), Adjoiners());
    // Two strips on the plot's border whose names differ in case alone. The list must show one
    // entry, spelt as in the first row.
    Owner(43, "brd", QStringLiteral("На границе"), {}, {10, 5});
    Owner(44, "brd", QStringLiteral("на границе"), {}, {0, 5});
    // The person data sit under another obj_id than either strip, so the click below can find them
    // by name only.
    Owner(45, "nam", QStringLiteral("На границе"), {{"jur_phiz", "юр"}, {"fio", "Соседнее"}}, {10, 5});
    ASSERT_TRUE(d.LoadNeighbourList(Adjoiners(), Plot));
    QStringList listed;
    for (int i = 0; i < d.ListBoxJoiners->count(); ++i)
        listed << d.ListBoxJoiners->item(i)->text();
    EXPECT_EQ(listed, QStringList{QStringLiteral("На границе")});
    ASSERT_EQ(d.ListBoxJoiners->count(), 1);
    // No mouse is involved, so the list's signal is emitted by hand to run the handler behind a
    // click.
    emit d.ListBoxJoiners->itemClicked(d.ListBoxJoiners->item(0));
    EXPECT_EQ(Text(d, "fio"), QStringLiteral("Соседнее"));
    // The copied kind is "юр", so filling in the data must also hide the private person's
    // controls, just as choosing the kind by hand does.
    EXPECT_TRUE(d.grazhdanstvo->isHidden());
}

TEST_F(AdjoinerEditTest, TheNameListLastsForTheRunUntilACatalogueOpens)
{
    Owner(50, "brd", QStringLiteral("Сосед 1"));
    // Differs from the row above in case alone, so it must not be offered a second time. The "nam"
    // row after it has no strip row, and its name is not offered at all.
    Owner(51, "brd", QStringLiteral("сосед 1"));
    Owner(52, "nam", QStringLiteral("Только имя"));
    Owner(53, "brd", QStringLiteral("Сосед 2"));
    // Each call builds a new dialog, so a name that shows up in a later call without being in the
    // table must come from the shared list and not from a widget.
    auto offered = [&] {
        TFormAdjoinEdit d;
        d.PrepareNew(QStringLiteral("5"), QString(), Adjoiners());
        EXPECT_TRUE(d.LoadNameList(Adjoiners()));
        QStringList items;
        for (int i = 0; i < d.ComboBoxName->count(); ++i)
            items << d.ComboBoxName->itemText(i);
        return items;
    };
    EXPECT_EQ(offered(), QStringList({"Сосед 1", "Сосед 2"}));
    {
        TFormAdjoinEdit d;
        d.PrepareNew(QStringLiteral("5"), QStringLiteral("Новый сосед"), Adjoiners());
        ASSERT_TRUE(d.LoadNameList(Adjoiners()));
        d.ComboBoxName->setCurrentText(QStringLiteral("Новый сосед"));
        d.EditLetter1->setText(QStringLiteral("А"));
        d.EditLetter2->setText(QStringLiteral("Б"));
        // A successful check is what adds the name to the run's list. The letters are filled in
        // above because the check would otherwise refuse and add nothing.
        ASSERT_TRUE(d.Validate());
        // This passes the check too but adds nothing: apart from case it equals "Сосед 2", which
        // is already in the list.
        d.ComboBoxName->setCurrentText(QStringLiteral("СОСЕД 2"));
        ASSERT_TRUE(d.Validate());
    }
    EXPECT_EQ(offered(), QStringList({"Сосед 1", "Сосед 2", "Новый сосед"}));
    TMapXLayer* counter = nullptr;
    // Opening a catalogue drops the collected names, and the next dialog reads them from the table
    // again. "Новый сосед" was never written to a row, so it is gone.
    ASSERT_TRUE(W->OpenCatalogue(CatalogueFolder + QStringLiteral("/cadastre.tab"), false, counter));
    EXPECT_EQ(offered(), QStringList({"Сосед 1", "Сосед 2"}));
}

TEST_F(AdjoinerEditTest, ShowParentInfoTellsAboutThePlot)
{
    // Two plots share the code 6 on purpose, to reach the answer about several plots found.
    AddRow("dilanka_cdb", Region({{20, 0}, {20, 10}, {30, 10}}), {{"obj_id", 6}});
    AddRow("dilanka_cdb", Region({{40, 0}, {40, 10}, {50, 10}}), {{"obj_id", 6}});
    {
        TMapXLayer* plots = Layer("dilanka_cdb");
        engine::Feature plot = plots->Layer->GetFeatureByID(Plot.FeatureKey());
        engine::RowValues values = plots->GetDataset()->RowValues(plot);
        values.Item(QStringLiteral("fio")).SetValue(QStringLiteral("Заказчик Ф."));
        values.Item(QStringLiteral("code_ci")).SetValue(QStringLiteral("01.01"));
        // The guard is held around the write and ends with this block, before a dialog looks the
        // plot up.
        TMapUpdateGuard update(*W);
        plot.Update(values);
    }
    const struct {
        const char* Code;
        bool PlotLayer;
        QString Title;
        QString Text;
    } cases[] = {
        {"0", true, QStringLiteral("Предупреждение"), QStringLiteral("Нет привязки к участку.")},
        {"", true, QStringLiteral("Предупреждение"), QStringLiteral("Нет привязки к участку.")},
        {"5", false, QStringLiteral("Предупреждение"), QStringLiteral("Не загружен слой участка.")},
        {"7", true, QStringLiteral("Предупреждение"), QStringLiteral("Участка с кодом \"7\" не найдено.")},
        {"6", true, QStringLiteral("Предупреждение"),
         QStringLiteral("Участков с кодом \"6\" найдено несколько!")},
        {"5", true, QStringLiteral("Информация"),
         QStringLiteral(
             "Участок::\r\rЗаказчик: Заказчик Ф.\rАдрес участка: \rШифр рядка: \rЦел.исп.: 01.01")},
    };
    // Each row reaches one answer. Both "0" and an empty code mean no plot is bound; code 5
    // without the layer isolates the missing-layer answer, since the same code succeeds in the
    // last row. There the address and row code were never set, so their labels stand with nothing
    // after them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        Messages.Clear();
        TFormAdjoinEdit d;
        // The layer is set directly, without PrepareNew or a loaded row, so the button depends
        // only on this pointer and the code in the edit.
        d.FPlotLayer = c.PlotLayer ? Layer("dilanka_cdb") : nullptr;
        d.EditParentID->setText(QString::fromLatin1(c.Code));
        d.BShowParentInfo->click();
        const QList<platform::ShownMessage> balloons = Messages.OfKind(MessageKind::Balloon);
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_EQ(balloons[0].Caption, c.Title);
        EXPECT_EQ(balloons[0].Text, c.Text);
    }
}

// Adds nothing to the base fixture. The separate type gives the drawing options their own suite
// name, and these tests do not use the shared name list.
class AdjoinerOptionsTest : public AdjoinerWindowTest {};

TEST_F(AdjoinerOptionsTest, ScalePresetsFillWidthAndLeaderLength)
{
    // The pairs are spelt out because they do not grow evenly with the scale: 1:5 000 gives a
    // width of 10, but 1:10 000 gives 15 and not 20.
    const struct {
        const char* Scale;
        const char* Width;
        const char* Length;
    } cases[] = {
        {"1:500", "1", "5"},     {"1:1 000", "2", "8"},    {"1:2 000", "4", "15"},
        {"1:5 000", "10", "40"}, {"1:10 000", "15", "60"}, {"1:25 000", "50", "150"},
    };
    TFormAdjoinCreate d;
    // No scale is chosen at the start, so opening the dialog does not replace the width and length
    // with a preset.
    EXPECT_EQ(d.ComboBoxScale->currentIndex(), -1);
    ASSERT_EQ(d.ComboBoxScale->count(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(cases[i].Scale);
        EXPECT_EQ(d.ComboBoxScale->itemText(i), QString::fromUtf8(cases[i].Scale));
        d.ComboBoxScale->setCurrentIndex(i);
        // QComboBox emits activated only for the user's choice, not for setCurrentIndex. Without
        // this line the edits would not be filled.
        emit d.ComboBoxScale->activated(i);
        EXPECT_EQ(d.EditBorderHeight->text(), QString::fromLatin1(cases[i].Width));
        EXPECT_EQ(d.EditDirectionLength->text(), QString::fromLatin1(cases[i].Length));
    }
}

// The exchange: values in, the answers back for the run; Cancel changes nothing.
TEST_F(AdjoinerOptionsTest, TheExchangeTakesTheValuesBackOnlyWhenSaved)
{
    ValueScope<QStringList> palette(PaletteColours, {QStringLiteral("255"), QStringLiteral("65280")});
    // A fixed seed makes the random colour draw the same on each run.
    QRandomGenerator seeded(7);
    TPaletteRandomScope random(seeded);
    // The strip starts with the palette's first colour. The later check for 65280, the other
    // entry, thus shows that a new colour was drawn and not the old one kept.
    CadastreSettings.AdjoinBorderStyle.SetRegionColor(255);
    const engine::Style style = CadastreSettings.AdjoinBorderStyle;

    // Cancel.
    Dialogs.Then([](QDialog& D) {
        // The cast to a reference throws if some other dialog opened, so the script cannot go on
        // working the wrong controls.
        auto& d = dynamic_cast<TFormAdjoinCreate&>(D);
        d.EditBorderHeight->setText(QStringLiteral("7"));
        d.CheckBoxWriteName->setChecked(true);
        d.BCancel->click();
    });
    // The cancelled exchange goes first, with the settings still at their defaults. If the 7 typed
    // above leaked through, both the check for 1.0 here and the dialog's "1" in the next part
    // would fail.
    EXPECT_FALSE(EditAdjoinerDrawingOptions(nullptr));
    EXPECT_EQ(CadastreSettings.AdjoinBorderHeight, 1.0);
    EXPECT_FALSE(CadastreSettings.AdjoinBorderWriteName);
    EXPECT_EQ(CadastreSettings.AdjoinBorderStyle.RegionColor(), style.RegionColor());

    // Saved: the dialog showed the settings, and its answers are the settings now.
    Dialogs.Then([](QDialog& D) {
        auto& d = dynamic_cast<TFormAdjoinCreate&>(D);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Создание границы смежника"));
        EXPECT_EQ(d.EditBorderHeight->text(), QStringLiteral("1"));
        EXPECT_EQ(d.ComboBoxBorderType->currentText(), QStringLiteral("Слева"));
        EXPECT_TRUE(d.CheckBoxUseDirection->isChecked());
        EXPECT_EQ(d.EditDirectionLength->text(), QStringLiteral("3"));
        EXPECT_EQ(d.ComboBoxDirectionType->currentText(), QStringLiteral("Рисовать первую"));
        EXPECT_FALSE(d.CheckBoxWriteName->isChecked());
        // A strip colour of its own, drawn from the palette.
        EXPECT_EQ(d.FStyle.RegionColor(), 65280);
        // The decimal comma is accepted: "2,5" arrives in the settings as 2.5.
        d.EditBorderHeight->setText(QStringLiteral("2,5"));
        // The settings hold the index of the chosen entry, not its text, so 2 and 3 are expected
        // back unchanged. Reordering either list would change what a stored index means.
        d.ComboBoxBorderType->setCurrentIndex(2);
        d.ComboBoxDirectionType->setCurrentIndex(3);
        d.CheckBoxWriteName->setChecked(true);
        d.CheckBoxSimple->setChecked(true);
        // Without leaders an empty length is taken as 0, and the leader controls are off.
        d.CheckBoxUseDirection->click();
        EXPECT_FALSE(d.EditDirectionLength->isEnabled());
        EXPECT_FALSE(d.ComboBoxDirectionType->isEnabled());
        d.EditDirectionLength->clear();
        d.BOk->click();
    });
    EXPECT_TRUE(EditAdjoinerDrawingOptions(nullptr));
    EXPECT_EQ(CadastreSettings.AdjoinBorderHeight, 2.5);
    EXPECT_EQ(CadastreSettings.AdjoinBorderType, 2);
    EXPECT_EQ(CadastreSettings.AdjoinBorderDirectionType, 3);
    // Whether to draw leaders, like the simple mode below, is kept in a variable of its own and
    // not in CadastreSettings.
    EXPECT_FALSE(AdjoinBorderUseDirection);
    EXPECT_EQ(CadastreSettings.AdjoinBorderDirectionLength, 0.0);
    EXPECT_TRUE(CadastreSettings.AdjoinBorderWriteName);
    EXPECT_TRUE(AdjoinerSimpleMode);
    EXPECT_EQ(CadastreSettings.AdjoinBorderStyle.RegionColor(), 65280);
    EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(AdjoinerOptionsTest, WidthAndLeaderLengthMustBeAboveZero)
{
    const struct {
        const char* Width;
        const char* Length;
        bool Leaders;
        const char* Refused; // the edit the balloon points at, "" when saved
    } cases[] = {
        {"0", "3", true, "EditBorderHeight"},
        {"-1", "3", true, "EditBorderHeight"},
        {"", "3", true, "EditBorderHeight"},
        {"1", "0", true, "EditDirectionLength"},
        {"1", "", true, "EditDirectionLength"},
        {"1", "-2", false, ""},
        {"1", "", false, ""},
        {"0,5", "1,5", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Width) + " / " + c.Length);
        Messages.Clear();
        TFormAdjoinCreate d;
        d.EditBorderHeight->setText(QString::fromUtf8(c.Width));
        d.EditDirectionLength->setText(QString::fromUtf8(c.Length));
        d.CheckBoxUseDirection->setChecked(c.Leaders);
        const bool saved = d.Validate();
        // An empty Refused string begins with the terminating zero, so this comparison means that
        // the row expects the values to be accepted.
        EXPECT_EQ(saved, *c.Refused == 0);
        const QList<platform::ShownMessage> balloons = Messages.OfKind(MessageKind::Balloon);
        if (saved) {
            EXPECT_TRUE(balloons.isEmpty());
            if (!c.Leaders) {
                // With leaders off the length is not checked at all: "-2" and an empty text both
                // pass, and both are handed on as 0.
                EXPECT_EQ(d.DirectionLength(), 0.0);
            }
            continue;
        }
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_EQ(balloons[0].Caption, QStringLiteral("Предупреждение"));
        EXPECT_EQ(balloons[0].Text, QStringLiteral("Значение не может быть меньше или равным 0."));
        // Stops the test here on a null control, because the next line dereferences it.
        ASSERT_NE(balloons[0].Balloon.Control, nullptr);
        EXPECT_EQ(balloons[0].Balloon.Control->objectName(), QString::fromLatin1(c.Refused));
    }
}

// Each style button opens the engine's picker for its part of the dialog's style; a cancelled pick
// changes nothing.
TEST_F(AdjoinerOptionsTest, StyleButtonsPickTheirPartOfTheStyle)
{
    TFormAdjoinCreate d;
    d.FStyle = CadastreSettings.AdjoinBorderStyle;
    // The three properties start at the opposite of what the scripts set, so each Changed test is
    // false until its own picker has been accepted.
    d.FStyle.SetRegionTransparent(false);
    d.FStyle.SetLineWidth(1);
    d.FStyle.SetTextFontBold(false);
    const struct {
        QPushButton* Button;
        const char* Picker;
        std::function<void(QDialog&)> Change;
        std::function<bool(const engine::Style&)> Changed;
    } cases[] = {
        {d.BPickStyleRegion, "RegionStyleDlg",
         [](QDialog& P) { P.findChild<QCheckBox*>(QStringLiteral("Transparent"))->setChecked(true); },
         [](const engine::Style& S) { return S.RegionTransparent(); }},
        {d.BPickStyleLine, "LineStyleDlg",
         [](QDialog& P) { P.findChild<QSpinBox*>(QStringLiteral("Width"))->setValue(5); },
         [](const engine::Style& S) { return S.LineWidth() == 5; }},
        {d.BPickStyleText, "TextStyleDlg",
         [](QDialog& P) { P.findChild<QCheckBox*>(QStringLiteral("Bold"))->setChecked(true); },
         [](const engine::Style& S) { return S.TextFontBold(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Picker);
        // Cancel is tried first on the same dialog. If a rejected pick were kept, Changed would
        // already be true while accept is false.
        for (const bool accept : {false, true}) {
            // The click below returns only after the picker has closed, so the script may capture
            // the loop's variables by reference.
            Dialogs.Then([&](QDialog& P) {
                EXPECT_EQ(P.objectName(), QString::fromLatin1(c.Picker));
                c.Change(P);
                if (accept)
                    P.accept();
                else
                    P.reject();
            });
            c.Button->click();
            EXPECT_EQ(c.Changed(d.FStyle), accept);
        }
    }
    EXPECT_EQ(Dialogs.Pending(), 0);
    // Each pick kept the others.
    EXPECT_TRUE(d.FStyle.RegionTransparent());
    EXPECT_EQ(d.FStyle.LineWidth(), 5);
    EXPECT_TRUE(d.FStyle.TextFontBold());
}

// A name chosen from the drop-down copies that owner's person data, as the neighbour list does.
TEST_F(AdjoinerEditTest, ANameChosenFromTheListFillsThePersonData)
{
    // Both rows are needed: the "brd" row puts the name into the drop-down, and the "nam" row
    // holds the person data copied from it.
    Owner(60, "brd", QStringLiteral("Коваль"));
    Owner(60, "nam", QStringLiteral("Коваль"), {{"jur_phiz", "физ"}, {"fio", "Коваль Іван"}, {"inn", "42"}});
    TFormAdjoinEdit d;
    d.PrepareNew(QStringLiteral("5"), QString(), Adjoiners());
    // A new owner's untouched date is no date, not the picker's first day.
    EXPECT_TRUE(d.PersonFieldLines().contains(QStringLiteral("passport_date=")));
    ASSERT_TRUE(d.LoadNameList(Adjoiners()));
    const int index = d.ComboBoxName->findText(QStringLiteral("Коваль"));
    ASSERT_GE(index, 0);
    d.ComboBoxName->setCurrentIndex(index);
    // Choosing by code does not emit activated, so the signal is sent by hand. It triggers the
    // copying of the person data.
    emit d.ComboBoxName->activated(index);
    EXPECT_EQ(Text(d, "fio"), QStringLiteral("Коваль Іван"));
    EXPECT_EQ(Text(d, "inn"), QStringLiteral("42"));
    // The person data go to the creation context as the store reads them.
    EXPECT_TRUE(d.PersonFieldLines().contains(QStringLiteral("fio=Коваль Іван")));
    // This owner's row has no passport date, so filling in the data must leave the line empty and
    // not turn the displayed day into a value.
    EXPECT_TRUE(d.PersonFieldLines().contains(QStringLiteral("passport_date=")));
}
