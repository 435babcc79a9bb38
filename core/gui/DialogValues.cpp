/*
 * Turns stored texts into values for dialog fields, each with a fallback, so callers get no error
 * to handle.
 */
#include "core/gui/DialogValues.h"

#include "core/tables/FieldValues.h"
#include "core/settings/StyleText.h"
#include "core/templates/TemplateColors.h"

QDate DialogDateValue(const QString& Value, const QDate& Today)
{
    QDate d;
    return TextToDate(Value, d) ? d : Today;
}

bool DialogCheckValue(const QString& Value)
{
    bool ticked = false;
    if (TryTextToBool(Value, ticked))
        return ticked;
    // Reached only when the text is no boolean word; negative numbers tick too.
    double number = 0;
    return TryTextToFloat(Value, number) && number != 0;
}

qint32 DialogColorValue(const QString& Value)
{
    return ReadColorValue(Value, 0);
}
