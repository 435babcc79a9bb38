// The parameter dialog's value readers (date, check-box and colour texts): any text reads without a
// crash into a valid date, a state and a colour; blanks around a text change nothing; a date read
// writes back to a text that reads to the same date, and a colour's own text reads back to it.
#include "core/gui/DialogValues.h"
#include "core/templates/TemplateColors.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString padded = QStringLiteral("  ") + text + QStringLiteral(" ");
    const QDate today(2024, 2, 29);

    const QDate date = DialogDateValue(text, today);
    if (!date.isValid() || DialogDateValue(padded, today) != date)
        std::abort();
    if (date != today &&
        DialogDateValue(date.toString(QStringLiteral("dd.MM.yyyy")), QDate(2000, 1, 1)) != date)
        std::abort();

    if (DialogCheckValue(text) != DialogCheckValue(padded))
        std::abort();

    const qint32 colour = DialogColorValue(text);
    if (DialogColorValue(padded) != colour || ReadColorValue(ColorValueText(colour), ~colour) != colour)
        std::abort();
    if (ReadColorValue(text, 7) != 7 && ReadColorValue(text, 7) != colour)
        std::abort();
    return 0;
}
