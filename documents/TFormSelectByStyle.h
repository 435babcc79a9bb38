// The dialog "Выделение по стилю" and SelectByStyle, which selects the objects of one kind in one
// layer of the map window: all of them, or those whose style of that kind equals the chosen style
// (compared as style texts), optionally only among the objects in the window.
#pragma once

#include "engine/Style.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QPushButton;
class MapWindowContext;

class TFormSelectByStyle : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelectByStyle(const QStringList& Tables, QWidget* Parent = nullptr);

    QComboBox* ComboBoxType = nullptr;
    QComboBox* ComboBoxTables = nullptr;
    QCheckBox* CheckBoxRegion = nullptr;
    QCheckBox* CheckBoxBorder = nullptr;
    QCheckBox* CheckBoxSymbol = nullptr;
    QCheckBox* CheckBoxFont = nullptr;
    QPushButton* BPickStyleRegion = nullptr;
    QPushButton* BPickStyleLine = nullptr;
    QPushButton* BPickStyleSymbol = nullptr;
    QPushButton* BPickStyleText = nullptr;
    QCheckBox* CheckBoxInMap = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    // The style compared; set while the dialog is preset (the change handlers then do nothing).
    engine::Style FStyle;
    bool FPresetting = false;

    // Enables the check box of the chosen kind alone, a pick button when its box is on, and draws
    // the four previews of FStyle.
    void UpdateControls();
    // False, with the warning balloon at the control, without a kind or a table.
    bool ValidateInput();
    void BOkClick();
    // The check box of a kind (0 region, 1 polyline, 2 symbol, 3 text).
    QCheckBox* KindCheckBox(int Kind) const;

private:
    void pick(int Kind);
};

// "Выборка объектов по стилю" on map window M.
void SelectByStyle(MapWindowContext& M);
