// Vantrel's window: the public cadastral map at the request's SK-63 point (zoom 16, the cadastral
// layer over the orthophoto), the zone of the point, and the capture reported with the centre of the
// view converted back to SK-63 (the page's address in Web Mercator, cs2cs to WGS84, then FormCK63).
//
// Decisions:
// - The request's X and Y are checked before a page is made: a text that is not a number shows a
//   message and loads no page.
// - A centre in the address that is not two numbers, and every failure of cs2cs, is shown in the
//   error box; nothing is written then and the window stays open for another try.
// - The page's address comes from the setting PublicMapPage; without it no page is loaded.
#pragma once

#include "snapshot/TFormSnapshotLoader.h"

class QComboBox;
class QLabel;

class TFormPublicSearchMap : public TFormSnapshotLoader {
    Q_OBJECT
public:
    static constexpr const char* Title = "Загрузка снимка с публичной карты v3.0.220118";

    explicit TFormPublicSearchMap(const QStringList& Arguments, QWidget* Parent = nullptr);

    QLabel* LabelZona = nullptr;
    QComboBox* ComboBoxZona = nullptr;

    void BRefreshClick() override;
    void BHideCtrlClick() override;
    void BProcessClick() override;
    void ComboBoxZonaChange();
    void ACT_SETTExecute();

    // The page's clean-up: the 14 scripts, in order.
    static QStringList CleanUpScripts();
    // SK-63 (East, North) to the page's centre in Web Mercator; ELat and ELon show the WGS84 point.
    bool Sk63ToMercatorCentre(double East, double North, double& XM, double& YM);
    // The page's centre back to SK-63 (East, North); false with LastMessage.
    bool MercatorToSk63(double XM, double YM, double& East, double& North);

protected:
    void FormClose() override;

private:
    void selectZone(const QString& Text);
};
