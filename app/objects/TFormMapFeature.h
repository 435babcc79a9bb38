// What the four object geometry dialogs share: the layer line, the style button with its sample,
// the make-editable button that switches between view and edit mode, "Сохранить" (Ctrl+S) and
// "Отменить", the X and Y edits of the point and text dialogs, and the remembered height.
//
// Decisions:
// - Results are mrYes (saved) and mrCancel; Escape and closing the window are mrCancel.
// - In view mode "Сохранить" is hidden and Ctrl+S does nothing: a dialog that only shows never
//   writes the object.
// - The dialog is shown through the engine's dialog runner (Execute), so tests answer it.
#pragma once

#include "engine/Feature.h"
#include "engine/Style.h"

#include <QDialog>
#include <QPixmap>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QRectF;
class QToolButton;
class QVBoxLayout;
class TFormMainMap;

namespace engine {
class Map;
}

class TFormMapFeature : public QDialog {
    Q_OBJECT
public:
    ~TFormMapFeature() override;

    // Fills the dialog from Feature; the texts are the window's short unit names of its numeric
    // system, distance unit and area unit.
    virtual void LoadFeature(TFormMainMap* MapWindow, const engine::Feature& Feature,
                             const QString& CoordUnitText, const QString& LengthUnitText,
                             const QString& AreaUnitText) = 0;
    // Writes the style and values into Feature and updates it in its layer; Map's numeric system
    // is changed (the caller puts it back). A failure is shown ("MapX \"Изменение объекта\"") and
    // leaves the stored object as it was.
    void ApplyToFeature(engine::Feature& Feature, engine::Map& Map);

    // FormShow, then the dialog modally through the engine's runner: mrYes or mrCancel.
    int Execute();

    void DrawStyleSample();
    void UpdateEditState();
    void FormShow();
    void BSetEditClick();
    void BPickStyleClick();
    void BOkClick();
    void BCancelClick();
    void reject() override;

    engine::Style FStyle;
    TFormMainMap* FMapWindow = nullptr;
    QString FLayerName;
    bool FViewOnly = true;
    bool FCannotEdit = true;
    bool FLoading = false;
    QPixmap FSample;

    QLabel* LabelLayerName = nullptr;
    QGroupBox* GroupBoxStyle = nullptr;
    QPushButton* BPickStyle = nullptr;
    QToolButton* BSetEdit = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    // The point and text dialogs' coordinates (nil in the others).
    QLineEdit* EditX = nullptr;
    QLineEdit* EditY = nullptr;
    QLabel* LabelXUnit = nullptr;
    QLabel* LabelYUnit = nullptr;

    // In edit mode, every change of EditX or EditY keeps a decimal number (15 digits before the
    // point, 4 after); nothing while loading or in view mode.
    void EditXYChange(QLineEdit* Edit);

protected:
    // Caption, the object name of the style button, and where the height is kept for the run
    // (nil: fixed size).
    TFormMapFeature(QWidget* Parent, const QString& Caption, const QString& StyleButtonName, int* Height);

    virtual void drawSample(QPainter& Painter, const QRectF& Rect) = 0;
    virtual bool pickStyle(engine::Style& Style) = 0;
    // The dialog's own controls in view or edit mode.
    virtual void showMode(bool Edit) = 0;
    virtual bool validate() { return true; }
    // The values into Feature (the style already set); throws on a value that does not convert.
    virtual void applyValues(engine::Feature& Feature, engine::Map& Map) = 0;

    // The layer line, the map window and the edit state (the end of every LoadFeature).
    void loadLayer(TFormMainMap* MapWindow, const engine::Feature& Feature);
    // The X and Y edits with their unit labels, added to Layout.
    void addPointEdits(QVBoxLayout* Layout);
    void loadPoint(const engine::Point& Point, const QString& CoordUnitText);
    // The edits editable on a window background, or read-only on the button face.
    void showPointEdits(bool Edit);
    // The point of the edits, each value cut after its fourth decimal; throws when one does not convert.
    engine::Point editedPoint() const;

    // Body holds the dialog's own controls between the layer line and the buttons.
    QVBoxLayout* Body = nullptr;

private:
    int* Height_ = nullptr;
};

// A number of the program's text form, cut after its fourth decimal (TruncCoord); throws
// MapEngineError with "Значение должно быть вещественным числом." when Text does not convert.
double CoordFromText(const QString& Text);
// A coordinate as the dialogs show it: cut after its fourth decimal, up to 15 significant digits.
QString CoordText(double Value);
