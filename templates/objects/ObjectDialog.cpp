/*
 * Builds an object's property dialog out of typed fields, shows it and reads the answers back by
 * field name. The constructor empties the form FormDialog, the Add methods append fields in
 * display order, Show runs the form, and the reading and Take methods then fetch the values. The
 * fields live in FormDialog and not in this object, so the answers must be read before another
 * TObjectDialog is constructed. Without a form adding does nothing, Show is false and the readers
 * work from empty values.
 */
#include "templates/objects/ObjectDialog.h"

#include "core/base/Strings.h"
#include "core/gui/TFormDialog.h"
#include "core/settings/StyleText.h"
#include "core/templates/TemplateColors.h"
#include "core/templates/TemplateNames.h"
#include "templates/names/TemplateValues.h"
#include "templates/objects/DialogCombos.h"
#include "templates/objects/TTemplCustomObject.h"

#include <QLabel>

namespace {

constexpr int NumberWidth = 50;

} // namespace

TObjectDialog::TObjectDialog(const QString& ObjectCaption)
{
    if (!FormDialog)
        return;
    // Fields left by the previous dialog would otherwise stay in front of the new ones, and their
    // names could clash.
    FormDialog->Clear();
    FormDialog->SetCaption(QStringLiteral("Объект - ") + ObjectCaption);
    FormDialog->LineGap = 2;
}

// Every field is appended through here, which keeps the test for a missing form in one place.
// AddField takes the caption before the name, the reverse of the order used in this class.
void TObjectDialog::add(quint8 Kind, const QString& Name, const QString& Caption, const QString& Value,
                        int Width, bool Required, bool Enabled, bool Highlight)
{
    if (FormDialog)
        FormDialog->AddField(Kind, Caption, Name, Value, Required, Enabled, Width, Highlight);
}

void TObjectDialog::AddText(const QString& Name, const QString& Caption, const QString& Value, int Width,
                            bool Required)
{
    add(dfEdit, Name, Caption, Value, Width, Required);
}

void TObjectDialog::AddLabel(const QString& Name, const QString& Caption, int Width, bool Highlight)
{
    add(dfLabel, Name, Caption, QString(), Width, false, false, Highlight);
}

void TObjectDialog::AddRichText(const QString& Name, const QString& Caption)
{
    add(dfRichText, Name, Caption, QString(), 50, false);
}

void TObjectDialog::AddCheck(const QString& Name, const QString& Caption, bool Value, int Width)
{
    // The state of a check box travels as the text "1" or "0".
    add(dfCheck, Name, Caption, Value ? QStringLiteral("1") : QStringLiteral("0"), Width);
}

void TObjectDialog::Disable(const QString& Name)
{
    if (!FormDialog)
        return;
    // The field must have been added already; an unknown name changes nothing.
    const int i = FormDialog->FieldIndex(Name);
    if (i < 0)
        return;
    // The flag is kept in step with the widgets, and either widget may be absent, so each is
    // tested.
    FormDialog->Fields[size_t(i)].Enabled = false;
    if (QWidget* control = FormDialog->Fields[size_t(i)].Control)
        control->setEnabled(false);
    if (QLabel* label = FormDialog->Fields[size_t(i)].LabelCtl)
        label->setEnabled(false);
}

int TObjectDialog::lastIndex() const
{
    // This is the field added last, so it has to be used right after add, before another field
    // follows. Without a form it is -1.
    return FormDialog ? FormDialog->FieldCount - 1 : -1;
}

void TObjectDialog::AddInteger(const QString& Name, const QString& Caption, int Value, bool AllowMinus,
                               bool NonZero)
{
    add(dfEdit, Name, Caption, QString::number(Value), NumberWidth);
    if (!FormDialog)
        return;
    // The filter is found by name, while the checks below go by index; both reach the field just
    // added.
    FormDialog->SetEditFilter(Name, AllowMinus ? 3 : 0);
    FormDialog->SetNumberCheck(lastIndex(), ncInteger);
    if (NonZero)
        FormDialog->SetValueCheck(lastIndex());
}

void TObjectDialog::AddReal(const QString& Name, const QString& Caption, double Value)
{
    // The value is shown with one decimal, and Real later reads that text, so finer digits do not
    // survive the dialog.
    add(dfEdit, Name, Caption, FormatFloatMask(QStringLiteral("#0.0"), Value), NumberWidth);
    if (!FormDialog)
        return;
    FormDialog->SetEditFilter(Name, 1);
    FormDialog->SetNumberCheck(lastIndex(), ncReal);
}

void TObjectDialog::AddColor(const QString& Name, const QString& Caption, qint32 Colour)
{
    add(dfColor, Name, Caption, ColorValueText(Colour), NumberWidth);
}

void TObjectDialog::AddPenStyle(const QString& Name, const QString& Caption, int Style, int Width)
{
    // The style is shown by its name, not its number; TakeBorder turns the chosen name back into a
    // number.
    AddList(Name, Caption, PenStyleName(Style), DialogComboItems(dckPenStyles), Width);
    // The icons are set after AddList because the field is looked up by name and must exist by
    // then.
    if (FormDialog)
        FormDialog->SetComboIcons(Name, 1);
}

void TObjectDialog::AddHatch(const QString& Name, const QString& Caption, int Pattern, int Width)
{
    AddList(Name, Caption, BrushPatternName(Pattern), DialogComboItems(dckHatches), Width);
    if (FormDialog)
        FormDialog->SetComboIcons(Name, 3);
}

void TObjectDialog::AddYesNo(const QString& Name, const QString& Caption, bool Value, int Width)
{
    AddList(Name, Caption, BoolToYesNo(Value), DialogComboItems(dckYesNo), Width);
}

void TObjectDialog::AddFont(const QString& Name, const QString& Caption, const QFont& Font, int Width)
{
    // The value stays empty since this form of AddFont has no colour to offer; the other one
    // passes the colour text there.
    add(dfFont, Name, Caption, QString(), Width);
    if (FormDialog)
        FormDialog->SetFieldFont(Name, Font);
}

void TObjectDialog::AddFont(const QString& Name, const QString& Caption, const QFont& Font, qint32 Colour,
                            int Width)
{
    add(dfFont, Name, Caption, ColorValueText(Colour), Width);
    // The font cannot travel in the text value, so it is handed over separately once the field
    // exists.
    if (FormDialog)
        FormDialog->SetFieldFont(Name, Font);
}

void TObjectDialog::AddExpression(const QString& Name, const QString& Caption, const QString& Text, int Width)
{
    add(dfExpression, Name, Caption, Text, Width, false);
}

void TObjectDialog::AddList(const QString& Name, const QString& Caption, const QString& Value,
                            const QStringList& Items, int Width)
{
    // The field comes first with its current value, then its items, since AddComboItems finds it
    // by name.
    add(dfCombo, Name, Caption, Value, Width);
    if (FormDialog)
        FormDialog->AddComboItems(Name, Items);
}

void TObjectDialog::AddPosition(int Left, int Top, const QString& YCaption)
{
    // The names B0 and B1 are fixed here and in TakePlacement, so they must change together and a
    // dialog must not use them for other fields. A position may be negative.
    AddInteger(QStringLiteral("B0"), QStringLiteral("Положение:\tX (mm)"), Left, true, false);
    AddInteger(QStringLiteral("B1"), YCaption, Top, true, false);
}

void TObjectDialog::AddSize(int Width, int Height, const QString& HeightCaption)
{
    // Sizes take no minus sign and ask for the value check, unlike positions. B2 and B3 are read
    // again in TakePlacement.
    AddInteger(QStringLiteral("B2"), QStringLiteral("Размеры:\tШирина (mm)"), Width, false, true);
    AddInteger(QStringLiteral("B3"), HeightCaption, Height, false, true);
}

void TObjectDialog::AddBorder(const TTemplBorder& Border, const QString& ColorName, const QString& WidthName,
                              const QString& StyleName, int StyleWidth)
{
    // The caller chooses the three names, which lets one dialog hold several borders; the same
    // names must be given to TakeBorder.
    AddColor(ColorName, QStringLiteral("Граница:\tЦвет"), Border.Color);
    AddReal(WidthName, QStringLiteral("\t\tТолщина (mm)"), Border.Width);
    AddPenStyle(StyleName, QStringLiteral("\t\tСтиль"), Border.Style, StyleWidth);
}

void TObjectDialog::TakePlacement(TTemplCustomObject& Object, bool WithSize) const
{
    Object.FLeft = Integer(QStringLiteral("B0"));
    Object.FTop = Integer(QStringLiteral("B1"));
    // WithSize is for dialogs that called AddSize; for the others the object's width and height
    // stay untouched instead of being read from fields that do not exist.
    if (WithSize) {
        Object.FWidth = Integer(QStringLiteral("B2"));
        Object.FHeight = Integer(QStringLiteral("B3"));
    }
}

void TObjectDialog::TakeBorder(TTemplBorder& Border, const QString& ColorName, const QString& WidthName,
                               const QString& StyleName) const
{
    Border.Color = Color(ColorName);
    Border.Width = Real(WidthName);
    // A style name that is not known gives style 0 here, whereas reading a file keeps the previous
    // style.
    Border.Style = quint8(PenStyleFromName(Text(StyleName), 0));
}

bool TObjectDialog::Show()
{
    if (!FormDialog)
        return false;
    // The fields are aligned only now, when the last one has been added.
    FormDialog->AlignFields();
    // Only mrOk gives true; after false the caller should leave the object as it was.
    return FormDialog->ShowModal() == mrOk;
}

int TObjectDialog::Integer(const QString& Name) const
{
    int v = 0;
    TryTextToInt(Text(Name), v);
    // Typed lengths get the same limit as those read from a file: 25000 becomes 10000 and -25000
    // becomes -10000.
    return ClampTemplateLength(v);
}

double TObjectDialog::Real(const QString& Name) const
{
    double v = 0;
    TryTextToFloat(Text(Name), v);
    return v;
}

qint32 TObjectDialog::Color(const QString& Name) const
{
    return FormDialog ? FormDialog->FieldColor(Name) : 0;
}

QFont TObjectDialog::Font(const QString& Name) const
{
    return FormDialog ? FormDialog->FieldFont(Name) : QFont();
}

qint32 TObjectDialog::FontColor(const QString& Name) const
{
    return FormDialog ? FormDialog->FieldFontColor(Name) : 0;
}

bool TObjectDialog::Checked(const QString& Name) const
{
    return FormDialog && FormDialog->FieldChecked(Name);
}

QString TObjectDialog::Text(const QString& Name) const
{
    QString text;
    if (FormDialog)
        FormDialog->GetFieldText(Name, text);
    // Without a form the text is empty, and Integer and Real then parse that empty text.
    return text;
}
