// The update bracket of a map window, its redraw switches, the show-only sets of the report
// drawings, view synchronisation and the long-operation progress.
#include "app/dialogs/MainProgress.h"
#include "app/mapwindow/MainWindowLink.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"
#include "core/layers/LayerLookup.h"
#include "core/tables/SharedTable.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/coords/Units.h"
#include "engine/storage/OpenTable.h"
#include "engine/storage/TableStorage.h"
#include "engine/view/MapView.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <exception>

void TFormMainMap::BeginUpdate()
{
    if (!CursorSet_) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        CursorSet_ = true;
    }
    Map().SetAutoRedraw(false);
    Map().SetRedrawInterval(5000);
    FBusy = true;
    MessageTextArg.clear();
    SendToMain(WM_MAIN_WATCH_TABLES, 0);
}

namespace {

// Whether reading a layer's table again would change nothing (see TableStorage::MatchesFiles).
bool MatchesFiles(const engine::Layer* Layer)
{
    const std::shared_ptr<engine::OpenTable> table = Layer ? Layer->Table() : nullptr;
    return table && table->Storage && !Layer->RasterSource() && table->Storage->MatchesFiles();
}

} // namespace

bool TFormMainMap::reloadChangedWorkCopy(TMapXLayer& Rec, bool Force)
{
    const SharedTable::WorkCopyFingerprints work = SharedTable::WorkCopyFingerprintsOf(Rec.WorkFile);
    const bool datChanged = work.Dat != Rec.WorkDatAge;
    // An attribute edit rewrites only the ".dat"; it is a change like any other, or the
    // window would close the table without asking to save it.
    if (work.Map == Rec.WorkMapAge && !datChanged && !Force)
        return false;
    // The layer is read again for a ".dat" change as well: labels and themes show the data. A
    // table whose files hold just what this program wrote into it last (and keeps) is not, even
    // when forced: the read would give the same rows, at a cost that grows with the table (what
    // is built on the rows is made anew all the same).
    const auto refresh = [Force](engine::Layer& Layer) {
        if (!MatchesFiles(&Layer))
            Layer.Refresh();
        else if (Force)
            Layer.RefreshKeepingRows();
    };
    if (Rec.Layer)
        refresh(*Rec.Layer);
    Rec.WorkMapAge = work.Map;
    Rec.Modified = true;
    if (datChanged || Force) {
        // The dataset of the layer's own table was read again with the layer just above.
        engine::Dataset* dataset = Rec.GetDataset();
        engine::Layer* own = dataset ? dataset->Layer() : nullptr;
        if (dataset && own && own != Rec.Layer.get())
            refresh(*own);
        else if (dataset && !own)
            dataset->Refresh(); // tells that the layer is gone
        Rec.WorkDatAge = work.Dat;
        SendToMain(WM_TABLE_DATA_CHANGED, static_cast<qintptr>(MessageParam(&Rec)));
    }
    if (Force) {
        Rec.SaveFileAges();
        Rec.ForceReload = false;
    }
    SendToMain(WM_TABLE_STATE_CHANGED, static_cast<qintptr>(MessageParam(&Rec)));
    return true;
}

void TFormMainMap::refreshChangedWorkCopies()
{
    engine::Map& map = Map();
    for (int i = 1; i <= map.Layers().Count(); ++i) {
        TMapXLayer* rec = FindLayerByName(FLayers, map.Layers().Item(i).Name());
        if (rec && LayerFitsKind(rec, 9) && !rec->WorkFile.isEmpty())
            reloadChangedWorkCopy(*rec, rec->ForceReload);
    }
}

void TFormMainMap::EndUpdate()
{
    // A failed refresh must not leave the window busy or the main window's watch stopped: the
    // bracket is ended first and the failure passed on afterwards.
    std::exception_ptr failure;
    try {
        refreshChangedWorkCopies();
    } catch (...) {
        failure = std::current_exception();
    }
    engine::Map& map = Map();
    if (FLockedScale != -1 && map.PaperWidth() > 0)
        FLockedScale = map.Zoom() / map.PaperWidth();
    FBusy = false;
    map.Refresh();
    map.SetRedrawInterval(50);
    map.SetAutoRedraw(true);
    if (CursorSet_) {
        QGuiApplication::restoreOverrideCursor();
        CursorSet_ = false;
    }
    MessageTextArg.clear();
    SendToMain(WM_MAIN_WATCH_TABLES, 1);
    if (failure)
        std::rethrow_exception(failure);
}

TMapUpdateGuard::TMapUpdateGuard(TFormMainMap& Window) : Window_(Window)
{
    Window_.BeginUpdate();
}

void TMapUpdateGuard::Finish()
{
    if (Done_)
        return;
    Done_ = true;
    Window_.EndUpdate();
}

TMapUpdateGuard::~TMapUpdateGuard()
{
    if (Done_)
        return;
    Done_ = true;
    try {
        Window_.EndUpdate();
    } catch (const std::exception& e) {
        LastMessage = QString::fromUtf8(e.what());
    } catch (...) {
        LastMessage = QStringLiteral("Ошибка обновления слоев карты.");
    }
}

// ---- Redraw switches ----

void TFormMainMap::SuspendRedraw()
{
    if (!CursorSet_) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        CursorSet_ = true;
    }
    Map().SetAutoRedraw(false);
    FBusy = true;
}

void TFormMainMap::ResumeRedraw()
{
    FBusy = false;
    Map().Refresh();
    Map().SetAutoRedraw(true);
    if (CursorSet_) {
        QGuiApplication::restoreOverrideCursor();
        CursorSet_ = false;
    }
}

void TFormMainMap::RefreshDetached()
{
    // The drawing for a report must not be announced as a view change.
    const bool wasBlocked = Map1->IsEventBlocked(engine::MapView::Event::MapViewChanged);
    Map1->SetEventBlocked(engine::MapView::Event::MapViewChanged, true);
    FBusy = false;
    try {
        Map().Refresh();
        Map1->RenderNow();
    } catch (...) {
        Map1->SetEventBlocked(engine::MapView::Event::MapViewChanged, wasBlocked);
        throw;
    }
    Map1->SetEventBlocked(engine::MapView::Event::MapViewChanged, wasBlocked);
}

// ---- Visibility sets ----

void TFormMainMap::SaveLayerVisibility()
{
    FSavedVisibility.clear();
    for (const auto& layer : Map().Layers())
        if (FindLayerByName(FLayers, layer->Name()))
            FSavedVisibility << layer->Visible();
}

namespace {
// Applies Keep to each listed layer in map order: kept layers take their saved entry (or stay as
// they are when the list of layers grew since it was saved), the others are hidden.
template <typename Pred>
void ShowOnly(engine::Map& Map, const TMapXLayerList& Layers, const QList<bool>& Saved, Pred Keep)
{
    int n = 0;
    for (const auto& layer : Map.Layers()) {
        TMapXLayer* rec = FindLayerByName(Layers, layer->Name());
        if (!rec)
            continue;
        const int index = n++;
        if (!Keep(*rec, *layer))
            layer->SetVisible(false);
        else if (index < Saved.size())
            layer->SetVisible(Saved.at(index));
    }
}
} // namespace

void TFormMainMap::ShowOnlyPlainRasters()
{
    // No raster objects are drawn by this window, so every raster layer is a plain one.
    ShowOnly(Map(), FLayers, FSavedVisibility,
             [](const TMapXLayer& Rec, const engine::Layer&) { return Rec.LayerType == 2; });
}

void TFormMainMap::ShowOnlyContainerRasters()
{
    ShowOnly(Map(), FLayers, FSavedVisibility, [](const TMapXLayer&, const engine::Layer&) { return false; });
}

void TFormMainMap::ShowOnlyVectorLayers()
{
    ShowOnly(Map(), FLayers, FSavedVisibility, [](const TMapXLayer& Rec, const engine::Layer&) {
        return Rec.LayerType == 0 || Rec.LayerType == 4;
    });
}

void TFormMainMap::ShowOnlyLayer(const QString& Name)
{
    for (const auto& layer : Map().Layers())
        if (FindLayerByName(FLayers, layer->Name()))
            layer->SetVisible(layer->Name().compare(Name, Qt::CaseInsensitive) == 0);
}

void TFormMainMap::RestoreLayerVisibility()
{
    int n = 0;
    for (const auto& layer : Map().Layers()) {
        if (!FindLayerByName(FLayers, layer->Name()))
            continue;
        if (n < FSavedVisibility.size())
            layer->SetVisible(FSavedVisibility.at(n));
        ++n;
    }
}

// ---- View synchronisation ----

void TFormMainMap::SyncViewWith(engine::Map& Other)
{
    FReportViewChange = false;
    engine::Map& map = Map();
    TMapUpdateGuard bracket(*this);
    const int unit = map.MapUnit();
    try {
        map.SetMapUnit(engine::unit::Meter);
        const double otherPaper = Other.PaperWidth();
        if (otherPaper > 0) {
            const double ratio = Other.Zoom() / otherPaper;
            map.ZoomTo(ratio * map.PaperWidth(), Other.CenterX(), Other.CenterY());
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("MapX \"Масштабирование\""), QString::fromUtf8(e.what()));
    }
    map.SetMapUnit(unit);
    bracket.Finish();
    FReportViewChange = true;
}

// ---- Long operations ----

void TFormMainMap::BeginLongOperation(int Max, bool SkipSmall)
{
    if (SkipSmall && Max < 100)
        return;
    if (!Progress_)
        Progress_ = std::make_unique<MainProgress>(FMainForm);
    SuspendMainTimers();
    Progress_->Begin(Max, false, QStringLiteral("Выполнение операции..."));
}

bool TFormMainMap::StepLongOperation()
{
    if (!Progress_ || !Progress_->IsVisible())
        return true;
    return Progress_->Step();
}

void TFormMainMap::EndLongOperation()
{
    if (!Progress_ || !Progress_->IsVisible())
        return;
    Progress_->End();
    ResumeMainTimers();
    if (FMainForm)
        FMainForm->activateWindow();
}
