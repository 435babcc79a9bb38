// The rules by which the main window enables, checks and captions its commands: every rule reads
// the active child window (none, a map, a table or a 3D window) and the state of the active map
// window, never the commands' own update events.
//
// Decisions:
// - A child of any other kind (the reports window, the style palette) changes nothing, except
//   where a rule says otherwise.
// - The rules are stateless: each run recomputes from the active child. Only the checked states of
//   ACT_MAP_CUTOBJ, ACT_ANALITIC_TARGET and the two-step operations mirror the map window.
// - A map window of another class than TFormMainMap (a stand-in) shows its status texts and layer
//   names; every condition that needs more of the window is false for it.
// - ACT_OGR_KUL is never enabled here; ACT_ZOOMTO_25000 and ACT_ZOOMTO_50000 are not governed.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class MapWindowHost;
class QAction;
class QObject;
class QWidget;
class SurfaceWindowHost;
class TableWindowHost;
class TFormMainMap;

// The active child as the rules see it.
struct TActiveChild {
    enum class TKind { None, Map, Table, Surface, Other };
    TKind Kind = TKind::None;
    QWidget* Window = nullptr;
    MapWindowHost* MapHost = nullptr;
    TFormMainMap* Map = nullptr;
    TableWindowHost* Table = nullptr;

    static TActiveChild Of(QWidget* Child);
};

// The program's DMF catalogue base path: the active map window's, shown in the edit EDMFCatalog.
extern QString DmfCatalogueDir;

class MainActionStates {
public:
    // Actions: the main window's actions by name. Root: the main window, where the tool buttons,
    // the preset-layer buttons and the edit EDMFCatalog are found by their names.
    MainActionStates(const QHash<QString, QAction*>& Actions, QWidget* Root);

    // The active child the routines read; set before running them.
    void SetChild(QWidget* Child) { Child_ = TActiveChild::Of(Child); }
    const TActiveChild& Child() const { return Child_; }

    void UpdateFileActions();
    void UpdateStatusTexts();
    void UpdateSelectActions();
    void UpdateDrawActions();
    void UpdateObjectActions();
    void UpdateCutObjectAction();
    void UpdateSaveAction();
    void UpdateClipboardActions();
    void UpdateAnalysisActions();
    void UpdateObjBuildActions();
    // Runs UpdateConstructionActions first.
    void UpdateGeoBuildActions();
    void UpdateConstructionActions();
    void UpdatePendingOperationChecks();
    void UpdateSearchActions();
    void UpdateCadastreActions();
    void UpdateTopoFillAction();
    void UpdateDmfState();
    void UpdateUrbanActions();
    // Releases every preset-layer button and, for a map window, presses those of its layers.
    void RefreshPreLayersState();
    // Every button "TOOL_PRELAYERS_ITEM" + N that exists (N = 0 to 99; hidden items leave gaps) up, tag 0.
    void ReleasePreLayerButtons();

    // Every action and tool-button name whose enabled state some rule sets (the status captions
    // are not among them).
    static QStringList GovernedNames();

private:
    const QHash<QString, QAction*>& Actions_;
    QWidget* Root_;
    TActiveChild Child_;
};
