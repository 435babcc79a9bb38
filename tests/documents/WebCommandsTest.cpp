// The main window's commands for web maps, map sheets, WMS and settings, triggered from its menus
// and actions: the Google scales and map kinds, the sheet menu from WndPlanshet.ini, the WMS
// refresh item, the module help, the precision switch and the office preference (read back from
// the settings file), the cadastral repairs and the user tool bar's customisation.
#include "FinishingTestSupport.h"
#include "app/mainwindow/MainFormAdapter.h"
#include "app/mapwindow/MapFormAdapter.h"

#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/gui/OfficeJobs.h"
#include "core/gui/TFormDlgEditFile.h"
#include "documents/DocumentRoutines.h"

#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QToolBar>

namespace {

// The globals the commands change, put back afterwards.
struct WebGlobalsScope {
    // The initialisers read the globals as the scope is created, so it has to exist before a
    // command changes them.
    int Precision = CoordPrecision;
    bool Office = OOPrimary;
    ~WebGlobalsScope()
    {
        CoordPrecision = Precision;
        OOPrimary = Office;
    }
};

// Puts recorders in place of the routines behind the menus, so a test sees which routine a command
// reaches and with what arguments, without loading anything from the web. The order is the same
// throughout: open a map window, set the hooks, trigger the action, compare the record. Menus that
// are built on opening get their aboutToShow signal by hand, which fills them without showing
// them. Settings are read back from the file, not from the globals, to prove that they were
// stored.
class WebCommands : public FinishingTest {
protected:
    void OpenPlots()
    {
        engine::Features plots;
        plots.Add(Square(0, 0, 50));
        ASSERT_NE(Open({Write(QStringLiteral("plots"), plots)}), nullptr);
    }
    // The names of the sheet menu's entries after it opened (separators too).
    QStringList SheetMenu()
    {
        // The same menu object is asked for again on every call, and its entries are those for the
        // window that is active at that moment.
        QMenu* menu = Form->WebMenu(QStringLiteral("PopupMenuWndPlanshet"));
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return {};
        // The entries are made in answer to this signal, so reading the menu without it would show
        // what the last opening left.
        emit menu->aboutToShow();
        QStringList names;
        for (QAction* a : menu->actions())
            names << a->objectName();
        return names;
    }
    QAction* MenuAction(const char* Menu, const char* Name)
    {
        QMenu* menu = Form->WebMenu(QString::fromLatin1(Menu));
        // A missing menu and a missing item both come back as null, so a caller can assert on one
        // pointer.
        return menu ? menu->findChild<QAction*>(QString::fromLatin1(Name)) : nullptr;
    }
    QString Setting(const char* Section, const char* Key)
    {
        // The default tells a key that was not written from one that holds an empty value.
        return IniReadString(GlobalVar.Settings.IniFile, QString::fromLatin1(Section),
                             QString::fromLatin1(Key), QStringLiteral("<none>"));
    }
    // setChecked changes the state without sending triggered, so choosing a map kind here does not
    // run a command as a click would.
    void Check(const char* Action, bool On) { Form->Action(QString::fromLatin1(Action))->setChecked(On); }

    // As a member it is built before SetUp and destroyed after TearDown, so the globals are put
    // back even when a test stops at a failed assertion.
    WebGlobalsScope Globals;
};

} // namespace

TEST_F(WebCommands, GoogleScalesAskTheSnapshotWithTheirLevelAndTheChosenKind)
{
    OpenPlots();
    QStringList asked;
    // The recorder takes the place of the real routine and notes the level, the factor and the
    // kind as one string, which makes each case a single comparison.
    MapWindowHooks().LoadGoogleSnapshot =
        OnMapForm([&asked](TFormMainMap&, int Level, double Factor, int MapType) {
            asked << QStringLiteral("%1 %2 %3").arg(Level).arg(Factor).arg(MapType);
        });
    EXPECT_TRUE(Form->Action(QStringLiteral("ACT_GOOGLE_MAP_SPUTNIK"))->isChecked()) << "checked at start";
    // Going one level down doubles the factor: 3.725 at level 20, 14.9 at 18 and 238.4 at 14. The
    // order of the rows matters. With both kinds switched off, the request keeps the kind of the
    // row before it, 2 after the hybrid row and 0 after the Sputnik row. With both switched on,
    // hybrid wins.
    const struct {
        const char* Action;
        bool Sputnik, Hybrid;
        const char* Asked;
    } cases[] = {
        {"ACT_GOOGLE_50", true, false, "18 14.9 0"},    {"ACT_GOOGLE_10", true, true, "20 3.725 2"},
        {"ACT_GOOGLE_100", false, false, "17 29.8 2"},  {"ACT_GOOGLE_200", true, false, "16 59.6 0"},
        {"ACT_GOOGLE_500", false, false, "15 119.2 0"}, {"ACT_GOOGLE_1000", false, true, "14 238.4 2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Action);
        // Cleared for each case, so a command that asks twice, or not at all, fails on its own
        // row.
        asked.clear();
        Check("ACT_GOOGLE_MAP_SPUTNIK", c.Sputnik);
        Check("ACT_GOOGLE_MAP_HYBRID", c.Hybrid);
        Trigger(c.Action);
        EXPECT_EQ(asked, QStringList{QString::fromLatin1(c.Asked)});
    }
    // The Google menu holds the scales, the kinds, the move and the help.
    QMenu* google = Form->WebMenu(QStringLiteral("PopupMenuGoogle"));
    ASSERT_NE(google, nullptr);
    QStringList texts;
    for (QAction* a : google->actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts.mid(0, 3), (QStringList{QStringLiteral("на 1:100"), QStringLiteral("на 1:500"),
                                            QStringLiteral("на 1:1000")}));
    EXPECT_TRUE(texts.contains(QStringLiteral("Использовать Krassowsky 1940")));
    EXPECT_EQ(texts.last(), QStringLiteral("Использование модуля"));
}

TEST_F(WebCommands, TheSheetMenuListsTheSetsUpToTheFirstGap)
{
    const QString ini = IniFilePath(QStringLiteral("WndPlanshet.ini"));
    // The numbering skips 3, so the list must end after Description2, and "Потом" under
    // Description4 must not appear.
    for (const auto& [key, value] :
         {std::pair{"Description0", "М 1:500"}, std::pair{"Description1", "М 1:2000"},
          std::pair{"Description2", "Кварталы"}, std::pair{"Description4", "Потом"}})
        ASSERT_TRUE(IniWriteString(ini, QStringLiteral("WndPlanshet"), QString::fromLatin1(key),
                                   QString::fromUtf8(value)));
    OpenPlots();
    QList<int> loaded;
    int closed = 0, settings = 0;
    MapWindowHooks().LoadSheetsInView = OnMapForm([&loaded](TFormMainMap&, int Set) { loaded << Set; });
    MapWindowHooks().CloseSheets = OnMapForm([&closed](TFormMainMap&) { ++closed; });
    MainWindowHooks().EditSheetSettings = OnMainForm([&settings](TFormMain&) { ++settings; });

    // The entries are named from one although the keys in the file start at zero, so
    // POPUP_PLANSHET_2 belongs to Description1.
    EXPECT_EQ(SheetMenu(),
              (QStringList{QStringLiteral("POPUP_PLANSHET_1"), QStringLiteral("POPUP_PLANSHET_2"),
                           QStringLiteral("POPUP_PLANSHET_3"), QStringLiteral("POPUP_PLANSHETD_SEP2"),
                           QStringLiteral("POPUP_PLANSHET_SETT")}));
    QMenu* menu = Form->WebMenu(QStringLiteral("PopupMenuWndPlanshet"));
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("М 1:2000"));
    menu->actions().at(1)->trigger();
    // The routine receives the number used in the file: the second entry passes 1, not 2.
    EXPECT_EQ(loaded, QList<int>{1});
    menu->actions().last()->trigger();
    EXPECT_EQ(settings, 1);

    // Loaded sheets add their closing item; the menu is built afresh each time.
    W->FSheets << QStringLiteral("sheet 1");
    const QStringList withSheets = SheetMenu();
    // The three sets are skipped, leaving the part that changed: a separator and the closing item
    // now stand before the settings.
    EXPECT_EQ(withSheets.mid(3),
              (QStringList{QStringLiteral("POPUP_PLANSHETD_SEP1"), QStringLiteral("POPUP_PLANSHET_CLOSE"),
                           QStringLiteral("POPUP_PLANSHETD_SEP2"), QStringLiteral("POPUP_PLANSHET_SETT")}));
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String("POPUP_PLANSHET_CLOSE"))
            a->trigger();
    EXPECT_EQ(closed, 1);

    // With a table window active: only the separator and "Настроить".
    InstallDocumentRoutines();
    Trigger("ACT_WND_NEW_TABLE");
    // The new table window has to be the active one, or the menu would still be built for the map.
    ASSERT_EQ(Form->ActiveMapForm(), nullptr);
    EXPECT_EQ(SheetMenu(),
              (QStringList{QStringLiteral("POPUP_PLANSHETD_SEP2"), QStringLiteral("POPUP_PLANSHET_SETT")}));
}

TEST_F(WebCommands, PrecisionAndOfficePreferenceAreStoredAtOnce)
{
    OpenPlots();
    QAction* precision = Form->Action(QStringLiteral("ACT_CAD_COORDPRE_VIEW"));
    ASSERT_NE(precision->menu(), nullptr);
    QAction* three = precision->menu()->findChild<QAction*>(QStringLiteral("POPUP_COORDPRE_3"));
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->text(), QStringLiteral("3 знака после ,"));
    // One choice must reach three places: the global, the text of the action and the settings
    // file.
    three->trigger();
    EXPECT_EQ(CoordPrecision, 3);
    EXPECT_EQ(precision->text(), QStringLiteral("Точность коор-т: 3"));
    EXPECT_EQ(Setting("CADASTRE", "CoordPre"), QStringLiteral("3"));
    // The action itself only informs.
    Trigger("ACT_CAD_COORDPRE_VIEW");
    const QStringList info = Texts(platform::MessageKind::Information);
    ASSERT_EQ(info.size(), 1);
    EXPECT_TRUE(info[0].startsWith(QStringLiteral("1) Используйте (создайте) новый кадастровый каталог")));
    EXPECT_EQ(CoordPrecision, 3);
    // Triggering the action may leave its menu open, and an open popup would take the input meant
    // for the steps that follow.
    if (QMenu* open = precision->menu(); open->isVisible())
        open->close();

    QAction* office = Form->Action(QStringLiteral("ACT_OO_PRIMARY"));
    // The test works from whichever value the preference has at the start and switches it twice.
    // If it begins switched off, the file must hold "1" and then "0", and the global ends where it
    // began.
    const bool start = office->isChecked();
    Trigger("ACT_OO_PRIMARY");
    EXPECT_EQ(OOPrimary, !start);
    EXPECT_EQ(Setting("INTERFACE", "OOPrimary"), start ? QStringLiteral("0") : QStringLiteral("1"));
    Trigger("ACT_OO_PRIMARY");
    EXPECT_EQ(OOPrimary, start);
    EXPECT_EQ(Setting("INTERFACE", "OOPrimary"), start ? QStringLiteral("1") : QStringLiteral("0"));
}

TEST_F(WebCommands, MenusReachTheirRoutinesAndTheHelpShowsInTheViewer)
{
    OpenPlots();
    QStringList calls;
    // Makes a hook that notes its own name. The name is kept as a pointer, which is fine because
    // string literals last as long as the program, and the list is captured by reference because
    // it outlives the triggers below.
    auto record = [&calls](const char* Name) {
        return [&calls, Name](MapWindowContext&) { calls << QString::fromLatin1(Name); };
    };
    MapWindowHooks().OpenWmsServer = record("wms");
    MapWindowHooks().RefreshWmsLayer = record("refresh");
    MapWindowHooks().LoadPublicMapWms = record("public");
    MapWindowHooks().OpenPlotInBrowser = record("browser");
    MapWindowHooks().LoadPublicMapSnapshot = record("search");
    MapWindowHooks().NumberBoundaryMarkers = record("markers");
    MapWindowHooks().RepairAdjoiners = record("adjoiners");
    MapWindowHooks().UpdatePlotFromObject =
        OnMapForm([&calls](TFormMainMap&, int From) { calls << QStringLiteral("update %1").arg(From); });
    for (const auto& [menu, item] :
         {std::pair{"PopupMenuWMS", "POPUP_WMS_SETT"}, std::pair{"PopupMenuWMS", "POPUP_WMS_REFRESH"},
          std::pair{"PopupMenuUkPub", "POPUP_UKPUB_LOAD"}, std::pair{"PopupMenuUkPub", "POPUP_UKPUB_BROWSE"},
          std::pair{"PopupMenuUkPub", "POPUP_UKPUB_SEARCH"}}) {
        QAction* a = MenuAction(menu, item);
        ASSERT_NE(a, nullptr) << item;
        // Triggering a disabled action does nothing in Qt, and the refresh item is disabled until
        // WMS capabilities are loaded. This loop tests just the link from item to routine.
        a->setEnabled(true);
        a->trigger();
    }
    Trigger("ACT_CAD_NUN_MEZHOVI");
    for (const char* item : {"N41", "N45"}) {
        QAction* a = Form->menuBar()->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }
    // The order of the record matches each item with its routine, so N41 leads to the adjoiners
    // and N45 to the plot update with the argument 1.
    EXPECT_EQ(calls,
              (QStringList{QStringLiteral("wms"), QStringLiteral("refresh"), QStringLiteral("public"),
                           QStringLiteral("browser"), QStringLiteral("search"), QStringLiteral("markers"),
                           QStringLiteral("adjoiners"), QStringLiteral("update 1")}));

    // The refresh item follows the WMS engine's capabilities.
    QMenu* wms = Form->WebMenu(QStringLiteral("PopupMenuWMS"));
    // Opening the menu works out the state afresh and so undoes the enabling done in the loop
    // above.
    emit wms->aboutToShow();
    EXPECT_FALSE(MenuAction("PopupMenuWMS", "POPUP_WMS_REFRESH")->isEnabled());
    MainWindowHooks().WmsCapabilitiesLoaded = [] { return true; };
    // Opening the public map menu is enough to update the refresh item in the WMS menu, so the
    // state does not depend on which of the two is opened.
    emit Form->WebMenu(QStringLiteral("PopupMenuUkPub"))->aboutToShow();
    EXPECT_TRUE(MenuAction("PopupMenuWMS", "POPUP_WMS_REFRESH")->isEnabled());

    // The module help in the small font, wrapped.
    QString caption, text, family;
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormDlgEditFile&>(D);
        caption = d.windowTitle();
        text = d.Memo->toPlainText();
        family = d.Memo->font().family();
        // The viewer is closed by its own script, after the caption, text and font have been
        // copied out for the checks below.
        d.reject();
    });
    MenuAction("PopupMenuUkPub", "POPUP_UKPUB_INFO")->trigger();
    EXPECT_EQ(caption, QStringLiteral("Информация о модуле"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Данный модуль позволяет загрузить публичную карту")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1:6300")));
    EXPECT_EQ(family, QStringLiteral("Arial"));
}

TEST_F(WebCommands, TheUserToolBarIsCustomisedAndStored)
{
    OpenPlots();
    QToolBar* bar = Form->UserToolBar();
    ASSERT_NE(bar, nullptr);
    Dialogs.Then([](QDialog& D) {
        auto* all = D.findChild<QListWidget*>(QStringLiteral("ListActions"));
        ASSERT_NE(all, nullptr);
        // The action is found by the name stored with the row, not by the text shown, so a changed
        // caption or order does not matter.
        for (int i = 0; i < all->count(); ++i)
            if (all->item(i)->data(Qt::UserRole).toString() == QLatin1String("ACT_CALC"))
                all->setCurrentRow(i);
        D.findChild<QPushButton*>(QStringLiteral("BAdd"))->click();
        D.findChild<QPushButton*>(QStringLiteral("BOk"))->click();
    });
    // The middle of the bar is clicked while it has no buttons yet, so the double click reaches
    // the bar itself and opens the dialog.
    testsupport::DoubleClick(bar, QPoint(bar->width() / 2, bar->height() / 2));
    ASSERT_EQ(Dialogs.Pending(), 0);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions().first()->objectName(), QStringLiteral("ACT_CALC"));
    // The choice must be in the file as soon as the dialog has closed, without waiting for the
    // program to end.
    QFile stored(GlobalVar.Settings.AppDir + QStringLiteral("/actions.dat"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll().contains("ACT_CALC"));
}
