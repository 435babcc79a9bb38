/*
 * Lists the objects under one map point and selects on the map the one the mouse is over.
 * ChooseObjectAtPoint fills the list first and runs the dialog only if it has entries; the event
 * filter then turns mouse moves into TrackEntry calls and a left click into acceptance. The row
 * number is the shared key: ListBoxItems, FFeatures and FFeatureLayers grow together, so one index
 * finds the text, the object and its layer.
 */
#include "documents/TFormSelectLayer.h"

#include "app/mapwindow/MapWindowContext.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "core/base/Messages.h"
#include "core/layers/LayerLookup.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/Selection.h"
#include "engine/view/EngineDialog.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QStatusBar>
#include <QVBoxLayout>

// The suffix is kept apart until the end, so it survives when the name is replaced: "abc_plt"
// gives "abc::участки", and "in4_plt" gives "Временная::участки". The "00000" test comes last and
// wins over "in4".
QString ChooserEntryText(const QString& LayerName)
{
    static const struct {
        const char* Marker;
        const char* Suffix;
    } markers[] = {
        {"_plt", "::участки"}, {"_adj", "::смежники"}, {"_dlk", "::угодья"}, {"_obm", "::ограничения"}};
    QString text = LayerName;
    QString suffix;
    for (const auto& m : markers)
        if (LayerName.contains(QLatin1String(m.Marker))) {
            text.chop(4);
            suffix = QString::fromUtf8(m.Suffix);
        }
    if (LayerName.startsWith(QLatin1String("in4")))
        text = QStringLiteral("Временная");
    if (LayerName.mid(5, 5) == QLatin1String("00000"))
        text = QStringLiteral("Актуальная");
    return text + suffix;
}

TFormSelectLayer::TFormSelectLayer(QWidget* Parent) : QDialog(Parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FormSelectLayer"));
    setWindowTitle(QStringLiteral("Выбор слоя"));
    resize(220, 160);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    ListBoxItems = new QListWidget(this);
    ListBoxItems->setObjectName(QStringLiteral("ListBoxItems"));
    // Without tracking, moves would arrive only while a button is held, and hovering would select
    // nothing.
    ListBoxItems->setMouseTracking(true);
    ListBoxItems->viewport()->setMouseTracking(true);
    // Mouse events of a list reach its viewport and key events the list itself, so the filter is
    // installed on both.
    ListBoxItems->viewport()->installEventFilter(this);
    ListBoxItems->installEventFilter(this);
    box->addWidget(ListBoxItems);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    box->addWidget(StatusBar1);
}

// If a layer throws, the error is shown and the entries gathered before it stay usable.
bool TFormSelectLayer::ListFeaturesAtPoint(engine::Map& Map, const TMapXLayerList& Layers, double X, double Y)
{
    ListBoxItems->clear();
    FFeatures.clear();
    FFeatureLayers.clear();
    const engine::Point at(X, Y);
    try {
        for (const auto& layer : Map.Layers()) {
            TMapXLayer* rec = FindLayerByName(Layers, layer->Name());
            if (!IsSelectableVisibleLayer(rec))
                continue;
            const QString text = ChooserEntryText(rec->Name);
            for (const engine::Feature& f : layer->SearchAtPoint(at, 65534)) {
                FFeatures << f;
                FFeatureLayers << layer;
                ListBoxItems->addItem(text);
            }
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("MapX \"Выделение объекта\""), QString::fromUtf8(e.what()));
    }
    FMap = &Map;
    return ListBoxItems->count() > 0;
}

// Leaving early on an unchanged row keeps each small mouse move from selecting the same object
// again. Row -1 clears the map selection and puts nothing in its place.
void TFormSelectLayer::TrackEntry(int Row)
{
    if (Row == ListBoxItems->currentRow())
        return;
    ListBoxItems->setCurrentRow(Row);
    if (!FMap)
        return;
    try {
        FMap->Layers().ClearSelection();
        if (Row >= 0 && Row < FFeatures.size())
            FFeatureLayers.at(Row)->Selection().Replace(FFeatures.at(Row));
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("MapX \"Выделение объекта\""), QString::fromUtf8(e.what()));
    }
}

// Returning true keeps mouse moves and presses from the list's own handling. A press on the empty
// area is swallowed too, and the dialog stays open.
bool TFormSelectLayer::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ListBoxItems->viewport()) {
        if (Event->type() == QEvent::MouseMove) {
            const QPoint at = static_cast<QMouseEvent*>(Event)->position().toPoint();
            QListWidgetItem* item = ListBoxItems->itemAt(at);
            TrackEntry(item ? ListBoxItems->row(item) : -1);
            return true;
        }
        if (Event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(Event);
            if (mouse->button() == Qt::LeftButton && ListBoxItems->itemAt(mouse->position().toPoint()) &&
                ListBoxItems->currentRow() >= 0)
                accept();
            return true;
        }
    }
    if (Watched == ListBoxItems && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

bool ChooseObjectAtPoint(MapWindowContext& Map, const QPoint& Mouse, double X, double Y)
{
    TFormSelectLayer chooser(Map.DialogParent());
    FormSelectLayer = &chooser;
    // The chooser lives on this stack frame, so the global pointer must be reset on every way out,
    // the early return included. Declared after chooser, this object is destroyed first.
    struct Forget {
        ~Forget() { FormSelectLayer = nullptr; }
    } forget;
    // With a width of 220 and the mouse at (500, 300), the window goes to (390, 275).
    chooser.move(Mouse.x() - chooser.width() / 2, Mouse.y() - 25);
    if (!chooser.ListFeaturesAtPoint(Map.Map(), Map.LayerRecords(), X, Y))
        return false;
    return engine::RunDialog(chooser) == QDialog::Accepted;
}
