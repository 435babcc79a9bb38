// "Оформление объекта": for one plot, eight kinds of related objects, each with a select box, a
// restyle box and a style button over one style slot. The dialog only holds the choices; picking a
// style ticks the row's restyle box.
#pragma once

#include "cadastre/CadastreToolDialogs.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QPushButton;

class TFormCadStyle : public QDialog {
    Q_OBJECT
public:
    explicit TFormCadStyle(QWidget* Parent = nullptr);

    // Indexed by TPlotStyleGroup.
    std::array<QCheckBox*, PlotStyleGroupCount> CheckBoxSel{};  // CheckBoxSelDil, CheckBoxSelKv, ...
    std::array<QCheckBox*, PlotStyleGroupCount> CheckBoxStl{};  // CheckBoxStlDil, CheckBoxStlKv, ...
    std::array<QPushButton*, PlotStyleGroupCount> BPickStyle{}; // BDilPickStyleRegion, ...
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // Fills the slots and the rows' enabled states; reads slots and boxes back.
    void SetSlots(const TPlotStyleSlots& Slots);
    TPlotStyleSlots Slots() const;

    // The row's picker on its slot; a confirmed pick ticks the restyle box.
    void PickStyleClick(int Group);

private:
    void drawGlyphs();

    TPlotStyleSlots Slots_;
};
