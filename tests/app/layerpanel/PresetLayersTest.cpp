// Preset layers and preset sets as a surveyor uses them: the lists in the settings file, their
// buttons on the ribbon, a button that loads a table with its labels and closes it again, a set
// that replaces the windows, and the two settings dialogs.
#include "app/layerpanel/PresetLayers.h"
#include "app/MainMapTestUtil.h"
#include "app/RealMapWindowsTest.h"
#include "app/StandInWindows.h"
#include "app/dialogs/TFormLabelProperty.h"
#include "app/layerpanel/TFormPresetSettings.h"
#include "app/mapwindow/TFormMainMap.h"
#include "common/DialogScripts.h"
#include "common/WidgetInput.h"
#include "core/base/IniFiles.h"
#include "core/remote/RemoteNames.h"
#include "core/settings/MapGlobal.h"
#include "core/settings/StyleText.h"
#include "engine/Layer.h"
#include "engine/support/Cp1251.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Gives an empty string when the file can't be opened, so a missing settings file shows up as
// failed text checks. The bytes are read without text translation, so carriage returns stay in the
// result, and the Cp1251 decoding is what lets Cyrillic descriptions be compared.
QString SettingsText()
{
    QFile f(GlobalVar.Settings.IniFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return engine::Cp1251Decode(f.readAll());
}

// The value of a key in the settings file as its line stands.
QString ItemLine(const QString& Text, const QString& Key)
{
    // Sections are ignored and the first matching line wins, so a key that stands in two sections
    // needs the text cut to the right one first. A missing key and a key with an empty value both
    // give an empty string.
    for (QString line : Text.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        // The equals sign is part of the match, otherwise "Item1" would also find "Item10=".
        if (line.startsWith(Key + QLatin1Char('=')))
            return line.mid(Key.size() + 1);
    }
    return {};
}

// The buttons of a bar in the order they stand.
QStringList BarButtons(QToolBar* Bar)
{
    QStringList names;
    for (QAction* action : Bar->actions())
        if (QWidget* w = Bar->widgetForAction(action))
            names << w->objectName();
    return names;
}

// The number in a button's name is the item's position in the list, not its place on the bar. Null
// means the form has no such button, which some checks expect.
QToolButton* Button(TFormMain& Form, const QString& Name)
{
    return Form.findChild<QToolButton*>(Name);
}

// The down state is kept twice, in the check mark and in the "Tag" property, and both have to
// agree. A null button is neither pressed nor released, so a missing one fails either check.
bool Pressed(QToolButton* B)
{
    return B && B->isChecked() && B->property("Tag").toInt() == 1;
}

// This is more than the opposite of Pressed: a button that is checked with "Tag" 0, or unchecked
// with "Tag" 1, satisfies neither. A button that never got a "Tag" reads as 0 and can count as
// released.
bool Released(QToolButton* B)
{
    return B && !B->isChecked() && !B->isDown() && B->property("Tag").toInt() == 0;
}

// A table with a text column NAME and an integer column obj_id, one square.
void NamedTable(const QString& Path)
{
    engine::Map m;
    engine::Features fs;
    fs.Add(m.FeatureFactory().CreateRegion(testsupport::SquareCorners(0, 0, 50), engine::Style()));
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("NAME"), 20);
    fields.AddIntegerField(QStringLiteral("obj_id"));
    // The single row has its values in the order the fields were added, NAME first and obj_id
    // second, and belongs to the single region.
    testsupport::WriteTable(Path, fields, fs, {{QStringLiteral("Шевченка"), 1}});
}

// Answers a file dialog as a user typing the whole path into its name box.
testsupport::DialogScripts::Script ChooseFile(const QString& Path)
{
    // The path is captured by value because the script runs later, when the dialog appears and the
    // caller's string may be gone. A dialog of another class makes the reference cast throw.
    return [Path](QDialog& D) {
        auto& dialog = dynamic_cast<QFileDialog&>(D);
        // This line edit is an inner widget of Qt's own file dialog. A native system dialog has no
        // such child, and the assertion below would then leave the script before accepting.
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(Path);
        // QFileDialog declares accept as protected, while it is public in QDialog. Calling through
        // the base class compiles and still reaches the file dialog's own override, which takes
        // the typed path.
        static_cast<QDialog&>(dialog).accept();
    };
}

// Null stands for no map window as well as for several, so one check for null covers both the
// count and the existence of the window.
TFormMainMap* OnlyMap(TFormMain& Form)
{
    const auto maps = Form.MapForms();
    return maps.size() == 1 ? maps.first() : nullptr;
}

} // namespace

TEST_F(AppTest, PresetListsGoThroughTheSettingsFileAndLoseNoPassword)
{
    TRemoteConnection connection;
    connection.Kind = QStringLiteral("POSTGIS");
    connection.Server = QStringLiteral("db.local");
    connection.Database = QStringLiteral("cadastre");
    connection.User = QStringLiteral("surveyor");
    QString cleanName;
    RemoteConnectionToFileName(connection, QStringLiteral("ROADS"), false, cleanName);
    // An older name with the password "secret" in its fifth field.
    QString hex;
    TextToHexPairs(QStringLiteral("secret"), hex);
    QStringList parts = cleanName.split(QLatin1Char('\\'));
    // The fifth field is replaced by index below, so the name must really have split into its
    // eight parts first.
    ASSERT_EQ(parts.size(), 8);
    parts[4] = hex;
    const QString withPassword = parts.join(QLatin1Char('\\'));

    const QString ini = GlobalVar.Settings.IniFile;
    const QString roads = Scratch.file(QStringLiteral("maps/roads.tab"));
    // The fields are name, file, description, on toolbar, icon, read-only, labelled, label text
    // and style, separated by " ** ". Five are enough for an item: this line stops after the icon,
    // and its "12x" is read as 12. The next line has only four and is dropped.
    IniWriteString(ini, "PreLayers", "Item0", "roads ** " + roads + " ** Дороги ** 1 ** 12x");
    IniWriteString(ini, "PreLayers", "Item1", "broken ** /x/broken.tab ** broken ** 1");
    // An icon that is no number, here "x", counts as 0, and the unreadable label text doesn't cost
    // the item its place in the list.
    IniWriteString(ini, "PreLayers", "Item2",
                   "hidden ** /x/hidden.tab ** hidden ** 0 ** x ** 1 ** 1 ** bad,label,text");
    IniWriteString(ini, "PreLayers", "Item3",
                   "remote ** " + withPassword + " ** remote ** 1 ** 3 ** 0 ** 0 ** - ** bad,style,");
    IniWriteString(ini, "PreLayers", "Item5", "after ** /x/after.tab ** after ** 1 ** 0");
    IniWriteString(ini, "PreSets", "Item0", "day ** /x/day.gwp ** День ** 1 ** 4");
    IniWriteString(ini, "PreSets", "Item1", "short ** /x/short.gwp");
    IniWriteString(ini, "PreSets", "Item2", "win ** D:\\maps\\win.gwp ** win ** 1 ** 0");

    {
        // The inner block matters: the form reads the lists when it is built, and the file is
        // looked at only after the form is destroyed, by which time it must have been rewritten.
        TFormMain form;
        ASSERT_EQ(form.FPreLayers.size(), 3); // Item1 dropped, Item5 behind the missing Item4
        const TPreLayerInfo& five = form.FPreLayers[0];
        EXPECT_EQ(five.Name, QStringLiteral("roads"));
        EXPECT_EQ(five.Description, QStringLiteral("Дороги"));
        EXPECT_TRUE(five.OnToolbar);
        EXPECT_EQ(five.IconIndex, 12);
        EXPECT_EQ(five.ReadOnly, QStringLiteral("0"));
        EXPECT_EQ(five.Labelled, QStringLiteral("0"));
        EXPECT_TRUE(five.LabelProperties == DefaultLabelProperties);
        const TPreLayerInfo& hidden = form.FPreLayers[1];
        EXPECT_EQ(hidden.Name, QStringLiteral("hidden"));
        EXPECT_FALSE(hidden.OnToolbar);
        EXPECT_EQ(hidden.IconIndex, 0);
        EXPECT_EQ(hidden.ReadOnly, QStringLiteral("1"));
        // A label text that does not parse keeps the defaults.
        EXPECT_TRUE(hidden.LabelProperties == DefaultLabelProperties);
        // A style text that does not parse keeps the current style.
        EXPECT_TRUE(form.FPreLayers[2].LabelProperties.Style() == CurrentStyle);
        ASSERT_EQ(form.FPreSets.size(), 2);
        // Item1 of the sets has only two fields and is dropped, so "win" moves up to index 1. Its
        // backslashes have become forward slashes.
        EXPECT_EQ(form.FPreSets[1].FileName, "D:/maps/win.gwp");
        EXPECT_EQ(form.FPreSets[0].Description, QStringLiteral("День"));
        EXPECT_EQ(form.FPreSets[0].IconIndex, 4);
        // The hidden item has no button but stays in the list.
        EXPECT_NE(Button(form, "TOOL_PRELAYERS_ITEM0"), nullptr);
        EXPECT_EQ(Button(form, "TOOL_PRELAYERS_ITEM1"), nullptr);
        EXPECT_NE(Button(form, "TOOL_PRELAYERS_ITEM2"), nullptr);
        // The icon goes from 12 to 0 so that the text checked below can only come from the form's
        // list and not from the line written at the start.
        form.FPreLayers[0].IconIndex = 0;
    }

    const QString text = SettingsText();
    const QString item0 = ItemLine(text, "Item0");
    // An item that isn't labelled has "-" in place of its label text, followed by the style. The
    // missing read-only and labelled fields are written out as 0.
    const QString head = "roads ** " + roads + " ** Дороги ** 1 ** 0 ** 0 ** 0 ** - ** ";
    ASSERT_TRUE(item0.startsWith(head)) << item0.toStdString();
    const QString style = item0.mid(head.size());
    // Every style value is followed by a comma, the last one too, so the number of commas equals
    // the number of values.
    EXPECT_EQ(style.count(QLatin1Char(',')), StyleTextValueCount);
    EXPECT_TRUE(style.endsWith(QLatin1Char(',')));
    EXPECT_TRUE(TextToStyle(style, CurrentStyle) == DefaultLabelProperties.Style());
    // Items are renumbered without gaps on writing: with "broken" dropped, the former Item2
    // becomes Item1, and its icon "x" is now a plain 0.
    EXPECT_TRUE(
        ItemLine(text, "Item1").startsWith("hidden ** /x/hidden.tab ** hidden ** 0 ** 0 ** 1 ** 1 ** "));
    // The remote name is written without its password; the broken and unreachable items are gone.
    const QString item2 = ItemLine(text, "Item2");
    EXPECT_TRUE(item2.startsWith("remote ** " + cleanName + " ** ")) << item2.toStdString();
    // The search covers the whole file, so the password's hex text may not survive in a leftover
    // line either.
    EXPECT_FALSE(text.contains(hex));
    EXPECT_FALSE(text.contains("broken"));
    EXPECT_FALSE(text.contains("after"));
    // Three layers are left as Item0 to Item2, so the old Item3 line has to be removed.
    // Overwriting only the used numbers would leave it to be read as a fourth layer next time.
    EXPECT_TRUE(ItemLine(text, "Item3").isEmpty());
    // Both sections have an Item0, so the text is cut at the section heading; otherwise the
    // layer's line would be found first.
    EXPECT_EQ(ItemLine(text.mid(text.indexOf("[PreSets]")), "Item0"), "day ** /x/day.gwp ** День ** 1 ** 4");
    EXPECT_FALSE(text.contains("short"));

    // Labelled items keep their label text and read back the same.
    TPreLayerInfo labelled = NewPreLayer(roads, true);
    labelled.Labelled = "1";
    labelled.LabelProperties.SetDataField("NAME");
    labelled.LabelProperties.SetPosition(3);
    labelled.LabelProperties.SetOffset(7);
    // The list is written straight to the file, without a form. One item replaces the three from
    // before, and reading back exactly one shows that the others were cleared.
    ASSERT_TRUE(WritePreLayers(ini, {labelled}));
    const QList<TPreLayerInfo> back = ReadPreLayers(ini);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].ReadOnly, "1");
    EXPECT_EQ(back[0].LabelProperties.DataField(), "NAME");
    EXPECT_EQ(back[0].LabelProperties.Position(), 3);
    EXPECT_EQ(back[0].LabelProperties.Offset(), 7);
}

TEST_F(AppTest, TheBarsShowTheItemsOnTheToolbarInListOrder)
{
    TFormMain form;
    TPreLayerInfo a = NewPreLayer("/x/a.tab", false);
    TPreLayerInfo b = NewPreLayer("/x/b.tab", false);
    b.OnToolbar = false;
    TPreLayerInfo c = NewPreLayer("/x/c.tab", true);
    c.Description = "Границы";
    form.FPreLayers = {a, b, c};
    form.RebuildPreLayersBar();
    QToolBar* bar = form.PreLayersBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(BarButtons(bar), (QStringList{"TOOL_PRELAYERS_ITEM0", "TOOL_PRELAYERS_ITEM2"}));
    // The width fits 5 plus 28 for each item of the list, hidden ones included: three items give
    // 89 although only two buttons show. The one item below gives 33 and the two sets 61.
    EXPECT_EQ(bar->width(), 89);
    EXPECT_EQ(bar->height(), 25);
    QToolButton* first = Button(form, "TOOL_PRELAYERS_ITEM0");
    QToolButton* third = Button(form, "TOOL_PRELAYERS_ITEM2");
    ASSERT_TRUE(first && third);
    EXPECT_EQ(first->text(), "/x/a.tab");
    // The button's text is the file path and its tooltip the description, which for a new item is
    // the file name without folder and extension. A read-only item gets "(чтение)" added, as the
    // third button shows.
    EXPECT_EQ(first->toolTip(), "a");
    EXPECT_EQ(third->toolTip(), "Границы (чтение)");
    // Both buttons go up together, across the gap of the hidden item.
    for (QToolButton* button : {first, third}) {
        // Setting the check from code emits no clicked signal, and it leaves "Tag" alone, so both
        // halves of the pressed state are set by hand.
        button->setChecked(true);
        button->setProperty("Tag", 1);
    }
    form.ReleasePreLayerButtons();
    EXPECT_TRUE(Released(first));
    EXPECT_TRUE(Released(third));

    // Rebuilt with one item, the old buttons are gone.
    form.FPreLayers = {c};
    form.RebuildPreLayersBar();
    // The toolbar object itself survives the rebuild and is only refilled. The former third item
    // is now ITEM0, since names follow the current list, and the pointers to the old buttons may
    // no longer be used.
    EXPECT_EQ(BarButtons(bar), QStringList{"TOOL_PRELAYERS_ITEM0"});
    // The search goes through the whole form, so a button taken off the bar but still alive as a
    // child would be counted. No events run in between, so the old buttons can't wait for a
    // deferred delete.
    EXPECT_EQ(form.findChildren<QToolButton*>(QRegularExpression("^TOOL_PRELAYERS_ITEM")).size(), 1);
    EXPECT_EQ(bar->width(), 33);

    form.FPreSets = {NewPreSet("/x/day.gwp"), NewPreSet("/x/night.gwp")};
    form.RebuildPreSetsBar();
    EXPECT_EQ(BarButtons(form.PreSetsBar()), (QStringList{"TOOL_PRESETS_ITEM0", "TOOL_PRESETS_ITEM1"}));
    EXPECT_EQ(form.PreSetsBar()->width(), 61);
}

TEST_F(RealMapWindows, APresetLayerButtonLoadsItsTableWithLabelsAndClosesItAgain)
{
    mainmaptest::CacheScope cache;
    const QString roads = Scratch.file(QStringLiteral("shared/roads.tab"));
    NamedTable(roads);
    engine::LabelProperties labels = DefaultLabelProperties;
    labels.SetDataField("NAME");
    labels.SetPosition(3);
    labels.SetOffset(5);
    QString labelText;
    ASSERT_TRUE(LabelPropertiesToText(labels, labelText));
    // The label text is the eighth field and the style after it is left out, which a labelled item
    // may do.
    IniWriteString(GlobalVar.Settings.IniFile, "PreLayers", "Item0",
                   "roads ** " + roads + " ** roads ** 1 ** 0 ** 0 ** 1 ** " + labelText);

    TFormMain form;
    form.resize(1000, 700);
    form.show();
    QToolButton* button = Button(form, "TOOL_PRELAYERS_ITEM0");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "roads");

    // Without a map window the table opens into a new one, labelled by NAME.
    button->click();
    TFormMainMap* map = OnlyMap(form);
    ASSERT_NE(map, nullptr);
    TMapXLayer* rec = map->FindRecord("roads");
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->Layer->AutoLabel());
    EXPECT_EQ(rec->Layer->LabelProperties().DataField(), "NAME");
    EXPECT_EQ(rec->Layer->LabelProperties().Position(), 3);
    EXPECT_EQ(rec->Layer->LabelProperties().Offset(), 5);
    EXPECT_TRUE(Pressed(button));

    // A table window in front releases the button; the map window again presses it.
    auto* table = new StandInTable(map, rec);
    form.AddChildWindow(table);
    // The timer's handler is called directly so the test needn't wait for it. It is what brings
    // the buttons into line with the window in front.
    form.TimerMapActiveMDITimer();
    EXPECT_TRUE(Released(button));
    form.ShowChildWindow(map);
    form.TimerMapActiveMDITimer();
    EXPECT_TRUE(Pressed(button));
    table->CloseWindow();
    // A deferred delete is carried out only when events are processed. It is forced here so the
    // table window is gone before the map window comes to the front again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form.ShowChildWindow(map);
    form.TimerMapActiveMDITimer();

    // Edited, the table is closed with the save question; Cancel keeps it and the button down.
    rec->Modified = true;
    // The answer has to be queued before the click, because the question is asked while the click
    // is still being handled.
    Messages.Answer(platform::MessageButton::Cancel);
    button->click();
    ASSERT_EQ(Messages.OfKind(platform::MessageKind::Question).size(), 1);
    EXPECT_EQ(Messages.OfKind(platform::MessageKind::Question)[0].Text,
              "Таблица \"roads\" была изменена. Сохранить ее?");
    EXPECT_NE(map->FindRecord("roads"), nullptr);
    // Qt toggles a checkable button before it emits clicked, so after Cancel the form must have
    // put the check mark back.
    EXPECT_TRUE(Pressed(button));
    // A second table keeps the window open once roads is gone.
    const QString plain = Scratch.file(QStringLiteral("shared/plain.tab"));
    mainmaptest::MakeSquareTable(plain, 0, 0, 10, 0xFF);
    const QString other = Scratch.file(QStringLiteral("shared/other.tab"));
    mainmaptest::MakeSquareTable(other, 0, 0, 10, 0xFF);
    form.OpenFiles({other}, map, 0, false);
    ASSERT_NE(map->FindRecord("other"), nullptr);
    Messages.Answer(platform::MessageButton::No);
    button->click();
    // The messages aren't cleared in between: one question from the cancelled click and one from
    // this click make two.
    EXPECT_EQ(Messages.OfKind(platform::MessageKind::Question).size(), 2);
    EXPECT_EQ(map->FindRecord("roads"), nullptr);
    EXPECT_TRUE(Released(button));

    // Into the active map window this time; a table without the field gets no labels.
    form.FPreLayers = {NewPreLayer(plain, true)};
    form.FPreLayers[0].Labelled = "1";
    form.FPreLayers[0].LabelProperties.SetDataField("NAME");
    // The buttons are made from the list, so it has to be changed before the bar is rebuilt. The
    // earlier button pointer is not used after this.
    form.RebuildPreLayersBar();
    QToolButton* plainButton = Button(form, "TOOL_PRELAYERS_ITEM0");
    plainButton->click();
    EXPECT_EQ(form.MapForms().size(), 1);
    TMapXLayer* plainRec = map->FindRecord("plain");
    ASSERT_NE(plainRec, nullptr);
    EXPECT_TRUE(plainRec->ReadOnly);
    EXPECT_FALSE(plainRec->Layer->AutoLabel());
    EXPECT_TRUE(Pressed(plainButton));
    // A file that does not open leaves its button up.
    form.FPreLayers = {NewPreLayer(Scratch.file("shared/gone.tab"), false)};
    form.RebuildPreLayersBar();
    QToolButton* gone = Button(form, "TOOL_PRELAYERS_ITEM0");
    gone->click();
    // The click itself had already put the check mark on, so a failed load has to take it off
    // again.
    EXPECT_TRUE(Released(gone));
}

TEST_F(RealMapWindows, TheCatalogueButtonClosesTheCatalogueWithItsEightTables)
{
    mainmaptest::CacheScope cache;
    // This is the order in which the tables must be closed, not only the set of names. The files
    // lie in the same folder as cadastre.tab, and opening that one table brings in all eight.
    const QStringList order = {"kvartal_cdb",    "dilanka_cdb", "ugodie_cdb", "ogranichenie_cdb",
                               "smezhiniki_cdb", "tohki_cdb",   "uzly_cdb",   "dliny_cdb"};
    const QString cadastre = Scratch.file("cat/cadastre.tab");
    mainmaptest::MakeSquareTable(cadastre, 0, 0, 10, 0xFF);
    for (const QString& name : order)
        mainmaptest::MakeSquareTable(Scratch.file("cat/" + name + ".tab"), 0, 0, 10, 0xFF00);
    IniWriteString(GlobalVar.Settings.IniFile, "PreLayers", "Item0",
                   "cadastre ** " + cadastre + " ** cadastre ** 1 ** 0");
    TFormMain form;
    form.show();
    QToolButton* button = Button(form, "TOOL_PRELAYERS_ITEM0");
    ASSERT_NE(button, nullptr);
    button->click();
    TFormMainMap* map = OnlyMap(form);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->FindRecord("cadastre"), nullptr);
    for (const QString& name : order) {
        TMapXLayer* rec = map->FindRecord(name);
        ASSERT_NE(rec, nullptr) << name.toStdString();
        rec->Modified = true; // each asks, so the questions show the order
    }
    EXPECT_TRUE(Pressed(button));
    // Eight answers are queued for eight changed tables. The cadastre table isn't marked as
    // changed, so it asks nothing and its name doesn't appear among the questions.
    for (int i = 0; i < order.size(); ++i)
        Messages.Answer(platform::MessageButton::No);
    button->click();
    QStringList asked;
    for (const platform::ShownMessage& m : Messages.OfKind(platform::MessageKind::Question))
        asked << m.Text.section('"', 1, 1);
    EXPECT_EQ(asked, order);
    EXPECT_EQ(map->FindRecord("cadastre"), nullptr);
    for (const QString& name : order)
        EXPECT_EQ(map->FindRecord(name), nullptr) << name.toStdString();
    EXPECT_TRUE(Released(button));
}

TEST_F(RealMapWindows, APresetSetOpensNothingWhileAWindowRefusesToClose)
{
    mainmaptest::CacheScope cache;
    const QString plots = Scratch.file("shared/plots.tab");
    mainmaptest::MakeSquareTable(plots, 0, 0, 10, 0xFF);
    const QString other = Scratch.file("shared/other.tab");
    mainmaptest::MakeSquareTable(other, 0, 0, 10, 0xFF);
    TFormMain form;
    form.show();
    // The set points at a plain table, so whether it was opened can be told from a record named
    // "other".
    form.FPreSets = {NewPreSet(other)};
    form.RebuildPreSetsBar();
    form.OpenFiles({plots}, nullptr, 0, false);
    TFormMainMap* map = OnlyMap(form);
    ASSERT_NE(map, nullptr);
    map->FindRecord("plots")->Modified = true;
    form.UpdateActionStates();
    Messages.Answer(platform::MessageButton::Cancel);
    QToolButton* button = Button(form, "TOOL_PRESETS_ITEM0");
    ASSERT_NE(button, nullptr);
    // All windows have to agree to close before the set's file is opened. Cancel therefore leaves
    // one window, with "plots" still in it and "other" not loaded.
    button->click();
    EXPECT_EQ(Messages.OfKind(platform::MessageKind::Question).size(), 1);
    ASSERT_EQ(form.MapForms().size(), 1);
    EXPECT_NE(form.MapForms().first()->FindRecord("plots"), nullptr);
    EXPECT_EQ(form.MapForms().first()->FindRecord("other"), nullptr);

    // Answered "No", the window goes and the set's file opens in a new one.
    Messages.Answer(platform::MessageButton::No);
    // The table is still marked as changed, so the same question comes again. The map pointer from
    // above must not be used after this click, as its window goes away; the checks fetch the
    // window anew.
    button->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(form.MapForms().size(), 1);
    EXPECT_EQ(form.MapForms().first()->FindRecord("plots"), nullptr);
    EXPECT_NE(form.MapForms().first()->FindRecord("other"), nullptr);
}

TEST_F(AppTest, ThePresetLayerDialogEditsCopiesThatCancelLeavesAlone)
{
    TFormMain form;
    TPreLayerInfo roads = NewPreLayer("/x/roads.tab", false);
    form.FPreLayers = {roads};
    form.RebuildPreLayersBar();
    // Scripts are used up in the order they are queued, one for each dialog that appears. They
    // have to be queued before the action is triggered, since the dialog runs during the trigger.
    testsupport::DialogScripts scripts;

    // Changed and cancelled: lists and bar stay.
    scripts.Then([](QDialog& D) {
        auto& d = dynamic_cast<TFormMapPreLayersSettings&>(D);
        EXPECT_EQ(d.windowTitle(), "Предустановленные слои");
        EXPECT_FALSE(d.BOk->isEnabled());
        EXPECT_FALSE(d.BDel->isEnabled());
        EXPECT_FALSE(d.EditDesc->isEnabled());
        EXPECT_TRUE(d.BAddLocal->isEnabled());
        ASSERT_EQ(d.NodeCount(), 1);
        d.TreeViewLayers->setCurrentItem(d.TreeViewLayers->topLevelItem(0));
        EXPECT_TRUE(d.BDel->isEnabled());
        EXPECT_EQ(d.EditFileName->text(), "/x/roads.tab");
        // Selecting fills the controls without counting as a change.
        EXPECT_FALSE(d.BOk->isEnabled());
        // Typing goes into the existing text, so the old description "roads" is removed first.
        d.EditDesc->clear();
        testsupport::TypeText(d.EditDesc, "Дороги");
        EXPECT_TRUE(d.BOk->isEnabled());
        d.CheckBoxIconOnToolbar->click();
        d.BCancel->click();
    });
    form.Action("ACT_PRELAYERS")->trigger();
    EXPECT_EQ(scripts.Shown, QStringList{"FormMapPreLayersSettings"});
    ASSERT_EQ(form.FPreLayers.size(), 1);
    EXPECT_EQ(form.FPreLayers[0].Description, "roads");
    EXPECT_TRUE(form.FPreLayers[0].OnToolbar);
    EXPECT_NE(Button(form, "TOOL_PRELAYERS_ITEM0"), nullptr);

    // A full list refuses more; a file added, the item moved up and saved.
    const QString plots = MakeFile("tables/plots.tab");
    scripts.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormMapPreLayersSettings&>(D);
        // The list already holds roads, so counting from 1 adds 99 items and fills it to exactly
        // 100.
        for (int i = 1; i < PresetMaxCount; ++i)
            d.AddItem(NewPreLayer(QStringLiteral("/x/t%1.tab").arg(i), false));
        Messages.Clear();
        // The refusal has to come before a file dialog is opened, or the script queued for that
        // dialog would be used up here and be missing at the second click.
        d.BAddLocal->click();
        const auto balloons = Messages.OfKind(platform::MessageKind::Balloon);
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_EQ(balloons[0].Text, "Кол-во слоев ограничено 100.");
        EXPECT_EQ(d.NodeCount(), PresetMaxCount);
        // Deleting from the end keeps the smaller indexes valid. The loop stops at 1, so roads
        // stays as the only item.
        for (int i = PresetMaxCount - 1; i >= 1; --i) {
            d.TreeViewLayers->setCurrentItem(d.TreeViewLayers->topLevelItem(i));
            d.BDel->click();
        }
        d.BAddLocal->click(); // the script below chooses the file, read-only
        EXPECT_EQ(d.NodeCount(), 2);
        EXPECT_EQ(d.EditFileName->text(), plots);
        EXPECT_TRUE(d.CheckBoxReadOnly->isChecked());
        // An added item becomes the selected one, so the move applies to plots and puts it above
        // roads.
        d.BMoveUp->click();
        EXPECT_TRUE(d.BOk->isEnabled());
        d.BOk->click();
    });
    scripts.Then([&](QDialog& D) {
        EXPECT_EQ(D.objectName(), "OpenDialogTable");
        EXPECT_EQ(D.windowTitle(), "Открыть таблицу");
        // The box must be ticked before the path is chosen, because choosing it also accepts the
        // dialog.
        D.findChild<QCheckBox*>("CheckBoxReadOnly")->setChecked(true);
        ChooseFile(plots)(D);
    });
    form.Action("ACT_PRELAYERS")->trigger();
    // The checks inside a script are silently skipped if its dialog never appears. An empty queue
    // proves that both dialogs were shown.
    EXPECT_EQ(scripts.Pending(), 0);
    ASSERT_EQ(form.FPreLayers.size(), 2);
    EXPECT_EQ(form.FPreLayers[0].FileName, plots);
    EXPECT_EQ(form.FPreLayers[0].Name, "plots");
    EXPECT_EQ(form.FPreLayers[0].ReadOnly, "1");
    EXPECT_EQ(form.FPreLayers[1].FileName, "/x/roads.tab");
    QToolButton* first = Button(form, "TOOL_PRELAYERS_ITEM0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), plots);
    EXPECT_EQ(first->toolTip(), "plots (чтение)");
}

TEST_F(AppTest, IconsAreNumberedOnFromTheLastAndLabelSettingsReadTheTableHeader)
{
    const QString icons = GlobalVar.Settings.AppDir + "/PreLayersIcons";
    // The icons have to lie in the folder before the form is built, because its image list is
    // already expected to hold three afterwards.
    for (const char* name : {"001.bmp", "002.bmp", "003.bmp"}) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(QDir().mkpath(icons));
        ASSERT_TRUE(image.save(icons + "/" + name, "BMP"));
    }
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(5, 5, qRgb(0, 0, 255));
    const QString source = MakeFile("pictures/Flag.BMP");
    ASSERT_TRUE(picture.save(source, "BMP"));
    const QString missing = Scratch.file("none/roads.tab");
    // This header describes a raster picture and has no field list, so there is nothing to pick a
    // label from although the file exists.
    const QString raster =
        MakeFile("tables/plan.tab", "!table\r\n!version 300\r\n!charset WindowsCyrillic\r\n\r\n"
                                    "Definition Table\r\n  File \"plan.jpg\"\r\n  Type \"RASTER\"\r\n");
    const QString roads = Scratch.file("tables/roads.tab");
    NamedTable(roads);

    TFormMain form;
    ASSERT_EQ(form.ImageListPreLayers.size(), 3);
    // The picture's own background (its bottom-left colour) is transparent.
    const QImage shown = form.ImageListPreLayers[0].pixmap(16, 16).toImage();
    // The icon is red all over, so its bottom-left colour is the colour of every pixel and (3, 3)
    // must come out transparent too.
    EXPECT_EQ(qAlpha(shown.pixel(3, 3)), 0);
    form.FPreLayers = {NewPreLayer(missing, false), NewPreLayer(raster, false), NewPreLayer(roads, false)};
    form.FPreLayers[2].LabelProperties.SetDataField("NAME");
    testsupport::DialogScripts scripts;
    // The order of the three scripts follows the clicks in this one: the settings dialog itself,
    // the picture chosen by BAddIcon, then the label dialog from the last BPickLabel. The two
    // refused picks must open no dialog, or they would use up the third script.
    scripts.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormMapPreLayersSettings&>(D);
        d.TreeViewLayers->setCurrentItem(d.TreeViewLayers->topLevelItem(0));
        EXPECT_EQ(d.ComboBoxIcons->count(), 3);
        d.BAddIcon->click();
        EXPECT_TRUE(QFileInfo::exists(icons + "/004.bmp"));
        EXPECT_EQ(d.ComboBoxIcons->count(), 4);
        // The combo box counts from 0 while the files count from 001, so 004.bmp is entry "3". The
        // file is already in the folder while the dialog is open, before OK.
        EXPECT_EQ(d.ComboBoxIcons->itemText(3), "3");

        const struct {
            int Node;
            const char* Balloon;
        } cases[] = {{0, "Исходный файл таблицы не существует."},
                     {1, "Нет информации о структуре полей,\rвозможно это подложка или не таблица Mapinfo."}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Node);
            Messages.Clear();
            d.TreeViewLayers->setCurrentItem(d.TreeViewLayers->topLevelItem(c.Node));
            d.BPickLabel->click();
            const auto balloons = Messages.OfKind(platform::MessageKind::Balloon);
            ASSERT_EQ(balloons.size(), 1);
            EXPECT_EQ(balloons[0].Text, QString::fromUtf8(c.Balloon));
        }
        d.TreeViewLayers->setCurrentItem(d.TreeViewLayers->topLevelItem(2));
        d.BPickLabel->click(); // the label dialog's script below
        EXPECT_TRUE(d.BOk->isEnabled());
        d.BOk->click();
    });
    scripts.Then([&](QDialog& D) {
        EXPECT_EQ(D.objectName(), "OpenDialogIcon");
        ChooseFile(source)(D);
    });
    scripts.Then([](QDialog& D) {
        auto& l = dynamic_cast<TFormLabelProperty&>(D);
        QStringList items;
        for (int i = 0; i < l.ComboBoxField->count(); ++i)
            items << l.ComboBoxField->itemText(i);
        EXPECT_EQ(items, (QStringList{"[нет]", "NAME", "obj_id"}));
        EXPECT_EQ(l.ComboBoxField->currentText(), "NAME");
        EXPECT_TRUE(l.LabelLabelZoomMinUnit->text().isEmpty());
        // Entry 0 stands for no field and the table's fields follow in their order, so index 2 is
        // obj_id. The index of a position button is the position it sets, here 8.
        l.ComboBoxField->setCurrentIndex(2);
        l.PositionButtons[8]->click();
        l.BOk->click();
    });
    form.Action("ACT_PRELAYERS")->trigger();
    EXPECT_EQ(scripts.Pending(), 0);
    ASSERT_EQ(form.ImageListPreLayers.size(), 4);
    ASSERT_EQ(form.FPreLayers.size(), 3);
    EXPECT_EQ(form.FPreLayers[2].LabelProperties.DataField(), "obj_id");
    EXPECT_EQ(form.FPreLayers[2].LabelProperties.Position(), 8);
    // The icon was added while this item was selected, but adding a picture doesn't assign it to
    // the item.
    EXPECT_EQ(form.FPreLayers[0].IconIndex, 0);
}

TEST(PresetIcons, CopiesTakeTheNextFreeNumbersAndStopAfter999)
{
    testsupport::ScratchDir dir;
    const QString folder = dir.file("icons");
    QDir().mkpath(folder);
    // A number is taken whatever the extension and its case: 001, 003 and 004 are in use here. The
    // contents are no real pictures, so copying can't depend on decoding them.
    for (const char* name : {"001.ico", "003.bmp", "004.BMP"})
        testsupport::writeBytes(folder + "/" + name, "x");
    const QString a = dir.file("a.Ico"), b = dir.file("b.bmp"), c = dir.file("c.bmp");
    for (const QString& f : {a, b, c})
        testsupport::writeBytes(f, "picture");
    // The gap is filled first, so a gets 002, then b and c go on after 004 with 005 and 006. The
    // extension is written in lower case, "a.Ico" becoming 002.ico.
    EXPECT_EQ(CopyPresetIcons({a, b, c}, folder),
              (QStringList{folder + "/002.ico", folder + "/005.bmp", folder + "/006.bmp"}));
    EXPECT_TRUE(QDir(folder).entryList({"*.part"}, QDir::Files).isEmpty());
    // The folder is full from 007 on: nothing more is copied.
    for (int n = 7; n <= 999; ++n)
        testsupport::writeBytes(folder + QStringLiteral("/%1.bmp").arg(n, 3, 10, QLatin1Char('0')), "x");
    EXPECT_TRUE(CopyPresetIcons({a}, folder).isEmpty());
}
