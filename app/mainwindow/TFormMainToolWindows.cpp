// The three tool windows of the main window: where each appears, the information window's object,
// the ruler's two lines and the construction message.
#include "app/mainwindow/TFormMain.h"
#include "app/mainwindow/TFormToolWnd.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"

#include <QApplication>
#include <QStatusBar>
#include <QTabWidget>

TFormToolWnd* TFormMain::makeToolWindow(TWindowKind Kind)
{
    const QString caption = Kind == wkInfo    ? QStringLiteral("Информация")
                            : Kind == wkRuler ? QStringLiteral("Линейка")
                                              : QStringLiteral("Сообщение");
    // The ruler and message windows only show lines: drawing goes on in the map window.
    QPointer<QWidget> activeWindow = QApplication::activeWindow();
    QPointer<QWidget> focus = QApplication::focusWidget();
    auto* window = new TFormToolWnd(this, Kind, caption);
    // Has to be set before show(), which is when Qt reads it.
    if (Kind != wkInfo)
        window->setAttribute(Qt::WA_ShowWithoutActivating);
    placeToolWindow(window);
    window->show();
    if (Kind != wkInfo) {
        // The window comes first and the widget second: keyboard input reaches the focus widget
        // only in an active window.
        if (activeWindow)
            activeWindow->activateWindow();
        if (focus)
            focus->setFocus();
    }
    return window;
}

// Works out the place in the main window's coordinates and converts it to screen coordinates at
// the end, because a tool window is moved on the screen. With a layer panel 200 wide the left edge
// is 210, without it 10.
void TFormMain::placeToolWindow(TFormToolWnd* Window)
{
    const int left = PanelFrLayers_->isVisible() ? PanelFrLayers_->width() + 10 : 10;
    const int ribbonBottom = PageControl1_->mapTo(this, QPoint(0, 0)).y() + PageControl1_->height();
    int top = 0;
    switch (WindowKindOf(Window)) {
    case wkInfo:
        Window->resize(std::max(ToolWindowWidth, Window->minimumWidth()), Window->height());
        // Counted up from the status bar: a main window 800 high, a status bar of 20 and a tool
        // window of 200 give 800 - 20 - 200 - 10 = 570.
        top = height() - statusBar()->height() - Window->height() - 10;
        break;
    case wkRuler:
        top = ribbonBottom + PanelToolbars_->height() + 50;
        break;
    default:
        Window->resize(300, Window->height());
        top = ribbonBottom + 50;
        break;
    }
    Window->move(mapToGlobal(QPoint(left, top)));
}

// Shrinks the window first and then lifts it, as the second check needs the final height. The
// minimum height wins over the room available.
void TFormMain::keepInside(TFormToolWnd* Window)
{
    const int status = statusBar()->height();
    const int most = height() - status - PageControl1_->height() - 25;
    if (Window->height() > most)
        Window->resize(Window->width(), std::max(most, Window->minimumHeight()));
    // The status bar's upper edge on the screen. With that edge at 880, a window 300 high at y 600
    // would end at 900, so it moves to 880 - 300 - 4 = 576.
    const int line = mapToGlobal(QPoint(0, 0)).y() + height() - status;
    if (Window->y() + Window->height() > line)
        Window->move(Window->x(), line - Window->height() - 4);
}

// Makes the window on first use. Keep matters only for one that already exists: false empties it
// and drops the object it showed.
TFormToolWnd* TFormMain::ShowInfoWindow(bool Keep)
{
    if (!FInfoWindow) {
        FInfoWindow = makeToolWindow(wkInfo);
    } else if (!Keep) {
        FInfoWindow->Clear();
        FInfoWindow->Forget();
    }
    return FInfoWindow;
}

TFormToolWnd* TFormMain::ShowRulerWindow(bool Keep)
{
    if (!FRulerWindow)
        FRulerWindow = makeToolWindow(wkRuler);
    else if (!Keep)
        FRulerWindow->Clear();
    return FRulerWindow;
}

TFormToolWnd* TFormMain::ShowMessageWindow(bool Keep)
{
    if (!FMessageWindow)
        FMessageWindow = makeToolWindow(wkMessage);
    else if (!Keep)
        FMessageWindow->Clear();
    return FMessageWindow;
}

// Unlike ShowInfoWindow this never makes the window, so callers must expect null.
TFormToolWnd* TFormMain::InfoWindow() const
{
    return FInfoWindow;
}

TFormToolWnd* TFormMain::RulerWindow() const
{
    return FRulerWindow;
}

TFormToolWnd* TFormMain::MessageWindow() const
{
    return FMessageWindow;
}

void TFormMain::ShowInfoOf(TFormMainMap* Map)
{
    TFormToolWnd* window = ShowInfoWindow(false);
    // Stays null without a map or a found object, and both cases end in the "no records" line.
    TMapXLayer* layer = nullptr;
    engine::Feature feature;
    if (Map)
        Map->GetInfoObject(layer, feature);
    if (!layer) {
        window->AddLine(QStringLiteral("Нет выбранных записей."));
        return;
    }
    window->ShowObject(Map, layer, feature);
    // Comes after the object is shown, when the window has its content.
    keepInside(window);
}

// Follows one ruler run: step 1 starts it, 2 and 3 update the texts, 4 ends it and asks for the
// final texts. Other steps are ignored.
void TFormMain::UpdateRulerWindow(TFormMainMap* Map, int Step)
{
    if (!Map)
        return;
    bool finished = false;
    switch (Step) {
    case 1:
        ShowRulerWindow(true);
        Map->SetRulerActive(QStringLiteral("1"));
        break;
    case 2:
        break;
    case 3:
        // When the map window turns this down, the lines keep their last texts.
        if (!Map->SetRulerActive(NoLayerName))
            return;
        break;
    case 4:
        Map->SetRulerActive(QStringLiteral("0"));
        finished = true;
        break;
    default:
        return;
    }
    // Only step 1 makes the window: closed by the user, it stays closed until the next ruler.
    if (!FRulerWindow)
        return;
    QString segment, total;
    Map->GetRulerTexts(segment, total, finished);
    FRulerWindow->SetLine(0, QStringLiteral("Расстояние: ") + segment);
    FRulerWindow->SetLine(1, QStringLiteral("Всего: ") + total);
}

void TFormMain::UpdateMessageWindow(TFormMainMap* Map, int Step)
{
    if (!Map || Step == 0 || !ShowBuildMessage)
        return;
    // Only step 1 may make the window; step 2 writes to it if it is still there, so closing it
    // silences the rest of the run.
    if (Step == 1)
        ShowMessageWindow(true);
    if (FMessageWindow && (Step == 1 || Step == 2))
        FMessageWindow->SetLine(0, Map->GetBuildMessage());
}

// Map is only compared, never used, so a plain widget pointer is enough. Without Force the window
// is cleared only when it no longer has a layer to show.
void TFormMain::ClearInfoWindowOf(QWidget* Map, bool Force)
{
    if (!FInfoWindow || !Map || FInfoWindow->FMapWindow.data() != Map)
        return;
    if (Force || !FInfoWindow->ShownLayer()) {
        FInfoWindow->Clear();
        FInfoWindow->Forget();
    }
}
