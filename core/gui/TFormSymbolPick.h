// The program's own dialog "Символ" for the symbol group of a style: the symbol type, the character
// chosen in a 16-column grid (drawn with the engine's symbol drawing) and, for font symbols, font,
// size, colour, bold, italic, shadow and halo or box; for vector symbols size and colour.
// PickSymbolStyle is the way to open it.
//
// Decisions:
// - Installed fonts come from QFontDatabase; with "только символьные шрифты" checked only families
//   whose writing systems include QFontDatabase::Symbol are offered, names beginning "WST_" left out.
// - A vector style's grid ends at engine::Style::LastVectorSymbol.
// - A size the engine refuses (outside its range) is refused with the engine's own text.
// - The colour dialog is the program's (core/gui/UserColors.h), so its custom colours live in
//   usercolors.dat.
#pragma once

#include "engine/Style.h"

#include <QDialog>
#include <QImage>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;
class QToolButton;
class TColorBox;

// The font names offered (empty until the first dialog builds them) and the remembered state of
// "только символьные шрифты" (true at start): both live for the run.
extern QStringList SymbolPickFontNames;
extern bool SymbolPickSymbolFontsOnly;

class TFormSymbolPick : public QDialog {
    Q_OBJECT
public:
    explicit TFormSymbolPick(QWidget* Parent = nullptr);
    // Remembers the state of "только символьные шрифты" for the next dialog.
    ~TFormSymbolPick() override;

    // The edited style := a copy of Style; the controls show it.
    void LoadStyle(const engine::Style& Style);
    const engine::Style& EditedStyle() const { return style_; }
    const engine::Style& PreviewStyle() const { return preview_; }
    const QImage& SampleImage() const { return sample_; }

    // The font list rebuilt for the state of CheckBoxSymbolFont (hourglass while it runs).
    void BuildFontList();
    // The grid: cells in row order hold 32, 33, ... up to 255, or for a vector symbol up to the last
    // vector character; the cell of 32 shows no number.
    void FillGrid();
    // Control visibility by type, the preview style and the sample picture.
    void ShowSample();
    // The controls into the edited style, when they are valid.
    void WriteBack();
    // Type 0 needs a font and a whole size, type 2 a whole size. Unless Silent, the first failure
    // gets a balloon "Ошибка" at its control.
    bool ValidateControls(bool Silent);

    // The character of a grid cell: 32 + its place; 0 for a cell after the last filled one.
    int CellCharacter(int Row, int Column) const;
    // The last character the grid holds for the edited style.
    int LastCharacter() const;

    void BoxFontChange();
    void TimerLoadTimer();
    void BoxTypeClick();
    void ControlClick();
    void BColorPickClick();
    void BBkColorPickClick();
    void CheckBoxSymbolFontClick();
    void BOkClick();

    QComboBox* BoxType = nullptr;
    QGroupBox* GroupBoxFont = nullptr;
    QComboBox* BoxFont = nullptr;
    QCheckBox* CheckBoxSymbolFont = nullptr;
    QLabel* LabelSize = nullptr;
    QComboBox* BoxSize = nullptr;
    QLabel* LabelColor = nullptr;
    TColorBox* BoxColor = nullptr;
    QToolButton* BColorPick = nullptr;
    QCheckBox* CheckBold = nullptr;
    QCheckBox* CheckItalic = nullptr;
    QCheckBox* CheckShadow = nullptr;
    QGroupBox* GroupBoxHalo = nullptr;
    QRadioButton* CheckBkNo = nullptr;
    QRadioButton* CheckBkHalo = nullptr;
    QRadioButton* CheckBkOpaque = nullptr;
    TColorBox* BoxBkColor = nullptr;
    QToolButton* BBkColorPick = nullptr;
    QFrame* PanelSample = nullptr;
    QLabel* ImageSample = nullptr;
    QTableWidget* BoxSymbol = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    QTimer* TimerLoad = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void offerFonts();
    void pickColour(TColorBox* Box);
    void changed();
    bool gridKey(int Key);

    engine::Style style_;
    engine::Style preview_;
    QImage sample_;
    bool updating_ = false;
};

// Shows the dialog for Style (centred on Parent, by default the active window). Unless cancelled,
// Style becomes the edited style and the result is true; a cancelled dialog leaves Style as it was.
bool PickSymbolStyle(engine::Style& Style, QWidget* Parent = nullptr);
