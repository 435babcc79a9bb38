// The program's one general-purpose input dialog: a caller clears it, gives it a caption, adds
// labelled fields one by one, tunes some of them, shows it modally and reads the values back from
// the controls by field name. One instance, FormDialog, lives for the whole run.
//
// Usage:
//   FormDialog->Clear();
//   FormDialog->SetCaption("Сетка");
//   FormDialog->AddField(0, "Шаг (м):", "B0", "100", true, true, 80);
//   FormDialog->SetValueCheck(0);
//   if (FormDialog->ShowModal() == mrOk) FormDialog->GetFieldText("B0", step);
//
// Layout (pixels, in the window's own size): after Clear the window is 350 x 90; a row starts at
// left 8 and top FieldsBottom + LineGap; the control stands 8 right of its label and 2 above it; a
// row is 25 high, or the label's height + 4 when the label is taller (kinds 9-12: 29, 16: 100,
// 17: 104); every AddField widens the window by 20.
//
// Decisions:
// - Style and projection fields hold a typed handle to the caller's object (the AddField overloads
//   with an engine::Style or an mxProjection); the pickers change that object in place. Added
//   through the text overload such a field has no object: its picker does nothing.
// - A value, non-negative or number check on a text that is not a number shows the balloon
//   "Введите число." at the field and keeps the dialog open.
// - The 52nd field is refused with the error box; calls by a name or an index that names no field
//   do nothing.
// - The file dialogs, the colour and the font dialog are Qt's own widgets (never the native ones),
//   shown through the engine's dialog runner, so that tests can drive them; so is the dialog itself
//   (ShowModal).
// - The numeric keypad's decimal key types "." whatever the keyboard layout makes of it.
// - A font field given a value carries that colour (a colour text, as kind 4 reads it) with its font:
//   its sample shows in the colour and a "Цвет..." button beside "..." changes it. Without a value the
//   field is the font alone, with no colour to change.
#pragma once

#include "core/base/Messages.h"

#include <QDate>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;
struct mxProjection;

namespace engine {
class Style;
}

// Field kinds of AddField.
enum TDialogFieldKind : quint8 {
    dfEdit = 0,
    dfCombo = 1,
    dfDate = 2,
    dfCheck = 3,
    dfColor = 4,
    dfRichText = 5,
    dfMap = 6,
    dfFont = 7,
    dfExpression = 8,
    dfSymbolStyle = 9,
    dfLineStyle = 10,
    dfRegionStyle = 11,
    dfTextStyle = 12,
    dfProjection = 13,
    dfOpenFile = 14,
    dfSaveFile = 15,
    dfMemo = 16,
    dfList = 17,
    dfLabel = 255,
};

// What SetNumberCheck asks of an edit on OK.
enum TNumberCheck : quint8 {
    ncNone = 0,
    ncInteger = 1, // a whole number
    ncReal = 2,    // a number with "." as decimal point
};

// One field of the dialog.
struct TCreatedCtrl {
    QWidget* Control = nullptr;             // the input control; none for a label-only field
    QAbstractButton* Button = nullptr;      // "..." or the style sample button
    QAbstractButton* ColorButton = nullptr; // "Цвет..." of a font field that carries a colour
    QLabel* LabelCtl = nullptr;             // the caption, always present
    bool Required = false;
    bool ValueCheck = false;
    bool NonNegative = false;
    quint8 NumberCheck = 0; // TNumberCheck
    int LinkedField = -1;   // the save-file field filled after a pick here
    bool Enabled = true;
    quint8 Kind = 0;
    QString Value;                      // the value text given to AddField
    QImage Glyph;                       // the 20 x 20 sample of a style field (kinds 9 to 12)
    engine::Style* Style = nullptr;     // the caller's style (kinds 9 to 12)
    mxProjection* Projection = nullptr; // the caller's projection (kind 13)
};

// The settings of one file dialog of the form, kept between uses as a file dialog component keeps
// them. Filter is "description|masks|description|masks" ("Все файлы|*.*"); FilterIndex counts from 1.
struct TFileDialogSettings {
    QString Filter;
    int FilterIndex = 1;
    QString DefaultExt;
    QString FileName;
    bool MultiSelect = false;
};

// The name filters of Qt's file dialog for a filter text "description|masks|...".
QStringList FileDialogNameFilters(const QString& Filter);

class TFormDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxFields = 51;
    static constexpr int ButtonPanelHeight = 35;

    explicit TFormDialog(QWidget* Parent = nullptr);
    ~TFormDialog() override;

    int FieldCount = 0;
    int FieldsBottom = 8;
    std::array<TCreatedCtrl, MaxFields> Fields;
    int LineGap = 8;
    bool KeypadDecimal = false;

    // ---- the calling protocol ----
    void Clear();
    void SetCaption(const QString& Caption);
    // Adds one field (false, with the error box, when 51 are there already).
    bool AddField(quint8 Kind, const QString& Caption, const QString& Name, const QString& Value,
                  bool Required, bool Enabled, int Width, bool Highlight = false, bool SameLine = false);
    // A style field (kinds 9 to 12) on the caller's style.
    bool AddField(quint8 Kind, const QString& Caption, const QString& Name, engine::Style& Style,
                  bool Required, bool Enabled, int Width, bool Highlight = false, bool SameLine = false);
    // A projection field (kind 13) on the caller's projection.
    bool AddField(quint8 Kind, const QString& Caption, const QString& Name, mxProjection& Projection,
                  bool Required, bool Enabled, int Width, bool Highlight = false, bool SameLine = false);

    // Filter 0 digits, 1 a decimal number (12 digits before the point, 4 after), 2 digits, "." and
    // ":", 3 digits and "-"; the named control must be an edit.
    void SetEditFilter(const QString& Name, quint8 Filter);
    void SetValueCheck(int Index);
    void SetNonNegative(int Index);
    // On OK the edit of that index must hold a number of the kind (an empty edit or a lone "-" does
    // not): "Введите число." at the field otherwise, and the dialog stays open. Callers that take all
    // their values back after OK set it, so that a dialog applies all its fields or none.
    void SetNumberCheck(int Index, TNumberCheck Kind);
    void AddComboItem(const QString& Name, const QString& Item);
    void AddComboItems(const QString& Name, const QStringList& Items);
    void SetComboIndex(const QString& Name, int Index);
    // Kind 1: pen-style samples; 3: hatch samples; the combo becomes a drop-down list.
    void SetComboIcons(const QString& Name, quint8 Kind);
    void LinkSaveField(int OpenIndex, int SaveIndex);
    void AlignFields();
    // The text of the named control (an edit, combo, date, memo or list); false when there is none.
    bool GetFieldText(const QString& Name, QString& Text) const;
    // Enables "b5" to "b9" when the sender's item index is above 0, disables them otherwise.
    void OnSelectMapWndClick(QComboBox* Sender);

    // Shows the dialog modally: mrOk after the values were accepted, mrCancel otherwise.
    int ShowModal();

    // ---- reading back ----
    // The field of a name, without regard to case; -1 when none.
    int FieldIndex(const QString& Name) const;
    QWidget* FieldControl(const QString& Name) const;
    QLabel* FieldLabel(const QString& Name) const;
    // Combo and list: the selected item (-1 for none or typed text).
    int FieldItemIndex(const QString& Name) const;
    bool FieldChecked(const QString& Name) const;
    QDate FieldDate(const QString& Name) const;
    // The colour of a colour field (red in the low byte); 0 when the field is not one.
    qint32 FieldColor(const QString& Name) const;
    QFont FieldFont(const QString& Name) const;
    // The font of a font field (its edit keeps its height).
    void SetFieldFont(const QString& Name, const QFont& Font);
    // The colour of a font field that carries one (red in the low byte); 0 when the field is not one.
    qint32 FieldFontColor(const QString& Name) const;
    // The colour of a font field that carries one, shown by its sample; nothing for other fields.
    void SetFieldFontColor(const QString& Name, qint32 Colour);

    // The rich-text field's file: "_tmp.rtf" in the objects folder, and the line it starts with.
    static QString RichTextFile();
    static QByteArray RichTextTemplate();

    // ---- the form's own handlers ----
    // The two validation passes; the first failure focuses its control and shows its balloon.
    bool ValidateFields();
    void BSaveClick();
    // The picker of field Index (its button, a double click or its key).
    void FieldPick(int Index);
    void DrawStyleGlyphs();

    QScrollArea* ScrollBox = nullptr;
    QWidget* FieldsHost = nullptr;
    QWidget* PanelButtons = nullptr;
    QPushButton* BSave = nullptr;
    QPushButton* BCancel = nullptr;
    QTimer* Timer1 = nullptr;
    TFileDialogSettings OpenDialog1;
    TFileDialogSettings SaveDialog1;

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool addField(quint8 Kind, const QString& Caption, const QString& Name, const QString& Value,
                  bool Required, bool Enabled, int Width, bool Highlight, bool SameLine, engine::Style* Style,
                  mxProjection* Projection);
    QWidget* createControl(int Index, int Width);
    bool validField(int Index) const;
    int editHeight() const;
    int rightmostPart(const TCreatedCtrl& Field) const;
    void updateHostSize();
    void timerRepaint();
    bool fail(int Index, const QString& Text);
    bool checkValue(int Index);
    bool checkNonNegative(int Index);
    bool checkNumber(int Index);
    void pickRichText();
    void pickFont(int Index);
    void pickFontColor(int Index);
    void pickExpression(int Index);
    void pickStyle(int Index);
    void pickProjection(int Index);
    void pickOpenFile(int Index);
    void pickSaveFile(int Index);
    void pickColor(int Index);
    bool fieldKey(int Index, int Key);

    QObject* keypadHook_ = nullptr;
};

// The dialog of the run, made by the program's start block.
extern QPointer<TFormDialog> FormDialog;
