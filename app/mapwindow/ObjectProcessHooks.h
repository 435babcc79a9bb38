// What the map window's mouse handlers and object process call in the subsystems above the map
// window (constructions, map operations, adjoining owners, restriction zones, snapshot moves) and
// in window commands built elsewhere. Those subsystems install their routines here; a hook that is
// not installed does nothing (an object-process branch without a hook ignores its events). Each
// entry takes the window as the context of its routines (MapWindowContext); a routine that still
// takes the window itself is installed through OnMapForm (MapFormAdapter.h).
#pragma once

#include "core/layers/MapTools.h"
#include "core/tables/ExchangeImportTable.h"
#include "engine/Feature.h"
#include "engine/Points.h"
#include "engine/Style.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class QWidget;
class MapWindowContext;
class TMapXLayer;
struct TPicketImportRun;

namespace engine {
class Label;
}

// The object-process branch of one map tool family (constructions, restriction zones, snapshot
// moves). The window keeps the common frame: the entry guard, the vertex list FPoints, appending
// clicks, the cancel event and, for kind 2, the error box and the closing cancel of a finish.
class TObjectProcessBranch {
public:
    virtual ~TObjectProcessBranch() = default;
    // The first click of a drawing (FDrawing already set, FPoints empty, the click not yet
    // appended): checks and previews. False refuses the click; the window cancels the drawing
    // when the branch has not done so itself.
    virtual bool Begin(MapWindowContext& Window) = 0;
    // The tool's use was reported (oeToolUsed).
    virtual void ToolUsed(MapWindowContext& Window) = 0;
    // The cursor moved while drawing; Points holds the vertices followed by the cursor.
    virtual void MouseMove(MapWindowContext& Window, engine::Points& Points) = 0;
    // oeFinish. A construction is called only while no constructed object is pending (a pending one
    // is stored by the window); a zone runs inside the window's error handling and is followed by a
    // cancel; constructions and snapshot moves end the drawing themselves.
    virtual void Finish(MapWindowContext& Window) = 0;
    // oeDropVertex, before the last vertex leaves FPoints.
    virtual void DropVertex(MapWindowContext& /*Window*/) {}
};

// The attribute texts a new restriction-zone object receives (the zone tools' settings window).
struct TZoneAttributes {
    QString Code;     // code_ogr
    QString CodePI;   // code_pi
    QString TerminPI; // termin_pi
    QString DatePI;   // date_pi
    QString NomerPI;  // nomer_pi
    QString INNPI;    // inn_pi
};

struct TMapWindowHooks {
    // Map operations and constructions (TMapOperation codes), the adjoiner creation and the plot
    // design by area.
    std::function<void(MapWindowContext&, int Code)> RunGisOperation;
    std::function<void(MapWindowContext&, int Code)> RunConstruction;
    std::function<void(MapWindowContext&, int Code)> CreateAdjoiner;
    std::function<void(MapWindowContext&, int Code)> DesignPlotByArea;
    // The survey picket import (installed by the constructions): the points of Run's file into its
    // table, in the construction frame.
    std::function<void(MapWindowContext&, const TPicketImportRun& Run)> ImportPickets;
    // The object of the mouse-driven constructions 21 to 24 from the cursor; false for other tools.
    std::function<bool(MapWindowContext&, int Tool, bool Preview, engine::Feature& Feature)>
        BuildMouseConstruction;

    // Window commands: the object dialog and the information of the object at the cursor.
    std::function<void(MapWindowContext&, const engine::Feature* Feature, bool AtCursor, bool FromSelection)>
        ShowFeatureProperties;
    std::function<void(MapWindowContext&, const engine::Feature* Feature, bool AtCursor, bool FromSelection)>
        ShowFeatureData;

    // Workspaces: one window of a ".gwp" or a MapInfo ".wor" file read into this new window
    // (WindowNumber comes back as the next window the file holds; false when the window was
    // closed), and this window's part appended to a workspace file (false with LastMessage).
    std::function<bool(MapWindowContext&, const QString& File, int& WindowNumber)> OpenWorkspace;
    std::function<bool(MapWindowContext&, const QString& File, int& WindowNumber)> OpenMapInfoWorkspace;
    std::function<bool(MapWindowContext&, const QString& File)> WriteWorkspace;
    // The cadastral working set rebuilt from a workspace's "/CADASTRE Params=" lists (installed by
    // the catalogue), and a linked DMF catalogue file loaded into the window (installed by the
    // exchange formats; false with LastMessage).
    std::function<bool(MapWindowContext&, const QString& Params)> RestoreWorkSet;
    std::function<bool(MapWindowContext&, const QString& DmfFile)> LoadLinkedDmf;
    // The exchange-format importers (installed by the exchange formats): a cadastral XML file read
    // block by block into the exchange import table of Target, as its kinds say, and the "x,y" pairs
    // of a JSON file into the exchange import table Table; false when the import failed.
    std::function<bool(MapWindowContext&, const QString& File, const TExchangeImportTarget& Target,
                       bool NoZoom)>
        ImportCadastralXml;
    std::function<bool(MapWindowContext&, const QString& File, const QString& Table)> ImportJsonCoordinates;

    // The map-window routines the main window's commands reach (one member per routine, named
    // after it); the issue that builds a routine installs it. Arguments are those the command
    // passes; a routine without arguments works on the window's selection or asks the user.
    using Command = std::function<void(MapWindowContext&)>;
    using IntCommand = std::function<void(MapWindowContext&, int)>;
    // File, view and map commands.
    Command ExportShape, ExportMif, CreateThematicMap, SetRasterTransparency;
    // ThemeLayer and Theme: -1 for none preselected.
    std::function<void(MapWindowContext&, int ThemeLayer, int Theme)> ModifyThematicMap;
    IntCommand CreateLegend;
    // Queries.
    Command RunQuery, UpdateColumn, SelectByStyle, FindRecords, FindAndReplace, FindIntersections,
        CreatePointsFromColumns, CreateTextsFromColumn;
    // Styles of the selection (Kind 0 symbol, 1 line, 2 region, 3 text).
    IntCommand TakeStyleFromSelection;
    std::function<bool(MapWindowContext&, int Kind, const engine::Style& Style)> ApplyStyleToSelection;
    Command EditSelectionStyle;
    // Construction control.
    Command CancelLastPoint, RestorePreviousPoints, SaveConstruction, CancelConstruction;
    // The catalogue (Kind: 0 quarter, 2 plot, 4 land use, 6 restriction; saves 1, 3, 5).
    Command AddObjectToCatalogue, DeletePlotInfo, SelectWorkPlot, SetPlotStyles, ShowPlotSummary,
        ShowLandUseBalance, BuildWorkSet, SelectWorkSetPlot, CloseWorkSet, SaveWorkSetToCatalogue,
        BeginNumberingForSelection, ContinueNumberingForSelection, SetNumberingVisibilityForSelection,
        ShowNumberingInfo, CreateNodeMarksForSelection, CreateLengthLabelsForSelection,
        CreateAreaLabelsForSelection, EditCatalogueObject;
    IntCommand DefineCatalogueObject, SaveCurrentParent, UpdatePlotFromObject, ExtractResidualLandUse;
    // The attribute editor of one catalogue object: Feature, or the object picked as PickFeature
    // picks it (the window's pop-up command "Информация про кадастровый объект").
    std::function<void(MapWindowContext&, const engine::Feature* Feature, bool AtCursor, bool FromSelection)>
        EditCatalogueFeature;
    // Mode -1 toggles against the visibility of "cadastre"; Base 1: the "_cdb" layers.
    std::function<void(MapWindowContext&, int Mode, int Base)> ShowCatalogueLayers;
    // A catalogue set has been opened in the window: what was read from the one before is dropped.
    std::function<void(MapWindowContext&)> CatalogueOpened;
    // A table with one character field "nnn" of Width characters; false when it was not made.
    std::function<bool(MapWindowContext&, const QString& FileName, int Width, int Mode)> CreateBlankLayer;
    // The three dialogs the window's one-shot timers open: one edited label (changed only on
    // "Сохранить"), and the chooser of one of the objects under the map point (X, Y) placed by
    // the mouse position Mouse (global pixels); the chooser answers true when an object was
    // accepted (the hovered object is then the selection).
    std::function<void(MapWindowContext&, engine::Label& Label)> EditLabel;
    std::function<bool(MapWindowContext&, const QPoint& Mouse, double X, double Y)> ChooseObjectAtPoint;
    // Web maps and map sheets: a Google snapshot at a zoom level and scale factor, the public
    // cadastral map (as WMS background, the selected plot in the browser, found and loaded), a WMS
    // server and its refresh, the sheet set Index loaded within the view, and the sheets closed.
    // MapType is the Google map kind (0 satellite, 2 hybrid).
    std::function<void(MapWindowContext&, int ZoomLevel, double Factor, int MapType)> LoadGoogleSnapshot;
    Command LoadPublicMapWms, OpenPlotInBrowser, LoadPublicMapSnapshot, OpenWmsServer, RefreshWmsLayer,
        CloseSheets;
    IntCommand LoadSheetsInView;
    // Cadastral repairs: boundary marker numbering and the adjoiners' repair.
    Command NumberBoundaryMarkers, RepairAdjoiners;
    // Cadastral tools, exchange, design and map sheets.
    Command StartAdjoinerCreation, SetAdjoinerLabelsVisibilityForSelection, ShowAdjoinerInfo,
        OverlayRestrictionZones, RunCadastreAutomation, ImportOldWorkspace, ExportPlotToIn4,
        ConvertToPowerLine, FillWithSymbols, DesignPlotBySide, DesignPlotThroughNode, OpenSheetsByNumber,
        AutoRegisterSheets;
    // The grid tables' drawing (installed by the web maps): the coordinate grid into the layer of
    // CoordGridTableFile, the sheet grid into that of SheetGridTableFile, and one sheet's outline
    // (the registered raster SheetFile under Root) into the grid layer Layer (false with LastMessage).
    Command DrawCoordinateGrid, DrawSheetGrid;
    std::function<bool(MapWindowContext&, TMapXLayer* Layer, const QString& Root, const QString& SheetFile)>
        AddSheetOutline;

    // The layer commands of the layer panel, each on layer records of the window: the properties
    // dialog, visibility, editability, selectability, the whole layer in view, its table window,
    // removing, moving to Target's place, the selection commands (1 all, 2 clear,
    // 3 invert, 4 find) and removing the uniform style. True when something was done (the panel
    // then rebuilds its tree); a command not installed does nothing and answers false.
    std::function<bool(MapWindowContext&, TMapXLayer* Layer)> ShowLayerProperties;
    std::function<bool(MapWindowContext&, TMapXLayer* Layer, bool Visible)> SetLayerVisible;
    std::function<bool(MapWindowContext&, TMapXLayer* Layer, bool Editable)> SetLayerEditable;
    std::function<bool(MapWindowContext&, TMapXLayer* Layer, bool Selectable)> SetLayerSelectable;
    std::function<bool(MapWindowContext&, TMapXLayer* Layer)> ShowWholeLayer;
    std::function<bool(MapWindowContext&, TMapXLayer* Layer)> OpenLayerTable;
    std::function<bool(MapWindowContext&, TMapXLayer* Layer)> DeleteLayer;
    std::function<bool(MapWindowContext&, TMapXLayer* Layer, TMapXLayer* Target)> MoveLayer;
    std::function<bool(MapWindowContext&, const QList<TMapXLayer*>& Layers, int Command)> LayerFrameSelection;
    std::function<bool(MapWindowContext&, TMapXLayer* Layer)> RemoveLayerStyleOverride;

    // The texts of the zone tools' settings window for a new zone object; empty texts while the
    // window is not installed.
    std::function<TZoneAttributes()> ZoneAttributes;

    // The branches of the tool families that run outside the window.
    std::shared_ptr<TObjectProcessBranch> ConstructionBranch;
    std::shared_ptr<TObjectProcessBranch> ZoneBranch;
    std::shared_ptr<TObjectProcessBranch> SnapshotMoveBranch;
    // The installed branch of Kind; nullptr for a family the window runs itself or one not installed.
    TObjectProcessBranch* Branch(TMapToolKind Kind) const;
    // Constructions, zones and snapshot moves run in a branch; drawing and text rotation in the window.
    static bool RunsInBranch(TMapToolKind Kind);
};

// The hooks of the run (one set for every map window).
TMapWindowHooks& MapWindowHooks();

// An entry the window needs that nothing installed: a fault in how the program was put together, not
// in the user's file. Says so with the entry's name in LastMessage, in the log and, when ShowBox, in
// the error box; returns false.
bool ReportMissingEntry(const char* Entry, bool ShowBox = true);

// The object chooser while it is open (nullptr otherwise); the main window closes it, as a Cancel,
// when the application loses the focus.
extern QPointer<QWidget> FormSelectLayer;

// Restores the hooks it found when it goes (tests install their own for one test).
class TMapWindowHooksScope {
public:
    TMapWindowHooksScope() : Saved_(MapWindowHooks()) {}
    ~TMapWindowHooksScope() { MapWindowHooks() = Saved_; }
    TMapWindowHooksScope(const TMapWindowHooksScope&) = delete;
    TMapWindowHooksScope& operator=(const TMapWindowHooksScope&) = delete;

private:
    TMapWindowHooks Saved_;
};
