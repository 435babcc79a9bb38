// The map window's reactions outside object drawing: the main window's tool and style broadcasts,
// the view's selection, view-change and user-layer events, scroll bars and arrow keys, the Tab
// walk through overlapping objects, and the label and theme-legend hit tests of a double click.
#include "app/mapwindow/TFormMainMap.h"
#include "app/commands/WindowMessages.h"
#include "core/settings/MapGlobal.h"
#include "core/layers/MapViewRoutines.h"
#include "core/layers/MapXLayer.h"
#include "core/base/Messages.h"
#include "core/layers/NoLayer.h"
#include "app/mapwindow/RasterLayer.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/view/Labels.h"
#include "engine/view/MapView.h"

#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <exception>

namespace {

// Scroll codes of the pan routine.
constexpr int ScrollLineBack = 0, ScrollLineOn = 1, ScrollPageBack = 2, ScrollPageOn = 3, ScrollThumbPos = 4,
              ScrollThumbTrack = 5, ScrollToStart = 6, ScrollToEnd = 7, ScrollEnd = 8;

int ScrollCodeOf(int Action)
{
    switch (Action) {
    case QAbstractSlider::SliderSingleStepSub:
        return ScrollLineBack;
    case QAbstractSlider::SliderSingleStepAdd:
        return ScrollLineOn;
    case QAbstractSlider::SliderPageStepSub:
        return ScrollPageBack;
    case QAbstractSlider::SliderPageStepAdd:
        return ScrollPageOn;
    case QAbstractSlider::SliderMove:
        return ScrollThumbTrack;
    case QAbstractSlider::SliderToMinimum:
        return ScrollToStart;
    case QAbstractSlider::SliderToMaximum:
        return ScrollToEnd;
    default:
        return -1;
    }
}

// The window's application-wide event hook, and the scroll bars' release watch: a release on a bar
// ends its scrolling (the end-of-scroll code).
class ApplicationEventsHook : public QObject {
public:
    explicit ApplicationEventsHook(TFormMainMap* Window)
        : QObject(Window), Window_(Window), Hor_(Window->ScrollBarHor), Ver_(Window->ScrollBarVer)
    {
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::KeyPress)
            return Window_->ApplicationEvents1Message(Watched, Event);
        if (Event->type() != QEvent::MouseButtonRelease || !Watched || (Watched != Hor_ && Watched != Ver_))
            return false;
        auto* bar = static_cast<QScrollBar*>(Watched);
        const bool hor = Watched == Hor_;
        auto scroll = [&](int Code) {
            int pos = bar->sliderPosition();
            if (hor)
                Window_->ScrollBarHorScroll(Code, pos);
            else
                Window_->ScrollBarVerScroll(Code, pos);
            const QSignalBlocker block(bar);
            bar->setValue(pos);
        };
        if (bar->isSliderDown())
            scroll(ScrollThumbPos);
        scroll(ScrollEnd);
        return false;
    }

private:
    TFormMainMap* Window_;
    QPointer<QScrollBar> Hor_, Ver_;
};

bool IsSelectTool(int Tool)
{
    return Tool >= 1007 && Tool <= 1010;
}
} // namespace

engine::Label* TFormMainMap::THitLabel::Get() const
{
    const std::shared_ptr<engine::Layer> layer = Layer.lock();
    if (!layer || Index < 1)
        return nullptr;
    engine::Labels& labels = engine::Labels::Of(*layer);
    return Index <= labels.Count() ? &labels.Item(Index) : nullptr;
}

void TFormMainMap::ConnectWindowEvents()
{
    connect(Map1, &engine::MapView::SelectionChanged, this,
            [this](engine::Layer*) { Map1SelectionChanged(); });
    connect(Map1, &engine::MapView::MapViewChanged, this, &TFormMainMap::Map1MapViewChanged);
    connect(Map1, &engine::MapView::DrawUserLayer, this, &TFormMainMap::Map1DrawUserLayer);

    auto hook = [this](QScrollBar* Bar, bool Horizontal) {
        connect(Bar, &QAbstractSlider::actionTriggered, this, [this, Bar, Horizontal](int Action) {
            const int code = ScrollCodeOf(Action);
            if (code < 0)
                return;
            int pos = Bar->sliderPosition();
            if (Horizontal)
                ScrollBarHorScroll(code, pos);
            else
                ScrollBarVerScroll(code, pos);
            Bar->setSliderPosition(pos);
        });
    };
    hook(ScrollBarHor, true);
    hook(ScrollBarVer, false);

    if (QAction* drill = Action(QStringLiteral("ACT_SELECT_DRILL")))
        connect(drill, &QAction::triggered, this, &TFormMainMap::ACT_SELECT_DRILLExecute);

    auto* events = new ApplicationEventsHook(this);
    events->setObjectName(QStringLiteral("ApplicationEvents1"));
    ApplicationEvents1 = events;
    ScrollBarHor->installEventFilter(events);
    ScrollBarVer->installEventFilter(events);
    if (qApp)
        qApp->installEventFilter(events);
}

// ---- Broadcasts of the main window ----

void TFormMainMap::ApplyCurrentTool()
{
    // The view shows the new tool's cursor at once; no synthetic mouse move is needed for that.
    Map1->SetCurrentTool(CurrentMapTool);
    // The object under construction is dropped (object event 4, cancel).
    const bool changing = FToolChanging;
    FToolChanging = true;
    SendWindowMessage(this, WM_MAP_OBJECT_EVENT, MessageParam(this), 4);
    FToolChanging = changing;
    SyncEditableWithTool();
}

void TFormMainMap::ApplyDefaultStyle()
{
    Map().SetDefaultStyle(CurrentStyle);
}

void TFormMainMap::SyncEditableWithTool()
{
    if (IsNoLayer(FEditLayerName))
        return;
    TMapXLayer* rec = FindRecord(FEditLayerName);
    if (!rec || !rec->Layer)
        return;
    const bool wanted = IsSelectTool(CurrentMapTool);
    if (rec->Layer->Editable() == wanted)
        return;
    engine::Map& map = Map();
    const bool redraw = map.AutoRedraw();
    map.SetAutoRedraw(false);
    map.Refresh();
    rec->Layer->SetEditable(wanted);
    map.SetAutoRedraw(redraw);
}

void TFormMainMap::SavePreviousView()
{
    engine::Map& map = Map();
    FPrevZoom = map.Zoom();
    FPrevCenterX = map.CenterX();
    FPrevCenterY = map.CenterY();
}

// ---- Events of the view ----

void TFormMainMap::Map1SelectionChanged()
{
    if (FBusy)
        return;
    UpdateSelectionInfo(false);
    if (!FWaitSelection)
        return;
    // The second step may open a dialog: a button still held on the view is released first, so
    // that no drag of the view stays open behind it.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton) {
        const QPointF at = Map1->mapFromGlobal(QCursor::pos());
        QMouseEvent release(QEvent::MouseButtonRelease, at, Map1->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, QGuiApplication::keyboardModifiers());
        QCoreApplication::sendEvent(Map1, &release);
    }
    TimerSelectionWaiting->start();
}

void TFormMainMap::Map1MapViewChanged()
{
    if (FBusy)
        return;
    UpdateScrollBars();
    if (FReportViewChange && FMainForm)
        SendToMain(WM_MAP_VIEW_CHANGED, 0);
    if (FRasterLayer)
        FRasterLayer->Redraw();
}

void TFormMainMap::Map1DrawUserLayer(engine::Layer* Layer, QPainter* Painter, const QRectF& /*Rect*/)
{
    if (FBusy || !FRasterLayer || !Layer || !Painter)
        return;
    // The view asks once per user-drawn layer: each paints its own raster, in its own place.
    FRasterLayer->PaintLayer(*Layer, *Painter);
}

void TFormMainMap::UpdateScrollBars()
{
    if (FScrolling)
        return;
    // Between scrolls both thumbs rest in the middle, where the pan routine measures from.
    for (QScrollBar* bar : {ScrollBarHor, ScrollBarVer}) {
        if (!bar)
            continue;
        const QSignalBlocker block(bar);
        bar->setValue((bar->minimum() + bar->maximum()) / 2);
    }
}

// ---- Scroll bars and arrow keys ----

void TFormMainMap::ScrollBarHorScroll(int Code, int& ScrollPos)
{
    ScrollByBar(ScrollBarHor, nullptr, Code, ScrollPos);
}

void TFormMainMap::ScrollBarVerScroll(int Code, int& ScrollPos)
{
    ScrollByBar(nullptr, ScrollBarVer, Code, ScrollPos);
}

void TFormMainMap::ScrollByBar(QScrollBar* HorBar, QScrollBar* VerBar, int Code, int& ScrollPos)
{
    if (FBusy)
        return;
    FScrolling = Code != ScrollEnd;
    if (Code != ScrollEnd)
        SavePreviousView();
    TScrollBarState horz, vert;
    if (HorBar)
        horz = {HorBar->value(), HorBar->maximum()};
    if (VerBar)
        vert = {VerBar->value(), VerBar->maximum()};
    ScrollMapByScrollBar(Map(), HorBar ? &horz : nullptr, VerBar ? &vert : nullptr, Code, ScrollPos);
}

bool TFormMainMap::ScrollByKey(int Key)
{
    int direction = 0;
    switch (Key) {
    case 37:
        direction = 2;
        break;
    case 38:
        direction = 6;
        break;
    case 39:
        direction = 3;
        break;
    case 40:
        direction = 7;
        break;
    default:
        return false;
    }
    ScrollMapByKey(Map(), direction);
    return true;
}

bool TFormMainMap::IsActiveForm() const
{
    // The form that holds the focused control; without a focus, the active MDI child.
    if (QWidget* focus = QApplication::focusWidget())
        return (focus == this || isAncestorOf(focus)) && focus->isActiveWindow();
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return frame->mdiArea() && frame->mdiArea()->activeSubWindow() == frame && frame->isActiveWindow();
    return isActiveWindow();
}

bool TFormMainMap::ApplicationEvents1Message(QObject* /*Receiver*/, QEvent* Event)
{
    if (Event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(Event);
    if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    int vk = 0;
    switch (key->key()) {
    case Qt::Key_Left:
        vk = 37;
        break;
    case Qt::Key_Up:
        vk = 38;
        break;
    case Qt::Key_Right:
        vk = 39;
        break;
    case Qt::Key_Down:
        vk = 40;
        break;
    default:
        return false;
    }
    if (!isVisible() || !IsActiveForm())
        return false;
    return ScrollByKey(vk);
}

// ---- Tab: the next object under the cursor ----

void TFormMainMap::ACT_SELECT_DRILLExecute()
{
    engine::Map& map = Map();
    const engine::Point point(FCursorX, FCursorY);
    try {
        bool takeNext = FSelectionLayerName == NoLayerName;
        bool seen = false;
        bool foundAny = false;
        auto selectOnly = [&](engine::Layer& Layer, const engine::Feature& Feature) {
            map.Layers().ClearSelection();
            Layer.Selection().Replace(Feature);
        };
        for (int pass = 0; pass < 2; ++pass) {
            // The layers may change under a selection handler: walk a copy of the list.
            QList<std::shared_ptr<engine::Layer>> layers;
            for (const auto& layer : map.Layers())
                layers << layer;
            for (const auto& layer : layers) {
                if (!IsSelectableVisibleLayer(FindRecord(layer->Name())))
                    continue;
                const engine::Features found = layer->SearchAtPoint(point, -2);
                if (found.Count() == 0)
                    continue;
                foundAny = true;
                if (takeNext) {
                    selectOnly(*layer, found.Item(1));
                    return;
                }
                engine::Features current = layer->Selection().Clone();
                if (current.Count() == 0)
                    continue;
                seen = true;
                for (int i = 1; i <= found.Count(); ++i) {
                    const int before = current.Count();
                    current.Add(found.Item(i));
                    if (current.Count() == before) {
                        takeNext = true; // this one is selected: the next one is wanted
                    } else if (takeNext) {
                        selectOnly(*layer, found.Item(i));
                        return;
                    }
                }
            }
            // After the last layer the walk starts again at the first object found. It does so
            // also when the selection lies in layers with nothing under the cursor.
            takeNext = true;
            if (!seen && !foundAny)
                break;
        }
        if (!foundAny)
            map.Layers().ClearSelection();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("MapX \"Выделение объекта\""), QString::fromUtf8(e.what()));
    }
}

// ---- Double click and Delete with the select tool: labels and theme legends ----

void TFormMainMap::FindSelectedLabel(bool& Handled)
{
    FHitLabel = THitLabel();
    for (const auto& layer : Map().Layers()) {
        if (!LayerFitsKind(FindRecord(layer->Name()), 8))
            continue;
        engine::Labels& labels = engine::Labels::Of(*layer);
        for (int i = 1; i <= labels.Count(); ++i) {
            if (!labels.Item(i).Selected())
                continue;
            FHitLabel.Layer = layer;
            FHitLabel.Index = i;
            TimerLabelDlg->start();
            Handled = true;
            return;
        }
    }
}

void TFormMainMap::HitThemeLegend(bool& Handled)
{
    FThemeLayerIndex = 0;
    FThemeIndex = 0;
    for (const auto& layer : Map().Layers()) {
        if (!LayerFitsKind(FindRecord(layer->Name()), 8))
            continue;
        ++FThemeLayerIndex;
        FThemeIndex = 0;
        for (engine::Dataset* dataset : layer->Datasets()) {
            engine::Themes& themes = dataset->Themes();
            for (int i = 1; i <= themes.Count(); ++i) {
                ++FThemeIndex;
                if (themes.Item(i).Legend().Contains(FClickX, FClickY)) {
                    Handled = true;
                    TimerThemeDlg->start();
                    return;
                }
            }
        }
    }
}

void TFormMainMap::ClearLabelSelection()
{
    bool changed = false;
    for (const auto& layer : Map().Layers()) {
        if (!LayerFitsKind(FindRecord(layer->Name()), 8))
            continue;
        engine::Labels& labels = engine::Labels::Of(*layer);
        for (int i = 1; i <= labels.Count(); ++i) {
            engine::Label& label = labels.Item(i);
            if (!label.Selected())
                continue;
            label.SetSelected(false);
            label.SetEditing(false);
            changed = true;
        }
    }
    if (changed)
        Map().Refresh();
}
