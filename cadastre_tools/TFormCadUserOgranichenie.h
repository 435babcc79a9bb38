// ":: Ограничение": the document attributes of the restriction zone being drawn (kept between zones:
// the zone branch reads the six texts when a zone is finished), and the hatching, axis line and width
// of the zone kind of the current tool. One instance lives for the whole run.
//
// Decisions:
// - "Закрыть" keeps the kind's style and width; the texts stay whatever button closes the dialog.
// - A width of 0 or less, an empty one (set to "0" first) and one that reads as no number ("-",
//   ".") are refused with the balloon at EditBorderHeight; the dialog stays open.
// - "Сохранить" changes the kind's style and width for the run only; the settings file gets them at
//   the next save of the settings.
#pragma once

#include "app/mapwindow/ObjectProcessHooks.h"
#include "engine/Style.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormCadUserOgranichenie : public QDialog {
    Q_OBJECT
public:
    explicit TFormCadUserOgranichenie(QWidget* Parent = nullptr);

    QLineEdit* EditCode = nullptr;
    QPushButton* BBrowseCode = nullptr;
    QLineEdit* EditCodePI = nullptr;
    QPushButton* BBrowseCodePI = nullptr;
    QLineEdit* EditTerminPI = nullptr;
    QLineEdit* EditDatePI = nullptr;
    QLineEdit* EditNomerPI = nullptr;
    QLineEdit* EditINNPI = nullptr;
    QLabel* LabelNote = nullptr;
    QPushButton* BPickStyleRegion = nullptr;
    QPushButton* BPickStyleLine = nullptr;
    QLineEdit* EditBorderHeight = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // The six texts a new zone gets.
    TZoneAttributes Attributes() const;
    // The kind shown (an index of OgranichenieStyles) and its working style.
    int Kind() const { return FKind; }
    const engine::Style& WorkingStyle() const { return FStyle; }
    // The two samples as the buttons show them.
    QImage RegionGlyph() const { return FRegionGlyph; }
    QImage LineGlyph() const { return FLineGlyph; }

    void BBrowseCodeClick();
    void BBrowseCodePIClick();
    void BPickStyleRegionClick();
    void BPickStyleLineClick();
    void BOkClick();

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void drawSamples();
    bool refuse();

    int FKind = 0;
    engine::Style FStyle;
    QImage FRegionGlyph;
    QImage FLineGlyph;
};

// The run's instance (none before the first zone action).
extern QPointer<TFormCadUserOgranichenie> FormCadUserOgranichenie;
// The instance, made without parent at the first call (deleted as the application ends).
TFormCadUserOgranichenie* ZoneDialog();
// The texts of the instance, or the start texts while there is none.
TZoneAttributes CurrentZoneAttributes();
// Deletes the instance (the next zone action makes a new one).
void DestroyZoneDialog();
