/*
 * Shows the map of an open window in a box of the page. The object keeps its own scale, unit and
 * centre; to draw or pan, it lays them on the window's shared map, works there, and puts the
 * window's view back through SavedView. FZoom is a ratio, map units per paper unit, so it has to
 * be taken and applied under the same paper unit. Choosing a window with SetMapWindow overwrites
 * scale, unit and centre, so values from a file or the dialog must be set after it.
 */
#include "templates/objects/TTemplMap.h"

#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/gui/TFormDialog.h"
#include "core/gui/UnitCombos.h"
#include "core/layers/MapLayersHost.h"
#include "core/settings/MapGlobal.h"
#include "core/templates/TemplateUnits.h"
#include "engine/Dataset.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/coords/Units.h"
#include "engine/geometry/Rectangle.h"
#include "engine/view/MapView.h"
#include "templates/format/TemplLineReader.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/host/ReportsHost.h"
#include "templates/names/TemplateValues.h"
#include "templates/objects/TemplateSheet.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include <exception>

// Metres per centimetre of the map drawn last; Render leaves it alone when the object has no
// window.
double LastMapZoom = 0;

namespace {

constexpr qint32 AfterDrawBackground = 0xFEFEFE; // RGB 254, 254, 254
const QString NoWindow = QStringLiteral("[нет]");
const QString ScaleMask = QStringLiteral("0.####");

// The view of a map as it was, put back when the scope ends, however it ends.
class SavedView {
public:
    explicit SavedView(engine::Map& Map)
        : Map_(Map), Width_(Map.Width()), Height_(Map.Height()), MapUnit_(Map.MapUnit()),
          PaperUnit_(Map.PaperUnit()), Zoom_(Map.Zoom()), CenterX_(Map.CenterX()), CenterY_(Map.CenterY())
    {
    }
    // Runs from the destructors of the local Restore structs, possibly while an exception is on
    // its way, so nothing may escape from it. The units go back before the zoom because Zoom_ was
    // read under them.
    void Restore() noexcept
    {
        try {
            Map_.SetSize(Width_, Height_);
            Map_.SetMapUnit(MapUnit_);
            Map_.SetPaperUnit(PaperUnit_);
            Map_.ZoomTo(Zoom_, CenterX_, CenterY_);
        } catch (const std::exception&) {
        }
    }

private:
    engine::Map& Map_;
    int Width_, Height_, MapUnit_, PaperUnit_;
    double Zoom_, CenterX_, CenterY_;
};

// Sets the object's layout, unit, scale and centre on the map.
void layOut(engine::Map& Map, const TTemplMap& Object)
{
    // The zoom is the map width across the whole layout, hence paper width times FZoom. A window
    // 20 cm wide showing 1000 m gives an FZoom of 50, and a layout 10 cm wide then shows 500 m.
    Map.SetSize(Object.FPxMapWidth, Object.FPxMapHeight);
    Map.SetMapUnit(Object.FZoomUnit);
    Map.ZoomTo(Map.PaperWidth() * Object.FZoom, Object.FCenterX, Object.FCenterY);
}

// Metres per centimetre of paper for a scale of Zoom in ZoomUnit per one PaperUnit.
double metresPerCentimetre(double Zoom, int ZoomUnit, int PaperUnit)
{
    // Half a kilometre per inch is 500 m over 2.54 cm, about 196.85 metres per centimetre.
    const double metres = engine::ConvertDistance(ZoomUnit, engine::unit::Meter, Zoom);
    const double paperCm = engine::ConvertDistance(PaperUnit, engine::unit::Centimeter, 1.0);
    return paperCm > 0 ? metres / paperCm : 0;
}

double numberOr(const QString& Text, double Default)
{
    const QString t = Text.trimmed();
    return IsFloatText(t) ? FloatFromText(t) : Default;
}

} // namespace

TTemplMap::TTemplMap(TTemplateSheet* Template) : TTemplCustomObject(Template)
{
    FCaption = QStringLiteral("Карта");
    FClassKey = QStringLiteral("TMap");
    FLeft = FTop = FWidth = FHeight = 50;
    // A new object starts on the active map window with that window's scale and centre, but keeps
    // its 50 mm box because Place is false.
    SetMapWindow(0, false);
}

ReportsHost* TTemplMap::Host() const
{
    return FTemplate ? FTemplate->FReportsHost : nullptr;
}

ReportsMapWindow* TTemplMap::MapWindow() const
{
    ReportsHost* host = Host();
    if (!host || !FMap)
        return nullptr;
    // FMap is compared by address and not followed, so a window the host no longer lists gives
    // nullptr instead of a stale view.
    for (ReportsMapWindow* w : host->MapWindows())
        if (&w->View() == FMap)
            return w;
    return nullptr;
}

// Counts from 1, the numbering that SetMapWindow takes and the MapWnd line stores; -1 means no
// window.
int TTemplMap::MapWindowIndex() const
{
    ReportsHost* host = Host();
    if (!host || !FMap)
        return -1;
    const QList<ReportsMapWindow*> windows = host->MapWindows();
    for (int i = 0; i < windows.size(); ++i)
        if (&windows.at(i)->View() == FMap)
            return i + 1;
    return -1;
}

void TTemplMap::takeView(ReportsMapWindow& Window, bool Place, bool Move)
{
    engine::Map& map = Window.Layers().Map();
    if (Place) {
        const int paperUnit = map.PaperUnit();
        map.SetPaperUnit(engine::unit::Millimeter);
        if (Move && FTemplate) {
            FLeft = FTemplate->FMarginLeft;
            FTop = FTemplate->FMarginTop;
        }
        FWidth = RoundHalfEven(map.PaperWidth());
        FHeight = RoundHalfEven(map.PaperHeight());
        // The map's own paper unit has to be back before FZoom is formed below. Under millimetres
        // a map that uses centimetres would give a tenth of the right ratio.
        map.SetPaperUnit(paperUnit);
    }
    const double paperWidth = map.PaperWidth();
    // A map without paper width keeps the former scale, which avoids a division by zero.
    FZoom = paperWidth > 0 ? map.Zoom() / paperWidth : FZoom;
    FZoomUnit = map.MapUnit();
    FCenterX = map.CenterX();
    FCenterY = map.CenterY();
}

// -1 detaches the object and leaves its scale and centre as they are, 0 means the active window,
// and 1 or more the window of that number. A number beyond the list, or a missing host, leaves the
// present link untouched.
void TTemplMap::SetMapWindow(int Index, bool Place)
{
    if (Index == -1) {
        FMap = nullptr;
        return;
    }
    ReportsHost* host = Host();
    if (!host)
        return;
    ReportsMapWindow* window = nullptr;
    if (Index == 0)
        window = host->ActiveMapWindow();
    else if (Index > 0)
        window = host->MapWindows().value(Index - 1, nullptr);
    if (!window)
        return;
    FMap = &window->View();
    takeView(*window, Place, true);
}

// Takes the window's size along with its view, but leaves the object where it stands on the page.
void TTemplMap::TakeMapWindowView()
{
    if (ReportsMapWindow* window = MapWindow())
        takeView(*window, true, false);
}

// A smaller FZoom puts fewer map units on a paper unit, so the map appears larger. ZoomOut does
// not undo this exactly: 0.75 times 1.25 leaves 0.9375 of the start.
void TTemplMap::ZoomIn()
{
    if (MapWindowIndex() != -1)
        FZoom *= 0.75;
}

void TTemplMap::ZoomOut()
{
    if (MapWindowIndex() != -1)
        FZoom *= 1.25;
}

void TTemplMap::SetScale(double Meters)
{
    // Meters counts for one paper unit and is stored in FZoomUnit: 500 with kilometres as the unit
    // becomes 0.5.
    if (MapWindowIndex() != -1)
        FZoom = engine::ConvertDistance(engine::unit::Meter, FZoomUnit, Meters);
}

void TTemplMap::PanBy(int DX, int DY)
{
    ReportsMapWindow* window = MapWindow();
    if (!window)
        return;
    engine::Map& map = window->Layers().Map();
    window->SuspendRedraw();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    SavedView saved(map);
    // Declared after saved, so it is destroyed first, while saved still exists. The view goes back
    // before redrawing resumes, which keeps the temporary layout off the window.
    struct Restore {
        SavedView& View;
        ReportsMapWindow& Window;
        ~Restore()
        {
            View.Restore();
            Window.ResumeRedraw();
            QGuiApplication::restoreOverrideCursor();
        }
    } restore{saved, *window};
    // The pan is worked out by the map itself at the object's layout and scale. The new centre
    // must be read before the scope ends, since the window's old view then returns.
    layOut(map, *this);
    map.Pan(-DX, DY);
    FCenterX = map.CenterX();
    FCenterY = map.CenterY();
}

void TTemplMap::CenterOnPoint(int PointNo)
{
    FPointNo = PointNo;
    ReportsMapWindow* window = MapWindow();
    if (!window)
        return;
    TMapXLayer* points = window->Layers().FindLayer(QStringLiteral("tohki"));
    TMapXLayer* plots = window->Layers().FindLayer(QStringLiteral("dilanka"));
    if (!points || !plots || !points->Layer || !plots->Layer)
        return;
    if (PointNo == -1) {
        const engine::Rectangle bounds = plots->Layer->Bounds();
        engine::Map& map = window->Layers().Map();
        map.ZoomTo(map.Zoom(), (bounds.XMin + bounds.XMax) / 2, (bounds.YMin + bounds.YMax) / 2);
        return;
    }
    const engine::Features plotRows = plots->Layer->AllFeatures();
    const engine::Dataset* plotData = plots->GetDataset();
    const engine::Dataset* pointData = points->GetDataset();
    if (plotRows.IsEmpty() || !plotData || !pointData)
        return;
    // The points of this plot are the rows whose parent_id equals its obj_id, both trimmed. They
    // are counted from 1 in layer order, and rows of other plots do not count: PointNo 3 takes the
    // third matching row. With fewer matches the centre stays as it was.
    const QString id = plotData->Value(plotRows.Item(1), QStringLiteral("obj_id")).trimmed();
    int counted = 0;
    for (const engine::Feature& f : points->Layer->AllFeatures()) {
        if (pointData->Value(f, QStringLiteral("parent_id")).trimmed() != id)
            continue;
        if (++counted == PointNo) {
            // A coordinate that is empty or not a number keeps its old value, each axis on its
            // own.
            FCenterX = numberOr(pointData->Value(f, QStringLiteral("pt_x")), FCenterX);
            FCenterY = numberOr(pointData->Value(f, QStringLiteral("pt_y")), FCenterY);
            return;
        }
    }
}

void TTemplMap::Render(QPainter& Canvas)
{
    LastMessage.clear();
    const QRect r(FPxLeft, FPxTop, FPxWidth, FPxHeight);
    ReportsMapWindow* window = MapWindow();
    if (!window) {
        Canvas.fillRect(r, Canvas.brush());
        return;
    }
    engine::Map& map = window->Layers().Map();
    LastMapZoom = metresPerCentimetre(FZoom, FZoomUnit, map.PaperUnit());
    // Other passes (printing, pictures) scale the layout of the last screen pass into their
    // rectangle; an object never shown on the screen is laid out at its own size first.
    if (FToScreen || FPxMapWidth <= 0 || FPxMapHeight <= 0) {
        FPxMapWidth = MmToPxX(FWidth);
        FPxMapHeight = MmToPxY(FHeight);
    }
    engine::MapView* view = FMap;
    // Taken before layOut changes the map; the inner scope puts the view back even when drawing
    // throws, and the exception still reaches the caller.
    SavedView saved(map);
    window->SuspendRedraw();
    {
        struct Restore {
            SavedView& View;
            engine::Map& Map;
            ReportsMapWindow& Window;
            ~Restore()
            {
                Window.SuspendRedraw();
                View.Restore();
                Map.SetBackColor(AfterDrawBackground);
                Window.ResumeRedraw();
            }
        } restore{saved, map, *window};
        layOut(map, *this);
        Canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Has to follow layOut, which multiplies FZoom by the paper width in the map's own paper
        // unit. With millimetres set earlier, a map that uses centimetres would get ten times the
        // zoom.
        map.SetPaperUnit(engine::unit::Millimeter);
        window->RefreshDetached();
        view->PrintMap(Canvas, QRectF(r));
    }
    // The frame comes after the map so that it lies on top, and save and restore keep the caller's
    // pen and brush.
    if (FInBorder) {
        Canvas.save();
        Canvas.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        Canvas.setBrush(Qt::NoBrush);
        Canvas.drawRect(r);
        Canvas.restore();
    }
}

void TTemplMap::ReadProperties(TTemplLineReader& F)
{
    QString key, value;
    while (F.Next(key, value)) {
        if (key == QStringLiteral("End Object"))
            break;
        if (ReadPlacement(key, value))
            continue;
        // Attaching a window also takes its scale, unit and centre. The Zoom and ZoomUnit lines
        // must therefore come later in the block to win, as WriteProperties orders them. The
        // centre has no line of its own and comes from the window. Text that is not an integer
        // detaches the object.
        if (key == QStringLiteral("MapWnd")) {
            const QString t = value.trimmed();
            SetMapWindow(IsIntegerText(t) ? IntFromText(t) : -1, false);
        } else if (key == QStringLiteral("Zoom"))
            FZoom = ReadFloatValue(value, FZoom);
        else if (key == QStringLiteral("ZoomUnit"))
            FZoomUnit = ReadIntValue(value, FZoomUnit);
        else if (key == QStringLiteral("InBorder"))
            FInBorder = YesNoToBool(value, FInBorder);
        else if (key == QStringLiteral("View"))
            FView = value;
        else if (key == QStringLiteral("PtZoom"))
            FPointNo = ReadIntValue(value, FPointNo);
    }
}

bool TTemplMap::WriteProperties(TTemplLineWriter& F, bool)
{
    WritePlacement(F, true);
    F.WriteValue(QStringLiteral("MapWnd"), MapWindowIndex());
    F.WriteValue(QStringLiteral("Zoom"), FloatToStrGeneral(FZoom));
    F.WriteValue(QStringLiteral("ZoomUnit"), FZoomUnit);
    F.WriteValue(QStringLiteral("InBorder"), BoolToYesNo(FInBorder));
    F.WriteValue(QStringLiteral("View"), FView);
    F.WriteValue(QStringLiteral("PtZoom"), FPointNo);
    F.WriteLine(QStringLiteral("End Object"));
    return true;
}

TTemplObjectPtr TTemplMap::Clone() const
{
    // The constructor has already attached the copy to the active window and taken its view, so
    // the link and the view settings are all overwritten below, a null FMap included.
    auto copy = std::make_unique<TTemplMap>(FTemplate);
    CopyBaseTo(*copy);
    copy->FMap = FMap;
    copy->FZoom = FZoom;
    copy->FZoomUnit = FZoomUnit;
    copy->FCenterX = FCenterX;
    copy->FCenterY = FCenterY;
    copy->FInBorder = FInBorder;
    copy->FPointNo = FPointNo;
    copy->FView = FView;
    return copy;
}

bool TTemplMap::EditProperties()
{
    TFormDialog* d = FormDialog;
    if (!d)
        return false;
    d->Clear();
    d->SetCaption(QStringLiteral("Объект - ") + FCaption);
    d->LineGap = 2;
    // Returns the index of the field just added, which the number and value checks need.
    auto add = [&](quint8 Kind, const char* Name, const QString& Caption, const QString& Value, int Width) {
        d->AddField(Kind, Caption, QLatin1String(Name), Value, true, true, Width);
        return d->FieldCount - 1;
    };
    auto addNumber = [&](const char* Name, const QString& Caption, const QString& Value, int Width,
                         quint8 Filter, TNumberCheck Check) {
        const int i = add(dfEdit, Name, Caption, Value, Width);
        d->SetEditFilter(QLatin1String(Name), Filter);
        d->SetNumberCheck(i, Check);
        return i;
    };
    addNumber("B0", QStringLiteral("X (mm)"), QString::number(FLeft), 50, 3, ncInteger);
    addNumber("B1", QStringLiteral("Y (mm)"), QString::number(FTop), 50, 3, ncInteger);
    d->SetValueCheck(
        addNumber("B2", QStringLiteral("Ширина (mm)"), QString::number(FWidth), 50, 0, ncInteger));
    d->SetValueCheck(
        addNumber("B3", QStringLiteral("Высота (mm)"), QString::number(FHeight), 50, 0, ncInteger));

    // The entry for no window takes index 0, so a combo index equals the window number of
    // MapWindowIndex, and -1 is shown as 0.
    QStringList windows{NoWindow};
    if (ReportsHost* host = Host())
        for (ReportsMapWindow* w : host->MapWindows())
            windows << w->Window()->windowTitle();
    const int index = MapWindowIndex();
    add(dfCombo, "B4", QStringLiteral("Окно карты"), windows.value(std::max(index, 0)), 300);
    d->AddComboItems(QStringLiteral("B4"), windows);
    d->SetComboIndex(QStringLiteral("B4"), std::max(index, 0));

    const int scale =
        addNumber("B5", QStringLiteral("Масштаб 1см ="), FormatFloatMask(ScaleMask, FZoom), 150, 1, ncReal);
    d->SetValueCheck(scale);
    d->SetNonNegative(scale);
    add(dfCombo, "B6", QStringLiteral("Единицы измерения масштаба"), DistanceUnitLongName(FZoomUnit), 150);
    FillUnitCombo(0, qobject_cast<QComboBox*>(d->FieldControl(QStringLiteral("B6"))), FZoomUnit);
    addNumber("B7", QStringLiteral("Центр X (м)"), FormatFloatMask(ScaleMask, FCenterX), 150, 1, ncReal);
    addNumber("B8", QStringLiteral("Центр Y (м)"), FormatFloatMask(ScaleMask, FCenterY), 150, 1, ncReal);
    add(dfCheck, "B9", QStringLiteral("Установить масштаб и центр по умолчанию"), QStringLiteral("0"), 150);
    add(dfCheck, "B10", QStringLiteral("В рамке"), FInBorder ? QStringLiteral("1") : QStringLiteral("0"),
        150);
    // Left empty, the point number is -1: the field is the one that may stay empty.
    d->AddField(dfEdit, QStringLiteral("Центрировать к точке №"), QStringLiteral("B11"),
                QString::number(FPointNo), false, true, 50);
    d->SetEditFilter(QStringLiteral("B11"), 0);

    auto* combo = qobject_cast<QComboBox*>(d->FieldControl(QStringLiteral("B4")));
    QMetaObject::Connection link;
    if (combo) {
        // The signal fires only on a change, so the handler is also called once by hand for the
        // initial choice. The dialog object is shared, so the link is cut after ShowModal whether
        // or not the user confirmed.
        link = QObject::connect(combo, &QComboBox::currentIndexChanged, d,
                                [d, combo](int) { d->OnSelectMapWndClick(combo); });
        d->OnSelectMapWndClick(combo);
    }
    d->AlignFields();
    const bool ok = d->ShowModal() == mrOk;
    QObject::disconnect(link);
    if (!ok)
        return false;

    auto text = [d](const char* Name) {
        QString t;
        d->GetFieldText(QLatin1String(Name), t);
        return t.trimmed();
    };
    FLeft = IntFromText(text("B0"));
    FTop = IntFromText(text("B1"));
    FWidth = IntFromText(text("B2"));
    FHeight = IntFromText(text("B3"));
    const int chosen = d->FieldItemIndex(QStringLiteral("B4"));
    // Entry 0 must become -1, because 0 would attach the active window. The call comes before the
    // typed scale and centre, which it would otherwise overwrite; with B9 ticked they are skipped
    // and the view of the chosen window stands.
    SetMapWindow(chosen > 0 ? chosen : -1, false);
    if (!d->FieldChecked(QStringLiteral("B9"))) {
        FZoom = FloatFromText(text("B5"));
        FZoomUnit =
            ChosenUnitCode(0, qobject_cast<QComboBox*>(d->FieldControl(QStringLiteral("B6"))), FZoomUnit);
        FCenterX = FloatFromText(text("B7"));
        FCenterY = FloatFromText(text("B8"));
    }
    FInBorder = d->FieldChecked(QStringLiteral("B10"));
    // Empty text, text that is not an integer and numbers below 1 all become -1.
    int point = IsIntegerText(text("B11")) ? IntFromText(text("B11")) : -1;
    if (point < 1)
        point = -1;
    // Runs last because a point that is found replaces the typed centre. An unchanged number is
    // skipped, so a centre typed in B7 and B8 survives.
    if (point != FPointNo)
        CenterOnPoint(point);
    return true;
}
