/*
 * Tests the main window's frame with fake map windows in place of real ones: its ribbon, menu and
 * bars, opening files, the workspace written on closing, settings, timers and progress. The
 * expected layout is kept as text in a small notation; helpers turn the live widgets into the same
 * notation, so a whole bar or menu compares as one list of words. Timer handlers are called
 * directly, so no test waits for an interval. Settings and lists are read while a form is built,
 * so a test first writes what the form is to find, and uses a second form to see what the first
 * one stored.
 */
#include "app/AppTestSupport.h"
#include "app/commands/MainLayout.h"
#include "app/dialogs/MainProgress.h"
#include "app/dialogs/TFormProposeOpen.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "core/base/PresetFiles.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/gui/OfficeJobs.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

class MainWindowTest : public AppTest {};

// The kind is set before the form receives the window, so AddChildWindow already sees a map. The
// returned pointer is for looking at the window while the form lives; no test deletes it.
FakeMapWindow* AddMap(TFormMain& Form, const QString& Name)
{
    auto* map = new FakeMapWindow(Name);
    SetWindowKind(map, wkMap);
    Form.AddChildWindow(map);
    return map;
}

} // namespace

namespace {

// The ribbon as the program lays it out, page by page, bars left to right; "·" is a separator and
// nullptr marks a bar that the preset lists fill at run time.
struct RibbonBar {
    const char* Name;
    const char* Caption;
    // Words separated by blanks, cut by Words(), so the places where the literals are broken do
    // not matter as long as a blank stands at each joint. With nullptr the bar's name and caption
    // are still checked, but not its buttons.
    const char* Buttons;
};
struct RibbonPage {
    const char* Name;
    const char* Caption;
    // The order counts: it is compared with the page's list of bars and then with the bars'
    // positions on the drawn window.
    QList<RibbonBar> Bars;
};

// Built once, on the first call, and returned by reference, so the caller may keep the reference.
// A page's position in the list is its tab index in the tests: the last of the eight pages, index
// 7, is the one expected to be hidden, and the cadastre page is looked up as index 4. A page
// inserted or moved shifts these numbers.
const QList<RibbonPage>& ExpectedRibbon()
{
    // The button strings hold "·", which is not ASCII, so they are read with fromUtf8 before being
    // compared.
    static const QList<RibbonPage> pages = {
        {"TabSheetMain",
         "Главная",
         {{"ToolBarStandart", "Файл",
           "ACT_TABLE_NEW ACT_TABLE_OPEN ACT_TABLE_CONNECT · ACT_TABLE_SAVE ACT_WORKSPACE_SAVE · "
           "ACT_TABLE_CLOSE "
           "ACT_TABLE_CLOSE_ALL · ACT_TABLE_REVERT · ACT_PRINT · ACT_MAPADMIN"},
          {"ToolBarMap", "Карта",
           "ACT_WND_NEW_MAP ACT_WND_NEW_TABLE ACT_WND_NEW_PREVIEW · ACT_MAP_ENTIRE_LAYER ACT_MAP_VIEW_LAST "
           "ACT_MAP_RELOAD ACT_WND_ADD_MAP · ACT_MAP_THEME_CREATE ACT_MAP_LEGEND_CREATE · "
           "ACT_MAP_COSMETIC_SAVE "
           "ACT_MAP_COSMETIC_CLEAR"},
          {"ToolBarOperations", "Правка", "ACT_CUT ACT_COPY ACT_PASTE ACT_DELETE"}}},
        {"TabSheetBuild",
         "Построение",
         {{"ToolBarCreate", "Создание объектов",
           "ACT_DRAW_SYMBOL ACT_DRAW_LINE ACT_DRAW_POLYLINE ACT_DRAW_ARC ACT_DRAW_HORD ACT_DRAW_RECT "
           "ACT_DRAW_CIRCLE ACT_DRAW_ELLIPCE ACT_DRAW_POLYGON ACT_DRAW_TEXT"},
          {"ToolBarStyles", "Стили",
           "ACT_STYLES_WND · ACT_STYLE_SYMBOL ACT_STYLE_LINE ACT_STYLE_REGION ACT_STYLE_TEXT"},
          {"ToolBarGeoBuild", "Геопостроения",
           "ACT_GEOBUILD_CANCEL_LASTPOINT ACT_GEOBUILD_DRAW_PREVPOINTS ACT_GEOBUILD_SAVE_OBJ "
           "ACT_GEOBUILD_CANCEL_OBJ "
           "· ACT_GEOBUILD_MIDDLEPOINT ACT_GEOBUILD_NOTCHBYANG ACT_GEOBUILD_NOTCHBYLINE "
           "ACT_GEOBUILD_PERPENDICULAR "
           "ACT_GEOBUILD_SURVEY ACT_GEOBUILD_POLAR · ACT_GEOBUILD_CONT_LINE ACT_GEOBUILD_CONT_TOSELFCROSS "
           "ACT_GEOBUILD_CONT_TOOBJ ACT_GEOBUILD_PERP_TOLINE ACT_GEOBUILD_PARALLEL ACT_GEOBUILD_PARALLELSIDE "
           "ACT_GEOBUILD_CIRCLESIDE ACT_GEOBUILD_MANUAL ACT_GEOBUILD_ORTO ACT_GEOBUILD_CROSSPOINTS "
           "ACT_GEOBUILD_RECALC ACT_GEOBUILD_ROUND ACT_GEOBUILD_PICKETS ACT_GEOBUILD_PICKETS2 "
           "ACT_GEOBUILD_CHANGE_COORDSYS ACT_GEOBUILD_CHANGE_COORDSYS_DEL5 ACT_GEOBUILD_SIDE_ATTACH"},
          {"ToolBarObjBuild", "Оформление объекта",
           "ACT_OBJBUILD_GETLEN ACT_OBJBUILD_GETSQ ACT_OBJBUILD_NODES ACT_OBJBUILD_NUMERIC "
           "ACT_OBJBUILD_EXPORTCOORDS ACT_OBJBUILD_BORDER ACT_OBJBUILD_DIRECTION ACT_OBJBUILD_STARTPT "
           "ACT_OBJBUILD_REMOVE_DUBNODES"},
          {"ToolBarNodes", "Редактирование объекта",
           "ACT_OBJ_GEO ACT_OBJ_DB · ACT_OBJ_NODE_SHOW ACT_OBJ_NODE_ADD ACT_OBJ_NODE_SNAP · "
           "ACT_OBJ_ROTATETEXT"},
          {"ToolBarUtils", "Утилиты",
           "ACT_UTILS_PLANNING_BY_PAR ACT_UTILS_PLANNING_BY_PT · ACT_UTILS_PLANSHET ACT_UTILS_GRID "
           "ACT_UTILS_PLANSHETGRID ACT_UTILS_AUTO_RASTERIZE ACT_UTILS_TIFW_TO_TAB ACT_UTILS_GRID_FROM_TAB · "
           "ACT_ADM_CONTROL"},
          {"ToolBarGeoBuild2", "Стили",
           "ACT_GEOBUILD_EQPARTS ACT_GEOBUILD_MIDDLELINE ACT_GEOBUILD_DIV_POLY ACT_GEOBUILD_JOIN_LINES "
           "ACT_GEOBUILD_DECOMBINE ACT_GEOBUILD_COMBINE ACT_GEOBUILD_CUT_INSIDE ACT_GEOBUILD_COLOR "
           "ACT_GEOBUILD_HOLE_CONVERT"}}},
        {"TabSheetPreLayers",
         "Предустановленные слои",
         {{"ToolBarPreLayers", "Предустановленные слои", nullptr},
          {"ToolBarPreSets", "Предустановленные наборы", nullptr}}},
        {"TabSheetAnalyse",
         "ГИС анализ",
         {{"ToolBarAnalyse", "Анализ объектов",
           "ACT_ANALITIC_TARGET ACT_ANALITIC_CONCAT ACT_ANALITIC_CUT ACT_ANALITIC_CUT2 "
           "ACT_ANALITIC_CUT_BYLINE "
           "ACT_ANALITIC_CUT_HOLE ACT_ANALITIC_REPLACE · ACT_ANALITIC_CHECK ACT_ANALITIC_BUFFER "
           "ACT_ANALITIC_TOREGION ACT_ANALITIC_TOPOLY"},
          {"ToolBarExcerpts", "Выборки",
           "ACT_CREATE_POINTS ACT_CREATE_TEXTS ACT_EXCERPTS_UPDATE ACT_EXCERPTS_QUERY ACT_EXCERPTS_BYSTYLE "
           "ACT_EXCERPTS_FINDREPLACE ACT_EXCERPTS_FINDREC ACT_EXCERPTS_FINDINTERSECT "
           "ACT_EXCERPTS_DUBLOBJS"}}},
        {"TabSheetCadastr",
         "Кадастр",
         {{"ToolBarCadMain", "Кадастр",
           "ACT_CAD_CATALOG_CREATE ACT_SETTINGS_CAD · ACT_CAD_IMPORT_IN4 ACT_CAD_IMPORT_XML "
           "ACT_CAD_EXPORT_IN4 · "
           "ACT_CAD_AUTO · ACT_CAD_SELECT · ACT_CAD_WORKDIL_ADD · ACT_CAD_WORKDIL_CLEAR · "
           "ACT_CAD_WORKDIL_SAVE"},
          {"ToolBarCadNumeric", "Нумерация для кадастра",
           "ACT_NUM_BEGIN ACT_NUM_CONT ACT_NUM_VIS ACT_NUM_INFO"},
          {"ToolBarCadAdjoin", "Смежники для кадастра", "ACT_ADJOIN_CREATE ACT_ADJOIN_VIS ACT_ADJOIN_INFO"},
          {"ToolBarCadObject", "Кадастровый объект",
           "ACT_CAD_ADDOBJ · ACT_CAD_DELETE ACT_CAD_FULLINFO ACT_CAD_BALANS ACT_CAD_CATALOG_VISIBLE "
           "ACT_CAD_ADDLAYER ACT_CAD_STYLE ACT_CAD_UPDATE ACT_CAD_DILANKA_SAVE · ACT_CAD_INFO"},
          {"ToolBarCadView", "Оформление для кадастра", "ACT_CAD_NODES ACT_CAD_GETLEN ACT_CAD_GETSQ"},
          {"ToolBarCadCoordPre", "Оформление для кадастра", "ACT_CAD_COORDPRE_VIEW"},
          {"ToolBar1", "Оформление для кадастра",
           "ACT_CAD_UGODIE_EXTRACT ACT_CAD_UGODIE_EXTRACT2 ACT_CAD_OBM_ADD ACT_CAD_NUN_MEZHOVI"}}},
        {"TabSheetOgr",
         "Ограничения",
         {{"ToolBarOgrTool", "Создание ограничений",
           "ACT_OGR_LEP ACT_OGR_LEP2 ACT_OGR_KAN ACT_OGR_TEL ACT_OGR_TEPLO ACT_OGR_VODA ACT_OGR_GAZ "
           "ACT_OGR_VODOOHR ACT_OGR_KUL ACT_OGR_OTHER"},
          {"ToolBarOgr", "Ограничение", "ACT_OGR_CREATE ACT_OGR_CONVERT"}}},
        {"TabSheetTopo",
         "Топография",
         {{"ToolBarTopo", "Топография", "ACT_TOPO_FILL"},
          {"ToolBarDMFMain", "DMF",
           "EDMFCatalog ACT_DMF_IMPORT ACT_DMF_CATALOG ACT_DMF_NEW ACT_DMF_SAVE · ACT_DMF_LIB"}}},
        {"TabSheetGrado",
         "Градостр.кадастр",
         {{"ToolBarGradCmd", "Топография",
           "ACT_GRAD_BAZA_DIL ACT_GRAD_BAZA_PISMA ACT_GRAD_CREATE_DIL ACT_GRAD_IMPORT ACT_GRAD_ATTACH "
           "ACT_GRAD_EXPORT ACT_GRAD_PRINT"}}},
    };
    return pages;
}

// The tool panel's bar: the four select tools, the web-map buttons (widgets of their own) and the
// calculator.
const char* const kToolPanel =
    "ACT_SELECT_POINT ACT_SELECT_RECT ACT_SELECT_CIRCLE ACT_SELECT_POLYGON · ACT_SELECT_ALL ACT_SELECT_NONE "
    "ACT_SELECT_INVERT ACT_SELECT_SHOW ACT_SELECT_NEXT · ACT_TOOL_ZOOM_IN ACT_TOOL_ZOOM_OUT ACT_TOOL_ZOOM_TO "
    "ACT_TOOL_ZOOM_LOCK · ACT_TOOL_PAN ACT_TOOL_INFO ACT_TOOL_RULER ACT_TOOL_ZOOM_STANDART ACT_TOOL_SIGN · "
    "ACT_STYLES_WND · TOOL_GOOGLE TOOL_WND_PLANSHET TOOL_WMS TOOL_UKPUB TOOL_SK63_PARAMS · ACT_CALC";

// The main menu at start: NAME "caption" [ items ] for a sub-menu, NAME "caption" for an item of its
// own, an action's name for its item, "·" a separator and "!" after an item that is hidden.
const char* const kMenu = R"MENU(
m1 "Файл" [ACT_TABLE_NEW ACT_TABLE_OPEN ACT_TABLE_CONNECT · ACT_TABLE_CLOSE ACT_TABLE_CLOSE_ALL · ACT_TABLE_SAVE
 ACT_TABLE_SAVE_ASGEO ACT_WORKSPACE_SAVE · ACT_TABLE_REVERT · MENU_IMPORT "Импорт" [ACT_IMPORT_SHP ACT_IMPORT_MIF
 ACT_IMPORT_DWG] MENU_EXPORT "Экспорт" [ACT_EXPORT_SHP ACT_EXPORT_MIF] · ACT_PRINT ACT_MAPADMIN ACT_TABLE_TOGETHER
 ACT_RASTR_CORRECT ACT_CALC · MENU_RECENTFILES "Открытые файлы" [MENU_RECENTFILES_ZERO "(нет)"] · ACT_EXIT]
m2 "Правка" [ACT_CUT ACT_COPY ACT_PASTE ACT_DELETE]
m3 "Карта" [ACT_WND_NEW_MAP ACT_WND_NEW_TABLE ACT_WND_NEW_PREVIEW · ACT_MAP_ENTIRE_LAYER ACT_MAP_VIEW_LAST
 ACT_MAP_RELOAD · ACT_WND_ADD_MAP · ACT_MAP_CUSTOMLABELS_CLEAR · ACT_MAP_THEME_CREATE ACT_MAP_THEME_MODIFY
 ACT_MAP_LEGEND_CREATE · ACT_MAP_COSMETIC_SAVE ACT_MAP_COSMETIC_CLEAR · ACT_MAP_CUTOBJ · ACT_EXPORT_MAP_AS_PICT
 ACT_EXPORT_TABLE_AS_EXCEL · ACT_MAP_SETTINGS]
m4 "Объект" [M41 "Создать" [ACT_DRAW_SYMBOL ACT_DRAW_LINE ACT_DRAW_POLYLINE ACT_DRAW_ARC ACT_DRAW_HORD ACT_DRAW_RECT
 ACT_DRAW_CIRCLE ACT_DRAW_ELLIPCE ACT_DRAW_POLYGON ACT_DRAW_TEXT] M47 "Стили" [ACT_STYLE_SYMBOL ACT_STYLE_LINE
 ACT_STYLE_REGION ACT_STYLE_TEXT · ACT_STYLE_EDIT · ACT_STYLES_WND] M42 "Редактирование" [ACT_OBJ_GEO ACT_OBJ_DB ·
 ACT_OBJ_NODE_SHOW ACT_OBJ_NODE_ADD ACT_OBJ_NODE_SNAP ACT_OBJ_NODE_SNAP_NOW ! ACT_OBJ_ROTATETEXT] M45 "Оформление"
 [ACT_OBJBUILD_GETLEN ACT_OBJBUILD_GETSQ ACT_OBJBUILD_NODES ACT_OBJBUILD_NUMERIC ACT_OBJBUILD_EXPORTCOORDS
 ACT_OBJBUILD_BORDER ACT_OBJBUILD_DIRECTION ACT_OBJBUILD_STARTPT ACT_OBJBUILD_REMOVE_DUBNODES] M44 "Геопостроения"
 [ACT_GEOBUILD_CANCEL_LASTPOINT ACT_GEOBUILD_DRAW_PREVPOINTS ACT_GEOBUILD_SAVE_OBJ ACT_GEOBUILD_CANCEL_OBJ ·
 ACT_GEOBUILD_MIDDLEPOINT ACT_GEOBUILD_NOTCHBYANG ACT_GEOBUILD_NOTCHBYLINE ACT_GEOBUILD_PERPENDICULAR
 ACT_GEOBUILD_SURVEY ACT_GEOBUILD_POLAR] N22 "Геопостроения 2" [ACT_GEOBUILD_CONT_LINE ACT_GEOBUILD_CONT_TOSELFCROSS
 ACT_GEOBUILD_CONT_TOOBJ ACT_GEOBUILD_PARALLEL ACT_GEOBUILD_PARALLELSIDE ACT_GEOBUILD_CIRCLESIDE ACT_GEOBUILD_MANUAL
 ACT_GEOBUILD_ORTO ACT_GEOBUILD_CROSSPOINTS ACT_GEOBUILD_RECALC ACT_GEOBUILD_ROUND ACT_GEOBUILD_PICKETS
 ACT_GEOBUILD_PICKETS2 ACT_GEOBUILD_CHANGE_COORDSYS ACT_GEOBUILD_CHANGE_COORDSYS_DEL5 ACT_GEOBUILD_SIDE_ATTACH]
 N33 "Геопостроения 3" [ACT_GEOBUILD_EQPARTS ACT_GEOBUILD_MIDDLELINE ACT_GEOBUILD_DIV_POLY ACT_GEOBUILD_JOIN_LINES
 ACT_GEOBUILD_DECOMBINE ACT_GEOBUILD_COMBINE ACT_GEOBUILD_CUT_INSIDE ACT_GEOBUILD_COLOR ACT_GEOBUILD_HOLE_CONVERT]
 M43 "Анализ" [ACT_ANALITIC_TARGET · ACT_ANALITIC_CONCAT ACT_ANALITIC_CUT ACT_ANALITIC_CUT_BYLINE
 ACT_ANALITIC_CUT_HOLE ACT_ANALITIC_REPLACE · ACT_ANALITIC_CHECK ACT_ANALITIC_BUFFER ACT_ANALITIC_TOREGION
 ACT_ANALITIC_TOPOLY] M46 "Проектирование" [ACT_UTILS_PLANNING_BY_PAR ACT_UTILS_PLANNING_BY_PT]
 N63 "Планшеты и сетки" [ACT_UTILS_PLANSHET · ACT_UTILS_GRID ACT_UTILS_PLANSHETGRID ACT_UTILS_AUTO_RASTERIZE
 ACT_UTILS_TIFW_TO_TAB ACT_UTILS_GRID_FROM_TAB · ACT_ADM_CONTROL] N62 "Подложка" [ACT_RECALC_63_84]]
N52 "Инструменты" [ACT_SELECT_POINT ACT_SELECT_RECT ACT_SELECT_CIRCLE ACT_SELECT_POLYGON ACT_SELECT_ALL
 ACT_SELECT_NONE ACT_SELECT_INVERT ACT_SELECT_NEXT ACT_SELECT_INFO ACT_SELECT_TOTAB · ACT_TOOL_ZOOM_IN
 ACT_TOOL_ZOOM_OUT ACT_TOOL_ZOOM_TO ACT_TOOL_ZOOM_LOCK ACT_TOOL_ZOOM_SINC · ACT_TOOL_PAN ACT_TOOL_INFO
 ACT_TOOL_RULER ACT_TOOL_SIGN]
m5 "Выборки" [ACT_CREATE_POINTS ACT_CREATE_TEXTS ACT_EXCERPTS_UPDATE ACT_EXCERPTS_QUERY ACT_EXCERPTS_BYSTYLE
 ACT_EXCERPTS_FINDREPLACE ACT_EXCERPTS_FINDREC ACT_EXCERPTS_FINDINTERSECT ACT_EXCERPTS_DUBLOBJS]
m6 "Кадастр" [ACT_CAD_CATALOG_CREATE · N19 "Обменный файл" [ACT_CAD_IMPORT_IN4 ACT_CAD_IMPORT_XML
 ACT_CAD_EXPORT_IN4] N28 "Кадастровый объект" [ACT_CAD_ADDOBJ ACT_CAD_DELETE ACT_CAD_FULLINFO ACT_CAD_BALANS ·
 ACT_CAD_KVARTAL_CREATE ACT_CAD_KVARTAL_SAVE ACT_CAD_DILANKA_CREATE ACT_CAD_DILANKA_SAVE ACT_CAD_UGODIE_CREATE
 ACT_CAD_UGODIE_SAVE ACT_CAD_OGRANICHENIE_CREATE · ACT_CAD_CATALOG_VISIBLE ACT_CAD_ADDLAYER ACT_CAD_STYLE
 ACT_CAD_UPDATE ACT_CAD_IMPORT_MAPINFO · ACT_CAD_INFO] N13 "Нумерация" [ACT_NUM_BEGIN ACT_NUM_CONT ACT_NUM_VIS ·
 ACT_NUM_INFO] N16 "Смежники" [ACT_ADJOIN_CREATE ACT_ADJOIN_VIS · ACT_ADJOIN_INFO] N100 "Оформление"
 [ACT_CAD_NODES ACT_CAD_GETLEN ACT_CAD_GETSQ] N48 "Операции" [ACT_CAD_UGODIE_EXTRACT ACT_CAD_UGODIE_EXTRACT2
 ACT_CAD_OBM_ADD ACT_CAD_NUN_MEZHOVI] N14 "Подготовка для печати" [ACT_CAD_SELECT ACT_CAD_WORKDIL_ADD
 ACT_CAD_WORKDIL_CLEAR ACT_CAD_WORKDIL_SAVE] N10 "ИКК" [ACT_CAD_IMPORT_INDEX ACT_CAD_INDEKSNA_ANALYSE] ·
 ACT_CAD_AUTO N39 "Дополнительно" [N41 "Исправление смежников" N45 "Обновить кад.участки новыми данными"] !]
m7 "Ограничения" [ACT_OGR_CREATE ACT_OGR_CONVERT · ACT_OGR_LEP ACT_OGR_LEP2 ACT_OGR_KAN ACT_OGR_TEL ACT_OGR_TEPLO
 ACT_OGR_VODA ACT_OGR_GAZ ACT_OGR_VODOOHR ACT_OGR_KUL ACT_OGR_OTHER]
N50 "DMF" [ACT_DMF_IMPORT ACT_DMF_CATALOG ACT_DMF_NEW ACT_DMF_SAVE · ACT_DMF_LIB]
NMENU_GRADO "Град.кадастр" [ACT_GRAD_BAZA_DIL ACT_GRAD_BAZA_PISMA ACT_GRAD_CREATE_DIL ACT_GRAD_IMPORT
 ACT_GRAD_ATTACH ACT_GRAD_EXPORT ACT_GRAD_PRINT] !
m8 "Настройки" [ACT_PANEL_TOOLBAR ACT_PANEL_LAYERS ACT_PANEL_TOOLS ACT_PANEL_STATUS · ACT_PRELAYERS ACT_PRESETS
 ACT_SETTINGS ACT_SETTINGS_CAD · MENU_REFS "Справочники" [MENU_REFS1 "коды 6зем" MENU_REFS2 "коды шифров рядка"
 MENU_REFS3 "коды целевого" MENU_REFS4 "коды форм собственности" MENU_REFS5 "коды ограничений"
 MENU_REFS7 "коды грунтов" ! MENU_REFS8 "коды локальных факторов" !] ACT_STYLES_WND · ACT_OO_PRIMARY]
m9 "Окно" [ACT_WND_TILE ACT_WND_CASCADE ACT_WND_ARRANGE · ACT_WND_CLOSE ACT_WND_CLOSE_ALL]
m10 "Справка" [ACT_HELP ACT_SHOTCUTS ACT_URL · ACT_ABOUT]
)MENU";

// Line breaks and runs of blanks count as one separator, and an empty text gives an empty list. A
// caption with a blank in it would fall into pieces here, which is why the menu text goes through
// MenuWords instead.
QStringList Words(const QString& Text)
{
    return Text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A bar's content in the notation above: actions by name, widgets by their object name.
QStringList ButtonNames(QToolBar* Bar)
{
    QStringList names;
    // The order of the cases matters. A separator is written as its sign whatever its name; a
    // named action gives that name; what remains is an unnamed action, such as the one a bar makes
    // for a widget put on it, and it gives the widget's name, as with TOOL_GOOGLE.
    for (QAction* a : Bar->actions()) {
        if (a->isSeparator())
            names << QStringLiteral("·");
        else if (!a->objectName().isEmpty())
            names << a->objectName();
        else if (QWidget* w = Bar->widgetForAction(a))
            names << w->objectName();
    }
    return names;
}

// The menu in the notation of kMenu. A hidden item stands in for its action by a twin of its own
// (so that the action's buttons stay visible): the twin is named after the action.
void DescribeMenu(const QList<QAction*>& Items, QStringList& Out)
{
    // Walks the menu depth first and appends to Out without clearing it, so the caller passes an
    // empty list and the recursion adds to the same one. A sub-menu "Создать" named M41 with one
    // item becomes the words M41, "Создать", [, ACT_DRAW_SYMBOL, ].
    for (QAction* a : Items) {
        // A separator leaves the loop body here, so it never gets the "!" mark, even when hidden.
        if (a->isSeparator()) {
            Out << QStringLiteral("·");
            continue;
        }
        QString name = a->objectName();
        // The name comes from the QMenu and the caption from the action that opens it, since these
        // are two objects and the action's own name is not what the notation shows.
        if (QMenu* sub = a->menu()) {
            Out << sub->objectName() << '"' + a->text() + '"' << QStringLiteral("[");
            DescribeMenu(sub->actions(), Out);
            Out << QStringLiteral("]");
        } else if (name.startsWith(QLatin1String("ACT_"))) {
            // ACT_OBJ_NODE_SNAP_NOW_MenuItem is written as ACT_OBJ_NODE_SNAP_NOW. The pattern is
            // tied to the end of the name, so the same letters further in would stay.
            name.remove(QRegularExpression(QStringLiteral("_MenuItem$")));
            Out << name;
        } else {
            // An item without the ACT_ prefix has no entry elsewhere to give its caption, so the
            // caption is written out and compared too.
            Out << name << '"' + a->text() + '"';
        }
        // For a sub-menu the mark comes after its closing bracket: "] !" means that the whole menu
        // is hidden, while "!" inside the brackets belongs to the item before it. The items of a
        // hidden menu are still listed.
        if (!a->isVisible())
            Out << QStringLiteral("!");
    }
}

QStringList MenuWords(const QString& Text)
{
    // Captions may hold blanks: a quoted caption is one word.
    QStringList words;
    // The quoted form must come first, or the last alternative would take a caption up to its
    // first blank. Each bracket is a word of its own, so "]]" gives two. The quotes stay in the
    // word, just as DescribeMenu writes them. A line break inside a caption would become part of
    // the word, so a caption has to stay on one line of kMenu.
    const QRegularExpression word(QStringLiteral(R"("[^"]*"|\[|\]|[^\s\[\]]+)"));
    for (auto it = word.globalMatch(Text); it.hasNext();)
        words << it.next().captured();
    return words;
}

} // namespace

TEST_F(MainWindowTest, IsAnMdiFrameCaptionedWithTitleAndVersion)
{
    TFormMain form;
    ASSERT_NE(form.MdiArea(), nullptr);
    EXPECT_EQ(form.windowTitle(), "Veldmark ® v1.15.220300");
    // Other tests rely on this path: they put a default.gwp into the settings folder to stand for
    // the last session.
    EXPECT_EQ(form.FLastRunWorkspace, GlobalVar.Settings.AppDir + "/default.gwp");
    EXPECT_EQ(form.FNewTableName, "Untitled.tab");
    // The clipboard is a global that must exist once the main window has been built, and it starts
    // empty.
    ASSERT_NE(ObjectClipboard, nullptr);
    EXPECT_EQ(ObjectClipboard->Count(), 0);
}

TEST_F(MainWindowTest, RibbonHasItsTabsAndToolBarsInOrder)
{
    TFormMain form;
    // Positions and pixels are read below, so the window has to be shown, and wide enough for the
    // bars of every visible page to lie inside the grabbed picture.
    form.resize(1600, 900);
    form.show();
    QTabWidget* ribbon = form.Ribbon();
    const QList<RibbonPage>& pages = ExpectedRibbon();
    ASSERT_EQ(ribbon->count(), pages.size());
    EXPECT_TRUE(ribbon->tabBar()->font().bold());
    EXPECT_EQ(ribbon->currentIndex(), 0);

    // Every page with its bars, left to right in the program's order, each button as placed; checked on
    // the drawn window, page by page.
    for (int page = 0; page < pages.size(); ++page) {
        const RibbonPage& expected = pages[page];
        SCOPED_TRACE(expected.Name);
        EXPECT_EQ(ribbon->widget(page)->objectName(), expected.Name);
        EXPECT_EQ(ribbon->tabText(page), expected.Caption);
        // With eight pages this expects true for indexes 0 to 6 and false for 7.
        EXPECT_EQ(ribbon->isTabVisible(page), page != pages.size() - 1)
            << "only the urban-cadastre page is hidden at start";
        // The page is brought to the front and the pending events are handled before the grab;
        // otherwise the layout and the picture could still be those of the page before.
        ribbon->setCurrentIndex(page);
        QApplication::processEvents();
        // The whole form is grabbed, so every position below is mapped to the form and not to the
        // page. Widget coordinates are used as pixel coordinates, which holds at a display scale
        // of 1.
        const QImage image = form.grab().toImage();
        // Starts at -1 so that a first bar at column 0 passes the strict comparison.
        int lastRight = -1;
        QStringList barNames;
        for (QToolBar* bar : ribbon->widget(page)->findChildren<QToolBar*>())
            barNames << bar->objectName();
        QStringList expectedNames;
        for (const RibbonBar& b : expected.Bars)
            expectedNames << b.Name;
        // The full lists are compared, so an additional bar fails as well as a missing or a moved
        // one.
        EXPECT_EQ(barNames, expectedNames);
        for (const RibbonBar& b : expected.Bars) {
            SCOPED_TRACE(b.Name);
            auto* bar = ribbon->widget(page)->findChild<QToolBar*>(b.Name);
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->windowTitle(), b.Caption);
            if (!b.Buttons)
                continue; // filled from the preset lists
            EXPECT_EQ(ButtonNames(bar), Words(QString::fromUtf8(b.Buttons)));
            // The names on the hidden page have been checked by now; its bars are not on the
            // screen, so there is no position or picture to test.
            if (!ribbon->isTabVisible(page))
                continue;
            ASSERT_TRUE(bar->isVisible());
            const QRect r(bar->mapTo(&form, QPoint(0, 0)), bar->size());
            // right() is the last column inside the bar: one that covers columns 0 to 199 lets the
            // next begin at 200. A bar that wrapped to a second row would start further left again
            // and fail here.
            EXPECT_GT(r.left(), lastRight) << "follows the bar before it";
            lastRight = r.right();
            // The bar is drawn: its first action's button is not the plain background.
            QAction* first = nullptr;
            // The loop has no break; the test on first keeps the earliest match. Separators and
            // unnamed actions are passed over, because the failure text below needs a name.
            for (QAction* a : bar->actions())
                if (!first && !a->isSeparator() && !a->objectName().isEmpty())
                    first = a;
            ASSERT_NE(first, nullptr);
            QWidget* button = bar->widgetForAction(first);
            ASSERT_NE(button, nullptr);
            const QRect br(button->mapTo(&form, QPoint(0, 0)), button->size());
            // Taken one pixel inside the corner, to stay off the outermost edge of the button.
            const QRgb background = image.pixel(br.left() + 1, br.top() + 1);
            int differing = 0;
            for (int y = br.top(); y <= br.bottom(); ++y)
                for (int x = br.left(); x <= br.right(); ++x)
                    differing += image.pixel(x, y) != background;
            // A button filled with one colour counts 0. The limit leaves room for a few edge
            // pixels that differ without an icon or a text being there.
            EXPECT_GT(differing, 50) << first->objectName().toStdString() << " is drawn";
        }
    }
    // Index 4 is the cadastre page. This caption carries a value, the coordinate precision, which
    // is 2 when the settings name none.
    EXPECT_EQ(ribbon->widget(4)->findChild<QToolBar*>("ToolBarCadCoordPre")->actions().first()->text(),
              "Точность коор-т: 2");
}

// After a deliberate change of the ribbon's look, VELDMARK_UPDATE_CONTROL_IMAGES=1 rewrites the control
// images; look at them before committing.
TEST_F(MainWindowTest, RibbonPagesLookAsTheirControlImages)
{
    TFormMain form;
    // The pictures are compared with stored ones, and their size follows the window's, so another
    // size here would call for new control images.
    form.resize(1600, 900);
    form.show();
    QTabWidget* ribbon = form.Ribbon();
    for (int page = 0; page < ribbon->count(); ++page) {
        // A hidden page has no control image. The images are numbered by tab index, so moving a
        // page also changes which image it is compared with.
        if (!ribbon->isTabVisible(page))
            continue;
        SCOPED_TRACE(page);
        ribbon->setCurrentIndex(page);
        QApplication::processEvents();
        const QImage image = ribbon->grab().toImage();
        EXPECT_TRUE(
            testsupport::MatchesControlImage(image, QStringLiteral("main-window-ribbon-page%1").arg(page)));
    }
}

TEST_F(MainWindowTest, ToolPanelMenuAndStatusBarFollowTheLayout)
{
    TFormMain form;
    auto* tools = form.findChild<QToolBar*>("ToolBarTools");
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(ButtonNames(tools), Words(QString::fromUtf8(kToolPanel)));
    EXPECT_TRUE(form.Action("ACT_SELECT_POINT")->isChecked());
    // The first tool is checked at start; checking another has to release it, as only one of the
    // group can be on at a time.
    form.Action("ACT_SELECT_RECT")->setChecked(true);
    EXPECT_FALSE(form.Action("ACT_SELECT_POINT")->isChecked()) << "the four select tools are grouped";
    // A Menu of nullptr means that the button must have no menu at all.
    const struct {
        const char* Name;
        const char* Hint;
        const char* Menu;
    } web[] = {
        {"TOOL_GOOGLE", "Загрузить подложку из Google", "PopupMenuGoogle"},
        {"TOOL_WND_PLANSHET", "Загрузить планшеты в пределах окна", "PopupMenuWndPlanshet"},
        {"TOOL_WMS", "Загрузить подложку служб WMS", "PopupMenuWMS"},
        {"TOOL_UKPUB", "Загрузить подложку из Публичной карты Украины", "PopupMenuUkPub"},
        {"TOOL_SK63_PARAMS", "Параметры СК63-WGS84", nullptr},
    };
    for (const auto& w : web) {
        SCOPED_TRACE(w.Name);
        auto* button = tools->findChild<QToolButton*>(w.Name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), w.Hint);
        // A button without a menu gives a null QString, which Qt treats as equal to an empty text,
        // so one comparison serves both cases.
        EXPECT_EQ(button->menu() ? button->menu()->objectName() : QString(), w.Menu ? w.Menu : "");
    }
    auto* user = form.findChild<QToolBar*>("ToolBarUser");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->windowTitle(), "Настраиваемая");

    QStringList menu;
    // Starts from the menu bar's top-level actions and an empty list, so the result lines up with
    // kMenu from its first word.
    DescribeMenu(form.menuBar()->actions(), menu);
    // Order, nesting, captions and hidden marks are all compared in this one step. The recent
    // files menu is expected to hold just its placeholder, so no recent file may be in the
    // settings when the form is built.
    EXPECT_EQ(menu, MenuWords(QString::fromUtf8(kMenu)));
    EXPECT_EQ(form.Action("ACT_TABLE_OPEN")->shortcut(), QKeySequence("Ctrl+O"));

    for (const char* button : {"BTN_TOOL_OPEN", "BTN_TOOL_SAVE", "BTN_TOOL_SELECT", "BTN_TOOL_HAND",
                               "BTN_TOOL_ZOOMIN", "BTN_TOOL_ZOOMOUT", "BTN_MAPINFO_ZOOM", "BTN_MAPINFO_XY",
                               "BTN_MAPINFO_INFO", "BTN_MAPINFO_EDITABLE", "BTN_MAPINFO_SELECTABLE"})
        EXPECT_NE(form.statusBar()->findChild<QWidget*>(button), nullptr) << button;
}

TEST_F(MainWindowTest, StatusButtonsShowTheActiveMapWindow)
{
    TFormMain form;
    // Called by hand, so the text is set without waiting for the timer. With no map window the
    // button shows the placeholder; the second call, after AddMap, shows a scale.
    form.TimerMapInfoTimer();
    EXPECT_EQ(form.Action("ACT_MAPINFO_EDITABLE")->text(), "(нет)");
    AddMap(form, "Map");
    form.TimerMapInfoTimer();
    EXPECT_EQ(form.Action("ACT_MAPINFO_ZOOM")->text(), "1см = 10 м");
}

TEST_F(MainWindowTest, ClosingWithTwoMapWindowsWritesBothIntoTheLastRunWorkspace)
{
    TFormMain form;
    FakeMapWindow* first = AddMap(form, "First");
    AddMap(form, "Second");
    form.ShowChildWindow(first);
    // close() does not destroy the form, which lives on the stack, so its members can still be
    // read below.
    ASSERT_TRUE(form.close());
    // Bytes are compared, so the CR LF line ends count. The version line stands once, at the top;
    // a second window adds an empty line, the NEXT marker with its end line, and then its own
    // block. With a single window the file ends after the first block.
    EXPECT_EQ(testsupport::readBytes(form.FLastRunWorkspace),
              "!version 1\r\n!WINDOW First\r\n\r\n!WINDOW NEXT\r\n/WINDOW\r\n!WINDOW Second\r\n");
    EXPECT_TRUE(form.ChildWindows().isEmpty());
    EXPECT_FALSE(SilentMode);
    // Nothing with the ".writing" suffix may remain beside the finished workspace.
    EXPECT_FALSE(QFileInfo::exists(form.FLastRunWorkspace + ".writing"));
}

TEST_F(MainWindowTest, ClosingWithoutWindowsLeavesTheLastRunWorkspace)
{
    const QString old = MakeFile("default.gwp", "!version 1\r\nold\r\n");
    TFormMain form;
    ASSERT_TRUE(form.close());
    // With no window open there is no session to store, and writing one would replace the earlier
    // session with an empty one.
    EXPECT_EQ(testsupport::readBytes(old), "!version 1\r\nold\r\n");
}

namespace {
// Ignores every close event, so the form's own close cannot be completed while this window is
// open.
class StubbornMap : public FakeMapWindow {
public:
    using FakeMapWindow::FakeMapWindow;

protected:
    void closeEvent(QCloseEvent* Event) override { Event->ignore(); }
};
} // namespace

TEST_F(MainWindowTest, AWindowThatRefusesKeepsTheProgramRunningWithTheWorkspaceWritten)
{
    TFormMain form;
    // Set up by hand with the same steps as AddMap, which can make only the plain fake window.
    auto* map = new StubbornMap("Kept");
    SetWindowKind(map, wkMap);
    form.AddChildWindow(map);
    // Without being shown first, the form would be invisible anyway and the check after the
    // refused close would prove nothing.
    form.show();
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    // The workspace is there although the close was refused, so the session is stored even when
    // the program goes on running.
    EXPECT_EQ(testsupport::readBytes(form.FLastRunWorkspace), "!version 1\r\n!WINDOW Kept\r\n");
}

TEST_F(MainWindowTest, AFailingWindowLeavesTheOldWorkspaceWhole)
{
    const QString old = MakeFile("default.gwp", "!version 1\r\nold\r\n");
    TFormMain form;
    AddMap(form, "A");
    // The workspace path is a folder now: nothing can be written there.
    QFile::remove(old);
    QDir().mkpath(old);
    // In this mode the error text is read from LastMessage. The switch is global, so it is put
    // back right after the call and does not reach later tests.
    SilentMode = true;
    EXPECT_FALSE(form.WriteAllMapWindows(old));
    SilentMode = false;
    // Only the beginning is compared; the rest of the message is left open.
    EXPECT_TRUE(LastMessage.startsWith("Операция: Сохранение рабочего набора\rОшибка: Ошибка "))
        << LastMessage.toStdString();
    // The failed write must leave what stands at the path: the folder is neither removed nor
    // replaced.
    EXPECT_TRUE(QFileInfo(old).isDir());
}

TEST_F(MainWindowTest, DroppedFilesOpenOnlyTheTablesIntoTheActiveWindow)
{
    const QString table = MakeFile("X.TAB");
    const QString doc = MakeFile("doc.docx");
    TFormMain form;
    AddMap(form, "Active");
    QMimeData data;
    // Three kinds of URL: a local table, a local file that is no table, and a remote address that
    // ends in .tab. The first alone may be opened, so the ending by itself is not enough.
    data.setUrls({QUrl::fromLocalFile(table), QUrl::fromLocalFile(doc), QUrl("http://example.org/a.tab")});
    // The event keeps a pointer to the data and does not own it, so data has to outlive the drop.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    form.DropEvent(&drop);
    // The name in capitals shows that the extension is recognised whatever its case.
    EXPECT_EQ(FakeMapWindow::Calls, (QStringList{"layers:X.TAB"}));
    EXPECT_EQ(Created, 0) << "into the active window, no new one";
    EXPECT_EQ(form.Recent().Items(), (QStringList{table}));
}

TEST_F(MainWindowTest, NoexecCommandLineOpensNothingAndOffersNothing)
{
    const QString workspace = MakeFile("work.gwp");
    // The workspace exists, so it is the switch and not a missing file that keeps it from opening.
    // The form is not shown, so both handlers run just when they are called here.
    TFormMain form({"-noexec", workspace});
    form.TimerCommandLineTimer();
    form.TimerProposeOpenTimer();
    EXPECT_TRUE(FakeMapWindow::Calls.isEmpty());
    EXPECT_EQ(ProposeCalls, 0);
    EXPECT_TRUE(form.ChildWindows().isEmpty());
}

TEST_F(MainWindowTest, CommandLineFilesOpenWhenAllExist)
{
    const QString table = MakeFile("a.tab");
    const QString other = MakeFile("b.tab");
    TFormMain form({table, other});
    form.show(); // the first show starts both one-shot timers
    EXPECT_TRUE(form.TimerCommandLine->isActive());
    EXPECT_TRUE(form.TimerProposeOpen->isActive());
    // The command line comes first: it opens the files, and the proposal that follows must then
    // stay away, as ProposeCalls shows.
    form.TimerCommandLineTimer();
    form.TimerProposeOpenTimer();
    EXPECT_EQ(FakeMapWindow::Calls, (QStringList{"layers:a.tab", "layers:b.tab"}));
    EXPECT_EQ(Created, 1) << "the second table goes where the first went";
    EXPECT_EQ(ProposeCalls, 0);
    // The handler ran by hand while the timer was still waiting, so it has to stop the timer
    // itself; otherwise the real tick would open the files a second time.
    EXPECT_FALSE(form.TimerCommandLine->isActive());
}

TEST_F(MainWindowTest, WithoutArgumentsTheStartProposesTheRightItem)
{
    int item = -1;
    bool sessionEnabled = true;
    // Takes the place of the dialog's own run: it notes what the dialog would have offered and
    // rejects it, so nothing opens. It holds references to this test's variables, so it may be
    // called only while the test runs.
    TFormMain::ProposeOpenExec = [&](TFormProposeOpen& Form) {
        ++ProposeCalls;
        item = Form.ItemIndex();
        sessionEnabled = Form.IsItemEnabled(0);
        return int(QDialog::Rejected);
    };
    {
        TFormMain form;
        form.TimerProposeOpenTimer();
        EXPECT_EQ(ProposeCalls, 1);
        // Without a default.gwp the last session, item 0, is disabled and item 1 is chosen
        // instead.
        EXPECT_EQ(item, 1);
        EXPECT_FALSE(sessionEnabled);
    }
    // The file is made only after the first form is gone, so the second form is the one that finds
    // a session and moves the choice to item 0.
    MakeFile("default.gwp", "!version 1\r\n");
    TFormMain form;
    form.TimerProposeOpenTimer();
    EXPECT_EQ(item, 0);
    EXPECT_TRUE(sessionEnabled);
}

TEST_F(MainWindowTest, ReopeningTheLastSessionChangesNeitherWorkspaceNorRecentList)
{
    MakeFile("default.gwp", "!version 1\r\n");
    // Answers the dialog as a user would who picks the last session and accepts.
    TFormMain::ProposeOpenExec = [](TFormProposeOpen& Form) {
        Form.SetItemIndex(0);
        return int(QDialog::Accepted);
    };
    TFormMain form;
    form.TimerProposeOpenTimer();
    EXPECT_EQ(FakeMapWindow::Calls, (QStringList{"workspace:default.gwp"}));
    // A workspace opened through OpenFiles becomes the current one and enters the recent list; the
    // last session does neither.
    EXPECT_TRUE(form.FCurrentWorkspace.isEmpty());
    EXPECT_TRUE(form.Recent().Items().isEmpty());
}

TEST_F(MainWindowTest, OpenMacroOpensThePathAndOtherMacrosAreIgnored)
{
    const QString table = MakeFile("from-shell.tab");
    TFormMain form;
    form.ExecuteMacro("Print:" + table);
    // The word before the colon is case-sensitive: "open:" does nothing, while "Open:" below does.
    form.ExecuteMacro("open:" + table);
    EXPECT_TRUE(FakeMapWindow::Calls.isEmpty());
    // Two macros in one text, separated by a line break: the first path is opened and the second
    // line adds no call.
    form.ExecuteMacro("Open:" + table + "\nOpen:/other.tab");
    EXPECT_EQ(FakeMapWindow::Calls, (QStringList{"layers:from-shell.tab"}));
}

TEST_F(MainWindowTest, AWorkspaceWithThreeWindowsOpensThreeAndTheFirstEndsInFront)
{
    const QString workspace = MakeFile("three.gwp");
    // The fake then reports three windows for the workspace, so the form has to make one for each;
    // both Created and the calls reach 3.
    FakeMapWindow::WorkspaceWindows = 3;
    TFormMain form;
    form.OpenFiles({workspace}, nullptr, 0, false);
    EXPECT_EQ(Created, 3);
    EXPECT_EQ(FakeMapWindow::Calls.size(), 3);
    ASSERT_EQ(form.ChildWindows().size(), 3);
    // The windows are made in turn, so the last one would be in front if the form did not bring
    // the first one back.
    EXPECT_EQ(form.ActiveChild()->windowTitle(), "Map1");
    EXPECT_EQ(form.FCurrentWorkspace, workspace);
    EXPECT_EQ(form.Recent().Items(), (QStringList{workspace}));
    // The flag must be down again after opening, because the active-window timer reports no change
    // while it is up.
    EXPECT_FALSE(form.FOpening);
}

TEST_F(MainWindowTest, WaysOfOpeningByExtension)
{
    const QString table = MakeFile("t.tab");
    const QString csv = MakeFile("p.csv");
    const QString shp = MakeFile("s.shp");
    TFormMain form;
    // Made by the test itself, so it does not count in Created, which starts from 0 here.
    FakeMapWindow* target = AddMap(form, "Target");
    form.OpenFiles({csv}, target, 0, false);
    EXPECT_EQ(Created, 1) << "points always get a new window";
    form.OpenFiles({table}, target, 1, false);
    EXPECT_EQ(Created, 2) << "mode 1 asks for a new window";
    // The last argument asks for a writable opening, yet the call is recorded as read-only: the
    // file type decides.
    form.OpenFiles({shp}, target, 0, false);
    EXPECT_EQ(FakeMapWindow::Calls.last(), "layers:s.shp:ro") << "shapes and rasters open read-only";
    form.OpenFiles({MakeFile("w.docx")}, target, 0, false);
    ASSERT_EQ(Messages.OfKind(platform::MessageKind::Warning).size(), 1);
    EXPECT_EQ(Messages.OfKind(platform::MessageKind::Warning).first().Text,
              "Неизвестное расширение файла: \".docx\".");
    // From here on the fake refuses to open. The table exists, but a failed opening must not enter
    // the recent list.
    FakeMapWindow::OpenResult = false;
    form.OpenFiles({MakeFile("bad.tab")}, target, 0, false);
    EXPECT_FALSE(form.Recent().Items().contains(GlobalVar.Settings.AppDir + "/bad.tab"));
}

TEST_F(MainWindowTest, FileEqualToTheCurrentWorkspaceIsSkippedWhileAWindowIsOpen)
{
    const QString workspace = MakeFile("cur.gwp");
    TFormMain form;
    form.OpenFiles({workspace}, nullptr, 0, false);
    ASSERT_EQ(Created, 1);
    // The whole path is put in capitals and the folder is then restored, so /dir/cur.gwp becomes
    // /dir/CUR.GWP. The file name differs from the open workspace in case alone, and no second
    // window may appear.
    form.OpenFileList(
        {workspace.toUpper().replace(GlobalVar.Settings.AppDir.toUpper(), GlobalVar.Settings.AppDir)},
        nullptr, 0, false);
    EXPECT_EQ(Created, 1);
}

TEST_F(MainWindowTest, CoordinatePrecisionAndOfficeSwitchFromTheSettings)
{
    // 3 and 4 are taken as they stand. Other numbers fall back to 2 and are not moved to the
    // nearest limit: 5 gives 2, not 4. Digits before other text count, so "4mm" gives 4, while
    // "abc" and a missing entry give 2.
    const struct {
        const char* CoordPre;
        int Expected;
    } cases[] = {{"5", 2}, {"1", 2}, {"abc", 2}, {nullptr, 2}, {"3", 3}, {"4mm", 4}};
    for (const auto& c : cases) {
        // Without this the missing case would still find the "abc" of the round before it. The
        // form is built anew in each round, because it takes the value from the settings when it
        // is made.
        IniEraseSection(GlobalVar.Settings.IniFile, "CADASTRE");
        if (c.CoordPre)
            IniWriteString(GlobalVar.Settings.IniFile, "CADASTRE", "CoordPre", c.CoordPre);
        TFormMain form;
        EXPECT_EQ(CoordPrecision, c.Expected) << (c.CoordPre ? c.CoordPre : "missing");
        EXPECT_EQ(form.Action("ACT_CAD_COORDPRE_VIEW")->text(),
                  QStringLiteral("Точность коор-т: %1").arg(c.Expected));
    }
    // Only "1" switches it on; "2" does not count as true. The closing "1" shows that the switch
    // also comes back after having been off.
    const struct {
        const char* Value;
        bool Checked;
    } oo[] = {{"1", true}, {"0", false}, {"2", false}, {"x", false}, {"1", true}};
    // OOPrimary is a global that each form below changes. The old value is copied when the object
    // is made and put back when the test's scope ends, whichever way it is left.
    struct JobSettingScope {
        bool Saved = OOPrimary;
        ~JobSettingScope() { OOPrimary = Saved; }
    } restoreOOPrimary;
    for (const auto& c : oo) {
        IniWriteString(GlobalVar.Settings.IniFile, "INTERFACE", "OOPrimary", c.Value);
        TFormMain form;
        EXPECT_EQ(form.Action("ACT_OO_PRIMARY")->isChecked(), c.Checked) << c.Value;
        EXPECT_EQ(OOPrimary, c.Checked) << "the office jobs follow the action: " << c.Value;
    }
}

TEST_F(MainWindowTest, PanelSwitchesAreReadAndWritten)
{
    // Neither 0 nor 1, so it cannot be read as a state; the action keeps its default, which is on.
    IniWriteString(GlobalVar.Settings.IniFile, "Toolbars", "PanelLayers", "yes");
    IniWriteString(GlobalVar.Settings.IniFile, "Toolbars", "PanelTools", "0");
    {
        TFormMain form;
        EXPECT_TRUE(form.Action("ACT_PANEL_LAYERS")->isChecked()) << "an odd value keeps the design state";
        EXPECT_FALSE(form.Action("ACT_PANEL_TOOLS")->isChecked());
        // isHidden is asked and not isVisible, since the form is never shown here and each of its
        // children would count as not visible.
        EXPECT_TRUE(form.findChild<QWidget*>("PanelToolbars")->isHidden());
    }
    // Read after the form has gone out of scope, which is when the states are stored. The odd
    // "yes" has become a plain "1".
    EXPECT_EQ(IniReadString(GlobalVar.Settings.IniFile, "Toolbars", "PanelLayers", "?"), "1");
    EXPECT_EQ(IniReadString(GlobalVar.Settings.IniFile, "Toolbars", "PanelTools", "?"), "0");
}

TEST_F(MainWindowTest, RecentFilesSurviveTheWindow)
{
    const QString table = MakeFile("keep.tab");
    {
        // The inner scope destroys the first form, and with that the list is stored; the form
        // below can only know the table from the settings.
        TFormMain form;
        AddMap(form, "M");
        form.OpenFiles({table}, form.ActiveMapWindow(), 0, false);
    }
    TFormMain form;
    EXPECT_EQ(form.Recent().Items(), (QStringList{table}));
    EXPECT_NE(form.RecentFilesMenu()->findChild<QAction*>("RecentFile0"), nullptr);
}

TEST_F(MainWindowTest, UserToolBarLayoutIsKeptInActionsDat)
{
    const QString file = GlobalVar.Settings.AppDir + "/actions.dat";
    {
        TFormMain form;
        // An action, a separator and another action, so that the order and the separator have to
        // survive as well.
        form.UserToolBar()->addAction(form.Action("ACT_CALC"));
        form.UserToolBar()->addSeparator();
        form.UserToolBar()->addAction(form.Action("ACT_TABLE_OPEN"));
    }
    // The file appears when the form is destroyed and opens with a line that names its format.
    ASSERT_TRUE(testsupport::readBytes(file).startsWith("[Veldmark actions 1]\r\n"));
    {
        TFormMain form;
        EXPECT_EQ(ButtonNames(form.UserToolBar()), (QStringList{"ACT_CALC", "·", "ACT_TABLE_OPEN"}));
    }
    // A damaged file leaves the design layout.
    testsupport::writeBytes(file, "[Veldmark actions 1]\r\n[ToolBarUser]\r\nACT_NO_SUCH\r\n");
    TFormMain form;
    // The header and the section are right, but the action is unknown. By design the bar is empty,
    // so nothing of the file may show.
    EXPECT_TRUE(form.UserToolBar()->actions().isEmpty());
}

TEST_F(MainWindowTest, PresetFilesStopAtTheFirstEmptyLineAndSkipShortLines)
{
    // With at least 7 fields asked for, the first line has exactly 7, the second has 2 and is
    // skipped, and the third has 8 and is kept whole. The empty line ends the reading, so the last
    // line is never reached although it has 7.
    const QString file = MakeFile(
        "topofill.dat", "a ** b ** c ** d ** e ** f ** g\r\nshort ** line\r\n"
                        "1 ** 2 ** 3 ** 4 ** 5 ** 6 ** 7 ** 8\r\n\r\nh ** i ** j ** k ** l ** m ** n\r\n");
    EXPECT_EQ(LoadPresetFile(file, 7),
              (QStringList{"a ** b ** c ** d ** e ** f ** g", "1 ** 2 ** 3 ** 4 ** 5 ** 6 ** 7 ** 8"}));
    // A missing file gives an empty list, just like a file without usable lines.
    EXPECT_TRUE(LoadPresetFile(GlobalVar.Settings.AppDir + "/missing.dat", 4).isEmpty());
}

TEST_F(MainWindowTest, SuspendedTimersRunAgainOnlyAfterTheLastResume)
{
    TFormMain form;
    // SuspendMainTimers and ResumeMainTimers take no argument and find the window through this
    // global, so it has to be set before the first call.
    FormMain = &form;
    SuspendMainTimers();
    SuspendMainTimers();
    EXPECT_FALSE(form.TimerMapInfo->isActive());
    // Two suspends have brought the count to 2; this resume leaves 1, so the timers stay off until
    // the resume further down brings it to 0.
    ResumeMainTimers();
    EXPECT_FALSE(form.TimerMapInfo->isActive());
    EXPECT_FALSE(form.TimerMapActiveMDI->isActive());
    EXPECT_FALSE(form.TimerMapChanged->isActive());
    // A tick that was already queued must not restart a suspended timer.
    form.TimerMapInfoTimer();
    form.TimerMapChangedTimer();
    EXPECT_FALSE(form.TimerMapInfo->isActive());
    EXPECT_FALSE(form.TimerMapChanged->isActive());
    ResumeMainTimers();
    EXPECT_TRUE(form.TimerMapInfo->isActive());
    EXPECT_TRUE(form.TimerMapActiveMDI->isActive());
    EXPECT_TRUE(form.TimerMapChanged->isActive());
    ResumeMainTimers(); // one too many does no harm
    // The count stops at 0. If it went to -1, the next suspend would only bring it to 0 and the
    // timers would go on running.
    EXPECT_EQ(form.TimerSuspendCount(), 0);
    // The form is a local object, so the global must not point to it after the test. The checks
    // above do not end the test when they fail, so this line is reached in any case.
    FormMain = nullptr;
}

TEST_F(MainWindowTest, ChangeTimerAsksEveryMapWindowToCheckItsTables)
{
    TFormMain form;
    FakeMapWindow* a = AddMap(form, "A");
    FakeMapWindow* b = AddMap(form, "B");
    // One tick has to reach every map window, and each of them exactly once.
    form.TimerMapChangedTimer();
    EXPECT_EQ(a->Checks, 1);
    EXPECT_EQ(b->Checks, 1);
}

TEST_F(MainWindowTest, ActiveWindowTimerReportsOnlyChangesAndWaitsWhileOpening)
{
    TFormMain form;
    QList<QWidget*> seen;
    QObject::connect(&form, &TFormMain::ActiveChildChanged, [&seen](QWidget* w) { seen << w; });
    form.TimerMapActiveMDITimer();
    form.TimerMapActiveMDITimer();
    EXPECT_EQ(seen.size(), 1) << "the first tick counts as a change";
    FakeMapWindow* map = AddMap(form, "A");
    // While files are being opened the change is held back, not lost: the first tick after the
    // flag is lowered reports it.
    form.FOpening = true;
    form.TimerMapActiveMDITimer();
    EXPECT_EQ(seen.size(), 1);
    form.FOpening = false;
    form.TimerMapActiveMDITimer();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.last(), map);
}

TEST_F(MainWindowTest, ProgressSkipsSmallJobsAndStopsOnRequest)
{
    TFormMain form;
    form.show();
    // With true as the second argument a job of 50 steps counts as small and shows no window.
    // Going on to 60 steps still returns true, so a caller's loop is not stopped by passing the
    // maximum.
    form.BeginProgress(50, true, "Слияние");
    EXPECT_FALSE(form.Progress().IsVisible());
    for (int i = 0; i < 60; ++i)
        EXPECT_TRUE(form.StepProgress());
    form.EndProgress();
    EXPECT_TRUE(form.isEnabled());

    form.BeginProgress(50, false, "Слияние");
    EXPECT_TRUE(form.Progress().IsVisible());
    EXPECT_EQ(form.Progress().CounterText(), "0 из 50");
    EXPECT_EQ(form.Progress().InfoText(), "Слияние");
    // The main window is locked while the progress shows and has to be released by EndProgress,
    // also after a cancel.
    EXPECT_FALSE(form.isEnabled());
    EXPECT_TRUE(form.StepProgress());
    EXPECT_TRUE(form.StepProgress());
    EXPECT_TRUE(form.StepProgress());
    EXPECT_EQ(form.Progress().CounterText(), "3 из 50");
    // The Cancel button still takes the click although the main window is disabled. The stop is
    // seen by the caller at its next StepProgress, which returns false.
    form.Progress().Window()->findChild<QPushButton*>("BCancel")->click();
    EXPECT_FALSE(form.StepProgress());
    form.EndProgress();
    EXPECT_FALSE(form.Progress().IsVisible());
    EXPECT_TRUE(form.isEnabled());

    form.BeginProgress(2, false, "Круг");
    EXPECT_TRUE(form.StepProgress()) << "a new run forgets the old stop";
    form.StepProgress();
    form.StepProgress();
    // With a maximum of 2 the three steps go 1, 2 and then, past the maximum, back to 0.
    EXPECT_EQ(form.Progress().Position(), 0) << "back to 0 past the maximum";
    form.EndProgress();
}

TEST_F(MainWindowTest, ServicesReopenOrReuseAMapWindow)
{
    const QString table = MakeFile("shared.tab");
    TFormMain form;
    FakeMapWindow* open = AddMap(form, "Open");
    // A window that is still open is returned as it is, and its tables are not opened again.
    EXPECT_EQ(form.ShowOrReopenMap(open, {table}), open);
    EXPECT_TRUE(FakeMapWindow::Calls.isEmpty());
    // With no window to reuse, a new one is made and the table is opened read-only in it.
    MapWindowHost* reopened = form.ShowOrReopenMap(nullptr, {table});
    ASSERT_NE(reopened, nullptr);
    EXPECT_NE(reopened, static_cast<MapWindowHost*>(open));
    EXPECT_EQ(FakeMapWindow::Calls, (QStringList{"layers:shared.tab:ro"}));
}

TEST_F(MainWindowTest, ShortcutsAreListedLineByLine)
{
    TFormMain form;
    form.Action("ACT_SHOTCUTS")->trigger();
    ASSERT_EQ(Messages.OfKind(platform::MessageKind::Information).size(), 1);
    const QString text = Messages.OfKind(platform::MessageKind::Information).first().Text;
    // Compared line by line, including the empty lines between the groups and the two blanks after
    // F9.
    const QStringList expected{
        "Построения:",
        "F2 - сделать выделенной слой редактируемым",
        "F3 - привязаться к узлу",
        "F4 - работа с узлами",
        "F5 - режим добавления узлов",
        "F7 - геоинформация",
        "F8 - информация по полям",
        "",
        "Инструменты:",
        "\"H\" - ладошка",
        "\"Z\" - лупа увеличивать",
        "\"V\" - выделение",
        "\"I\" - информация",
        "\"N\" - подписывание",
        "\"M\" - выделение многих",
        "\"L\" - линейка",
        "\"O\" - поворот текста",
        "\"P\" - привязаться к узлу",
        "",
        "Кадастр:",
        "F9  - инфо о кадастровом объекте",
        "",
        "Таблица:",
        "Ctrl+O - открыть",
        "Ctrl+S - сохранить",
        "Ctrl+Shift+S - сохранить рабочий набор",
        "Ctrl+R - восстановить",
        "",
        "Другое:",
        "Ctrl+A - выделить все",
        "Ctrl+F - поиск",
        "Ctrl+E - выбрать по стилю",
        "Ctrl+D - стиль заливки изменить",
        "Ctrl+P - печать",
        "Ctrl+W - закрыть окно",
        "Tab - выделить объект под курсором",
        "Alt + клавиши навигации - переместить объект",
        "Клавиши навигации - переместить карту",
    };
    // Every line ends with a carriage return, the last one too.
    ASSERT_TRUE(text.endsWith('\r'));
    // The last carriage return is cut off first; otherwise split would add an empty element at the
    // end and the lists would differ.
    EXPECT_EQ(text.chopped(1).split('\r'), expected);
}

TEST_F(MainWindowTest, AdministrationToolIsFoundBesideTheProgramFolder)
{
    TFormMain form;
    // Has to run before the tool is created below, since the warning is expected when none is
    // found.
    form.Action("ACT_MAPADMIN")->trigger();
    ASSERT_EQ(Messages.OfKind(platform::MessageKind::Warning).size(), 1);
    EXPECT_EQ(Messages.OfKind(platform::MessageKind::Warning).first().Text,
              "Невозможно найти программу Инструмент. Возможна была перемещена или не установлена.");

    const QString programDir = GlobalVar.Settings.AppDir + "/program";
    // A folder beside the program folder, not inside it.
    const QString sibling = GlobalVar.Settings.AppDir + "/Kestrune/Kestrune.exe";
    ASSERT_TRUE(testsupport::writeBytes(sibling, "tool"));
    // Given with a slash at the end here and without one below; both forms of the folder must
    // work.
    EXPECT_EQ(TFormMain::FindAdminTool(programDir + "/"), sibling);
    // The sibling is still in place, so both candidates exist and the order of the search decides.
    const QString own = MakeFile("program/Kestrune.exe", "tool");
    EXPECT_EQ(TFormMain::FindAdminTool(programDir), own) << "the program folder comes first";
}
