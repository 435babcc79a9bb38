/*
 * Builds the main window's ribbon, tool panel and menu from text tables. Words and MenuTokens cut
 * the tables into names, and the Build methods look the names up in the caller's Actions hash, so
 * one QAction can stand in several bars and in the menu with a single state. A name that the hash
 * lacks gives no button or item and no message. PlacedActions reads the same tables and so lists
 * the ACT_ names the hash is expected to hold. The actions need their captions before GiveTextIcon
 * and BuildMenu read them.
 */
#include "app/commands/MainLayout.h"
#include "app/commands/ActionIcons.h"

#include <QAction>
#include <QBoxLayout>
#include <QCryptographicHash>
#include <QFont>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

// One tool bar of the ribbon. Rows with the same Page land on one page, which BuildRibbon creates
// at the first of them with that row's PageCaption; the captions in later rows are not used. The
// order of the rows is the order of the pages and of the bars on a page.
struct TBarRow {
    const char* Page;
    const char* PageCaption;
    // Becomes the bar's objectName. ActionLayout finds bars by that name, so renaming a bar makes
    // a stored layout that mentions the old name fail to load.
    const char* Name;
    const char* Caption;
    // Names with single spaces between them and "|" for a separator. Where a list runs over
    // several literals, each but the last must end in a space, or two names would join into one
    // unknown word. An empty list gives a bar without buttons.
    const char* Buttons;
};

// The ribbon, page by page; "EDMFCatalog" is the catalogue edit of the DMF bar.
const TBarRow Ribbon[] = {
    {"TabSheetMain", "Главная", "ToolBarStandart", "Файл",
     "ACT_TABLE_NEW ACT_TABLE_OPEN ACT_TABLE_CONNECT | ACT_TABLE_SAVE ACT_WORKSPACE_SAVE | ACT_TABLE_CLOSE "
     "ACT_TABLE_CLOSE_ALL | ACT_TABLE_REVERT | ACT_PRINT | ACT_MAPADMIN"},
    {"TabSheetMain", "Главная", "ToolBarMap", "Карта",
     "ACT_WND_NEW_MAP ACT_WND_NEW_TABLE ACT_WND_NEW_PREVIEW | ACT_MAP_ENTIRE_LAYER ACT_MAP_VIEW_LAST "
     "ACT_MAP_RELOAD "
     "ACT_WND_ADD_MAP | ACT_MAP_THEME_CREATE ACT_MAP_LEGEND_CREATE | ACT_MAP_COSMETIC_SAVE "
     "ACT_MAP_COSMETIC_CLEAR"},
    {"TabSheetMain", "Главная", "ToolBarOperations", "Правка", "ACT_CUT ACT_COPY ACT_PASTE ACT_DELETE"},
    {"TabSheetBuild", "Построение", "ToolBarCreate", "Создание объектов",
     "ACT_DRAW_SYMBOL ACT_DRAW_LINE ACT_DRAW_POLYLINE ACT_DRAW_ARC ACT_DRAW_HORD ACT_DRAW_RECT "
     "ACT_DRAW_CIRCLE "
     "ACT_DRAW_ELLIPCE ACT_DRAW_POLYGON ACT_DRAW_TEXT"},
    {"TabSheetBuild", "Построение", "ToolBarStyles", "Стили",
     "ACT_STYLES_WND | ACT_STYLE_SYMBOL ACT_STYLE_LINE ACT_STYLE_REGION ACT_STYLE_TEXT"},
    {"TabSheetBuild", "Построение", "ToolBarGeoBuild", "Геопостроения",
     "ACT_GEOBUILD_CANCEL_LASTPOINT ACT_GEOBUILD_DRAW_PREVPOINTS ACT_GEOBUILD_SAVE_OBJ "
     "ACT_GEOBUILD_CANCEL_OBJ | "
     "ACT_GEOBUILD_MIDDLEPOINT ACT_GEOBUILD_NOTCHBYANG ACT_GEOBUILD_NOTCHBYLINE ACT_GEOBUILD_PERPENDICULAR "
     "ACT_GEOBUILD_SURVEY ACT_GEOBUILD_POLAR | ACT_GEOBUILD_CONT_LINE ACT_GEOBUILD_CONT_TOSELFCROSS "
     "ACT_GEOBUILD_CONT_TOOBJ ACT_GEOBUILD_PERP_TOLINE ACT_GEOBUILD_PARALLEL ACT_GEOBUILD_PARALLELSIDE "
     "ACT_GEOBUILD_CIRCLESIDE ACT_GEOBUILD_MANUAL ACT_GEOBUILD_ORTO ACT_GEOBUILD_CROSSPOINTS "
     "ACT_GEOBUILD_RECALC "
     "ACT_GEOBUILD_ROUND ACT_GEOBUILD_PICKETS ACT_GEOBUILD_PICKETS2 ACT_GEOBUILD_CHANGE_COORDSYS "
     "ACT_GEOBUILD_CHANGE_COORDSYS_DEL5 ACT_GEOBUILD_SIDE_ATTACH"},
    {"TabSheetBuild", "Построение", "ToolBarObjBuild", "Оформление объекта",
     "ACT_OBJBUILD_GETLEN ACT_OBJBUILD_GETSQ ACT_OBJBUILD_NODES ACT_OBJBUILD_NUMERIC "
     "ACT_OBJBUILD_EXPORTCOORDS "
     "ACT_OBJBUILD_BORDER ACT_OBJBUILD_DIRECTION ACT_OBJBUILD_STARTPT ACT_OBJBUILD_REMOVE_DUBNODES"},
    {"TabSheetBuild", "Построение", "ToolBarNodes", "Редактирование объекта",
     "ACT_OBJ_GEO ACT_OBJ_DB | ACT_OBJ_NODE_SHOW ACT_OBJ_NODE_ADD ACT_OBJ_NODE_SNAP | ACT_OBJ_ROTATETEXT"},
    {"TabSheetBuild", "Построение", "ToolBarUtils", "Утилиты",
     "ACT_UTILS_PLANNING_BY_PAR ACT_UTILS_PLANNING_BY_PT | ACT_UTILS_PLANSHET ACT_UTILS_GRID "
     "ACT_UTILS_PLANSHETGRID ACT_UTILS_AUTO_RASTERIZE ACT_UTILS_TIFW_TO_TAB ACT_UTILS_GRID_FROM_TAB | "
     "ACT_ADM_CONTROL"},
    {"TabSheetBuild", "Построение", "ToolBarGeoBuild2", "Стили",
     "ACT_GEOBUILD_EQPARTS ACT_GEOBUILD_MIDDLELINE ACT_GEOBUILD_DIV_POLY ACT_GEOBUILD_JOIN_LINES "
     "ACT_GEOBUILD_DECOMBINE ACT_GEOBUILD_COMBINE ACT_GEOBUILD_CUT_INSIDE ACT_GEOBUILD_COLOR "
     "ACT_GEOBUILD_HOLE_CONVERT"},
    {"TabSheetPreLayers", "Предустановленные слои", "ToolBarPreLayers", "Предустановленные слои", ""},
    {"TabSheetPreLayers", "Предустановленные слои", "ToolBarPreSets", "Предустановленные наборы", ""},
    {"TabSheetAnalyse", "ГИС анализ", "ToolBarAnalyse", "Анализ объектов",
     "ACT_ANALITIC_TARGET ACT_ANALITIC_CONCAT ACT_ANALITIC_CUT ACT_ANALITIC_CUT2 ACT_ANALITIC_CUT_BYLINE "
     "ACT_ANALITIC_CUT_HOLE ACT_ANALITIC_REPLACE | ACT_ANALITIC_CHECK ACT_ANALITIC_BUFFER "
     "ACT_ANALITIC_TOREGION "
     "ACT_ANALITIC_TOPOLY"},
    {"TabSheetAnalyse", "ГИС анализ", "ToolBarExcerpts", "Выборки",
     "ACT_CREATE_POINTS ACT_CREATE_TEXTS ACT_EXCERPTS_UPDATE ACT_EXCERPTS_QUERY ACT_EXCERPTS_BYSTYLE "
     "ACT_EXCERPTS_FINDREPLACE ACT_EXCERPTS_FINDREC ACT_EXCERPTS_FINDINTERSECT ACT_EXCERPTS_DUBLOBJS"},
    {"TabSheetCadastr", "Кадастр", "ToolBarCadMain", "Кадастр",
     "ACT_CAD_CATALOG_CREATE ACT_SETTINGS_CAD | ACT_CAD_IMPORT_IN4 ACT_CAD_IMPORT_XML ACT_CAD_EXPORT_IN4 | "
     "ACT_CAD_AUTO | ACT_CAD_SELECT | ACT_CAD_WORKDIL_ADD | ACT_CAD_WORKDIL_CLEAR | ACT_CAD_WORKDIL_SAVE"},
    {"TabSheetCadastr", "Кадастр", "ToolBarCadNumeric", "Нумерация для кадастра",
     "ACT_NUM_BEGIN ACT_NUM_CONT ACT_NUM_VIS ACT_NUM_INFO"},
    {"TabSheetCadastr", "Кадастр", "ToolBarCadAdjoin", "Смежники для кадастра",
     "ACT_ADJOIN_CREATE ACT_ADJOIN_VIS ACT_ADJOIN_INFO"},
    {"TabSheetCadastr", "Кадастр", "ToolBarCadObject", "Кадастровый объект",
     "ACT_CAD_ADDOBJ | ACT_CAD_DELETE ACT_CAD_FULLINFO ACT_CAD_BALANS ACT_CAD_CATALOG_VISIBLE "
     "ACT_CAD_ADDLAYER "
     "ACT_CAD_STYLE ACT_CAD_UPDATE ACT_CAD_DILANKA_SAVE | ACT_CAD_INFO"},
    {"TabSheetCadastr", "Кадастр", "ToolBarCadView", "Оформление для кадастра",
     "ACT_CAD_NODES ACT_CAD_GETLEN ACT_CAD_GETSQ"},
    {"TabSheetCadastr", "Кадастр", "ToolBarCadCoordPre", "Оформление для кадастра", "ACT_CAD_COORDPRE_VIEW"},
    {"TabSheetCadastr", "Кадастр", "ToolBar1", "Оформление для кадастра",
     "ACT_CAD_UGODIE_EXTRACT ACT_CAD_UGODIE_EXTRACT2 ACT_CAD_OBM_ADD ACT_CAD_NUN_MEZHOVI"},
    {"TabSheetOgr", "Ограничения", "ToolBarOgrTool", "Создание ограничений",
     "ACT_OGR_LEP ACT_OGR_LEP2 ACT_OGR_KAN ACT_OGR_TEL ACT_OGR_TEPLO ACT_OGR_VODA ACT_OGR_GAZ "
     "ACT_OGR_VODOOHR "
     "ACT_OGR_KUL ACT_OGR_OTHER"},
    {"TabSheetOgr", "Ограничения", "ToolBarOgr", "Ограничение", "ACT_OGR_CREATE ACT_OGR_CONVERT"},
    {"TabSheetTopo", "Топография", "ToolBarTopo", "Топография", "ACT_TOPO_FILL"},
    {"TabSheetTopo", "Топография", "ToolBarDMFMain", "DMF",
     "EDMFCatalog ACT_DMF_IMPORT ACT_DMF_CATALOG ACT_DMF_NEW ACT_DMF_SAVE | ACT_DMF_LIB"},
    {"TabSheetGrado", "Градостр.кадастр", "ToolBarGradCmd", "Топография",
     "ACT_GRAD_BAZA_DIL ACT_GRAD_BAZA_PISMA ACT_GRAD_CREATE_DIL ACT_GRAD_IMPORT ACT_GRAD_ATTACH "
     "ACT_GRAD_EXPORT "
     "ACT_GRAD_PRINT"},
};

// Names of two kinds: BuildToolPanel first looks a name up among the actions, and one not found
// there must match a row of WebButtons exactly to become a button.
const char* ToolPanel =
    "ACT_SELECT_POINT ACT_SELECT_RECT ACT_SELECT_CIRCLE ACT_SELECT_POLYGON | ACT_SELECT_ALL ACT_SELECT_NONE "
    "ACT_SELECT_INVERT ACT_SELECT_SHOW ACT_SELECT_NEXT | ACT_TOOL_ZOOM_IN ACT_TOOL_ZOOM_OUT ACT_TOOL_ZOOM_TO "
    "ACT_TOOL_ZOOM_LOCK | ACT_TOOL_PAN ACT_TOOL_INFO ACT_TOOL_RULER ACT_TOOL_ZOOM_STANDART ACT_TOOL_SIGN | "
    "ACT_STYLES_WND | TOOL_GOOGLE TOOL_WND_PLANSHET TOOL_WMS TOOL_UKPUB TOOL_SK63_PARAMS | ACT_CALC";

// The five web-map buttons of the tool panel: hint and drop-down menu.
struct TWebButton {
    // Must be spelled as in ToolPanel; it also serves as the button's objectName and as the key
    // for its picture.
    const char* Name;
    const char* Hint;
    // The objectName of the drop-down menu, or null for a plain button without an arrow, as with
    // TOOL_SK63_PARAMS.
    const char* Menu;
};
const TWebButton WebButtons[] = {
    {"TOOL_GOOGLE", "Загрузить подложку из Google", "PopupMenuGoogle"},
    {"TOOL_WND_PLANSHET", "Загрузить планшеты в пределах окна", "PopupMenuWndPlanshet"},
    {"TOOL_WMS", "Загрузить подложку служб WMS", "PopupMenuWMS"},
    {"TOOL_UKPUB", "Загрузить подложку из Публичной карты Украины", "PopupMenuUkPub"},
    {"TOOL_SK63_PARAMS", "Параметры СК63-WGS84", nullptr},
};

// The main menu: action names, "|" separators, [NAME "Caption" ... ] sub-menus and
// (NAME "Caption") items of their own; a trailing "!" hides the item before it.
const char* Menu =
    R"MENU([m1 "Файл" ACT_TABLE_NEW ACT_TABLE_OPEN ACT_TABLE_CONNECT | ACT_TABLE_CLOSE ACT_TABLE_CLOSE_ALL |
 ACT_TABLE_SAVE ACT_TABLE_SAVE_ASGEO ACT_WORKSPACE_SAVE | ACT_TABLE_REVERT |
 [MENU_IMPORT "Импорт" ACT_IMPORT_SHP ACT_IMPORT_MIF ACT_IMPORT_DWG ] [MENU_EXPORT "Экспорт" ACT_EXPORT_SHP ACT_EXPORT_MIF ] |
 ACT_PRINT ACT_MAPADMIN ACT_TABLE_TOGETHER ACT_RASTR_CORRECT ACT_CALC |
 [MENU_RECENTFILES "Открытые файлы" (MENU_RECENTFILES_ZERO "(нет)") ] | ACT_EXIT ]
[m2 "Правка" ACT_CUT ACT_COPY ACT_PASTE ACT_DELETE ]
[m3 "Карта" ACT_WND_NEW_MAP ACT_WND_NEW_TABLE ACT_WND_NEW_PREVIEW | ACT_MAP_ENTIRE_LAYER ACT_MAP_VIEW_LAST
 ACT_MAP_RELOAD | ACT_WND_ADD_MAP | ACT_MAP_CUSTOMLABELS_CLEAR | ACT_MAP_THEME_CREATE ACT_MAP_THEME_MODIFY
 ACT_MAP_LEGEND_CREATE | ACT_MAP_COSMETIC_SAVE ACT_MAP_COSMETIC_CLEAR | ACT_MAP_CUTOBJ | ACT_EXPORT_MAP_AS_PICT
 ACT_EXPORT_TABLE_AS_EXCEL | ACT_MAP_SETTINGS ]
[m4 "Объект"
 [M41 "Создать" ACT_DRAW_SYMBOL ACT_DRAW_LINE ACT_DRAW_POLYLINE ACT_DRAW_ARC ACT_DRAW_HORD ACT_DRAW_RECT
  ACT_DRAW_CIRCLE ACT_DRAW_ELLIPCE ACT_DRAW_POLYGON ACT_DRAW_TEXT ]
 [M47 "Стили" ACT_STYLE_SYMBOL ACT_STYLE_LINE ACT_STYLE_REGION ACT_STYLE_TEXT | ACT_STYLE_EDIT | ACT_STYLES_WND ]
 [M42 "Редактирование" ACT_OBJ_GEO ACT_OBJ_DB | ACT_OBJ_NODE_SHOW ACT_OBJ_NODE_ADD ACT_OBJ_NODE_SNAP
  ACT_OBJ_NODE_SNAP_NOW ! ACT_OBJ_ROTATETEXT ]
 [M45 "Оформление" ACT_OBJBUILD_GETLEN ACT_OBJBUILD_GETSQ ACT_OBJBUILD_NODES ACT_OBJBUILD_NUMERIC
  ACT_OBJBUILD_EXPORTCOORDS ACT_OBJBUILD_BORDER ACT_OBJBUILD_DIRECTION ACT_OBJBUILD_STARTPT
  ACT_OBJBUILD_REMOVE_DUBNODES ]
 [M44 "Геопостроения" ACT_GEOBUILD_CANCEL_LASTPOINT ACT_GEOBUILD_DRAW_PREVPOINTS ACT_GEOBUILD_SAVE_OBJ
  ACT_GEOBUILD_CANCEL_OBJ | ACT_GEOBUILD_MIDDLEPOINT ACT_GEOBUILD_NOTCHBYANG ACT_GEOBUILD_NOTCHBYLINE
  ACT_GEOBUILD_PERPENDICULAR ACT_GEOBUILD_SURVEY ACT_GEOBUILD_POLAR ]
 [N22 "Геопостроения 2" ACT_GEOBUILD_CONT_LINE ACT_GEOBUILD_CONT_TOSELFCROSS ACT_GEOBUILD_CONT_TOOBJ
  ACT_GEOBUILD_PARALLEL ACT_GEOBUILD_PARALLELSIDE ACT_GEOBUILD_CIRCLESIDE ACT_GEOBUILD_MANUAL ACT_GEOBUILD_ORTO
  ACT_GEOBUILD_CROSSPOINTS ACT_GEOBUILD_RECALC ACT_GEOBUILD_ROUND ACT_GEOBUILD_PICKETS ACT_GEOBUILD_PICKETS2
  ACT_GEOBUILD_CHANGE_COORDSYS ACT_GEOBUILD_CHANGE_COORDSYS_DEL5 ACT_GEOBUILD_SIDE_ATTACH ]
 [N33 "Геопостроения 3" ACT_GEOBUILD_EQPARTS ACT_GEOBUILD_MIDDLELINE ACT_GEOBUILD_DIV_POLY ACT_GEOBUILD_JOIN_LINES
  ACT_GEOBUILD_DECOMBINE ACT_GEOBUILD_COMBINE ACT_GEOBUILD_CUT_INSIDE ACT_GEOBUILD_COLOR ACT_GEOBUILD_HOLE_CONVERT ]
 [M43 "Анализ" ACT_ANALITIC_TARGET | ACT_ANALITIC_CONCAT ACT_ANALITIC_CUT ACT_ANALITIC_CUT_BYLINE
  ACT_ANALITIC_CUT_HOLE ACT_ANALITIC_REPLACE | ACT_ANALITIC_CHECK ACT_ANALITIC_BUFFER ACT_ANALITIC_TOREGION
  ACT_ANALITIC_TOPOLY ]
 [M46 "Проектирование" ACT_UTILS_PLANNING_BY_PAR ACT_UTILS_PLANNING_BY_PT ]
 [N63 "Планшеты и сетки" ACT_UTILS_PLANSHET | ACT_UTILS_GRID ACT_UTILS_PLANSHETGRID ACT_UTILS_AUTO_RASTERIZE
  ACT_UTILS_TIFW_TO_TAB ACT_UTILS_GRID_FROM_TAB | ACT_ADM_CONTROL ]
 [N62 "Подложка" ACT_RECALC_63_84 ] ]
[N52 "Инструменты" ACT_SELECT_POINT ACT_SELECT_RECT ACT_SELECT_CIRCLE ACT_SELECT_POLYGON ACT_SELECT_ALL
 ACT_SELECT_NONE ACT_SELECT_INVERT ACT_SELECT_NEXT ACT_SELECT_INFO ACT_SELECT_TOTAB | ACT_TOOL_ZOOM_IN
 ACT_TOOL_ZOOM_OUT ACT_TOOL_ZOOM_TO ACT_TOOL_ZOOM_LOCK ACT_TOOL_ZOOM_SINC | ACT_TOOL_PAN ACT_TOOL_INFO
 ACT_TOOL_RULER ACT_TOOL_SIGN ]
[m5 "Выборки" ACT_CREATE_POINTS ACT_CREATE_TEXTS ACT_EXCERPTS_UPDATE ACT_EXCERPTS_QUERY ACT_EXCERPTS_BYSTYLE
 ACT_EXCERPTS_FINDREPLACE ACT_EXCERPTS_FINDREC ACT_EXCERPTS_FINDINTERSECT ACT_EXCERPTS_DUBLOBJS ]
[m6 "Кадастр" ACT_CAD_CATALOG_CREATE |
 [N19 "Обменный файл" ACT_CAD_IMPORT_IN4 ACT_CAD_IMPORT_XML ACT_CAD_EXPORT_IN4 ]
 [N28 "Кадастровый объект" ACT_CAD_ADDOBJ ACT_CAD_DELETE ACT_CAD_FULLINFO ACT_CAD_BALANS | ACT_CAD_KVARTAL_CREATE
  ACT_CAD_KVARTAL_SAVE ACT_CAD_DILANKA_CREATE ACT_CAD_DILANKA_SAVE ACT_CAD_UGODIE_CREATE ACT_CAD_UGODIE_SAVE
  ACT_CAD_OGRANICHENIE_CREATE | ACT_CAD_CATALOG_VISIBLE ACT_CAD_ADDLAYER ACT_CAD_STYLE ACT_CAD_UPDATE
  ACT_CAD_IMPORT_MAPINFO | ACT_CAD_INFO ]
 [N13 "Нумерация" ACT_NUM_BEGIN ACT_NUM_CONT ACT_NUM_VIS | ACT_NUM_INFO ]
 [N16 "Смежники" ACT_ADJOIN_CREATE ACT_ADJOIN_VIS | ACT_ADJOIN_INFO ]
 [N100 "Оформление" ACT_CAD_NODES ACT_CAD_GETLEN ACT_CAD_GETSQ ]
 [N48 "Операции" ACT_CAD_UGODIE_EXTRACT ACT_CAD_UGODIE_EXTRACT2 ACT_CAD_OBM_ADD ACT_CAD_NUN_MEZHOVI ]
 [N14 "Подготовка для печати" ACT_CAD_SELECT ACT_CAD_WORKDIL_ADD ACT_CAD_WORKDIL_CLEAR ACT_CAD_WORKDIL_SAVE ]
 [N10 "ИКК" ACT_CAD_IMPORT_INDEX ACT_CAD_INDEKSNA_ANALYSE ] | ACT_CAD_AUTO
 [N39 "Дополнительно" (N41 "Исправление смежников") (N45 "Обновить кад.участки новыми данными") ] ! ]
[m7 "Ограничения" ACT_OGR_CREATE ACT_OGR_CONVERT | ACT_OGR_LEP ACT_OGR_LEP2 ACT_OGR_KAN ACT_OGR_TEL ACT_OGR_TEPLO
 ACT_OGR_VODA ACT_OGR_GAZ ACT_OGR_VODOOHR ACT_OGR_KUL ACT_OGR_OTHER ]
[N50 "DMF" ACT_DMF_IMPORT ACT_DMF_CATALOG ACT_DMF_NEW ACT_DMF_SAVE | ACT_DMF_LIB ]
[NMENU_GRADO "Град.кадастр" ACT_GRAD_BAZA_DIL ACT_GRAD_BAZA_PISMA ACT_GRAD_CREATE_DIL ACT_GRAD_IMPORT
 ACT_GRAD_ATTACH ACT_GRAD_EXPORT ACT_GRAD_PRINT ]
[m8 "Настройки" ACT_PANEL_TOOLBAR ACT_PANEL_LAYERS ACT_PANEL_TOOLS ACT_PANEL_STATUS | ACT_PRELAYERS ACT_PRESETS
 ACT_SETTINGS ACT_SETTINGS_CAD |
 [MENU_REFS "Справочники" (MENU_REFS1 "коды 6зем") (MENU_REFS2 "коды шифров рядка") (MENU_REFS3 "коды целевого")
  (MENU_REFS4 "коды форм собственности") (MENU_REFS5 "коды ограничений") (MENU_REFS7 "коды грунтов")
  (MENU_REFS8 "коды локальных факторов") ] ACT_STYLES_WND | ACT_OO_PRIMARY ]
[m9 "Окно" ACT_WND_TILE ACT_WND_CASCADE ACT_WND_ARRANGE | ACT_WND_CLOSE ACT_WND_CLOSE_ALL ]
[m10 "Справка" ACT_HELP ACT_SHOTCUTS ACT_URL | ACT_ABOUT ])MENU";

// Skipping empty parts makes repeated spaces harmless and turns an empty text into an empty list
// instead of a list with one empty name. Only the space character separates here, so these tables
// must not contain line breaks or tabs.
QStringList Words(const char* Text)
{
    return QString::fromUtf8(Text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Tokens of the menu text: words, and quoted captions as one token each (quotes kept).
QStringList MenuTokens()
{
    // Example: [m2 "Правка" ACT_CUT ] gives four tokens: [m2, the quoted caption, ACT_CUT and ].
    // The opening bracket stays joined to the menu's name, and BuildMenu relies on that. (N41
    // "Исправление смежников") also gives four, because round brackets are split off: (, N41, the
    // quoted caption and ).
    QStringList tokens;
    const QString text = QString::fromUtf8(Menu);
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            // The quote mark stays in the token for Unquote to remove later. While quoted is true,
            // spaces and round brackets are ordinary characters, so the caption "(нет)" remains
            // one token.
            current += c;
            quoted = !quoted;
            continue;
        }
        // White space, line breaks included, only ends a token, while a round bracket ends it and
        // becomes a token itself. The signs ], | and ! are not separators and need white space on
        // both sides: ACT_EXIT] would be read as one unknown name and the menu would stay open.
        if (!quoted && (c.isSpace() || c == QLatin1Char('(') || c == QLatin1Char(')'))) {
            if (!current.isEmpty())
                tokens << current;
            current.clear();
            if (c != QLatin1Char(' ') && !c.isSpace())
                tokens << QString(c);
            continue;
        }
        current += c;
    }
    // The text ends without white space after its last sign, so the closing ] of the last menu is
    // added here.
    if (!current.isEmpty())
        tokens << current;
    return tokens;
}

// Cuts off the first and last character without checking that they are quotes, so it must be given
// a caption token only. For "Файл", six characters with its quotes, it returns the four from
// position 1.
QString Unquote(const QString& Token)
{
    return Token.mid(1, Token.size() - 2);
}

// Makes a fixed bar with icon-only buttons, owned by Parent; callers change the icon size or
// button style afterwards where a bar differs.
QToolBar* NewToolBar(QWidget* Parent, const QString& Name, const QString& Caption)
{
    auto* bar = new QToolBar(Caption, Parent);
    bar->setObjectName(Name);
    // The same size as the badge that GiveTextIcon draws, so on a ribbon bar the badge is shown
    // unscaled.
    bar->setIconSize(QSize(25, 25));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return bar;
}

// Adds buttons and separators in list order. A name without an action is passed over, but the
// separators around it are still added.
void AddButtons(QToolBar* Bar, const QStringList& Buttons, const QHash<QString, QAction*>& Actions)
{
    for (const QString& name : Buttons) {
        if (name == QLatin1String("|"))
            Bar->addSeparator();
        else if (QAction* action = Actions.value(name))
            Bar->addAction(action);
    }
}

} // namespace

QList<TToolBarLayout> MainLayout::RibbonToolBars()
{
    QList<TToolBarLayout> bars;
    // The table is stored as UTF-8 bytes, so the Russian captions have to go through fromUtf8. The
    // row order is kept, as BuildRibbon takes the order of pages and bars from it.
    for (const TBarRow& row : Ribbon)
        bars.append({QString::fromUtf8(row.Page), QString::fromUtf8(row.PageCaption),
                     QString::fromUtf8(row.Name), QString::fromUtf8(row.Caption), Words(row.Buttons)});
    return bars;
}

QStringList MainLayout::ToolPanelButtons()
{
    // The list still holds the "|" separators and the TOOL_ names, which callers have to tell
    // apart from actions.
    return Words(ToolPanel);
}

// Collects each name once, in the order first met: ribbon, then tool panel, then menu.
// ACT_STYLES_WND, for instance, stands in all three and is listed once, at its ribbon place.
QStringList MainLayout::PlacedActions()
{
    QStringList names;
    auto take = [&names](const QStringList& words) {
        // The prefix test is enough to sort out the rest: separators, EDMFCatalog, TOOL_ names,
        // quoted captions, and menu names, which still begin with their bracket.
        for (const QString& w : words)
            if (w.startsWith(QLatin1String("ACT_")) && !names.contains(w))
                names << w;
    };
    for (const TToolBarLayout& bar : RibbonToolBars())
        take(bar.Buttons);
    take(ToolPanelButtons());
    take(MenuTokens());
    return names;
}

// Draws a badge with up to two initials of the action's caption on a colour taken from Group, and
// sets it as the action's icon in place of the one it had.
void MainLayout::GiveTextIcon(QAction* Action, const QString& Group)
{
    // Words end at white space, slashes and hyphens, and a word that begins with another sign
    // gives no letter. "Параметры СК63-WGS84" splits into three words; the first two give "ПС" and
    // the loop stops there.
    QString letters;
    for (const QString& word :
         Action->text().split(QRegularExpression(QStringLiteral("[\\s/\\-\\\\]+")), Qt::SkipEmptyParts)) {
        if (word.at(0).isLetterOrNumber())
            letters += word.at(0).toUpper();
        if (letters.size() == 2)
            break;
    }
    // A caption that is empty or has no usable word still gets a visible mark.
    if (letters.isEmpty())
        letters = QStringLiteral("•");
    // One hue per tool bar keeps a bar's buttons visibly together.
    const QByteArray digest = QCryptographicHash::hash(Group.toUtf8(), QCryptographicHash::Md5);
    // Scales the first digest byte, 0 to 255, to a hue of 0 to 358; a byte of 128 gives 180. The
    // cast is needed because char may be signed, and a negative value is no valid hue. A digest,
    // unlike a seeded hash, gives a group the same colour in each run.
    const QColor colour = QColor::fromHsv(static_cast<unsigned char>(digest[0]) * 360 / 256, 110, 175);
    QPixmap pixmap(25, 25);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(140));
    painter.setBrush(colour);
    // The half-pixel offsets centre the one-pixel outline on whole pixels, from pixel 1 to pixel
    // 23, so its straight sides stay sharp under antialiasing.
    painter.drawRoundedRect(QRectF(1.5, 1.5, 22, 22), 4, 4);
    QFont font(QStringLiteral("Tahoma"));
    // Two letters get a smaller font than one so that they fit inside the 22-pixel square.
    font.setPixelSize(letters.size() > 1 ? 10 : 13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 25, 25), Qt::AlignCenter, letters);
    // The painter has to release the pixmap before the icon takes a copy of it.
    painter.end();
    Action->setIcon(QIcon(pixmap));
}

// Goes through the rows once. The first row of a page creates the page with its strip for bars,
// and the rows map then leads later rows of that page to the same strip.
QTabWidget* MainLayout::BuildRibbon(QWidget* Parent, const QHash<QString, QAction*>& Actions)
{
    auto* pages = new QTabWidget(Parent);
    pages->setObjectName(QStringLiteral("PageControl1"));
    QFont bold = pages->tabBar()->font();
    bold.setBold(true);
    // The bold font is set on the tab bar alone; set on the whole tab widget, it would be
    // inherited by the bars on the pages.
    pages->tabBar()->setFont(bold);
    QHash<QString, QBoxLayout*> rows;
    int controlBar = 0;
    for (const TToolBarLayout& bar : RibbonToolBars()) {
        QBoxLayout* row = rows.value(bar.Page);
        if (!row) {
            auto* page = new QWidget;
            page->setObjectName(bar.Page);
            auto* pageLayout = new QHBoxLayout(page);
            pageLayout->setContentsMargins(2, 2, 2, 2);
            auto* control = new QWidget(page);
            // The number counts pages in table order, from 1: TabSheetMain gets ControlBar1 and
            // TabSheetBuild ControlBar2. A page inserted in the table therefore renames the strips
            // of the pages after it.
            control->setObjectName(QStringLiteral("ControlBar%1").arg(++controlBar));
            control->setMinimumHeight(35);
            row = new QHBoxLayout(control);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(6);
            pageLayout->addWidget(control);
            // The stretch takes the spare width, which keeps the bars together at the left.
            pageLayout->addStretch(1);
            rows.insert(bar.Page, row);
            // The page was made without a parent; addTab gives it to the tab widget, which then
            // owns it.
            pages->addTab(page, bar.PageCaption);
        }
        // The layout's parent widget is the page's strip, whether it was made just now or for an
        // earlier row.
        QToolBar* toolBar = NewToolBar(row->parentWidget(), bar.Name, bar.Caption);
        // Two bars differ from the icon-only default: one shows captions alone, so its icons are
        // not seen, the other captions next to the icons.
        if (bar.Name == QLatin1String("ToolBarCadCoordPre"))
            toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        else if (bar.Name == QLatin1String("ToolBarOgrTool"))
            toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        QStringList buttons = bar.Buttons;
        // EDMFCatalog is no action but a text field, and it is recognised only as the first name
        // of a row. It is taken off the list once the field is in the bar; other code can find the
        // field by its objectName.
        if (!buttons.isEmpty() && buttons.first() == QLatin1String("EDMFCatalog")) {
            auto* edit = new QLineEdit(toolBar);
            edit->setObjectName(QStringLiteral("EDMFCatalog"));
            edit->setFixedWidth(160);
            toolBar->addWidget(edit);
            buttons.removeFirst();
        }
        AddButtons(toolBar, buttons, Actions);
        row->addWidget(toolBar);
    }
    // The page is hidden and not left out, so its bars exist, can be found by name, and the tab
    // can be shown again without rebuilding the ribbon.
    for (int i = 0; i < pages->count(); ++i)
        if (pages->widget(i)->objectName() == QLatin1String("TabSheetGrado"))
            pages->setTabVisible(i, false);
    pages->setCurrentIndex(0);
    // The 35 repeats the strip's minimum height set above, and 4 of the 10 go to the page's top
    // and bottom margins. Change these values together, or the bars may be cut off.
    pages->setFixedHeight(pages->tabBar()->sizeHint().height() + 35 + 10);
    return pages;
}

// Makes one row with two bars: the fixed tools from ToolPanel and an empty bar for the user's own
// choice. Pictures for the web buttons are looked up here, so the icon theme must have been set
// before the call.
QWidget* MainLayout::BuildToolPanel(QWidget* Parent, const QHash<QString, QAction*>& Actions)
{
    auto* panel = new QWidget(Parent);
    panel->setObjectName(QStringLiteral("PanelToolbars"));
    panel->setFixedHeight(30);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(2, 0, 2, 0);
    QToolBar* tools = NewToolBar(panel, QStringLiteral("ToolBarTools"), QStringLiteral("Инструменты"));
    // Smaller than the ribbon's 25, because the whole panel is only 30 pixels high.
    tools->setIconSize(QSize(22, 22));
    for (const QString& name : ToolPanelButtons()) {
        if (name == QLatin1String("|")) {
            tools->addSeparator();
            continue;
        }
        if (QAction* action = Actions.value(name)) {
            // The prefix alone would also catch ACT_SELECT_ALL, ACT_SELECT_NONE and others of the
            // panel, so the list names the four that become checkable here.
            if (name.startsWith(QLatin1String("ACT_SELECT_")) &&
                QStringList{"ACT_SELECT_POINT", "ACT_SELECT_RECT", "ACT_SELECT_CIRCLE", "ACT_SELECT_POLYGON"}
                    .contains(name)) {
                // One group with every tool action, made with the actions.
                action->setCheckable(true);
                if (name == QLatin1String("ACT_SELECT_POINT"))
                    action->setChecked(true);
            }
            tools->addAction(action);
            continue;
        }
        for (const TWebButton& web : WebButtons) {
            if (name != QLatin1String(web.Name))
                continue;
            auto* button = new QToolButton(tools);
            button->setObjectName(name);
            button->setToolTip(QString::fromUtf8(web.Hint));
            button->setAutoRaise(true);
            QIcon icon = ActionIcons::Icon(name);
            if (icon.isNull()) {
                // GiveTextIcon can only draw onto an action, so this one exists just to carry the
                // badge and is never put in a bar. The shared group "web" gives such buttons one
                // colour.
                auto* action = new QAction(QString::fromUtf8(web.Hint), button);
                GiveTextIcon(action, QStringLiteral("web"));
                icon = action->icon();
            }
            button->setIcon(icon);
            // The menu is created empty, with a name by which it can be found and filled. In this
            // popup mode only the arrow opens the menu; a press on the button itself remains a
            // separate click.
            if (web.Menu) {
                auto* menu = new QMenu(button);
                menu->setObjectName(QString::fromUtf8(web.Menu));
                button->setMenu(menu);
                button->setPopupMode(QToolButton::MenuButtonPopup);
            }
            tools->addWidget(button);
        }
    }
    layout->addWidget(tools);
    // Starts without buttons; ActionLayout::Load and CustomizeToolBar are written to fill a bar
    // like this one.
    QToolBar* user = NewToolBar(panel, QStringLiteral("ToolBarUser"), QStringLiteral("Настраиваемая"));
    user->setIconSize(QSize(22, 22));
    layout->addWidget(user);
    layout->addStretch(1);
    return panel;
}

// Reads the tokens once, with the menus still open kept on a stack. A new item goes into the menu
// on top, and a menu opened while the stack is empty goes into the menu bar itself.
void MainLayout::BuildMenu(QMenuBar* MenuBar, const QHash<QString, QAction*>& Actions)
{
    MenuBar->setObjectName(QStringLiteral("MainMenuMain"));
    const QStringList tokens = MenuTokens();
    QList<QMenu*> stack;
    // The item that a following "!" hides. Separators leave it as it is.
    QAction* last = nullptr;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& t = tokens[i];
        if (t == QLatin1String("[")) {
            continue;
        } else if (t.startsWith(QLatin1Char('[')) && i + 1 < tokens.size()) {
            // The caption must come straight after the menu's name. The token is taken and
            // unquoted unchecked, so a forgotten caption would swallow the first item of the menu.
            const QString caption = Unquote(tokens[++i]);
            QMenu* menu = stack.isEmpty() ? MenuBar->addMenu(caption) : stack.last()->addMenu(caption);
            menu->setObjectName(t.mid(1));
            last = menu->menuAction();
            last->setObjectName(t.mid(1));
            stack << menu;
        } else if (t == QLatin1String("]")) {
            // After a menu closes, last is the entry that opens it, so in [N39 ... ] ! the sign
            // hides the whole sub-menu and not its last item. A surplus ] is ignored.
            if (!stack.isEmpty())
                last = stack.takeLast()->menuAction();
        } else if (t == QLatin1String("!")) {
            if (last)
                last->setVisible(false);
        } else if (t == QLatin1String("|")) {
            if (!stack.isEmpty())
                stack.last()->addSeparator();
        } else if (t == QLatin1String("(") && i + 3 < tokens.size() && !stack.isEmpty()) {
            // The four tokens are the bracket at i, the name at i + 1, the caption at i + 2 and
            // the closing bracket at i + 3. The item belongs to the menu and is given no handler
            // here; its objectName is the way to find and connect it.
            last = stack.last()->addAction(Unquote(tokens[i + 2]));
            last->setObjectName(tokens[i + 1]);
            i += 3; // name, caption, ")"
        } else if (!stack.isEmpty()) {
            if (QAction* action = Actions.value(t)) {
                // A hidden menu item must not hide the action's tool buttons: it gets its own twin.
                const bool hide = i + 1 < tokens.size() && tokens[i + 1] == QLatin1String("!");
                // Looks one token ahead: ACT_OBJ_NODE_SNAP_NOW is followed by "!", so it becomes a
                // separate item named ACT_OBJ_NODE_SNAP_NOW_MenuItem. The "!" itself is handled on
                // the next turn and hides this twin, because last now points to it.
                if (hide) {
                    last = stack.last()->addAction(action->text());
                    last->setObjectName(t + QStringLiteral("_MenuItem"));
                    // Keeps the twin useful if it is made visible later: choosing it triggers the
                    // real action.
                    QObject::connect(last, &QAction::triggered, action, &QAction::trigger);
                } else {
                    // The menu shows the very action the bars use, so a change of its caption,
                    // check mark or enabled state appears in both.
                    stack.last()->addAction(action);
                    last = action;
                }
            }
        }
    }
}
