/*
 * Finds the picture for a command by name: a fixed table ties command names to icon names, and
 * Qt's icon theme lookup turns an icon name into a QIcon. The table is read once into a hash that
 * the lookups share. Icon first sets up the theme and the search folders, then asks for the
 * picture; a command without a row, or a name Qt cannot find, ends as a null QIcon and not as an
 * error. The setup happens once per process and changes application-wide QIcon settings, so theme
 * icons requested elsewhere in the program follow it too.
 */
#include "app/commands/ActionIcons.h"

#include <QHash>
#include <QStandardPaths>

namespace {

// Both members point at string literals, which live as long as the program, so nothing here is
// owned or freed. The text is later read as Latin-1, so names have to stay within that character
// set.
struct TCommandIcon {
    // The lookup key, which has to be unique in the table: with two rows for one command, the
    // later row would replace the earlier one in the hash.
    const char* Command;
    // An icon name without folder or extension. Several commands may share one: ACT_IMPORT_SHP,
    // ACT_IMPORT_MIF and ACT_IMPORT_DWG all use "document-import".
    const char* Icon;
};

// Every command with a picture. "veldmark-*" are our drawings in resources/icons; the other names
// are the theme's.
const TCommandIcon CommandIcons[] = {
    // File
    {"ACT_TABLE_NEW", "document-new"},
    {"ACT_TABLE_OPEN", "document-open"},
    {"ACT_TABLE_CONNECT", "network-connect"},
    {"ACT_TABLE_SAVE", "document-save"},
    {"ACT_WORKSPACE_SAVE", "document-save-all"},
    {"ACT_TABLE_SAVE_ASGEO", "document-save-as"},
    {"ACT_TABLE_CLOSE", "document-close"},
    {"ACT_TABLE_CLOSE_ALL", "window-close"},
    {"ACT_TABLE_REVERT", "document-revert"},
    {"ACT_PRINT", "document-print"},
    {"ACT_MAPADMIN", "tools"},
    {"ACT_IMPORT_SHP", "document-import"},
    {"ACT_IMPORT_MIF", "document-import"},
    {"ACT_IMPORT_DWG", "document-import"},
    {"ACT_EXPORT_SHP", "document-export"},
    {"ACT_EXPORT_MIF", "document-export"},
    {"ACT_EXPORT_MAP_AS_PICT", "image-x-generic"},
    {"ACT_EXPORT_TABLE_AS_EXCEL", "x-office-spreadsheet"},
    {"ACT_EXIT", "application-exit"},
    // Map
    {"ACT_WND_NEW_MAP", "window-new"},
    {"ACT_WND_NEW_TABLE", "table"},
    {"ACT_WND_NEW_PREVIEW", "document-print-preview"},
    {"ACT_MAP_ENTIRE_LAYER", "zoom-fit-best"},
    {"ACT_MAP_VIEW_LAST", "zoom-previous"},
    {"ACT_MAP_RELOAD", "view-refresh"},
    {"ACT_WND_ADD_MAP", "list-add"},
    {"ACT_MAP_THEME_CREATE", "color-management"},
    {"ACT_MAP_LEGEND_CREATE", "format-list-unordered"},
    {"ACT_MAP_COSMETIC_SAVE", "document-save-as"},
    {"ACT_MAP_COSMETIC_CLEAR", "edit-clear"},
    {"ACT_MAP_SETTINGS", "configure"},
    // Edit
    {"ACT_UNDO", "edit-undo"},
    {"ACT_REDO", "edit-redo"},
    {"ACT_CUT", "edit-cut"},
    {"ACT_COPY", "edit-copy"},
    {"ACT_PASTE", "edit-paste"},
    {"ACT_DELETE", "edit-delete"},
    // Drawing
    {"ACT_DRAW_SYMBOL", "veldmark-draw-symbol"},
    {"ACT_DRAW_LINE", "draw-line"},
    {"ACT_DRAW_POLYLINE", "draw-polyline"},
    {"ACT_DRAW_ARC", "veldmark-draw-arc"},
    {"ACT_DRAW_HORD", "veldmark-draw-chord"},
    {"ACT_DRAW_RECT", "draw-rectangle"},
    {"ACT_DRAW_CIRCLE", "draw-circle"},
    {"ACT_DRAW_ELLIPCE", "draw-ellipse"},
    {"ACT_DRAW_POLYGON", "draw-polygon"},
    {"ACT_DRAW_TEXT", "draw-text"},
    // Styles
    {"ACT_STYLES_WND", "view-list-icons"},
    {"ACT_STYLE_SYMBOL", "veldmark-style-symbol"},
    {"ACT_STYLE_LINE", "format-stroke-color"},
    {"ACT_STYLE_REGION", "format-fill-color"},
    {"ACT_STYLE_TEXT", "format-text-color"},
    {"ACT_STYLE_EDIT", "draw-brush"},
    // Constructions
    {"ACT_GEOBUILD_CANCEL_LASTPOINT", "veldmark-point-undo"},
    {"ACT_GEOBUILD_DRAW_PREVPOINTS", "veldmark-points-again"},
    {"ACT_GEOBUILD_SAVE_OBJ", "dialog-ok-apply"},
    {"ACT_GEOBUILD_CANCEL_OBJ", "dialog-cancel"},
    {"ACT_GEOBUILD_MIDDLEPOINT", "veldmark-middle-point"},
    {"ACT_GEOBUILD_NOTCHBYANG", "veldmark-notch-angle"},
    {"ACT_GEOBUILD_NOTCHBYLINE", "veldmark-notch-line"},
    {"ACT_GEOBUILD_PERPENDICULAR", "veldmark-perpendicular"},
    {"ACT_GEOBUILD_SURVEY", "veldmark-survey"},
    {"ACT_GEOBUILD_POLAR", "veldmark-polar"},
    {"ACT_GEOBUILD_CONT_LINE", "veldmark-extend-line"},
    {"ACT_GEOBUILD_CONT_TOSELFCROSS", "veldmark-extend-to-crossing"},
    {"ACT_GEOBUILD_CONT_TOOBJ", "veldmark-extend-to-object"},
    {"ACT_GEOBUILD_PERP_TOLINE", "veldmark-perpendicular-to-line"},
    {"ACT_GEOBUILD_PARALLEL", "veldmark-parallel"},
    {"ACT_GEOBUILD_PARALLELSIDE", "veldmark-parallel-side"},
    {"ACT_GEOBUILD_CIRCLESIDE", "veldmark-circle-node"},
    {"ACT_GEOBUILD_MANUAL", "coordinate"},
    {"ACT_GEOBUILD_ORTO", "snap-orthogonal"},
    {"ACT_GEOBUILD_CROSSPOINTS", "snap-intersection"},
    {"ACT_GEOBUILD_RECALC", "veldmark-coords-recalc"},
    {"ACT_GEOBUILD_ROUND", "format-precision-less"},
    {"ACT_GEOBUILD_PICKETS", "text-csv"},
    {"ACT_GEOBUILD_PICKETS2", "text-plain"},
    {"ACT_GEOBUILD_CHANGE_COORDSYS", "map-globe"},
    {"ACT_GEOBUILD_CHANGE_COORDSYS_DEL5", "veldmark-zone-digit"},
    {"ACT_GEOBUILD_SIDE_ATTACH", "node-join-segment"},
    {"ACT_GEOBUILD_EQPARTS", "veldmark-points-at-step"},
    {"ACT_GEOBUILD_MIDDLELINE", "veldmark-middle-line"},
    {"ACT_GEOBUILD_DIV_POLY", "node-break"},
    {"ACT_GEOBUILD_JOIN_LINES", "node-join"},
    {"ACT_GEOBUILD_DECOMBINE", "path-break-apart"},
    {"ACT_GEOBUILD_COMBINE", "path-combine"},
    {"ACT_GEOBUILD_CUT_INSIDE", "veldmark-cut-inside"},
    {"ACT_GEOBUILD_COLOR", "color-fill"},
    {"ACT_GEOBUILD_HOLE_CONVERT", "draw-donut"},
    {"ACT_RECALC_63_84", "globe"},
    // The object's drawing
    {"ACT_OBJBUILD_GETLEN", "veldmark-side-lengths"},
    {"ACT_OBJBUILD_GETSQ", "veldmark-area-label"},
    {"ACT_OBJBUILD_NODES", "veldmark-node-marks"},
    {"ACT_OBJBUILD_NUMERIC", "veldmark-node-numbers"},
    {"ACT_OBJBUILD_EXPORTCOORDS", "document-export"},
    {"ACT_OBJBUILD_BORDER", "veldmark-border"},
    {"ACT_OBJBUILD_DIRECTION", "path-reverse"},
    {"ACT_OBJBUILD_STARTPT", "veldmark-first-point"},
    {"ACT_OBJBUILD_REMOVE_DUBNODES", "polygon-merge-nodes"},
    // Object editing
    {"ACT_OBJ_GEO", "document-properties"},
    {"ACT_OBJ_DB", "view-form"},
    {"ACT_OBJ_NODE_SHOW", "tool-node-editor"},
    {"ACT_OBJ_NODE_ADD", "node-add"},
    {"ACT_OBJ_NODE_SNAP", "snap-node"},
    {"ACT_OBJ_ROTATETEXT", "text_rotation"},
    // Utilities
    {"ACT_UTILS_PLANNING_BY_PAR", "veldmark-divide-parallel"},
    {"ACT_UTILS_PLANNING_BY_PT", "veldmark-divide-point"},
    {"ACT_UTILS_PLANSHET", "veldmark-map-sheet"},
    {"ACT_UTILS_GRID", "grid-rectangular"},
    {"ACT_UTILS_PLANSHETGRID", "veldmark-sheet-grid"},
    {"ACT_UTILS_AUTO_RASTERIZE", "veldmark-sheet-register"},
    {"ACT_UTILS_TIFW_TO_TAB", "gtk-convert"},
    {"ACT_UTILS_GRID_FROM_TAB", "veldmark-grid-from-sheets"},
    {"ACT_ADM_CONTROL", "map-flat"},
    {"ACT_CALC", "accessories-calculator"},
    // Analysis
    {"ACT_ANALITIC_TARGET", "crosshairs"},
    {"ACT_ANALITIC_CONCAT", "path-union"},
    {"ACT_ANALITIC_CUT", "path-difference"},
    {"ACT_ANALITIC_CUT2", "path-intersection"},
    {"ACT_ANALITIC_CUT_BYLINE", "veldmark-split-by-line"},
    {"ACT_ANALITIC_CUT_HOLE", "path-exclusion"},
    {"ACT_ANALITIC_REPLACE", "veldmark-replace-geometry"},
    {"ACT_ANALITIC_CHECK", "veldmark-check-polygons"},
    {"ACT_ANALITIC_BUFFER", "veldmark-buffer"},
    {"ACT_ANALITIC_TOREGION", "veldmark-to-region"},
    {"ACT_ANALITIC_TOPOLY", "veldmark-to-polyline"},
    // Selections
    {"ACT_CREATE_POINTS", "veldmark-points-from-xy"},
    {"ACT_CREATE_TEXTS", "insert-text"},
    {"ACT_EXCERPTS_UPDATE", "view-file-columns"},
    {"ACT_EXCERPTS_QUERY", "view-filter"},
    {"ACT_EXCERPTS_BYSTYLE", "color-picker"},
    {"ACT_EXCERPTS_FINDREPLACE", "edit-find-replace"},
    {"ACT_EXCERPTS_FINDREC", "format-list-ordered"},
    {"ACT_EXCERPTS_FINDINTERSECT", "veldmark-find-overlap"},
    {"ACT_EXCERPTS_DUBLOBJS", "veldmark-duplicates"},
    // Cadastre
    {"ACT_CAD_CATALOG_CREATE", "veldmark-catalogue-new"},
    {"ACT_SETTINGS_CAD", "veldmark-cadastre-settings"},
    {"ACT_CAD_IMPORT_IN4", "veldmark-in4-import"},
    {"ACT_CAD_IMPORT_XML", "text-xml"},
    {"ACT_CAD_EXPORT_IN4", "veldmark-in4-export"},
    {"ACT_CAD_AUTO", "tools-wizard"},
    {"ACT_CAD_SELECT", "veldmark-plot-base"},
    {"ACT_CAD_WORKDIL_ADD", "veldmark-print-plot-add"},
    {"ACT_CAD_WORKDIL_CLEAR", "veldmark-print-plot-clear"},
    {"ACT_CAD_WORKDIL_SAVE", "veldmark-print-plot-save"},
    {"ACT_NUM_BEGIN", "veldmark-numbering"},
    {"ACT_NUM_CONT", "veldmark-numbering-continue"},
    {"ACT_NUM_VIS", "veldmark-numbering-visible"},
    {"ACT_NUM_INFO", "veldmark-numbering-info"},
    {"ACT_ADJOIN_CREATE", "veldmark-adjoining"},
    {"ACT_ADJOIN_VIS", "veldmark-adjoining-visible"},
    {"ACT_ADJOIN_INFO", "veldmark-adjoining-info"},
    {"ACT_CAD_ADDOBJ", "veldmark-plot-to-catalogue"},
    {"ACT_CAD_DELETE", "veldmark-plot-delete"},
    {"ACT_CAD_FULLINFO", "veldmark-plot-info"},
    {"ACT_CAD_BALANS", "veldmark-land-use-balance"},
    {"ACT_CAD_CATALOG_VISIBLE", "veldmark-catalogue-visible"},
    {"ACT_CAD_ADDLAYER", "veldmark-layer-add"},
    {"ACT_CAD_STYLE", "veldmark-plot-style"},
    {"ACT_CAD_UPDATE", "veldmark-plot-update"},
    {"ACT_CAD_DILANKA_SAVE", "veldmark-plot-save"},
    {"ACT_CAD_INFO", "veldmark-catalogue-info"},
    {"ACT_CAD_NODES", "veldmark-node-marks"},
    {"ACT_CAD_GETLEN", "veldmark-side-lengths"},
    {"ACT_CAD_GETSQ", "veldmark-area-label"},
    {"ACT_CAD_UGODIE_EXTRACT", "veldmark-land-use-residual"},
    {"ACT_CAD_UGODIE_EXTRACT2", "veldmark-land-use-residual-working"},
    {"ACT_CAD_OBM_ADD", "veldmark-restriction-overlay"},
    {"ACT_CAD_NUN_MEZHOVI", "veldmark-boundary-marks"},
    {"ACT_CAD_KVARTAL_CREATE", "veldmark-quarter"},
    {"ACT_CAD_KVARTAL_SAVE", "veldmark-quarter"},
    {"ACT_CAD_DILANKA_CREATE", "veldmark-plot"},
    {"ACT_CAD_UGODIE_CREATE", "veldmark-land-use"},
    {"ACT_CAD_UGODIE_SAVE", "veldmark-land-use"},
    {"ACT_CAD_OGRANICHENIE_CREATE", "veldmark-restriction"},
    // Restrictions
    {"ACT_OGR_LEP", "veldmark-restriction-power-low"},
    {"ACT_OGR_LEP2", "veldmark-restriction-power-high"},
    {"ACT_OGR_KAN", "veldmark-restriction-sewer"},
    {"ACT_OGR_TEL", "veldmark-restriction-telephone"},
    {"ACT_OGR_TEPLO", "veldmark-restriction-heating"},
    {"ACT_OGR_VODA", "veldmark-restriction-water"},
    {"ACT_OGR_GAZ", "veldmark-restriction-gas"},
    {"ACT_OGR_VODOOHR", "veldmark-restriction-water-protection"},
    {"ACT_OGR_KUL", "veldmark-restriction-heritage"},
    {"ACT_OGR_OTHER", "veldmark-restriction-other"},
    {"ACT_OGR_CREATE", "veldmark-restriction-tables"},
    {"ACT_OGR_CONVERT", "veldmark-restriction-convert"},
    // Topography and DMF
    {"ACT_TOPO_FILL", "veldmark-topo-fill"},
    {"ACT_DMF_IMPORT", "document-import"},
    {"ACT_DMF_CATALOG", "folder-open"},
    {"ACT_DMF_NEW", "folder-new"},
    {"ACT_DMF_SAVE", "document-export"},
    {"ACT_DMF_LIB", "view-catalog"},
    // Urban cadastre
    {"ACT_GRAD_BAZA_DIL", "view-list-details"},
    {"ACT_GRAD_BAZA_PISMA", "view-pim-mail"},
    {"ACT_GRAD_CREATE_DIL", "veldmark-plot"},
    {"ACT_GRAD_IMPORT", "document-import"},
    {"ACT_GRAD_ATTACH", "mail-attachment"},
    {"ACT_GRAD_EXPORT", "document-export"},
    {"ACT_GRAD_PRINT", "document-print"},
    // Tools
    {"ACT_SELECT_POINT", "edit-select"},
    {"ACT_SELECT_RECT", "select-rectangular"},
    {"ACT_SELECT_CIRCLE", "tool_elliptical_selection"},
    {"ACT_SELECT_POLYGON", "edit-select-lasso"},
    {"ACT_SELECT_ALL", "edit-select-all"},
    {"ACT_SELECT_NONE", "edit-select-none"},
    {"ACT_SELECT_INVERT", "edit-select-invert"},
    {"ACT_SELECT_SHOW", "edit-find"},
    {"ACT_SELECT_NEXT", "zoom-fit-selection"},
    {"ACT_SELECT_INFO", "view-statistics"},
    {"ACT_SELECT_TOTAB", "veldmark-layer-add"},
    {"ACT_TOOL_ZOOM_IN", "zoom-in"},
    {"ACT_TOOL_ZOOM_OUT", "zoom-out"},
    {"ACT_TOOL_ZOOM_TO", "zoom-select"},
    {"ACT_TOOL_ZOOM_LOCK", "object-locked"},
    {"ACT_TOOL_ZOOM_SINC", "view-split-left-right"},
    {"ACT_TOOL_ZOOM_STANDART", "zoom-original"},
    {"ACT_TOOL_PAN", "transform-browse"},
    {"ACT_TOOL_INFO", "dialog-information"},
    {"ACT_TOOL_RULER", "measure"},
    {"ACT_TOOL_SIGN", "tag"},
    {"ACT_MAP_SET_SELECTION_EDITABLE", "document-edit"},
    // The web-map buttons of the tool panel
    {"TOOL_GOOGLE", "veldmark-web-imagery"},
    {"TOOL_WND_PLANSHET", "veldmark-map-sheet"},
    {"TOOL_WMS", "veldmark-wms"},
    {"TOOL_UKPUB", "veldmark-public-map"},
    {"TOOL_SK63_PARAMS", "veldmark-coordsys-params"},
    // Settings, windows and help
    {"ACT_SETTINGS", "configure"},
    {"ACT_PRELAYERS", "veldmark-layer-add"},
    {"ACT_WND_TILE", "view-split-left-right"},
    {"ACT_WND_CASCADE", "window-duplicate"},
    {"ACT_WND_CLOSE", "window-close"},
    {"ACT_HELP", "help-contents"},
    {"ACT_SHOTCUTS", "help-keybord-shortcuts"},
    {"ACT_URL", "internet-web-browser"},
    {"ACT_ABOUT", "help-about"},
};

// Gives the command-to-icon hash by constant reference, so callers share one copy and cannot alter
// it.
const QHash<QString, QString>& IconNames()
{
    // The lambda runs on the first call, and the language guarantees a single initialisation even
    // if two threads arrive together. A row added to the table needs no other registration.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> h;
        // Walks the rows in table order; insert overwrites an existing key without a warning, so a
        // repeated command has to be caught when the table is edited.
        for (const TCommandIcon& row : CommandIcons)
            h.insert(QString::fromLatin1(row.Command), QString::fromLatin1(row.Icon));
        return h;
    }();
    return names;
}

} // namespace

// The name given to QIcon::setThemeName. Qt looks for a folder of this name under the theme search
// paths, so on a case-sensitive file system the spelling counts.
QString ActionIcons::ThemeName()
{
    return QStringLiteral("breeze");
}

// The leading colon marks a path in Qt's resource system: the drawings are built into the program
// and need no installed files. The prefix has to agree with the one the resource file declares.
QString ActionIcons::OwnIconFolder()
{
    return QStringLiteral(":/icons");
}

// Sets the theme search paths, the theme name and the fallback folder for the whole application.
// Existing paths are kept and extended, so folders that Qt already found on the desktop still
// count.
void ActionIcons::UseProgramTheme()
{
    // A plain flag without a lock, so calls belong on the GUI thread, where QIcon work is done
    // anyway.
    static bool done = false;
    if (done)
        return;
    // From here on further calls return at once. If other code later sets another theme, asking
    // for an icon does not switch it back.
    done = true;
    // The desktop's platform may know no icon folders at all (the offscreen one, a bare X server):
    // the theme is looked for in the system's data folders as well.
    QStringList paths = QIcon::themeSearchPaths();
    // locateAll returns the existing "icons" folders of the generic data locations,
    // /usr/share/icons being a typical one on Linux. They go behind the paths Qt already had, so
    // those keep priority, and a folder listed already is not added twice.
    for (const QString& dir : QStandardPaths::locateAll(
             QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory))
        if (!paths.contains(dir))
            paths << dir;
    // This call replaces the whole list, which is why the loop started from a copy of the current
    // paths; passing the found folders alone would lose Qt's own entries.
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(ThemeName());
    QStringList fallback = QIcon::fallbackSearchPaths();
    // Put in front, so that one of our drawings wins over a file of the same name in another
    // fallback folder. The contains test avoids a second entry if the folder was registered
    // earlier.
    if (!fallback.contains(OwnIconFolder()))
        fallback.prepend(OwnIconFolder());
    // Qt turns to the fallback folders when the theme has no icon of the requested name. That is
    // how "veldmark-survey" is found although the theme does not know it: as an image file of that
    // name directly in the folder. Without this line the commands with our own drawings would have
    // no picture.
    QIcon::setFallbackSearchPaths(fallback);
}

// An unknown command gives an empty string, and the lookup does not add it to the hash. The match
// is case-sensitive: "ACT_UNDO" gives "edit-undo", "act_undo" gives nothing.
QString ActionIcons::IconName(const QString& Command)
{
    return IconNames().value(Command);
}

// A null QIcon means no picture, whether the command has no row or the icon is not installed.
// Callers can tell with isNull() and fall back to the caption.
QIcon ActionIcons::Icon(const QString& Command)
{
    // Has to come before hasThemeIcon, which answers for the theme and folders set at that moment;
    // asked earlier, it could miss icons that this setup makes available.
    UseProgramTheme();
    const QString name = IconName(Command);
    // The empty name is tested first, so a command without a row costs no theme search.
    if (name.isEmpty() || !QIcon::hasThemeIcon(name))
        return QIcon();
    return QIcon::fromTheme(name);
}

// Lists the commands that have a row, the TOOL_ buttons as well as the ACT_ actions, whether or
// not their icons can be found. QHash gives its keys in no fixed order, and it may differ between
// runs, so sort the list where order matters.
QStringList ActionIcons::Commands()
{
    return IconNames().keys();
}

// Expects an icon name, not a command: "veldmark-node-marks" gives true, while "ACT_CAD_NODES",
// the command that uses it, gives false. Pass a command through IconName first.
bool ActionIcons::IsOwnIcon(const QString& IconName)
{
    // The prefix alone decides, so true does not prove that the drawing exists. A new drawing of
    // ours needs this prefix in its name to be recognised; theme names such as "globe" and the
    // empty string give false.
    return IconName.startsWith(QLatin1String("veldmark-"));
}
