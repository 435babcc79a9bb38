// Dates written with the date letters of the template masks and the run's month and day names.
#include "core/base/DateTimeText.h"

#include <gtest/gtest.h>

namespace {

// Puts the names back when the test ends.
struct NamesScope {
    TDateNames Saved = DateNames();
    ~NamesScope() { SetDateNames(Saved); }
};

} // namespace

TEST(DateTimeText, LettersAndTheirRuns)
{
    const NamesScope scope;
    SetDateNames(DefaultDateNames());
    const QDateTime when(QDate(2024, 3, 5), QTime(9, 7)); // a Tuesday
    const struct {
        const char* Format;
        const char* Text;
    } cases[] = {
        {"d.mm.yyyy", "5.03.2024"},
        {"d.mm.yy", "5.03.24"},
        {"hh:nn", "09:07"},
        {"h:n", "9:7"},
        {"dd.mm.yyyy hh:nn", "05.03.2024 09:07"},
        {"DD.MM.YYYY", "05.03.2024"},
        {"ddd, dddd", "Вт, вторник"},
        {"mmm mmmm", "мар Март"},
        {"ddddd", "вторник5"},
        {"mmmmm", "Март3"},
        {"y yyy", "24 2024"},
        {"hhh", "099"},
        {"Дата: d/m", "Дата: 5/3"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Format);
        EXPECT_EQ(FormatDateTimeText(QString::fromUtf8(c.Format), when), QString::fromUtf8(c.Text));
    }
    EXPECT_EQ(FormatDateTimeText(QStringLiteral("dd mmmm"), QDateTime(QDate(2024, 12, 31), QTime())),
              QStringLiteral("31 Декабрь"));
}

TEST(DateTimeText, NamesAreRunWideAndKeptWhole)
{
    const NamesScope scope;
    TDateNames names = DefaultDateNames();
    names.LongMonthNames[2] = QStringLiteral("березня");
    names.ShortDayNames = QStringList{QStringLiteral("x")}; // the wrong length: kept as it was
    SetDateNames(names);
    const QDateTime when(QDate(2024, 3, 5), QTime(9, 7));
    EXPECT_EQ(FormatDateTimeText(QStringLiteral("d mmmm, ddd"), when), QStringLiteral("5 березня, Вт"));
    // A date that is not valid writes no names and no crash.
    EXPECT_EQ(FormatDateTimeText(QStringLiteral("mmmm dddd"), QDateTime()), QStringLiteral(" "));
}
