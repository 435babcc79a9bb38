// The property dialogs of the template objects, built on the program's parameter dialog
// (FormDialog): caption "Объект - " + the object's caption, line gap 2, fields B0, B1, ... added in
// dialog order, aligned, shown modally and read back by name.
//
// Decisions:
// - Every number edit carries a number check, so that OK with a value that does not convert (an empty
//   edit, a lone "-") keeps the dialog open with "Введите число." and the object takes all its values
//   or none.
//
//   TObjectDialog d(FCaption);
//   d.AddInteger("B0", "Положение:\tX (mm)", FLeft, true, false);
//   if (!d.Show()) return false;
//   FLeft = d.Integer("B0");
#pragma once

#include "core/templates/TemplateDrawing.h"

#include <QFont>
#include <QString>
#include <QStringList>

class TTemplCustomObject;

class TObjectDialog {
public:
    // Clears FormDialog and captions it; nothing can be shown when the program has no FormDialog.
    explicit TObjectDialog(const QString& ObjectCaption);

    // An edit of a whole number, 50 wide: digits only, or digits and "-" with AllowMinus; NonZero
    // refuses 0 on OK.
    void AddInteger(const QString& Name, const QString& Caption, int Value, bool AllowMinus, bool NonZero);
    // An edit of a real number written "#0.0", 50 wide.
    void AddReal(const QString& Name, const QString& Caption, double Value);
    void AddColor(const QString& Name, const QString& Caption, qint32 Colour);
    // A pen-style list with line samples holding the style's name.
    void AddPenStyle(const QString& Name, const QString& Caption, int Style, int Width);
    // A hatch list with pattern samples holding the pattern's name.
    void AddHatch(const QString& Name, const QString& Caption, int Pattern, int Width);
    // A "Да"/"Нет" list.
    void AddYesNo(const QString& Name, const QString& Caption, bool Value, int Width);
    // A font field showing a sample in Font.
    void AddFont(const QString& Name, const QString& Caption, const QFont& Font, int Width);
    // A font field of a font and its colour (red in the low byte): the sample shows in the colour, and
    // "Цвет..." changes it.
    void AddFont(const QString& Name, const QString& Caption, const QFont& Font, qint32 Colour, int Width);
    // An expression field holding Text (its lines parted by carriage returns), not required.
    void AddExpression(const QString& Name, const QString& Caption, const QString& Text, int Width);
    // A plain edit holding Value.
    void AddText(const QString& Name, const QString& Caption, const QString& Value, int Width, bool Required);
    // A section label: a wrapped caption, highlighted and disabled, no value.
    void AddLabel(const QString& Name, const QString& Caption, int Width, bool Highlight = true);
    // A document field: the document "_tmp.rtf" of the Objs folder, edited by the office.
    void AddRichText(const QString& Name, const QString& Caption);
    // A check box.
    void AddCheck(const QString& Name, const QString& Caption, bool Value, int Width);
    // A field shown but not changeable.
    void Disable(const QString& Name);
    // A list of Items holding Value.
    void AddList(const QString& Name, const QString& Caption, const QString& Value, const QStringList& Items,
                 int Width);

    // The position fields B0 "Положение:\tX (mm)" and B1 (YCaption), digits and minus.
    void AddPosition(int Left, int Top, const QString& YCaption = QStringLiteral("\t\tY (mm)"));
    // The size fields B2 "Размеры:\tШирина (mm)" and B3 (HeightCaption), digits, not 0.
    void AddSize(int Width, int Height, const QString& HeightCaption = QStringLiteral("\t\tВысота (mm)"));
    // A border's colour "Граница:\tЦвет", width "\t\tТолщина (mm)" and style "\t\tСтиль" (StyleWidth
    // wide) under the three names.
    void AddBorder(const TTemplBorder& Border, const QString& ColorName, const QString& WidthName,
                   const QString& StyleName, int StyleWidth);

    // Aligns the fields and shows the dialog; true when the user confirmed.
    bool Show();

    // After OK: B0 and B1 into the object's position, and with WithSize B2 and B3 into its size.
    void TakePlacement(TTemplCustomObject& Object, bool WithSize) const;
    // After OK: the three border fields (an unknown style name is solid).
    void TakeBorder(TTemplBorder& Border, const QString& ColorName, const QString& WidthName,
                    const QString& StyleName) const;

    int Integer(const QString& Name) const;
    double Real(const QString& Name) const;
    qint32 Color(const QString& Name) const;
    QString Text(const QString& Name) const;
    QFont Font(const QString& Name) const;
    // The colour of a font field added with one; 0 otherwise.
    qint32 FontColor(const QString& Name) const;
    bool Checked(const QString& Name) const;

private:
    void add(quint8 Kind, const QString& Name, const QString& Caption, const QString& Value, int Width,
             bool Required = true, bool Enabled = true, bool Highlight = false);
    int lastIndex() const;
};
