// A map window of the program on a template page: at every draw the object borrows the map view of
// the chosen map window, lays it out at the object's pixel size, scale, unit and centre, lets it draw
// into the object's rectangle and gives the view back as it was. No map data is copied, so the window
// has to stay open while the template is shown or printed. Class key "TMap", caption "Карта".
//
// Decisions:
// - Map windows are numbered from 1 in the main window's order of map windows (those of the template
//   engine's host, host/ReportsHost.h); a file made with other windows open may name another window.
// - The centre is not stored in the file: after reading it is the chosen window's, while Zoom and
//   ZoomUnit of the file win over the window's scale.
// - The map window is told to hold its redraw (WM_MAP_RENDER_CONTROL 0), to draw detached (2) and to
//   resume (1); whatever fails, its view gets back its size, units, zoom and centre, its background
//   becomes RGB 254, 254, 254, and its redraw resumes. The failure then reaches the caller.
// - LastMapZoom keeps the scale of the object drawn last as metres of map per centimetre of paper,
//   whatever unit the object's scale is in.
#pragma once

#include "engine/view/MapView.h"
#include "templates/objects/TTemplCustomObject.h"

#include <QPointer>
#include <QString>

class ReportsHost;
class ReportsMapWindow;

// Metres of map per centimetre of paper of the map object drawn last; 0 before any.
extern double LastMapZoom;

class TTemplMap : public TTemplCustomObject {
public:
    // Default geometry 50 x 50 at (50, 50); shows the active map window when it is one.
    explicit TTemplMap(TTemplateSheet* Template);

    void ReadProperties(TTemplLineReader& F) override;
    bool EditProperties() override;
    bool WriteProperties(TTemplLineWriter& F, bool Backup) override;
    TTemplObjectPtr Clone() const override;
    void Render(QPainter& Canvas) override;

    // Index -1: no window; 0: the active child when it is a map window; n: map window n. A window that
    // is not there changes nothing. With Place the object gets the template's margins as position
    // and the window's paper size. The window's scale, unit and centre become the object's.
    void SetMapWindow(int Index, bool Place);
    // The number of the window whose view is FMap; -1 without one or when it was closed.
    int MapWindowIndex() const;
    // The window's paper size (mm), scale, unit and centre.
    void TakeMapWindowView();
    void ZoomIn();
    void ZoomOut();
    // FZoom := Meters in FZoomUnit.
    void SetScale(double Meters);
    // Moves the picture by a drag of DX, DY pixels.
    void PanBy(int DX, int DY);
    // Centres the picture on the PointNo-th numbered point of the reported plot (working-set layers
    // "dilanka" and "tohki" of the window); -1 centres the window itself on the plot layer.
    void CenterOnPoint(int PointNo);

    // The host the object's windows are counted in (the template engine's).
    ReportsHost* Host() const;
    // The map window of FMap; nullptr when it is not open.
    ReportsMapWindow* MapWindow() const;

    bool FInBorder = false;
    QPointer<engine::MapView> FMap;
    double FZoom = -1;
    int FZoomUnit = 7;
    double FCenterX = -1, FCenterY = -1;
    int FPxMapWidth = 0, FPxMapHeight = 0;
    QString FView = QStringLiteral("По умолчанию");
    int FPointNo = -1;

private:
    void takeView(ReportsMapWindow& Window, bool Place, bool Move);
};
