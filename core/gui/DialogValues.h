// How the parameter dialog reads the value texts of its date, check-box and colour fields. Texts that
// do not read fall back to today, not ticked and black, as callers of the dialog expect.
#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

// Kind 2: a date day.month.year ("31.01.2024"); Today when the text is not one.
QDate DialogDateValue(const QString& Value, const QDate& Today = QDate::currentDate());
// Kind 3: "True"/"False" in any case, or a number (any but 0 ticks); false when the text is neither.
bool DialogCheckValue(const QString& Value);
// Kind 4: a colour text of the template files (core/templates/TemplateColors.h); black when it is none.
qint32 DialogColorValue(const QString& Value);
