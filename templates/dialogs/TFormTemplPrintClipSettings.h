// "Настройка печати листа шаблона по частям": a template page larger than the printer's sheet, shown
// with its sheet-sized tiles (TTemplate::FTiles, numbered from 1). A click toggles a tile; two rules
// drop the small tiles or all of them; "Печатать лист по частям" chooses printing in tiles or whole.
// The print job shows it for a page of two tiles or more and prints the chosen tiles
// (model/TTemplatePrint.cpp), describing the page by a TPrintTilesPage.
#pragma once

#include "core/base/Types.h"

#include <QDialog>
#include <QImage>
#include <QList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct TPagePicture;

// The page the dialog shows: its picture and size at the unit scale in force, its width in
// millimetres, and its sheet-sized tiles in millimetres (TileCount of them, TileCols by TileRows).
struct TPrintTilesPage {
    const TPagePicture* Picture = nullptr;
    int WidthPx = 0, HeightPx = 0;
    int WidthMm = 0;
    QList<TRect> Tiles;
    int TileCount = 0, TileCols = 0, TileRows = 0;
};

class TFormTemplPrintClipSettings : public QDialog {
    Q_OBJECT
public:
    TFormTemplPrintClipSettings(const TPrintTilesPage& Page, QWidget* Parent);

    // The pictures from the page, every tile chosen, the counts shown.
    void Prepare();

    QCheckBox* CheckBoxPrint = nullptr;
    QGroupBox* GroupBoxPages = nullptr;
    QLabel* ImagePages = nullptr;
    QGroupBox* GroupBoxInfo = nullptr;
    QLabel* LabelInfoAll = nullptr;
    QLabel* LabelInfoTo = nullptr;
    QLabel* LabelInfoSel = nullptr;
    QGroupBox* GroupBoxRules = nullptr;
    QLineEdit* ERule1 = nullptr;
    QPushButton* BApplyRule1 = nullptr;
    QPushButton* BApplyRule2 = nullptr;
    QPushButton* BSave = nullptr;
    QPushButton* BCancel = nullptr;

    QImage FSheet;       // the page fitted into 600 x 600
    QImage FView;        // FSheet fitted into ImagePages, framed
    double FScale = 1;   // page pixels per picture pixel
    QList<bool> FChosen; // one flag per tile

    // Tile I's rectangle in picture pixels.
    TRect TileRect(int I) const;
    // The first tile (in tile order) that holds the picture point; -1 for none.
    int TileAt(const QPoint& P) const;
    void DrawTiles();
    void ShowCount();
    void ImagePagesClick(const QPoint& P);
    void ImagePagesMove(const QPoint& P);
    void BApplyRule1Click();
    void BApplyRule2Click();
    void CheckBoxPrintClick();
    void BSaveClick();

protected:
    void showEvent(QShowEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // FView and FScale for the present size of ImagePages.
    void buildView();
    TPrintTilesPage FPage;
};
