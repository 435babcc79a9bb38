// What the region and polyline dialogs share: the vertex grid ListXY (one row per stored vertex,
// labelled "part-vertex" when the object has several parts), the statistics memo and the copy menu
// that puts the grid's coordinates on the clipboard in the layouts of the cadastral paperwork.
#pragma once

#include "app/objects/TFormMapFeature.h"

#include <QStringList>

class QGroupBox;
class QMenu;
class QPlainTextEdit;
class QTableWidget;

// The copy layouts: N is the grid row over all parts (1, 2, ...), X and Y the cells as they stand.
enum class TCopyLayout {
    NumberXY, // N + "," + X + "," + Y
    XY,       // X + "; " + Y
    YX,       // Y + "; " + X
    ZNumberYX // "z" + N + " " + Y + " " + X + " 0"
};

class TFormMapFeatureParts : public TFormMapFeature {
    Q_OBJECT
public:
    void LoadFeature(TFormMainMap* MapWindow, const engine::Feature& Feature, const QString& CoordUnitText,
                     const QString& LengthUnitText, const QString& AreaUnitText) override;
    // Every X and Y cell converts to a real number; else the first that does not is current and
    // the balloon "Значение должно быть вещественным числом." points at the grid.
    bool ValidateCoordinates();

    // The grid's coordinates in Layout, lines joined by CR LF, none after the last.
    QString CoordinatesText(TCopyLayout Layout) const;
    void POPUP_COPY_TO_CLIPBOARDClick();
    void POPUP_COPY_TO_CLIPBOARD2Click();
    void POPUP_COPY_TO_CLIPBOARD3Click();
    void BMenuXYClick();

    QGroupBox* GroupBoxStat = nullptr;
    QPlainTextEdit* MemoStat = nullptr;
    QGroupBox* GroupBoxXY = nullptr;
    QTableWidget* ListXY = nullptr;
    QPushButton* BMenuXY = nullptr;
    QMenu* PopupMenuXY = nullptr;

protected:
    TFormMapFeatureParts(QWidget* Parent, const QString& Caption, const QString& StyleButtonName,
                         int* Height);

    // The area and perimeter lines of the statistics.
    virtual QStringList measureLines(const engine::Feature& Feature, const QString& LengthUnitText,
                                     const QString& AreaUnitText) const = 0;
    // Adds a copy item to PopupMenuXY.
    QAction* addCopyItem(const QString& Caption, const char* Name, void (TFormMapFeatureParts::*Handler)());
    void copyToClipboard(TCopyLayout Layout) const;

    void showMode(bool Edit) override;
    bool validate() override { return ValidateCoordinates(); }
    void applyValues(engine::Feature& Feature, engine::Map& Map) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};
