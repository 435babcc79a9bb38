// Ostrawn's window: a page of its own that shows Google Maps at the request's centre, zoom and map
// type in a browser area of exactly the request's size, captured as it is. It reports no
// coordinates: Veldmark registers the picture by its own view.
//
// Decisions:
// - A request out of its rules (W, H, ZOOM, MAPID; see GooglePage.h) ends the loader with a message
//   and no result file, and Veldmark reports the missing result.
// - Without a zoom or a map type "В карту" captures nothing and says so: an empty picture is never
//   reported as a snapshot.
#pragma once

#include "snapshot/GooglePage.h"
#include "snapshot/TFormSnapshotLoader.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;

class TFormGoogleSearchMap : public TFormSnapshotLoader {
    Q_OBJECT
public:
    static constexpr const char* Title = "Загрузка снимка с Google Maps v4.0.220218";

    explicit TFormGoogleSearchMap(const QStringList& Arguments, QWidget* Parent = nullptr);

    QGroupBox* EMapIDBox = nullptr;
    QButtonGroup* EMapID = nullptr;
    QComboBox* EZoom = nullptr;
    QWidget* PanelBrw = nullptr;

    void BRefreshClick() override;
    void BHideCtrlClick() override;
    void BProcessClick() override;

    // The page's text from the window's current values.
    QString BuildGooglePage() const;
    // The page's clean-up: the 10 scripts, in order.
    static QStringList CleanUpScripts();
    // "google.html" in the bitmap's folder.
    QString PageFile() const;

private:
    TGooglePageValues FPage;
};
