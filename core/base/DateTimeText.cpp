/*
 * Writes a date and time through a mask by walking it from left to right: a run of a known letter
 * is measured, turned into one field and stepped over, and anything else is copied. The month and
 * day names come from one run-wide set, which the formatter reads by reference. SetDateNames
 * changes that set in place, so the next formatted text already uses the new names.
 */
#include "core/base/DateTimeText.h"

namespace {

TDateNames& names()
{
    // Built on the first call, so the names exist even if static initialisation elsewhere asks for
    // them.
    static TDateNames n = DefaultDateNames();
    return n;
}

// The length of the run of C at Format[From], at most Max.
int runLength(const QString& Format, int From, QChar C, int Max)
{
    // C must be lower case, because only the mask's letter is lowered. Max splits long runs:
    // "yyyyy" is read as four letters, then one.
    int n = 0;
    while (From + n < Format.size() && n < Max && Format[From + n].toLower() == C)
        ++n;
    return n;
}

QString twoDigits(int V)
{
    return QStringLiteral("%1").arg(V, 2, 10, QLatin1Char('0'));
}

// Qt counts the days of the week from Monday (1) to Sunday (7); the name lists start with Sunday.
int dayNameIndex(const QDate& Date)
{
    return Date.dayOfWeek() % 7;
}

} // namespace

TDateNames DefaultDateNames()
{
    TDateNames n;
    n.LongMonthNames = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                        "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    n.ShortMonthNames = {"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"};
    n.LongDayNames = {"воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"};
    n.ShortDayNames = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
    return n;
}

const TDateNames& DateNames()
{
    return names();
}

void SetDateNames(const TDateNames& Names)
{
    // Each list is checked alone, so a caller can replace just the month names and leave the rest
    // empty. The lengths also keep the formatter's lookups in range.
    TDateNames& n = names();
    if (Names.LongMonthNames.size() == 12)
        n.LongMonthNames = Names.LongMonthNames;
    if (Names.ShortMonthNames.size() == 12)
        n.ShortMonthNames = Names.ShortMonthNames;
    if (Names.LongDayNames.size() == 7)
        n.LongDayNames = Names.LongDayNames;
    if (Names.ShortDayNames.size() == 7)
        n.ShortDayNames = Names.ShortDayNames;
}

QString FormatDateTimeText(const QString& Format, const QDateTime& When)
{
    const QDate date = When.date();
    const QTime time = When.time();
    const TDateNames& n = names();
    QString out;
    int i = 0;
    while (i < Format.size()) {
        const QChar c = Format[i].toLower();
        int len = 0;
        if (c == u'd') {
            len = runLength(Format, i, c, 4);
            const QStringList* list = len == 3 ? &n.ShortDayNames : len == 4 ? &n.LongDayNames : nullptr;
            // An invalid date has day of the week 0, which would pick Sunday's name, so validity
            // is tested first and the name left out.
            out += list       ? (date.isValid() ? list->at(dayNameIndex(date)) : QString())
                   : len == 1 ? QString::number(date.day())
                              : twoDigits(date.day());
        } else if (c == u'm') {
            len = runLength(Format, i, c, 4);
            const QStringList* list = len == 3 ? &n.ShortMonthNames : len == 4 ? &n.LongMonthNames : nullptr;
            const int month = date.month(); // 0 for a date that is not valid
            out += list       ? (month >= 1 ? list->at(month - 1) : QString())
                   : len == 1 ? QString::number(date.month())
                              : twoDigits(date.month());
        } else if (c == u'y') {
            len = runLength(Format, i, c, 4);
            out += len <= 2 ? twoDigits(date.year() % 100)
                            : QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
        } else if (c == u'h' || c == u'n') {
            len = runLength(Format, i, c, 2);
            const int v = c == u'h' ? time.hour() : time.minute();
            out += len == 1 ? QString::number(v) : twoDigits(v);
        } else {
            out += Format[i];
            len = 1;
        }
        // len is at least 1, because c itself starts the run, so the loop moves on each time.
        i += len;
    }
    return out;
}
