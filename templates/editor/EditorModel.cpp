/*
 * Turns mouse and keyboard input on the page picture into selection changes and edits of the
 * template's objects. A press chooses the mode, moves update the drag point, and the release
 * carries out the action of that mode. Edits change the objects first, then call Refresh for a new
 * picture with handles, and report to the undo hook last. Handles and drag outlines are painted
 * straight into the engine's preview bitmap, so the state they are drawn from must stay unchanged
 * until they have been drawn a second time to erase them.
 */
#include "templates/editor/EditorModel.h"

#include "core/base/Messages.h"
#include "core/templates/TemplateUnits.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplMap.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

QRect pointsRect(const QPoint& A, const QPoint& B)
{
    return QRect(A, B).normalized();
}

QRect outlineRect(const TRect& R)
{
    return QRect(QPoint(R.Left, R.Top), QPoint(R.Right, R.Bottom)).normalized();
}

QPen blackPen(Qt::PenStyle Style)
{
    QPen pen(Qt::black);
    // Width 0 is Qt's cosmetic pen: one pixel wide under any painter scale.
    pen.setWidth(0);
    pen.setStyle(Style);
    return pen;
}

// The rectangle R with the frame part Part dragged by (DX, DY); part 0 moves it whole.
TRect dragRect(TRect R, int Part, int DX, int DY)
{
    // Only the dragged edges move: {10, 10, 50, 40} with fpTopLeft, DX = 5 and DY = -3 gives {15,
    // 7, 50, 40}. Pulling an edge past its opposite leaves the rectangle crossed, which
    // outlineRect puts in order for drawing.
    switch (Part) {
    case fpNone:
        R = TRect{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
        break;
    case fpLeft:
        R.Left += DX;
        break;
    case fpRight:
        R.Right += DX;
        break;
    case fpTop:
        R.Top += DY;
        break;
    case fpBottom:
        R.Bottom += DY;
        break;
    case fpTopLeft:
        R.Left += DX;
        R.Top += DY;
        break;
    case fpTopRight:
        R.Right += DX;
        R.Top += DY;
        break;
    case fpBottomLeft:
        R.Left += DX;
        R.Bottom += DY;
        break;
    case fpBottomRight:
        R.Right += DX;
        R.Bottom += DY;
        break;
    default:
        break;
    }
    return R;
}

} // namespace

void DrawNotXor(QImage& Image, const std::function<void(QPainter&)>& Paint)
{
    if (Image.isNull())
        return;
    QPainter p(&Image);
    // Antialiasing would blend edge pixels, and a second pass would no longer restore them
    // exactly.
    p.setRenderHint(QPainter::Antialiasing, false);
    // The result is (NOT source) XOR destination. With black, a channel of 0x30 becomes 0xFF ^
    // 0x30 = 0xCF and returns to 0x30 on the second pass; white would change nothing, so callers
    // must paint in black.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    Paint(p);
}

// The template is held by reference and must outlive the model.
TEditorModel::TEditorModel(TTemplate& Template) : FTemplate(Template)
{
}

// ---- the current page ----

bool TEditorModel::OnCurrentPage(const TTemplCustomObject* Obj) const
{
    // Null counts as being on no page, which lets FindObjectAtPress pass FHoverObject unchecked.
    return Obj && Obj->PageOf(true) == FTemplate.CurrentPage();
}

QList<TTemplCustomObject*> TEditorModel::PageObjects() const
{
    // Keeps the order of the engine's list, which the hit tests rely on when they walk it
    // backwards to meet the topmost object first. The pointers are borrowed; FObjects keeps the
    // ownership.
    QList<TTemplCustomObject*> list;
    for (const TTemplObjectPtr& o : FTemplate.FObjects)
        if (OnCurrentPage(o.get()))
            list << o.get();
    return list;
}

int TEditorModel::IndexOf(const TTemplCustomObject* Obj) const
{
    return FTemplate.IndexOfObject(Obj);
}

// ---- coordinates ----

QPoint TEditorModel::ImagePointToMm(const QPoint& Px) const
{
    return QPoint(PxToMmX(Px.x()), PxToMmY(Px.y()));
}

TRect TEditorModel::GetDragRect(bool Normalize) const
{
    const QPoint a = ImagePointToMm(FDragStart), b = ImagePointToMm(FDragCurrent);
    // Without normalising, the first corner stays the press point, so a line dragged up or to the
    // left keeps its direction when it is created.
    if (!Normalize)
        return TRect{a.x(), a.y(), b.x(), b.y()};
    return TRect{std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                 std::max(a.y(), b.y())};
}

TRect TEditorModel::ScreenRectOf(TTemplCustomObject* Obj) const
{
    return FTemplate.ZoomRect(Obj->GetBounds());
}

TRect TEditorModel::ImageRectOf(TTemplCustomObject* Obj) const
{
    // Millimetres become pixels before the zoom here, whereas ScreenRectOf zooms the millimetres
    // themselves. Hit tests compare in the latter, drag outlines are drawn in the former.
    return FTemplate.ZoomRect(FTemplate.MmRectToPx(Obj->GetBounds()));
}

// ---- selection ----

void TEditorModel::ClearSelection()
{
    // One drawing is enough here: it erases the old handles, and the empty selection has none to
    // draw. The hook is called even if nothing was selected.
    DrawSelectionHandles();
    FSelection.clear();
    if (Hooks.SelectionChanged)
        Hooks.SelectionChanged(nullptr);
}

void TEditorModel::AddToSelection(TTemplCustomObject* Obj)
{
    // Only an object of the engine's list can be selected: a pointer from elsewhere (a clone, an
    // object already freed) would be moved and drawn as if it were on the page.
    if (!Obj || IndexOf(Obj) < 0)
        return;
    DrawSelectionHandles();
    // An object must not be listed twice: its handles would be inverted twice and vanish, and a
    // move would shift it by double the distance. If it is already selected, the two drawings
    // around this line cancel out.
    if (!FSelection.contains(Obj))
        FSelection << Obj;
    DrawSelectionHandles();
    if (Hooks.SelectionChanged)
        Hooks.SelectionChanged(Obj);
}

void TEditorModel::RemoveFromSelection(int Index)
{
    if (Index < 0 || Index >= FSelection.size())
        return;
    DrawSelectionHandles();
    FSelection.removeAt(Index);
    DrawSelectionHandles();
    // The hook receives null even when other objects remain selected, because none was added.
    if (Hooks.SelectionChanged)
        Hooks.SelectionChanged(nullptr);
}

// Must run while the objects are still alive, since erasing the handles asks each selected object
// for its bounds. Ending the drag keeps a later move or release from acting on pointers that are
// gone.
void TEditorModel::ForgetObjects()
{
    ClearSelection();
    FHoverObject = nullptr;
    FPressedObject = nullptr;
    FFramePart = fpNone;
    FDragging = false;
}

// The selection hook fires twice, first with null and then with Obj. If Obj is not in the engine's
// list, the selection ends up empty.
void TEditorModel::SelectOnly(TTemplCustomObject* Obj)
{
    ClearSelection();
    AddToSelection(Obj);
}

bool TEditorModel::SelectNext(bool Forward)
{
    const QList<TTemplCustomObject*> page = PageObjects();
    if (page.isEmpty())
        return false;
    const int n = int(page.size());
    // A last selected object that is not on this page also gives -1, so the walk starts at the
    // first object, or at the last one when going backwards.
    const int at = FSelection.isEmpty() ? -1 : int(page.indexOf(FSelection.last()));
    int next;
    if (at < 0)
        next = Forward ? 0 : n - 1;
    else
        next = Forward ? (at + 1) % n : (at - 1 + n) % n;
    SelectOnly(page[next]);
    return true;
}

void TEditorModel::SelectAll()
{
    DrawSelectionHandles();
    FSelection = PageObjects();
    DrawSelectionHandles();
    // value(0) yields null for an empty page, where first() would not be allowed.
    if (Hooks.SelectionChanged)
        Hooks.SelectionChanged(FSelection.value(0));
}

// ---- the mouse ----

int TEditorModel::HitTestFrames(const QPoint& Px)
{
    FHoverObject = nullptr;
    const QList<TTemplCustomObject*> page = PageObjects();
    const QPoint at = ImagePointToMm(Px);
    for (qsizetype i = page.size() - 1; i >= 0; --i) {
        // Any part other than fpNone counts as a hit. Whether the object is selected is not asked,
        // so the frame of an unselected object can be caught as well.
        if (const int part = page[i]->HitTestFrame(at, ScreenRectOf(page[i]))) {
            FHoverObject = page[i];
            return part;
        }
    }
    return fpNone;
}

bool TEditorModel::FindObjectAtPress()
{
    // At the press both drag points are equal, so this is the pressed spot itself, converted to
    // page millimetres for comparison with the objects' bounds.
    const TRect press = FTemplate.UnzoomRect(GetDragRect(true));
    FPressedObject = nullptr;
    // The object whose frame was hit goes first, even if another one lies above it, because
    // FFramePart was found on that object. FHoverObject is dereferenced here, so it must be
    // cleared before its object is freed.
    if (OnCurrentPage(FHoverObject) && FHoverObject->IntersectsRect(FHoverObject->GetBounds(), press)) {
        FPressedObject = FHoverObject;
        return true;
    }
    const QList<TTemplCustomObject*> page = PageObjects();
    for (qsizetype i = page.size() - 1; i >= 0; --i)
        if (page[i]->IntersectsRect(page[i]->GetBounds(), press)) {
            FPressedObject = page[i];
            return true;
        }
    return false;
}

void TEditorModel::MousePress(const QPoint& Px, Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers)
{
    FDragMoved = false;
    if (Button != Qt::LeftButton) {
        FNewClass.clear(); // a pending object tool places nothing
        return;
    }
    // The frame part under the press, as the hover left it.
    if (FMouseMode == emSelect)
        FFramePart = HitTestFrames(Px);
    // Both points must be set before FindObjectAtPress, which reads the press position from them.
    FDragStart = FDragCurrent = Px;
    FDragging = true;
    switch (FMouseMode) {
    case emCreate:
        ClearSelection();
        break;
    case emPanCanvas:
    case emMapPan:
    case emMapZoomIn:
    case emMapZoomOut:
        // The hand and map tools leave the selection alone and draw no outline; a map tool needs
        // the selected map at the release.
        return;
    default:
        if (!FindObjectAtPress()) {
            ClearSelection();
            FMouseMode = emSelect;
        } else if (Modifiers & Qt::ShiftModifier) {
            FMouseMode = emToggle;
        } else if (Modifiers & Qt::AltModifier) {
            FMouseMode = emCycle;
        } else {
            // Pressing an object that is already selected keeps the whole selection, so a group
            // can be dragged by any member. Otherwise the pressed object replaces it: after
            // ClearSelection the toggle can only add.
            if (!FSelection.contains(FPressedObject)) {
                ClearSelection();
                ToggleSelection();
            }
            FMouseMode = emDragObjects;
        }
        break;
    }
    // First drawing of the outline. Each move erases and redraws it, and the release erases it for
    // good.
    DrawDragFeedback();
}

void TEditorModel::MouseMove(const QPoint& Px)
{
    if (FDragging) {
        switch (FMouseMode) {
        case emPanCanvas:
            FDragCurrent = Px;
            break;
        case emMapPan:
        case emMapZoomIn:
        case emMapZoomOut:
            FDragCurrent = Px;
            break;
        default:
            // The order matters: the old outline is erased with the old FDragCurrent, and only
            // then may the point change.
            DrawDragFeedback();
            FDragCurrent = Px;
            DrawDragFeedback();
            // Tells a drag from a plain click when CreateObjectFromDrag runs.
            FDragMoved = true;
            break;
        }
        return;
    }
    if (FMouseMode == emSelect)
        FFramePart = HitTestFrames(Px);
    else if (FMouseMode == emCreate)
        FFramePart = fpNone;
}

void TEditorModel::MouseRelease(const QPoint& Px)
{
    if (FDragging) {
        FDragging = false;
        switch (FMouseMode) {
        case emPanCanvas:
            break;
        case emMapPan:
        case emMapZoomIn:
        case emMapZoomOut:
            // The map tools act only if a map is the sole selected object and the button is
            // released over it; elsewhere the release does nothing. Their mode is kept, so the
            // tool can be used again at once.
            if (auto* map = dynamic_cast<TTemplMap*>(SelectedMap()); map && PointInMapObject(Px)) {
                FDragCurrent = Px;
                if (FMouseMode == emMapPan)
                    map->PanBy(FDragCurrent.x() - FDragStart.x(), FDragCurrent.y() - FDragStart.y());
                else if (FMouseMode == emMapZoomIn)
                    map->ZoomIn();
                else
                    map->ZoomOut();
                if (Hooks.MapChanged)
                    Hooks.MapChanged(map);
            }
            break;
        default:
            // Erases the last outline, so it must come before FDragCurrent, the mode or the
            // selection changes.
            DrawDragFeedback();
            FDragCurrent = Px;
            switch (FMouseMode) {
            case emSelect:
                SelectInRect();
                break;
            case emDragObjects:
                ApplyDrag();
                break;
            case emToggle:
                ToggleSelection();
                break;
            case emCreate:
                CreateObjectFromDrag();
                break;
            case emCycle:
                CycleSelection();
                break;
            default:
                break;
            }
            // The selection tool again: an object tool places one object.
            FMouseMode = emSelect;
            FNewClass.clear();
            if (Hooks.ToolDone)
                Hooks.ToolDone();
            break;
        }
    }
    FDragMoved = false;
}

void TEditorModel::SelectInRect()
{
    const TRect r = FTemplate.UnzoomRect(GetDragRect(true));
    DrawSelectionHandles();
    // Adds to the selection; for a rubber band that one is empty, since a press on free ground
    // cleared it. The contains check keeps objects from being listed twice.
    for (TTemplCustomObject* o : PageObjects())
        if (o->IntersectsRect(o->GetBounds(), r) && !FSelection.contains(o))
            FSelection << o;
    DrawSelectionHandles();
    if (Hooks.SelectionChanged)
        Hooks.SelectionChanged(FSelection.value(0));
}

bool TEditorModel::ApplyDrag()
{
    if (FMouseLocked || FSelection.isEmpty())
        return false;
    // The distance is converted, not the two end points, so both are not rounded separately. A
    // result of zero on both axes leaves early, before any redraw or undo entry.
    const int dx = PxToMmX(FTemplate.UnzoomValue(FDragCurrent.x() - FDragStart.x()));
    const int dy = PxToMmY(FTemplate.UnzoomValue(FDragCurrent.y() - FDragStart.y()));
    if (dx == 0 && dy == 0)
        return false;
    if (FFramePart != fpNone) {
        // All selected objects are resized by the same part and distance, not just the one whose
        // frame was caught.
        for (TTemplCustomObject* o : FSelection)
            o->ResizeBy(FFramePart, dx, dy);
        const QList<TTemplCustomObject*> changed = FSelection;
        Refresh(&changed);
    } else {
        for (TTemplCustomObject* o : FSelection)
            o->MoveBy(dx, dy);
        Refresh(nullptr);
    }
    editDone();
    return true;
}

void TEditorModel::ToggleSelection()
{
    if (!FPressedObject)
        return;
    DrawSelectionHandles();
    if (FSelection.contains(FPressedObject))
        FSelection.removeOne(FPressedObject);
    else
        FSelection << FPressedObject;
    DrawSelectionHandles();
    // Passes the object if it has just been selected and null if it has just been removed.
    if (Hooks.SelectionChanged)
        Hooks.SelectionChanged(FSelection.contains(FPressedObject) ? FPressedObject : nullptr);
}

void TEditorModel::CycleSelection()
{
    const TRect r = FTemplate.UnzoomRect(GetDragRect(true));
    QList<TTemplCustomObject*> under;
    for (TTemplCustomObject* o : PageObjects())
        if (o->IntersectsRect(o->GetBounds(), r))
            under << o;
    if (under.isEmpty())
        return;
    // Finds the highest selected object under the pointer and hands its place to the next one,
    // wrapping at the end. With A, B and C under the pointer and B selected, B is removed and C
    // added; from C it goes on to A. A single selected object is just deselected, and selected
    // objects elsewhere stay as they are.
    qsizetype last = -1;
    for (qsizetype i = 0; i < under.size(); ++i)
        if (FSelection.contains(under[i]))
            last = i;
    DrawSelectionHandles();
    TTemplCustomObject* added = nullptr;
    if (last < 0) {
        added = under.first();
        FSelection << added;
    } else {
        FSelection.removeOne(under[last]);
        if (under.size() > 1) {
            added = under[(last + 1) % under.size()];
            if (!FSelection.contains(added))
                FSelection << added;
        }
    }
    DrawSelectionHandles();
    if (Hooks.SelectionChanged)
        Hooks.SelectionChanged(added);
}

bool TEditorModel::CreateObjectFromDrag()
{
    if (FNewClass.isEmpty())
        return false;
    // Left unnormalised so that the engine sees where the drag began. The last argument below is
    // true for a click without movement.
    const TRect r = FTemplate.UnzoomRect(GetDragRect(false));
    if (!FTemplate.CreateObject(FNewClass, r, !FDragMoved)) {
        ShowWarning(LastMessage);
        return false;
    }
    // Relies on CreateObject appending the new object at the end of the list.
    TTemplCustomObject* created = FTemplate.FObjects.back().get();
    created->SetPage(FTemplate.CurrentPage());
    AddToSelection(created);
    const QList<TTemplCustomObject*> changed = FSelection;
    Refresh(&changed);
    if (Hooks.ObjectsChanged)
        Hooks.ObjectsChanged();
    // Comes last, so that the undo entry holds the object with its page already set.
    editDone();
    return true;
}

TTemplCustomObject* TEditorModel::SelectedMap() const
{
    if (FSelection.size() != 1)
        return nullptr;
    return dynamic_cast<TTemplMap*>(FSelection.first());
}

bool TEditorModel::PointInMapObject(const QPoint& Px) const
{
    TTemplCustomObject* map = SelectedMap();
    if (!map)
        return false;
    const QPoint at = ImagePointToMm(Px);
    const TRect r = ScreenRectOf(map);
    // Left and top belong to the map, right and bottom do not: with Left = 10 and Right = 20, x
    // from 10 to 19 is inside.
    return at.x() >= r.Left && at.x() < r.Right && at.y() >= r.Top && at.y() < r.Bottom;
}

// ---- edits ----

bool TEditorModel::MoveSelection(int DX, int DY)
{
    if (FSelection.isEmpty())
        return false;
    // FMouseLocked is not consulted, so the lock stops mouse drags but not this move.
    for (TTemplCustomObject* o : FSelection)
        o->MoveBy(DX, DY);
    Refresh(nullptr);
    editDone();
    return true;
}

bool TEditorModel::MoveObjectInList(int NewIndex, int CurIndex)
{
    const int n = int(FTemplate.FObjects.size());
    if (NewIndex < 0 || NewIndex >= n || CurIndex < 0 || CurIndex >= n || NewIndex == CurIndex)
        return false;
    // NewIndex is the position in the finished list: moving index 0 to 2 in A, B, C, D first
    // leaves B, C, D and then gives B, C, A, D. After the removal n - 1 is the end of the list, so
    // it is still a valid place to insert. Only the owning pointers move, so the selection stays
    // valid.
    TTemplObjectPtr moved = std::move(FTemplate.FObjects[CurIndex]);
    FTemplate.FObjects.erase(FTemplate.FObjects.begin() + CurIndex);
    FTemplate.FObjects.insert(FTemplate.FObjects.begin() + NewIndex, std::move(moved));
    Refresh(nullptr);
    if (Hooks.ObjectsChanged)
        Hooks.ObjectsChanged();
    editDone();
    return true;
}

// ---- the picture ----

void TEditorModel::Refresh(const QList<TTemplCustomObject*>* Changed)
{
    FTemplate.Redraw(Changed);
    if (Hooks.SaveScrollPosition)
        Hooks.SaveScrollPosition();
    FTemplate.ShowPreview();
    if (Hooks.RestoreScrollPosition)
        Hooks.RestoreScrollPosition();
    // Drawn once, on a picture that has no handles yet. This is why the edits above change bounds
    // without erasing the old handles first.
    DrawSelectionHandles();
}

void TEditorModel::DrawSelectionHandles()
{
    if (FSelection.isEmpty() || FTemplate.FPreviewBitmap.isNull())
        return;
    DrawNotXor(FTemplate.FPreviewBitmap, [this](QPainter& P) {
        for (TTemplCustomObject* o : FSelection) {
            TRect px = FTemplate.MmRectToPx(o->GetBounds());
            // The frame is widened by one pixel on each side before zooming, so the handles sit
            // around the object.
            px = FTemplate.ZoomRect(TRect{px.Left - 1, px.Top - 1, px.Right + 1, px.Bottom + 1});
            const int l = px.Left, t = px.Top, r = px.Right, b = px.Bottom;
            const int mx = l + (r - l) / 2, my = t + (b - t) / 2;
            // Corners first, clockwise from the top left, then the middles of the sides, each as
            // left, top, right, bottom with the far edges excluded. With l = 100 a left box covers
            // 99 to 104, with r = 200 a right one 196 to 200. On tiny objects the boxes overlap
            // and cancel there, but a repeated drawing still restores the picture.
            const int boxes[8][4] = {{l - 1, t - 1, l + 5, t + 5}, {r - 4, t - 1, r + 1, t + 5},
                                     {r - 4, b - 4, r + 1, b + 1}, {l - 1, b - 4, l + 5, b + 1},
                                     {mx, t - 1, mx + 5, t + 5},   {r - 4, my, r + 1, my + 5},
                                     {mx, b - 4, mx + 5, b + 1},   {l - 1, my, l + 5, my + 5}};
            for (const auto& box : boxes)
                P.fillRect(QRect(box[0], box[1], box[2] - box[0], box[3] - box[1]), Qt::black);
        }
    });
    imageChanged();
}

void TEditorModel::DrawDragFeedback()
{
    if (FTemplate.FPreviewBitmap.isNull())
        return;
    DrawNotXor(FTemplate.FPreviewBitmap, [this](QPainter& P) {
        P.setBrush(Qt::NoBrush);
        if (!FNewClass.isEmpty()) {
            P.setPen(blackPen(Qt::SolidLine));
            if (FNewClass == QLatin1String("TPoint"))
                P.drawEllipse(pointsRect(FDragStart, FDragCurrent));
            else if (FNewClass == QLatin1String("TLine"))
                P.drawLine(FDragStart, FDragCurrent);
            else
                P.drawRect(pointsRect(FDragStart, FDragCurrent));
            return;
        }
        P.setPen(blackPen(Qt::DotLine));
        if (FMouseMode == emDragObjects) {
            // Measured in image pixels to match ImageRectOf, so the outline follows the pointer
            // smoothly while ApplyDrag later rounds to whole millimetres.
            const int dx = FDragCurrent.x() - FDragStart.x(), dy = FDragCurrent.y() - FDragStart.y();
            for (TTemplCustomObject* o : FSelection)
                P.drawRect(outlineRect(dragRect(ImageRectOf(o), FFramePart, dx, dy)));
            return;
        }
        P.drawRect(pointsRect(FDragStart, FDragCurrent));
    });
    imageChanged();
}

void TEditorModel::imageChanged()
{
    // The label shows its own pixmap, so changes to the bitmap become visible only after this
    // copy.
    if (FTemplate.FPreviewImage)
        FTemplate.FPreviewImage->setPixmap(QPixmap::fromImage(FTemplate.FPreviewBitmap));
}

void TEditorModel::editDone()
{
    if (Hooks.EditDone)
        Hooks.EditDone();
}
