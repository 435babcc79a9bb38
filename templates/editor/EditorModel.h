// The editing model of the template editor: the selection of the current page's objects, what a press,
// a move and a release of the mouse on the page picture do (select, rubber band, move, resize, toggle,
// cycle, place an object, pan), the keyboard's selection and move commands, the drawing order, and the
// selection handles and drag outlines drawn in NOT-XOR on the page picture. The editor window feeds it
// the events and shows what it draws; the model itself keeps no widget.
//
// Three coordinate systems: page-image pixels (the picture at the engine's zoom), screen millimetres
// (those pixels in whole millimetres, page millimetres times zoom / 100) and page millimetres (the
// objects' own, screen millimetres unzoomed).
//
// Decisions:
// - The objects of the current page are those whose PageOf (True) is the engine's current page, so an
//   object shown on every page is on every page; selection, hit tests, the tree and the keyboard see
//   only these. Indices are indices of the engine's whole list (its drawing order).
// - Handles and outlines invert the picture's pixels (NOT-XOR with black): drawing the same thing twice
//   leaves the picture as it was, so every change of the selection draws the handles before and after.
// - A drag moves or resizes by whole page millimetres after unzooming: less than half a millimetre is
//   no change and takes no snapshot.
#pragma once

#include "core/base/Types.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>

class TTemplate;
class TTemplCustomObject;

// What a press on the page does.
enum TEditorMouseMode {
    emSelect,      // selection tool: a press on empty ground starts a rubber band
    emDragObjects, // moving or resizing the selection
    emToggle,      // Shift+press on an object
    emCreate,      // object tool
    emPanCanvas,   // hand tool
    emCycle,       // Alt+press on an object
    emMapPan,
    emMapZoomIn,
    emMapZoomOut,
};

// The window's side of the model: each hook is optional.
struct TEditorModelHooks {
    // Around ShowPreview: the window keeps its scroll positions across the new picture.
    std::function<void()> SaveScrollPosition, RestoreScrollPosition;
    // The selection changed (the tree's selected node follows); the object list or its order changed.
    std::function<void(TTemplCustomObject* Added)> SelectionChanged;
    std::function<void()> ObjectsChanged;
    // An edit to keep in the undo history.
    std::function<void()> EditDone;
    // The object tool is spent: the selection tool again.
    std::function<void()> ToolDone;
    // A map tool was used on the selected map object.
    std::function<void(TTemplCustomObject* Map)> MapChanged;
};

class TEditorModel {
public:
    explicit TEditorModel(TTemplate& Template);

    TTemplate& FTemplate;
    TEditorModelHooks Hooks;

    QList<TTemplCustomObject*> FSelection; // in the order of selecting
    TTemplCustomObject* FPressedObject = nullptr;
    TTemplCustomObject* FHoverObject = nullptr;
    TEditorMouseMode FMouseMode = emSelect;
    int FFramePart = 0;
    bool FDragging = false;
    bool FDragMoved = false;
    QPoint FDragStart, FDragCurrent;
    QString FNewClass;
    // "Заблокировать перемещение объектов мышью": drags show outlines and move nothing.
    bool FMouseLocked = false;

    // ---- the current page ----
    bool OnCurrentPage(const TTemplCustomObject* Obj) const;
    QList<TTemplCustomObject*> PageObjects() const;
    int IndexOf(const TTemplCustomObject* Obj) const;

    // ---- coordinates ----
    QPoint ImagePointToMm(const QPoint& Px) const;
    // The drag rectangle in screen millimetres (normalised when Normalize).
    TRect GetDragRect(bool Normalize) const;
    // An object's rectangle in screen millimetres and in page-image pixels.
    TRect ScreenRectOf(TTemplCustomObject* Obj) const;
    TRect ImageRectOf(TTemplCustomObject* Obj) const;

    // ---- selection ----
    void ClearSelection();
    // Obj added to the selection; nothing for an object that is not in the engine's list.
    void AddToSelection(TTemplCustomObject* Obj);
    void RemoveFromSelection(int Index);
    // The objects are about to be freed (undo, pages): no pointer into the list is kept.
    void ForgetObjects();
    // Obj alone selected.
    void SelectOnly(TTemplCustomObject* Obj);
    // Tab (Forward) and Ctrl+Tab: the next (previous) object of the page after the last selected one,
    // wrapping; false when the page has none.
    bool SelectNext(bool Forward);
    void SelectAll();

    // ---- the mouse ----
    // The frame part under the point (page-image pixels) of the topmost object of the page; sets
    // FHoverObject.
    int HitTestFrames(const QPoint& Px);
    bool FindObjectAtPress();
    void MousePress(const QPoint& Px, Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers);
    void MouseMove(const QPoint& Px);
    void MouseRelease(const QPoint& Px);
    void SelectInRect();
    // The move or resize of the drag; false when nothing moved.
    bool ApplyDrag();
    void ToggleSelection();
    void CycleSelection();
    // The object of FNewClass placed at the drag; false with LastMessage when it cannot be made.
    bool CreateObjectFromDrag();
    // The point (page-image pixels) lies inside the one selected map object.
    bool PointInMapObject(const QPoint& Px) const;
    TTemplCustomObject* SelectedMap() const;

    // ---- edits ----
    // Every selected object moved by whole millimetres (the arrow keys); false without a selection.
    bool MoveSelection(int DX, int DY);
    // The object at CurIndex moved to NewIndex of the engine's list; false for an invalid index.
    bool MoveObjectInList(int NewIndex, int CurIndex);

    // ---- the picture ----
    // Redraw (Changed), ShowPreview between the scroll hooks, then the handles.
    void Refresh(const QList<TTemplCustomObject*>* Changed);
    void DrawSelectionHandles();
    void DrawDragFeedback();

private:
    void imageChanged();
    void editDone();
};

// Draws with Paint in NOT-XOR over Image (black: every pixel drawn is inverted).
void DrawNotXor(QImage& Image, const std::function<void(QPainter&)>& Paint);
