// The restriction editor on a real ogranichenie_cdb: defaults and the person kinds, every bound
// field written to its column, the restyle by type, a table lacking a field, and the lookups in
// the stored restrictions (value lists, person lookup, copy by code) with their temporary files.
#include "EditorTestSupport.h"
#include "cadastre/CatalogueSchema.h"
#include "cadastre/Codebooks.h"
#include "core/tables/TableFiles.h"
#include "engine/RowValues.h"
#include "engine/Style.h"

#include <QComboBox>
#include <QTabWidget>

using namespace editortest;
using testsupport::KeyClick;

namespace {

// The configured restriction styles changed for a test and put back afterwards.
class RestrictionStylesScope {
public:
    // Copies the whole array, so a test may overwrite any of its entries without saying which.
    RestrictionStylesScope()
    {
        std::copy(std::begin(OgranichenieStyles), std::end(OgranichenieStyles), Saved_);
    }
    // Runs when the fixture is destroyed, so the styles are put back even if an assertion ended
    // the test early.
    ~RestrictionStylesScope() { std::copy(std::begin(Saved_), std::end(Saved_), OgranichenieStyles); }
    // A copied scope would write its saved styles back a second time, possibly over changes made
    // in between.
    RestrictionStylesScope(const RestrictionStylesScope&) = delete;
    RestrictionStylesScope& operator=(const RestrictionStylesScope&) = delete;

private:
    // Must have as many entries as OgranichenieStyles, because both copies run over the full
    // length of the source array.
    engine::Style Saved_[OgranichenieKindCount];
};

// The styles of a table's rows as GDAL reads them from the files, read back into the engine's type.
QList<engine::Style> GdalStyles(const QString& Path)
{
    QList<engine::Style> styles;
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    // An unreadable table gives an empty list. The restyle test asserts that the list is not empty
    // before it takes last().
    if (!ds)
        return styles;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        // Parsed as a region style, so that pattern, colours and border can be compared as numbers
        // instead of comparing GDAL's text.
        styles << engine::Style::FromOgrStyleString(QString::fromUtf8(f->GetStyleString()), engine::Style(),
                                                    engine::FeatureType::Region);
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return styles;
}

// The ".txt" files of the run's cache folder (the lists handed to the chooser).
QStringList CacheLists()
{
    // The names come without their folder, so a caller that reads such a list has to put CacheDir
    // in front. No matching file, or no such folder, gives an empty list.
    return QDir(GlobalVar.Settings.CacheDir).entryList({QStringLiteral("*.txt")}, QDir::Files);
}

QTreeWidgetItem* NodeOf(QTreeWidget* Tree, const QString& Text)
{
    // Searches all levels, since code lists can nest their entries, and compares the whole text
    // with its case: "Заборона" does not find "заборона".
    const QList<QTreeWidgetItem*> found = Tree->findItems(Text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Tells whether a control would show if its page were in front. A plain isVisible() would be false
// for everything on the pages behind the current one, so the test looks up to the page and no
// further. Controls outside the pages are judged against the dialog.
bool ShownOnPage(QWidget* Control, TFormCadEditOgranichenie& Dialog)
{
    for (int i = 0; i < Dialog.PageControl1->count(); ++i)
        if (Dialog.PageControl1->widget(i)->isAncestorOf(Control))
            return Control->isVisibleTo(Dialog.PageControl1->widget(i));
    return Control->isVisibleTo(&Dialog);
}

// The column names of the boxes shown just for a physical person. The dialog has them twice: as
// they stand for the beneficiary on page 3, and with "pi_person_" in front for the person on page
// 2.
const QStringList PhysicalOnly = {QStringLiteral("grazhdanstvo"), QStringLiteral("passport_nomer"),
                                  QStringLiteral("passport_tip"), QStringLiteral("passport_vydan"),
                                  QStringLiteral("passport_date")};

} // namespace

// Fixture for the restriction dialog on the catalogue's own restriction table. AddRestriction
// stores polygons with chosen column values, and Editor builds a dialog tied to the layers. A test
// then either shows the dialog, with a handler queued beforehand to work it, or calls its read and
// write methods directly.
class RestrictionEditorTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        Ogranichenie = Window.FindRecord(QStringLiteral("ogranichenie_cdb"));
        ASSERT_TRUE(Ogranichenie);
    }

    // A restriction polygon with Style and the named values.
    engine::Feature AddRestriction(TMapXLayer* Layer, double X, const QMap<QString, QString>& Values,
                                   const engine::Style& Style = engine::Style())
    {
        engine::Parts parts;
        // Each polygon is 10 by 10, so its area is 100 and its perimeter 40. X moves it sideways
        // so that several can lie apart.
        parts.Add(ClockwiseRect(X, 0, X + 10, 10));
        const engine::Feature region = Window.Map().FeatureFactory().CreateRegion(parts, Style);
        Window.BeginUpdate();
        engine::Feature stored = Layer->Layer->AddFeature(region);
        // The polygon is stored first and its row filled in afterwards, so columns that Values
        // does not name keep what the layer gave them.
        engine::RowValues row = Layer->GetDataset()->RowValues(stored);
        for (auto it = Values.begin(); it != Values.end(); ++it)
            row.Item(it.key()).SetValue(it.value());
        stored.Update(row);
        Window.EndUpdate();
        // Fetched again by its key, so the caller gets the object as the layer holds it after the
        // update.
        return Layer->Layer->GetFeatureByID(stored.FeatureKey());
    }

    // A dialog on the restriction layer.
    std::unique_ptr<TFormCadEditOgranichenie> Editor()
    {
        auto dialog = std::make_unique<TFormCadEditOgranichenie>();
        // The layers have to be set before the dialog is used: its value lists search the
        // restriction layer, and the parent button looks up the plot in the other one.
        dialog->FOwnLayer = Ogranichenie;
        dialog->FDilankaLayer = Dilanka;
        return dialog;
    }

    // A member and not a local of one test, so the configured styles are saved before and put back
    // after every test of this fixture.
    RestrictionStylesScope Styles;
    TMapXLayer* Ogranichenie = nullptr;
};

TEST_F(RestrictionEditorTest, ANewRestrictionOpensOnItsFirstPageWithTheDefaultsAndLegalPersons)
{
    auto dialog = Editor();
    TFormCadEditOgranichenie& d = *dialog;
    d.PrepareNew(QStringLiteral("12"));
    // Left on the last page on purpose: showing the dialog has to bring the first one to the
    // front.
    d.PageControl1->setCurrentIndex(2);
    // Queued before ShowModal, because that call returns only once the dialog is closed. The
    // handler runs while the dialog is shown and has to close it itself.
    Dialogs.Then([&](QDialog& Shown) {
        EXPECT_EQ(Shown.windowTitle(), QStringLiteral(":: Ограничение"));
        EXPECT_EQ(d.PageControl1->currentIndex(), 0);
        EXPECT_EQ(d.PageControl1->tabText(0), QStringLiteral("Данные про ограничение"));
        EXPECT_EQ(d.PageControl1->tabText(1), QStringLiteral("Основание"));
        EXPECT_EQ(d.PageControl1->tabText(2), QStringLiteral("В пользу кого"));
        EXPECT_EQ(d.EditParentID->text(), QStringLiteral("12"));
        EXPECT_EQ(d.EditObjID->text(), NewObjectText);
        const struct {
            const char* Field;
            const char* Text;
        } defaults[] = {
            {"termin_ogr", "Постійно"},
            {"pay_ogr", "Безоплатно"},
            {"code_pi", "01"},
            {"jur_phiz", "юр"},
            {"pi_person_jur_phiz", "юр"},
            {"propyska_kraina", "804"},
            {"pi_person_propyska_kraina", "804"},
            {"grazhdanstvo", "Україна"},
            {"pi_person_grazhdanstvo", "Україна"},
            {"code_ogr", ""},
            {"fio", ""},
            {"passport_tip", ""},
        };
        // An empty expected text is a check too: these boxes must start without a value.
        for (const auto& c : defaults) {
            SCOPED_TRACE(c.Field);
            QWidget* control = d.BoundControl(QString::fromLatin1(c.Field));
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(TFormCadEditOgranichenie::ControlText(control), QString::fromUtf8(c.Text));
        }
        // Both blocks start as "юр", so in each the five boxes for a physical person are hidden
        // while the name and the address stay.
        for (const QString& prefix : {QString(), QStringLiteral("pi_person_")})
            for (const QString& field : PhysicalOnly) {
                SCOPED_TRACE((prefix + field).toStdString());
                EXPECT_FALSE(ShownOnPage(d.BoundControl(prefix + field), d));
                EXPECT_TRUE(ShownOnPage(d.BoundControl(prefix + QStringLiteral("fio")), d));
                EXPECT_TRUE(ShownOnPage(d.BoundControl(prefix + QStringLiteral("propyska_vul")), d));
            }
        // The button beside a box is named "B" plus the column name, and it has to come and go
        // with its box.
        EXPECT_FALSE(ShownOnPage(d.findChild<QPushButton*>(QStringLiteral("Bpassport_vydan")), d));

        // The beneficiary becomes a physical person: page 3 shows its boxes, page 2 stays.
        static_cast<QComboBox*>(d.BoundControl(QStringLiteral("jur_phiz")))
            ->setCurrentText(QStringLiteral("физ"));
        // Changing one kind must leave the other block alone, so each field is checked on both
        // pages.
        for (const QString& field : PhysicalOnly) {
            SCOPED_TRACE(field.toStdString());
            EXPECT_TRUE(ShownOnPage(d.BoundControl(field), d));
            EXPECT_FALSE(ShownOnPage(d.BoundControl(QStringLiteral("pi_person_") + field), d));
        }
        EXPECT_TRUE(ShownOnPage(d.findChild<QPushButton*>(QStringLiteral("Bpassport_vydan")), d));
        EXPECT_FALSE(ShownOnPage(d.findChild<QPushButton*>(QStringLiteral("Bpi_person_passport_vydan")), d));

        for (const QString& prefix : {QString(), QStringLiteral("pi_person_")}) {
            auto* countries =
                static_cast<QComboBox*>(d.BoundControl(prefix + QStringLiteral("grazhdanstvo")));
            // The count is asserted before the entries are read: with 246 countries the last one
            // has index 245. First and last entry together show that the list is complete and in
            // its order.
            ASSERT_EQ(countries->count(), 246);
            EXPECT_EQ(countries->itemText(0), QStringLiteral("Австралія"));
            EXPECT_EQ(countries->itemText(245), QStringLiteral("Японія"));
            auto* documents =
                static_cast<QComboBox*>(d.BoundControl(prefix + QStringLiteral("passport_tip")));
            ASSERT_EQ(documents->count(), 15);
            EXPECT_EQ(documents->itemText(2), QStringLiteral("Паспорт громадянина України"));
        }
        QStringList types;
        for (int i = 0; i < d.EditInfo->count(); ++i)
            types << d.EditInfo->itemText(i);
        // Compared as a whole list, so a changed order fails as well as a missing type.
        EXPECT_EQ(types, (QStringList{QStringLiteral("Без стиля"), QStringLiteral("ЛЭП"),
                                      QStringLiteral("Канализация"), QStringLiteral("Телефонная линия"),
                                      QStringLiteral("Теплотрасса"), QStringLiteral("Водопровод"),
                                      QStringLiteral("Газопровод"), QStringLiteral("Водоохранная"),
                                      QStringLiteral("Другое")}));
        // Ends the modal loop, and with it the ShowModal call below.
        d.BCancel->click();
    });
    EXPECT_EQ(d.ShowModal(), mrCancel);
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(RestrictionEditorTest, SavingWritesEveryBoundFieldToItsColumnAndAnEmptyOneAsABlank)
{
    // Starts without any values, so whatever the row holds at the end came from the dialog.
    engine::Feature restriction = AddRestriction(Ogranichenie, 0, {});
    auto dialog = Editor();
    TFormCadEditOgranichenie& d = *dialog;
    d.PrepareNew(QStringLiteral("12"));
    // Distinct values that fit every column (the narrowest holds 3 characters).
    QMap<QString, QString> typed;
    // The 43 boxes get 100 to 142: three characters each, all different, so a value written to the
    // wrong column shows up.
    int n = 100;
    // Each bound control carries its column's name as object name. That name is the key for both
    // the typed text and the stored value.
    for (QWidget* control : d.BoundControls())
        typed.insert(control->objectName(), QString::number(n++));
    // Four values are replaced: the two kinds need texts the dialog knows, one box gets a country
    // from the list, and one is left empty.
    typed[QStringLiteral("jur_phiz")] = QStringLiteral("физ");
    typed[QStringLiteral("pi_person_jur_phiz")] = QStringLiteral("юр");
    // This block's kind is "юр", so its citizenship box is hidden, yet its text is expected in the
    // table: hidden boxes are written as well.
    typed[QStringLiteral("pi_person_grazhdanstvo")] = QStringLiteral("Японія");
    typed[QStringLiteral("text_pi")] = QString();
    Dialogs.Then([&](QDialog&) {
        for (QWidget* control : d.BoundControls())
            TFormCadEditOgranichenie::SetControlText(control, typed.value(control->objectName()));
        // The type box is not one of the bound controls and has to be filled separately. A text
        // outside its list is accepted.
        d.EditInfo->setEditText(QStringLiteral("Своя зона"));
        d.BOk->click();
    });
    ASSERT_EQ(d.ShowModal(), mrYes);
    // Confirming the dialog stores the type in a static member, before anything is written to the
    // table. The next new restriction starts from it.
    EXPECT_EQ(TFormCadEditOgranichenie::RememberedInfo, QStringLiteral("Своя зона"));
    // The last argument is the number for the new object, found again as obj_id below. The parent
    // comes from PrepareNew.
    ASSERT_TRUE(d.WriteFeature(restriction, *Ogranichenie->GetDataset(), Window.Map(), 21));
    EXPECT_TRUE(Messages.Shown.isEmpty());

    const QList<QMap<QString, QString>> rows = Rows(QStringLiteral("ogranichenie_cdb"));
    ASSERT_EQ(rows.size(), 1);
    // Fixes the number of boxes, so that one dropped from the dialog cannot slip through a loop
    // that visits just those present.
    EXPECT_EQ(d.BoundControls().size(), 43);
    for (auto it = typed.begin(); it != typed.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // An emptied box is stored as a single blank, so text_pi must read " " here.
        EXPECT_EQ(rows[0].value(it.key()), it.value().isEmpty() ? QStringLiteral(" ") : it.value());
    }
    EXPECT_EQ(rows[0]["obj_id"], QStringLiteral("21"));
    EXPECT_EQ(rows[0]["parent_id"], QStringLiteral("12"));
    EXPECT_EQ(rows[0]["info"], QStringLiteral("Своя зона"));
    // From the 10 by 10 polygon: area with four decimals, perimeter with two.
    EXPECT_EQ(rows[0]["obj_sq"], QStringLiteral("100.0000"));
    EXPECT_EQ(rows[0]["obj_perim"], QStringLiteral("40.00"));

    // Read back, the boxes show what was written; the physical boxes of page 3 show.
    auto read = Editor();
    // A new dialog, so the texts compared below can come from the table alone and not from what
    // was typed before.
    ASSERT_TRUE(read->ReadFeature(restriction, *Ogranichenie->GetDataset(), Window.Map()));
    for (QWidget* control : read->BoundControls()) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_TRUE(control->isEnabled());
        const QString expected = typed.value(control->objectName());
        // The stored blank is shown as it is and not trimmed back to an empty text.
        EXPECT_EQ(TFormCadEditOgranichenie::ControlText(control),
                  expected.isEmpty() ? QStringLiteral(" ") : expected);
    }
    // The beneficiary was saved as "физ" and the other person as "юр"; reading must set what shows
    // in each block accordingly.
    EXPECT_TRUE(ShownOnPage(read->BoundControl(QStringLiteral("passport_nomer")), *read));
    EXPECT_FALSE(ShownOnPage(read->BoundControl(QStringLiteral("pi_person_passport_nomer")), *read));
}

TEST_F(RestrictionEditorTest, SavingRestylesThePolygonByItsType)
{
    // The configured border, style 1 in 0x00FFFF, differs on purpose from what is expected
    // afterwards, border 4 in the fill colour, so taking it over from the setting would be
    // noticed.
    engine::Style lep;
    lep.SetRegionPattern(2);
    lep.SetRegionColor(255);
    lep.SetRegionBorderStyle(1);
    lep.SetRegionBorderColor(0x00FFFF);
    OgranichenieStyles[okLEP] = lep;
    engine::Style other;
    other.SetRegionPattern(15);
    other.SetRegionColor(0xFF0000);
    other.SetRegionBackColor(0xFFFFFF);
    OgranichenieStyles[okOTHER] = other;

    // The style each polygon has before the write: solid fill 65280 with border style 1 in
    // 0x0000FF. What a type does not change must still be there afterwards.
    engine::Style green;
    green.SetRegionPattern(2);
    green.SetRegionColor(65280);
    green.SetRegionBorderStyle(1);
    green.SetRegionBorderColor(0x0000FF);
    // A configured type brings its pattern and fill, with the border as style 4 in the fill
    // colour: "ЛЭП" ends with 255 for both. "Без стиля" and an unknown type such as "Моя" lose the
    // fill pattern and get a border in the polygon's old fill colour, 65280. An empty type leaves
    // the style as it was, border 1 in 0x0000FF included.
    const struct {
        const char* Type;
        int Pattern;
        qint32 Fill;
        int Border;
        qint32 BorderColor;
    } cases[] = {
        {"ЛЭП", 2, 255, 4, 255},     {"Другое", 15, 0xFF0000, 4, 0xFF0000}, {"Без стиля", 0, 65280, 4, 65280},
        {"Моя", 0, 65280, 4, 65280}, {"", 2, 65280, 1, 0x0000FF},
    };
    double x = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        engine::Feature restriction = AddRestriction(Ogranichenie, x, {}, green);
        // The polygons are 10 wide and start 20 apart, at 0, 20, 40 and so on, so they do not
        // touch.
        x += 20;
        auto dialog = Editor();
        ASSERT_TRUE(dialog->ReadFeature(restriction, *Ogranichenie->GetDataset(), Window.Map()));
        dialog->EditInfo->setEditText(QString::fromUtf8(c.Type));
        ASSERT_TRUE(dialog->WriteFeature(restriction, *Ogranichenie->GetDataset(), Window.Map(), -1));
        const QList<engine::Style> styles = GdalStyles(Ogranichenie->Layer->FileSpec());
        ASSERT_FALSE(styles.isEmpty());
        // Each case adds one polygon, so the last style in the file belongs to the case being
        // checked.
        const engine::Style& s = styles.last();
        EXPECT_EQ(s.RegionPattern(), c.Pattern);
        // With pattern 0 there is no fill to be seen, so its colour is not compared.
        if (c.Pattern != 0) {
            EXPECT_EQ(s.RegionColor(), c.Fill);
        }
        EXPECT_EQ(s.RegionBorderStyle(), c.Border);
        EXPECT_EQ(s.RegionBorderColor(), c.BorderColor);
        // The object passed to the write must carry the new style as well, without being fetched
        // again.
        EXPECT_EQ(restriction.Style().RegionBorderStyle(), c.Border);
    }
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(RestrictionEditorTest, ATableLackingAFieldShowsItsBoxDisabledAndWritesTheRest)
{
    // A copy of the description, so that removing a field here leaves the catalogue's own table
    // unchanged.
    TCatalogueTable table = *FindCatalogueTable(QStringLiteral("ogranichenie_cdb"));
    table.Fields.erase(
        std::remove_if(table.Fields.begin(), table.Fields.end(),
                       [](const TCatalogueField& F) { return F.Name == QStringLiteral("pi_person_inn"); }),
        table.Fields.end());
    const QString file = Scratch.file(QStringLiteral("other/ogranichenie_old.tab"));
    // The subfolder has to exist before the table's files are created in it.
    QDir().mkpath(QFileInfo(file).path());
    const mxProjection plan = cadastretest::PlanProjection();
    ASSERT_TRUE(CreateTabFile(file, plan, CatalogueFields(table), false)) << LastMessage.toStdString();
    TMapXLayer* old = nullptr;
    ASSERT_TRUE(Window.OpenTableLayer(file, false, old, true));
    ASSERT_TRUE(old);
    engine::Feature restriction = AddRestriction(old, 0, {{QStringLiteral("fio"), QStringLiteral("Іванов")}});

    // Two passes over the same row, with and without a text in the box whose column is missing.
    // Neither may keep the other columns from being written.
    for (const char* typedInn : {"12345", ""}) {
        SCOPED_TRACE(typedInn);
        TFormCadEditOgranichenie dialog;
        dialog.FOwnLayer = old;
        ASSERT_TRUE(dialog.ReadFeature(restriction, *old->GetDataset(), Window.Map()));
        QWidget* inn = dialog.BoundControl(QStringLiteral("pi_person_inn"));
        // The box for the missing column is disabled, while the similarly named "inn" of the other
        // block stays usable.
        EXPECT_FALSE(inn->isEnabled());
        EXPECT_TRUE(dialog.BoundControl(QStringLiteral("inn"))->isEnabled());
        EXPECT_EQ(TFormCadEditOgranichenie::ControlText(dialog.BoundControl(QStringLiteral("fio"))),
                  QStringLiteral("Іванов"));
        // Setting the text from code works on a disabled control too, so the first pass really
        // carries a value that has no column to go to.
        TFormCadEditOgranichenie::SetControlText(inn, QString::fromLatin1(typedInn));
        TFormCadEditOgranichenie::SetControlText(dialog.BoundControl(QStringLiteral("inn")),
                                                 QStringLiteral("777"));
        ASSERT_TRUE(dialog.WriteFeature(restriction, *old->GetDataset(), Window.Map(), -1));
        const cadastretest::GdalTable t = cadastretest::ReadWithGdal(old->Layer->FileSpec());
        ASSERT_EQ(t.Rows.size(), 1);
        // The write must not have added the missing column to the table.
        EXPECT_FALSE(t.FieldNames.contains(QStringLiteral("pi_person_inn")));
        EXPECT_EQ(t.Rows[0].value(t.FieldNames.indexOf(QStringLiteral("inn"))), QStringLiteral("777"));
        // Typed nowhere in this test: the name was read from the row and has to survive both
        // writes.
        EXPECT_EQ(t.Rows[0].value(t.FieldNames.indexOf(QStringLiteral("fio"))), QStringLiteral("Іванов"));
    }
    // A value the field refuses still fails the write, and the row stays as it was.
    TFormCadEditOgranichenie dialog;
    // The loop's dialogs are gone. This one reads the row afresh, so the text set next is its one
    // difference from the stored values.
    ASSERT_TRUE(dialog.ReadFeature(restriction, *old->GetDataset(), Window.Map()));
    dialog.EditParentID->setText(QStringLiteral("не число"));
    // The parent column holds numbers and cannot take this text. The refusal is reported through
    // the return value and through a single message.
    EXPECT_FALSE(dialog.WriteFeature(restriction, *old->GetDataset(), Window.Map(), -1));
    // The passes above must have shown nothing, as the list was not cleared: the one message
    // belongs to the refused write.
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(Messages.Shown[0].Caption, QStringLiteral("MapX \"Изменение объекта\""));
}

TEST_F(RestrictionEditorTest, AValueListOffersEveryDistinctStoredTextSortedThroughATemporaryFile)
{
    auto dialog = Editor();
    dialog->PrepareNew(QString());
    auto* text = static_cast<QLineEdit*>(dialog->BoundControl(QStringLiteral("text_ogr")));
    QPushButton* browse = dialog->findChild<QPushButton*>(QStringLiteral("Btext_ogr"));
    ASSERT_TRUE(browse);

    // An empty table: only "(нет)".
    Dialogs.Then([&](QDialog& d) {
        // The cast to a reference throws if a different dialog was opened, so the handler cannot
        // go on with the wrong one.
        auto& chooser = dynamic_cast<TFormDlgEditCode&>(d);
        EXPECT_EQ(chooser.LabelCaption->text(), QStringLiteral("Значение:"));
        EXPECT_EQ(TreeTexts(*chooser.TreeView1), QStringList{QStringLiteral("(нет)")});
        // The list file exists while the chooser is open. Once it has closed the file must be
        // gone, after a cancel as much as after a choice.
        EXPECT_EQ(CacheLists().size(), 1);
        chooser.BCancel->click();
    });
    browse->click();
    EXPECT_TRUE(CacheLists().isEmpty());

    // Six stored texts give four entries: the repeated "Сервітут проїзду" counts once and the
    // empty one is left out, while "Заборона" and "заборона" differ in case and both stay.
    for (const char* stored :
         {"Сервітут проїзду", "Заборона", "Охоронна зона", "Сервітут проїзду", "", "заборона"})
        AddRestriction(Ogranichenie, 0, {{QStringLiteral("text_ogr"), QString::fromUtf8(stored)}});
    Dialogs.Then([&](QDialog& d) {
        auto& chooser = dynamic_cast<TFormDlgEditCode&>(d);
        EXPECT_EQ(
            TreeTexts(*chooser.TreeView1),
            (QStringList{QStringLiteral("(нет)"), QStringLiteral("Заборона"), QStringLiteral("заборона"),
                         QStringLiteral("Охоронна зона"), QStringLiteral("Сервітут проїзду")}));
        const QStringList lists = CacheLists();
        ASSERT_EQ(lists.size(), 1);
        // Four lines for five tree entries: "(нет)" is not in the file but added by the chooser.
        EXPECT_EQ(ReadCodebookLines(GlobalVar.Settings.CacheDir + QLatin1Char('/') + lists[0]).size(), 4);
        chooser.TreeView1->setCurrentItem(NodeOf(chooser.TreeView1, QStringLiteral("Охоронна зона")));
        chooser.BSave->click();
    });
    browse->click();
    EXPECT_EQ(text->text(), QStringLiteral("Охоронна зона"));
    EXPECT_TRUE(CacheLists().isEmpty());
    // The current text is preselected; cancelling keeps it.
    Dialogs.Then([&](QDialog& d) {
        auto& chooser = dynamic_cast<TFormDlgEditCode&>(d);
        EXPECT_EQ(chooser.TreeView1->currentItem()->text(0), QStringLiteral("Охоронна зона"));
        chooser.BCancel->click();
    });
    browse->click();
    EXPECT_EQ(text->text(), QStringLiteral("Охоронна зона"));
    EXPECT_TRUE(CacheLists().isEmpty());
    // Every queued handler has been used, so all three clicks really opened a chooser.
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(RestrictionEditorTest, StoredTextsWithDotsOrEqualSignsAreListedAndTakenWhole)
{
    // Texts with characters that mean something in a code list file: there "=" parts a code from
    // its name and dots occur inside codes. A stored text has to come through both unharmed.
    for (const char* street : {"вул. Т. Г. Шевченка", "пров. Садовий", "Лінія=2", "*Центральна"})
        AddRestriction(Ogranichenie, 0,
                       {{QStringLiteral("pi_person_propyska_vul"), QString::fromUtf8(street)}});
    auto dialog = Editor();
    dialog->PrepareNew(QString());
    QWidget* street = dialog->BoundControl(QStringLiteral("pi_person_propyska_vul"));
    for (const char* pick : {"вул. Т. Г. Шевченка", "Лінія=2"}) {
        SCOPED_TRACE(pick);
        Dialogs.Then([&](QDialog& d) {
            auto& chooser = dynamic_cast<TFormDlgEditCode&>(d);
            // The entry stored as "*Центральна" is shown without its star and still stands before
            // "вул.", since the star sorts ahead of the letters. The rest is sorted regardless of
            // case: "вул." before "Лінія", that before "пров.".
            EXPECT_EQ(TreeTexts(*chooser.TreeView1),
                      (QStringList{QStringLiteral("(нет)"), QStringLiteral("Центральна"),
                                   QStringLiteral("вул. Т. Г. Шевченка"), QStringLiteral("Лінія=2"),
                                   QStringLiteral("пров. Садовий")}));
            chooser.TreeView1->setCurrentItem(NodeOf(chooser.TreeView1, QString::fromUtf8(pick)));
            chooser.BSave->click();
        });
        dialog->findChild<QPushButton*>(QStringLiteral("Bpi_person_propyska_vul"))->click();
        // The full text has to arrive: not cut at the "=" as a code would be, and with all its
        // dots.
        EXPECT_EQ(TFormCadEditOgranichenie::ControlText(street), QString::fromUtf8(pick));
    }
    // "(нет)" empties the box.
    Dialogs.Then([&](QDialog& d) {
        auto& chooser = dynamic_cast<TFormDlgEditCode&>(d);
        // The text taken in the last pass is found again and preselected although it contains "=".
        EXPECT_EQ(chooser.TreeView1->currentItem()->text(0), QStringLiteral("Лінія=2"));
        // The first top-level entry is "(нет)".
        chooser.TreeView1->setCurrentItem(chooser.TreeView1->topLevelItem(0));
        chooser.BSave->click();
    });
    dialog->findChild<QPushButton*>(QStringLiteral("Bpi_person_propyska_vul"))->click();
    EXPECT_EQ(TFormCadEditOgranichenie::ControlText(street), QString());
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(RestrictionEditorTest, TheCodeBoxesOpenTheirCodeListsAndTheTypeIsOfferedAgain)
{
    // The lists are written before the buttons are clicked, in the form code=name. The entry 01.02
    // belongs under 01, so the handler's lookup has to reach nested entries too.
    WriteProgramFile(QStringLiteral("code_ogranichenie.txt"),
                     {QStringLiteral("01=Право проїзду"), QStringLiteral("01.02=На транспортному засобі")});
    WriteProgramFile(QStringLiteral("code_ogranichenie_pi.txt"),
                     {QStringLiteral("01=Договір"), QStringLiteral("02=Рішення")});
    auto dialog = Editor();
    dialog->PrepareNew(QString());
    QStringList captions;
    // Builds a handler that notes the chooser's caption and takes the entry named Text.
    auto take = [&](const QString& Text) {
        // Text is captured by value because the handler runs later, when the parameter of the
        // outer lambda no longer exists. The captions list lives in the test and can be captured
        // by reference.
        return [&, Text](QDialog& d) {
            auto& chooser = dynamic_cast<TFormDlgEditCode&>(d);
            captions << chooser.LabelCaption->text();
            chooser.TreeView1->setCurrentItem(NodeOf(chooser.TreeView1, Text));
            chooser.BSave->click();
        };
    };
    Dialogs.Then(take(QStringLiteral("01.02=На транспортному засобі")));
    dialog->BBrowseCode->click();
    Dialogs.Then(take(QStringLiteral("02=Рішення")));
    dialog->BBrowseCodePI->click();
    // Each button has its own caption. The order also shows that the two handlers ran one after
    // the other, each for its own button.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Код ограничения:"), QStringLiteral("Код документа:")}));
    EXPECT_EQ(TFormCadEditOgranichenie::ControlText(dialog->BoundControl(QStringLiteral("code_ogr"))),
              QStringLiteral("01.02"));
    // From a code list just the part before "=" is taken: "02=Рішення" gives "02". This also
    // replaces the default "01".
    EXPECT_EQ(TFormCadEditOgranichenie::ControlText(dialog->BoundControl(QStringLiteral("code_pi"))),
              QStringLiteral("02"));
    // No Insert key in these boxes.
    KeyClick(dialog->BoundControl(QStringLiteral("code_ogr")), Qt::Key_Insert);
    // Both handlers were used up by the buttons and none was queued for the key press.
    EXPECT_EQ(Dialogs.Pending(), 0);

    // The type confirmed is offered to the next new restriction of the run, not a cancelled one.
    Dialogs.Then([&](QDialog&) {
        dialog->EditInfo->setEditText(QStringLiteral("Газопровод"));
        dialog->BOk->click();
    });
    ASSERT_EQ(dialog->ShowModal(), mrYes);
    auto next = Editor();
    // Queued before PrepareNew but run by ShowModal, so the check in between still sees the type
    // as PrepareNew set it.
    Dialogs.Then([&](QDialog&) {
        next->EditInfo->setEditText(QStringLiteral("ЛЭП"));
        next->BCancel->click();
    });
    next->PrepareNew(QString());
    EXPECT_EQ(next->EditInfo->currentText(), QStringLiteral("Газопровод"));
    EXPECT_EQ(next->ShowModal(), mrCancel);
    auto third = Editor();
    third->PrepareNew(QString());
    // The second dialog held "ЛЭП" when it was cancelled. The third still offers "Газопровод", so
    // the type is remembered on confirming and not on editing.
    EXPECT_EQ(third->EditInfo->currentText(), QStringLiteral("Газопровод"));
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(RestrictionEditorTest, TheParentButtonDescribesThePlot)
{
    // The plot has number 12, the parent given to the dialog. Customer, address and codes come
    // back in the balloon.
    Add(Dilanka, {ClockwiseRect(0, 0, 10, 10)},
        {0, 12, 3, 0, QStringLiteral("Іваненко"), QStringLiteral("Садова 1"), QStringLiteral("01"),
         QStringLiteral("02.01")});
    auto dialog = Editor();
    dialog->PrepareNew(QStringLiteral("12"));
    // The first click finds plot 12 and gives the information. After the change to 13, which does
    // not exist, the second gives the warning. The text in the box at the time of the click
    // decides.
    dialog->BShowParentInfo->click();
    dialog->EditParentID->setText(QStringLiteral("13"));
    dialog->BShowParentInfo->click();
    QStringList balloons;
    for (const platform::ShownMessage& m : Messages.Shown)
        balloons << m.Caption + QLatin1Char('|') + m.Text;
    // Caption and text are joined with "|", so the one comparison covers both as well as the order
    // of the balloons. Lines inside a balloon end with "\r".
    EXPECT_EQ(balloons,
              (QStringList{
                  QStringLiteral("Информация|Участок::\r\rЗаказчик: Іваненко\rАдрес участка: Садова 1\rШифр "
                                 "рядка: 01\rЦел.исп.: 02.01"),
                  QStringLiteral("Предупреждение|Участка с кодом \"13\" не найдено.")}));
}

TEST_F(RestrictionEditorTest, ThePersonLookupCopiesTheRowOfExactlyTheChosenName)
{
    // The fifteen columns copied along with name and kind, given without prefix so that the same
    // list serves both person blocks.
    const QStringList details = {QStringLiteral("inn"),
                                 QStringLiteral("propyska_kraina"),
                                 QStringLiteral("propyska_index"),
                                 QStringLiteral("propyska_oblast"),
                                 QStringLiteral("propyska_raion"),
                                 QStringLiteral("propyska_misto"),
                                 QStringLiteral("propyska_vul"),
                                 QStringLiteral("propyska_bud"),
                                 QStringLiteral("propyska_korpus"),
                                 QStringLiteral("propyska_kv"),
                                 QStringLiteral("passport_tip"),
                                 QStringLiteral("passport_nomer"),
                                 QStringLiteral("passport_vydan"),
                                 QStringLiteral("passport_date"),
                                 QStringLiteral("grazhdanstvo")};
    for (const QString& prefix : {QString(), QStringLiteral("pi_person_")}) {
        SCOPED_TRACE(prefix.toStdString());
        // Numbers the details from Seed upwards: 100 to 114 for the look-alike, 300 to 314 for the
        // wanted person and 500 to 514 for the other case. Each number in a box thus tells which
        // row it came from.
        auto rowOf = [&](const QString& Name, const QString& Kind, int Seed) {
            QMap<QString, QString> row{{prefix + QStringLiteral("fio"), Name},
                                       {prefix + QStringLiteral("jur_phiz"), Kind}};
            for (const QString& f : details)
                row.insert(prefix + f, QString::number(Seed++));
            return row;
        };
        // The look-alike is stored first: a pattern with "_" for the quotes would take it.
        const QMap<QString, QString> alike = rowOf(QStringLiteral("ТОВ _Сад_"), QStringLiteral("юр"), 100);
        const QMap<QString, QString> wanted =
            rowOf(QStringLiteral("ТОВ \"Сад\""), QStringLiteral("физ"), 300);
        // So is the same name in other case, which the engine's comparison would take.
        AddRestriction(Ogranichenie, 0, alike);
        AddRestriction(Ogranichenie, 40, rowOf(QStringLiteral("тов \"сад\""), QStringLiteral("юр"), 500));
        // Stored last, so that taking the first row that roughly matches would give wrong numbers.
        AddRestriction(Ogranichenie, 20, wanted);

        auto dialog = Editor();
        dialog->PrepareNew(QString());
        Dialogs.Then([&](QDialog& d) {
            auto& chooser = dynamic_cast<TFormDlgEditCode&>(d);
            // NodeOf compares exactly, so this is the entry with the quotes and capitals, not one
            // of its look-alikes.
            QTreeWidgetItem* node = NodeOf(chooser.TreeView1, QStringLiteral("ТОВ \"Сад\""));
            ASSERT_TRUE(node);
            EXPECT_TRUE(NodeOf(chooser.TreeView1, QStringLiteral("ТОВ _Сад_")));
            chooser.TreeView1->setCurrentItem(node);
            chooser.BSave->click();
        });
        // The name's button is called "B" plus the prefixed column name, so the same line serves
        // both blocks.
        dialog->findChild<QPushButton*>(QStringLiteral("B") + prefix + QStringLiteral("fio"))->click();
        // The kind is part of the row as well, so the block must have changed from its default
        // "юр" to "физ".
        for (auto it = wanted.begin(); it != wanted.end(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            EXPECT_EQ(TFormCadEditOgranichenie::ControlText(dialog->BoundControl(it.key())), it.value());
        }
        // The lookup fills this block only, and its kind decides what shows.
        const QString otherPrefix = prefix.isEmpty() ? QStringLiteral("pi_person_") : QString();
        // The other block's tax number was empty in the new dialog and has to stay so.
        EXPECT_EQ(
            TFormCadEditOgranichenie::ControlText(dialog->BoundControl(otherPrefix + QStringLiteral("inn"))),
            QString());
        // The kind "физ" shows the passport box in this block, while the other one keeps "юр" and
        // hides its own.
        EXPECT_TRUE(ShownOnPage(dialog->BoundControl(prefix + QStringLiteral("passport_nomer")), *dialog));
        EXPECT_FALSE(
            ShownOnPage(dialog->BoundControl(otherPrefix + QStringLiteral("passport_nomer")), *dialog));
        EXPECT_TRUE(CacheLists().isEmpty());
        EXPECT_TRUE(Messages.Shown.isEmpty());
        // The next block starts from an empty table.
        Window.BeginUpdate();
        for (const engine::Feature& f : Ogranichenie->Layer->AllFeatures())
            Ogranichenie->Layer->DeleteFeature(f);
        Window.EndUpdate();
    }
}

TEST_F(RestrictionEditorTest, CopyingByCodeBindsTheCodeAndOffersEachRestrictionOnce)
{
    // The parameters are the values that vary between rows; the others are the same for all, so
    // rows differ just where the test wants them to.
    auto restriction = [](const char* Code, const char* Text, const char* Term) {
        return QMap<QString, QString>{{QStringLiteral("code_ogr"), QString::fromUtf8(Code)},
                                      {QStringLiteral("text_ogr"), QString::fromUtf8(Text)},
                                      {QStringLiteral("text_pi"), QStringLiteral("Договір")},
                                      {QStringLiteral("fio"), QStringLiteral("Петренко")},
                                      {QStringLiteral("pi_person_fio"), QStringLiteral("Рада")},
                                      {QStringLiteral("termin_ogr"), QString::fromUtf8(Term)},
                                      {QStringLiteral("info"), QStringLiteral("ЛЭП")},
                                      {QStringLiteral("jur_phiz"), QStringLiteral("физ")}};
    };
    // The rows numbered 31 and 32 agree in all the texts the list shows and differ in their term,
    // 5 against 7. They must make one entry, and the term later tells which was copied.
    QMap<QString, QString> first = restriction("01", "Охоронна зона", "5");
    first.insert(QStringLiteral("obj_id"), QStringLiteral("31"));
    QMap<QString, QString> same = restriction("01", "Охоронна зона", "7");
    same.insert(QStringLiteral("obj_id"), QStringLiteral("32"));
    QMap<QString, QString> another = restriction("01", "Заборона", "9");
    another.insert(QStringLiteral("obj_id"), QStringLiteral("33"));
    // Code "1" equals "01" as a number but not as a text. Its absence from the list below shows
    // that codes are compared as texts.
    QMap<QString, QString> numeric = restriction("1", "Інша", "1");
    numeric.insert(QStringLiteral("obj_id"), QStringLiteral("34"));
    for (const auto& row : {first, same, another, numeric})
        AddRestriction(Ogranichenie, 0, row);

    auto dialog = Editor();
    TFormCadEditOgranichenie& d = *dialog;
    d.PrepareNew(QStringLiteral("12"));
    auto* code = static_cast<QLineEdit*>(d.BoundControl(QStringLiteral("code_ogr")));
    // The choosers open on top of this dialog, so their handlers are queued from inside its own.
    Dialogs.Then([&](QDialog&) {
        // F7 with no code: the warning, the first page and the code box.
        d.PageControl1->setCurrentIndex(2);
        // The focus is moved to the last page, so that its return to the code box on the first
        // page can be seen.
        d.BoundControl(QStringLiteral("fio"))->setFocus();
        KeyClick(d.BoundControl(QStringLiteral("fio")), Qt::Key_F7);
        // Stops here if no warning came, since the lines below read the first message.
        ASSERT_EQ(Messages.Shown.size(), 1);
        EXPECT_EQ(Messages.Shown[0].Kind, platform::MessageKind::Warning);
        EXPECT_EQ(Messages.Shown[0].Text, QStringLiteral("Вы не указали код ограничения."));
        EXPECT_EQ(d.PageControl1->currentIndex(), 0);
        EXPECT_EQ(d.focusWidget(), code);

        // A quote in the code is a character of the code, not of the condition.
        code->setText(QStringLiteral("01\" OR code_ogr<>\""));
        // Pasted between quotes, the code above would turn the condition into code_ogr="01" OR
        // code_ogr<>"" and find all four rows. Bound as a value it is compared as one text, which
        // no row has, so the list holds just "(нет)".
        Dialogs.Then([&](QDialog& c) {
            auto& chooser = dynamic_cast<TFormDlgEditCode&>(c);
            EXPECT_EQ(TreeTexts(*chooser.TreeView1), QStringList{QStringLiteral("(нет)")});
            chooser.BCancel->click();
        });
        // The search button opens the same list as F7, which is used for the next search.
        d.BSearchDb->click();

        code->setText(QStringLiteral("01"));
        Dialogs.Then([&](QDialog& c) {
            auto& chooser = dynamic_cast<TFormDlgEditCode&>(c);
            // An entry is the restriction's number, "=", then code, restriction text, document
            // text, the "pi_person_" name and the beneficiary's name. 32 is missing because it
            // repeats 31 in all of these, and 34 because its code is "1".
            EXPECT_EQ(TreeTexts(*chooser.TreeView1),
                      (QStringList{QStringLiteral("(нет)"),
                                   QStringLiteral("31=01; Охоронна зона; Договір; Рада; Петренко"),
                                   QStringLiteral("33=01; Заборона; Договір; Рада; Петренко")}));
            EXPECT_EQ(CacheLists().size(), 1);
            // Position 0 is "(нет)", so position 1 is restriction 31.
            chooser.TreeView1->setCurrentItem(chooser.TreeView1->topLevelItem(1));
            chooser.BSave->click();
        });
        KeyClick(code, Qt::Key_F7);
        EXPECT_TRUE(CacheLists().isEmpty());
        // Cancelling closes the window but keeps the boxes' contents, which are compared after
        // ShowModal has returned.
        d.BCancel->click();
    });
    d.ShowModal();
    EXPECT_EQ(Dialogs.Pending(), 0);
    // The warning about the missing code stays the only message: neither search added another.
    EXPECT_EQ(Messages.Shown.size(), 1);
    // The first of the equal restrictions was copied; ids and parent stay.
    EXPECT_EQ(TFormCadEditOgranichenie::ControlText(d.BoundControl(QStringLiteral("termin_ogr"))),
              QStringLiteral("5"));
    EXPECT_EQ(TFormCadEditOgranichenie::ControlText(d.BoundControl(QStringLiteral("text_ogr"))),
              QStringLiteral("Охоронна зона"));
    EXPECT_EQ(TFormCadEditOgranichenie::ControlText(d.BoundControl(QStringLiteral("pi_person_fio"))),
              QStringLiteral("Рада"));
    EXPECT_EQ(d.EditInfo->currentText(), QStringLiteral("ЛЭП"));
    // Row 31 has a number of its own, but a copy is a new restriction: it keeps the parent given
    // to PrepareNew and the text that marks an object without a number.
    EXPECT_EQ(d.EditParentID->text(), QStringLiteral("12"));
    EXPECT_EQ(d.EditObjID->text(), NewObjectText);
    // A field stored empty is copied empty: the default document code goes.
    EXPECT_EQ(TFormCadEditOgranichenie::ControlText(d.BoundControl(QStringLiteral("code_pi"))), QString());
    // The copied kind "физ" takes effect at once and shows the beneficiary's passport box.
    EXPECT_TRUE(ShownOnPage(d.BoundControl(QStringLiteral("passport_nomer")), d));
}

TEST_F(RestrictionEditorTest, AViewOnlyRestrictionCanOnlyBeClosed)
{
    // The row has a code, so F7 would have something to search for if it were still active.
    engine::Feature restriction =
        AddRestriction(Ogranichenie, 0, {{QStringLiteral("code_ogr"), QStringLiteral("01")}});
    auto dialog = Editor();
    TFormCadEditOgranichenie& d = *dialog;
    ASSERT_TRUE(d.ReadFeature(restriction, *Ogranichenie->GetDataset(), Window.Map()));
    // Set after the row was read and before the dialog is shown. The checks in the handler expect
    // showing it to lock the buttons.
    d.FViewOnly = true;
    d.PageControl1->setCurrentIndex(1);
    Dialogs.Then([&](QDialog&) {
        EXPECT_EQ(d.PageControl1->currentIndex(), 0);
        EXPECT_TRUE(d.BOk->isHidden());
        EXPECT_EQ(d.BCancel->text(), QStringLiteral("Закрыть"));
        EXPECT_TRUE(d.BCancel->isEnabled());
        // findChildren goes through all levels, so the lookup buttons on each page are covered
        // along with the hidden BOk.
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b != d.BCancel) {
                SCOPED_TRACE(b->objectName().toStdString());
                EXPECT_FALSE(b->isEnabled());
            }
        // F7 does nothing either.
        KeyClick(d.BoundControl(QStringLiteral("code_ogr")), Qt::Key_F7);
        // Nothing was queued for a further dialog, and the empty message list at the end shows
        // that F7 gave no warning either.
        EXPECT_EQ(Dialogs.Pending(), 0);
        d.BCancel->click();
    });
    EXPECT_EQ(d.ShowModal(), mrCancel);
    EXPECT_TRUE(Messages.Shown.isEmpty());
}
