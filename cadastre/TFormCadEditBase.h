// What the attribute editors of catalogue objects share: the modal form with its id, area and
// perimeter boxes and buttons, reading a row into the boxes, writing the boxes into the row, the
// clockwise traversal correction, the view-only look, the parent information balloon and the code
// boxes that open the code chooser. Each editor names its fields and their boxes in table order.
//
// Decisions:
// - A row is written whole or not at all: every value is converted through the engine's row
//   values first (a text the field's type refuses fails the write) and the object is updated only
//   after all of them converted.
// - An empty box is written as the blank value of the field's type (FieldTypeBlankValue).
// - A box's length limit holds for typing only: a longer stored value is read and written whole.
// - The traversal correction rounds through the map's local numeric system and puts the map's
//   numeric system back before each write and after the run, also after an engine error.
// - The parent lookup binds the typed id as a value of the search; a text that is not an integer
//   finds nothing.
// - A field the table lacks fails reading and writing, unless the editor marks it optional
//   (TEditorField::Missing): such a field is skipped whether its box is empty or not.
// - Result of the dialog: mrYes on "Сохранить", mrCancel on "Отменить", Esc or the close box.
#pragma once

#include "core/base/Messages.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TMapXLayer;

namespace engine {
class Dataset;
class Feature;
class Map;
} // namespace engine

// One field of an editor and the box text it goes to and comes from. A field with Missing may be
// absent from the table: it is then skipped on reading and writing, and Missing is told instead.
struct TEditorField {
    QString Name;
    std::function<QString()> Text;
    std::function<void(const QString&)> SetText;
    std::function<void()> Missing = {};
};

// The parent an information button looks up.
enum class TParentKind { Kvartal, Dilanka };

class TFormCadEditBase : public QDialog {
public:
    ~TFormCadEditBase() override;

    // Set by the caller after ReadFeature: every box read-only, no "Сохранить", "Закрыть".
    bool FViewOnly = false;

    QLineEdit* EditObjID = nullptr;
    QLineEdit* EditSq = nullptr;
    QLineEdit* EditPerim = nullptr;
    QPushButton* BRefreshSq = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // Fills the boxes from the object's row; False after the error box.
    virtual bool ReadFeature(const engine::Feature& Feature, const engine::Dataset& Dataset,
                             engine::Map& Map);
    // Writes the boxes into the object's row; NewId -1 keeps the shown id, area and perimeter, any
    // other number is written as obj_id with area and perimeter from the geometry. False after the
    // error box, the row unchanged.
    bool WriteFeature(engine::Feature& Feature, const engine::Dataset& Dataset, engine::Map& Map, int NewId);
    // Makes every part of the object run clockwise (when the setting asks for it). False after the
    // error box.
    virtual bool FixTraversalDirection(engine::Feature& Feature, engine::Map& Map);

    // Shows the dialog modally: mrYes or mrCancel.
    int ShowModal();

    void BOkClick();
    void BCancelClick();
    void BRefreshSqClick();
    void FormShow();
    void reject() override;

protected:
    TFormCadEditBase(const QString& Caption, QWidget* Owner);

    // Fields in the order they are read and written (the land-use editor writes another order).
    virtual QList<TEditorField> ReadFields() = 0;
    virtual QList<TEditorField> WriteFields() { return ReadFields(); }
    // Keeps the values that the next new object of the run is offered.
    virtual void RememberValues() = 0;
    // The caption of the traversal correction's error box.
    virtual QString TraversalCaption() const = 0;
    // Last changes to the object itself (its style) before the object and its row are written
    // together; may throw the engine's errors, which fail the write.
    virtual void BeforeUpdate(engine::Feature& /*Feature*/) {}

    // The common part of PrepareNew: "<новое>" in id, area and perimeter, the two latter grey and
    // read-only, no refresh button.
    void PrepareNewBoxes();
    // A row of the form grid: label, box (or any widget), and optional widgets after it.
    void AddRow(const QString& Label, QWidget* Box, const QList<QWidget*>& After = {});
    void AddNote(const QString& Text);
    // The id box and the area and perimeter rows with their notes, at the current end of the grid.
    void AddObjIdRow(const QString& Label);
    void AddAreaRows();
    QLineEdit* NewEdit(const QString& Name, int MaxLength);
    // A field carried by a line edit.
    static TEditorField BoxField(const QString& Name, QLineEdit* Box);
    QPushButton* NewButton(const QString& Name, const QString& Text, const QString& Hint);
    // A code box: its "..." button and the Insert key pressed in it run Handler.
    void BindCodeBox(QLineEdit* Box, QPushButton* Browse, std::function<void()> Handler);
    // Opens the chooser for a code box; the box gets the chosen code when the user confirms.
    void PickCode(QLineEdit* Box, const QString& FileName, const QString& Caption, bool Flat);
    // The parent information balloon for Id on Layer.
    void ShowParentInfo(const QString& Id, TMapXLayer* Layer, TParentKind Kind);
    // Reverses every part of Feature for which Keep is false (points from last to first, cut and
    // rounded) and writes it. The map's numeric system is put back before each write and at the end,
    // also after an error. False after the error box captioned TraversalCaption.
    bool ReverseParts(engine::Feature& Feature, engine::Map& Map, const std::function<bool(int Part)>& Keep);

    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

    const engine::Feature* FFeature() const { return FFeature_.get(); }
    engine::Map* FMap = nullptr;

    QGridLayout* Grid = nullptr;

private:
    std::unique_ptr<engine::Feature> FFeature_;
    struct CodeBox {
        QLineEdit* Box;
        std::function<void()> Handler;
    };
    QList<CodeBox> CodeBoxes_;
    QVBoxLayout* Box_ = nullptr;
    QWidget* ButtonRow_ = nullptr;
    bool Shown_ = false;
};

// The text shown in id, area and perimeter boxes of a new object.
extern const QString NewObjectText;
// The message of an engine error (or any exception) as the editors' error boxes show it.
QString EditorErrorText(const std::exception& e);
// A box made read-only and grey (the button face colour), or back.
void SetBoxReadOnly(QLineEdit* Box, bool ReadOnly);
