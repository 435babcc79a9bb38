// The main window's thin commands for web-map backgrounds, map sheets, WMS, the coordinate
// precision, the office preference and the user tool bar; the work itself is done by the map
// window's routines that the web-map and cadastre subsystems install.
#include "app/commands/ActionLayout.h"
#include "app/commands/CustomizeToolBar.h"
#include "app/mainwindow/HookCalls.h"
#include "app/mainwindow/MainWindowHooks.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/gui/OfficeJobs.h"
#include "core/gui/TFormDlgEditFile.h"
#include "engine/view/EngineDialog.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The Google scales: zoom level and scale factor of each command.
struct TGoogleScale {
    const char* Action;
    int ZoomLevel;
    double Factor;
};
// The factor doubles with each zoom level down from 20: level 18 gives 3.725 * 4 = 14.9 and level
// 14 gives 3.725 * 64 = 238.4. A new row should keep to this rule.
const TGoogleScale GoogleScales[] = {{"ACT_GOOGLE_10", 20, 3.725},  {"ACT_GOOGLE_50", 18, 14.9},
                                     {"ACT_GOOGLE_100", 17, 29.8},  {"ACT_GOOGLE_200", 16, 59.6},
                                     {"ACT_GOOGLE_500", 15, 119.2}, {"ACT_GOOGLE_1000", 14, 238.4}};

// Upper limit for the menu of sheet sets: the keys Description0 to Description24 are read at most.
constexpr int MaxSheetSets = 25;

// Kept as UTF-8 with "\r" as the line break; ShowModuleHelp does the conversion, so the text must
// not go through a Latin-1 call.
const char* const GoogleHelp =
    "Данный модуль позволяет загрузить карту Google как подложку в текущем окне.\r\rИспользование: Выберите "
    "в "
    "выпадающем меню нужный масштаб, дождитесь загрузки карты в окно препросмотра и потом нажмите кнопку \"В "
    "карту\".\r\rВозможные вопросы: \r1) Участок смещен на карте. Решение: из-за того, что нет единых "
    "параметров "
    "пересчета из СК в WGS84, в программе предусмотрены редактируемые коэффициенты. Находятся они в "
    "\"Параметры "
    "СК63-WGS84\", для вашей зоны могут настраиваться индивидуально (коэффициенты dx,dy).\r2) Смещены "
    "участки по "
    "краям карты. Решение: Это не исправляется, считайте правильными данные в пределах 200рх. \r3) "
    "Загруженная "
    "карта для М 1:100 мелкого масштаба. Решение: Открывать другие масштабы, т.к. для данного участка нет "
    "карты "
    "в М 1:100. \r4) Карта не отображается вообще. Решение: попробуйте увеличить-уменьшить карту (в окне "
    "предпросмотра) для обновления.\r5) На карте пишутся сообщения об ошибках разгрузки. Решение: возможно "
    "нет "
    "карты для данного масштаба или программе не дает доступ в интернет брандмауер.\r6) Выдаются ошибки "
    "открытия "
    "изображения. Решение: попробовать позже, иногда сервис бывает недоступен.\r7) Ошибка \"Браузер не "
    "поддерживается\". Решение: установить Interner Explorer версии 10 и выше.\r8) Ошибка \"Выполнения "
    "скриптов\". Решение: в настройках Interner Explorer дать разрешение на выполнение скриптов.\r9) Как "
    "сохранить привязанное изображение на компьютер. Решение: нажмите на слое и выберите \"Сохранить как\"";

const char* const PublicMapHelp =
    "Данный модуль позволяет загрузить публичную карту или открыть участок на публичной "
    "карте.\r\rИспользование: "
    "1 вариант) Расположите участок по центру окна и выберите \"Загрузить карту\". Если масштаб меньше "
    "минимального (на сегодня 1:6300), будет предложено установить минимальный.\r2 вариант) Выделите участок "
    "и "
    "нажмите \"Открыть в браузере\". Откроется браузер с окном карты Google+Публичная карта и нанесенной "
    "границей "
    "участка.\r3 вариант) Через форму поиска найдите участок на публичной карте и загрузите в карту как "
    "подложку.\r\rВозможные вопросы: \r1) Участок смещен на карте. Решение: из-за того, что нет единых "
    "параметров пересчета из СК в WGS84, в программе предусмотрены редактируемые коэффициенты. \rНаходятся "
    "они "
    "в \"Параметры СК63-WGS84\", для вашей зоны они могут настраиваться индивидуально (коэффициенты "
    "dx,dy).\r2) "
    "Смещены участки по краям карты. Решение: Это не исправляется, считайте правильными данные в пределах "
    "200рх. "
    "\r3) Публичная карта не отображается. Решение: установить масштаб более 1:10000. Решение 2: попробуйте "
    "открыть ссылку в другом браузере (Firefox, Chrome). Решение 3: Иногда сервис бывает недоступен и надо "
    "попробовать позже.\r4) Как сохранить привязанное изображение на компьютер. Решение: нажмите на слое и "
    "выберите \"Сохранить как\"";

// Shown by ACT_CAD_COORDPRE_VIEWExecute before it offers the choice of digits.
const char* const PrecisionInfo =
    "1) Используйте (создайте) новый кадастровый каталог с узким диапазоном координат (в пределах 1-2 "
    "миллионов)\r2) При импорте обменных файлов также указывайте узкий диапазон в свойствах таблицы\r3) "
    "Точность надо выставлять до начала занесения участка в кадастровый каталог\r4) Старый кадастровый "
    "каталог "
    "не сможет работать с точностью 3 или 4 знака\r";

void ShowModuleHelp(const char* Text)
{
    // A global switch and not an argument, so it has to be set before the viewer is opened.
    ViewerSmallFont = true;
    ShowTextViewer(QStringLiteral("Информация о модуле"), QString::fromUtf8(Text), true);
}

// The item belongs to the menu, so QMenu::clear() deletes it together with its connections. The
// object name is how other code finds it, as PopupMenuWMSPopup does.
QAction* MenuItem(QMenu* Menu, const char* Name, const char* Caption)
{
    QAction* item = Menu->addAction(QString::fromUtf8(Caption));
    item->setObjectName(QString::fromLatin1(Name));
    return item;
}

// Opens the drop-down menu of a tool-panel button when the button itself is pressed.
void OpenMenuOnClick(QToolButton* Button)
{
    // The menu is looked for now and not at the click, so it must already be attached to the
    // button when this runs. A missing button or one without a menu is passed over.
    if (Button && Button->menu())
        QObject::connect(Button, &QToolButton::clicked, Button, &QToolButton::showMenu);
}

// Double clicks on the user tool bar open its customisation dialog.
class UserBarDoubleClick : public QObject {
public:
    // Parent owns the filter and Main is only borrowed; with the tool bar as parent the filter
    // goes when the bar does.
    UserBarDoubleClick(TFormMain* Main, QObject* Parent) : QObject(Parent), Main_(Main) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::MouseButtonDblClick) {
            Main_->CustomizeDlgMain();
            // Swallows the double click so that the bar does not handle it as well; other events
            // pass on.
            return true;
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    TFormMain* Main_;
};

} // namespace

// Gives null when the window has no menu of that name, and the callers then skip their part.
QMenu* TFormMain::WebMenu(const QString& Name) const
{
    return findChild<QMenu*>(Name);
}

// Connects the commands, fills the menus and makes the precision menu. The actions, menus and tool
// buttons must exist by now. It is meant for a single call: a second one would double the menu
// items and run each command twice.
void TFormMain::ConnectWebCommands()
{
    // Gives GoogleSnapshot a map kind to read before the user has picked one.
    Action(QStringLiteral("ACT_GOOGLE_MAP_SPUTNIK"))->setChecked(true);
    for (const TGoogleScale& scale : GoogleScales)
        onCommand(scale.Action, [this, scale](bool) { GoogleSnapshot(scale.ZoomLevel, scale.Factor); });

    // The Google menu: the scales, the map kinds, the snapshot move and the module help.
    if (QMenu* google = WebMenu(QStringLiteral("PopupMenuGoogle"))) {
        // The menu gets the shared actions themselves, so their enabled and checked states show
        // here without extra work.
        for (const TGoogleScale& scale : GoogleScales)
            google->addAction(Action(QString::fromLatin1(scale.Action)));
        google->addSeparator();
        for (const char* name : {"ACT_GOOGLE_MAP_SPUTNIK", "ACT_GOOGLE_MAP_HYBRID", "ACT_GOOGLE_MAP_SK40"})
            google->addAction(Action(QString::fromLatin1(name)));
        google->addSeparator();
        google->addAction(Action(QStringLiteral("ACT_GOOGLE_MOVEMAP")));
        google->addSeparator();
        connect(MenuItem(google, "TOOL_GOOGLE_INFO", "Использование модуля"), &QAction::triggered, this,
                [] { ShowModuleHelp(GoogleHelp); });
    }
    // Filled anew at each opening, because its items depend on the active window and on the sheet
    // settings file.
    if (QMenu* sheets = WebMenu(QStringLiteral("PopupMenuWndPlanshet")))
        connect(sheets, &QMenu::aboutToShow, this, &TFormMain::PopupMenuWndPlanshetPopup);
    // The map-window commands of the two WMS menus.
    const auto mapRoutine = [this](TMapWindowHooks::Command TMapWindowHooks::*Routine) {
        // Only the member pointer is stored. The routine and the active map window are both looked
        // up at the click, so a routine installed after this connection still works, and without a
        // map window nothing happens.
        return [this, Routine] {
            if (TFormMainMap* w = ActiveMapForm())
                CallHook(MapWindowHooks().*Routine, *w);
        };
    };
    if (QMenu* wms = WebMenu(QStringLiteral("PopupMenuWMS"))) {
        connect(MenuItem(wms, "POPUP_WMS_SETT", "Загрузить сервер WMS"), &QAction::triggered, this,
                mapRoutine(&TMapWindowHooks::OpenWmsServer));
        connect(MenuItem(wms, "POPUP_WMS_REFRESH", "Обновить текущее окно"), &QAction::triggered, this,
                mapRoutine(&TMapWindowHooks::RefreshWmsLayer));
        // The refresh item can be used only once a server's capabilities are loaded, which is
        // checked at each opening.
        connect(wms, &QMenu::aboutToShow, this, &TFormMain::PopupMenuWMSPopup);
    }
    if (QMenu* pub = WebMenu(QStringLiteral("PopupMenuUkPub"))) {
        connect(MenuItem(pub, "POPUP_UKPUB_LOAD", "Загрузить публичную карту как подложку"),
                &QAction::triggered, this, mapRoutine(&TMapWindowHooks::LoadPublicMapWms));
        connect(
            MenuItem(pub, "POPUP_UKPUB_BROWSE", "Выделенный участок открыть в браузере (Google+Публiчна)"),
            &QAction::triggered, this, mapRoutine(&TMapWindowHooks::OpenPlotInBrowser));
        connect(
            MenuItem(pub, "POPUP_UKPUB_SEARCH", "Поиск участка на публичной карте и загрузка как подложки"),
            &QAction::triggered, this, mapRoutine(&TMapWindowHooks::LoadPublicMapSnapshot));
        pub->addSeparator();
        pub->addAction(Action(QStringLiteral("ACT_PUBLIC_MOVEMAP")));
        pub->addSeparator();
        connect(MenuItem(pub, "POPUP_UKPUB_INFO", "Информация о модуле"), &QAction::triggered, this,
                [] { ShowModuleHelp(PublicMapHelp); });
        connect(pub, &QMenu::aboutToShow, this, &TFormMain::PopupMenuWMSPopup);
    }
    for (const char* name : {"TOOL_GOOGLE", "TOOL_WND_PLANSHET", "TOOL_WMS", "TOOL_UKPUB"})
        OpenMenuOnClick(findChild<QToolButton*>(QString::fromLatin1(name)));
    // The hook is read at the click here too, so the order of installing and connecting does not
    // matter.
    if (auto* sk63 = findChild<QToolButton*>(QStringLiteral("TOOL_SK63_PARAMS")))
        connect(sk63, &QToolButton::clicked, this,
                [this] { CallHook(MainWindowHooks().EditCk63Params, *this); });
    onCommand("ACT_RECALC_63_84", [this](bool) { CallHook(MainWindowHooks().RecalcCk63, *this); });

    // The precision switch and its menu on the action's tool button.
    QAction* precision = Action(QStringLiteral("ACT_CAD_COORDPRE_VIEW"));
    auto* precisionMenu = new QMenu(this);
    precisionMenu->setObjectName(QStringLiteral("PopupMenuCoordPre"));
    // The same range that ACT_CAD_COORDPRE_VIEWExecute accepts; a further choice of digits needs a
    // change in both places.
    for (int digits = 2; digits <= 4; ++digits) {
        QAction* item = precisionMenu->addAction(QStringLiteral("%1 знака после ,").arg(digits));
        item->setObjectName(QStringLiteral("POPUP_COORDPRE_%1").arg(digits));
        connect(item, &QAction::triggered, this, [this, digits] { ACT_CAD_COORDPRE_VIEWExecute(digits); });
    }
    // The action does not take over the menu; the main window stays its owner.
    precision->setMenu(precisionMenu);
    // Zero lies outside 2 to 4 on purpose: pressing the button itself shows the explanation and
    // opens the menu instead of setting a precision.
    onCommand("ACT_CAD_COORDPRE_VIEW", [this](bool) { ACT_CAD_COORDPRE_VIEWExecute(0); });

    // The cadastral repairs of the active map window.
    onCommand("ACT_CAD_NUN_MEZHOVI", [this](bool) {
        if (TFormMainMap* w = ActiveMapForm())
            CallHook(MapWindowHooks().NumberBoundaryMarkers, *w);
    });
    // Found in the menu bar by object name; if the item is not there, the command is just left
    // unconnected.
    if (QAction* n41 = menuBar()->findChild<QAction*>(QStringLiteral("N41")))
        connect(n41, &QAction::triggered, this, [this] {
            if (TFormMainMap* w = ActiveMapForm())
                CallHook(MapWindowHooks().RepairAdjoiners, *w);
        });
    if (QAction* n45 = menuBar()->findChild<QAction*>(QStringLiteral("N45")))
        connect(n45, &QAction::triggered, this, [this] {
            if (TFormMainMap* w = ActiveMapForm())
                CallHook(MapWindowHooks().UpdatePlotFromObject, *w, 1);
        });
    onCommand("ACT_OO_PRIMARY", [this](bool) { ACT_OO_PRIMARYExecute(); });

    // The bar is the parent of the filter, so nothing else has to delete it.
    if (ToolBarUser_)
        ToolBarUser_->installEventFilter(new UserBarDoubleClick(this, ToolBarUser_));
    // The object chooser ends, as a Cancel, when the program loses the focus.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState State) {
        // Any state but active counts, hidden and suspended included. The chooser is often not
        // open, hence the null check.
        if (State != Qt::ApplicationActive && FormSelectLayer)
            FormSelectLayer->close();
    });
}

// Passes the scale and the chosen map kind to the installed routine of the active map window. If
// another kind of window is active, the choice is still remembered but nothing is loaded.
void TFormMain::GoogleSnapshot(int ZoomLevel, double Factor)
{
    if (!ActiveChild())
        return;
    if (Action(QStringLiteral("ACT_GOOGLE_MAP_SPUTNIK"))->isChecked())
        FGoogleMapType = 0;
    // Checked second, so hybrid wins if both are on. With neither checked, FGoogleMapType keeps
    // its last value.
    if (Action(QStringLiteral("ACT_GOOGLE_MAP_HYBRID"))->isChecked())
        FGoogleMapType = 2;
    if (TFormMainMap* w = ActiveMapForm())
        CallHook(MapWindowHooks().LoadGoogleSnapshot, *w, ZoomLevel, Factor, FGoogleMapType);
}

void TFormMain::PopupMenuWndPlanshetPopup()
{
    QMenu* menu = WebMenu(QStringLiteral("PopupMenuWndPlanshet"));
    if (!menu)
        return;
    // Also deletes the items of the last opening, as the menu owns them; without this they would
    // pile up.
    menu->clear();
    if (TFormMainMap* w = ActiveMapForm()) {
        for (int n = 0; n < MaxSheetSets; ++n) {
            const QString caption =
                IniReadString(QStringLiteral("WndPlanshet.ini"), QStringLiteral("WndPlanshet"),
                              QStringLiteral("Description%1").arg(n), QString());
            // The first empty description ends the list: with Description0, Description1 and
            // Description3 in the file, only the first two are offered. The sets must be numbered
            // without gaps.
            if (caption.isEmpty())
                break;
            QAction* item = menu->addAction(caption);
            // The name counts from 1, but the tool tip, the data and the routine count from 0, so
            // POPUP_PLANSHET_1 loads set 0.
            item->setObjectName(QStringLiteral("POPUP_PLANSHET_%1").arg(n + 1));
            item->setToolTip(QString::number(n));
            item->setData(n);
            connect(item, &QAction::triggered, this, [this, n] {
                // Looked up again instead of keeping the pointer from above, because that window
                // may be gone by the time of the click.
                if (TFormMainMap* map = ActiveMapForm())
                    CallHook(MapWindowHooks().LoadSheetsInView, *map, n);
            });
        }
        // Closing is offered only while the active map window has sheets open.
        if (!w->FSheets.isEmpty()) {
            menu->addSeparator()->setObjectName(QStringLiteral("POPUP_PLANSHETD_SEP1"));
            connect(MenuItem(menu, "POPUP_PLANSHET_CLOSE", "Закрыть планшеты"), &QAction::triggered, this,
                    [this] {
                        if (TFormMainMap* map = ActiveMapForm())
                            CallHook(MapWindowHooks().CloseSheets, *map);
                    });
        }
    }
    // Stands outside the map check, so the settings can be reached without an open map.
    menu->addSeparator()->setObjectName(QStringLiteral("POPUP_PLANSHETD_SEP2"));
    connect(MenuItem(menu, "POPUP_PLANSHET_SETT", "Настроить"), &QAction::triggered, this,
            [this] { CallHook(MainWindowHooks().EditSheetSettings, *this); });
}

void TFormMain::PopupMenuWMSPopup()
{
    const auto& loaded = MainWindowHooks().WmsCapabilitiesLoaded;
    // The hook may be unset, so it is tested before it is called; either way the item is then
    // disabled. The search starts at the main window and so finds the item inside its menu.
    if (auto* refresh = findChild<QAction*>(QStringLiteral("POPUP_WMS_REFRESH")))
        refresh->setEnabled(loaded && loaded());
}

// With 2, 3 or 4 it sets and stores the precision. Any other value, such as the 0 from the button,
// shows the advice and then opens the menu, whose items call back here with a valid number.
void TFormMain::ACT_CAD_COORDPRE_VIEWExecute(int Digits)
{
    QAction* action = Action(QStringLiteral("ACT_CAD_COORDPRE_VIEW"));
    if (Digits < 2 || Digits > 4) {
        ShowInfo(QString::fromUtf8(PrecisionInfo));
        if (QMenu* menu = action->menu()) {
            QWidget* button = nullptr;
            // The action can sit on several buttons, some on ribbon pages now hidden. Only a
            // visible one gives a useful place; without one the menu opens at the mouse.
            for (QObject* o : action->associatedObjects())
                if (auto* w = qobject_cast<QToolButton*>(o); w && w->isVisible())
                    button = w;
            menu->popup(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
        }
        return;
    }
    // Takes effect before it is stored, so if the write fails the user sees an error but the new
    // precision still holds for this run.
    CoordPrecision = Digits;
    action->setText(QStringLiteral("Точность коор-т: %1").arg(CoordPrecision));
    if (!IniWriteString(GlobalVar.Settings.IniFile, QStringLiteral("CADASTRE"), QStringLiteral("CoordPre"),
                        QString::number(CoordPrecision)))
        ShowError(QString(), LastMessage);
}

void TFormMain::ACT_OO_PRIMARYExecute()
{
    // Qt has already switched the checkable action when the command runs, so this reads the new
    // state. As with the precision, a failed write leaves the choice in force until the program
    // ends.
    OOPrimary = Action(QStringLiteral("ACT_OO_PRIMARY"))->isChecked();
    if (!IniWriteString(GlobalVar.Settings.IniFile, QStringLiteral("INTERFACE"), QStringLiteral("OOPrimary"),
                        OOPrimary ? QStringLiteral("1") : QStringLiteral("0")))
        ShowError(QString(), LastMessage);
}

// Lets the user arrange the user tool bar from all known actions and then stores the layout.
// Reached by a double click on the bar through UserBarDoubleClick.
void TFormMain::CustomizeDlgMain()
{
    if (!CustomizeToolBar(this, ToolBarUser_, Actions_.values(), QStringLiteral("CustomizeDlgMain"),
                          QStringLiteral("Настройка панели \"Настраиваемая\"")))
        return;
    // The ribbon's bars and the user bar are saved together in one file. Without settings the save
    // is skipped quietly and the new arrangement lasts only for this run.
    if (SettingsAvailable() && !ActionLayout::Save(GlobalVar.Settings.AppDir + QStringLiteral("/actions.dat"),
                                                   RibbonToolBars() << ToolBarUser_, ToolBarUser_))
        ShowError(QString(), QStringLiteral("Ошибка открытия файла \"%1\" для записи.")
                                 .arg(GlobalVar.Settings.AppDir + QStringLiteral("/actions.dat")));
}
