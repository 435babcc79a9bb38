/*
 * Checks the filters that correct an edit's text, the clearing of grid rows and the reading of
 * typed numbers. The filter tests put text and caret in place, call the filter and compare the
 * text, the caret and the number of beeps. BeepCounter swaps the shared beep for a counter, so it
 * has to be alive while a counted filter call runs.
 */
#include "core/gui/EditFilters.h"

#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts beeps instead of sounding them, for the length of one test.
class BeepCounter {
public:
    BeepCounter()
    {
        // The installed function captures this, so the counter must stay in place until its
        // destructor takes the function out again.
        SetEditFilterBeep([this] { ++beeps; });
    }
    ~BeepCounter() { SetEditFilterBeep({}); }
    int beeps = 0;
};

} // namespace

TEST(EditFilters, NumericEdit)
{
    struct Case {
        const char* text;
        int caret;
        int maxInt;
        int maxFrac;
        const char* expected;
        int expectedCaret;
        int beeps;
    };
    // In "12,345" with limits 3 and 2 the comma becomes a point and the third fraction digit goes:
    // "12.34", caret from 6 to 5. Beeps count calls that removed something, not characters:
    // "1a2b3" loses two letters and beeps once.
    const std::vector<Case> cases = {
        {"12,345", 6, 3, 2, "12.34", 5, 1}, {"12,3", 4, 3, 2, "12.3", 4, 0}, // a comma becoming a point is no
                                                                             // removal
        {"1a2b3", 5, 5, 2, "123", 3, 1},    {"-1-2", 3, 5, 2, "-12", 2, 1},  // the second "-" stood left of
                                                                             // the caret: caret moves left
        {"-1-2", 2, 5, 2, "-12", 2, 1}, // ... but not for a removal right of it
        {"1.2.3", 0, 5, 5, "1.23", 0, 1},   {"12345", 1, 3, 2, "123", 1, 1}, {"x", 1, 3, 2, "", 0, 1},
        {"-.5", 3, 3, 2, "-.5", 3, 0},
    };
    for (const auto& c : cases) {
        BeepCounter counter;
        QLineEdit edit;
        edit.setText(c.text);
        // Must follow setText, which moves the caret to the end.
        edit.setCursorPosition(c.caret);
        FilterNumericEdit(&edit, c.maxInt, c.maxFrac);
        EXPECT_EQ(edit.text(), c.expected) << c.text;
        EXPECT_EQ(edit.cursorPosition(), c.expectedCaret) << c.text;
        EXPECT_EQ(counter.beeps, c.beeps) << c.text;
    }
}

TEST(EditFilters, NumericEditCalledFromItsOwnChangeSignal)
{
    BeepCounter counter;
    QLineEdit edit;
    // A correction made inside the filter can raise textChanged again, so the filter is entered
    // while it is still running. One beep means the inner pass found nothing more to remove.
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, [&] { FilterNumericEdit(&edit, 3, 2); });
    edit.setText("1,234x");
    EXPECT_EQ(edit.text(), "1.23");
    EXPECT_EQ(counter.beeps, 1);
}

TEST(EditFilters, EditCharsKeepsTheCaretOnTheSameCharacter)
{
    QLineEdit edit;
    edit.setText("a1b2c3");
    edit.setCursorPosition(4); // after "a1b2"
    // The result is the number of characters removed: three letters here, none on the second call.
    // Two of them stood before the caret, which moves from 4 to 2.
    EXPECT_EQ(FilterEditChars(&edit, "0123456789"), 3);
    EXPECT_EQ(edit.text(), "123");
    EXPECT_EQ(edit.cursorPosition(), 2); // still after "2"
    EXPECT_EQ(FilterEditChars(&edit, "0123456789"), 0);
    EXPECT_EQ(FilterEditChars(nullptr, "x"), 0);
}

TEST(EditFilters, ClearGridRows)
{
    QTableWidget grid(5, 2);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 2; ++c)
            grid.setItem(r, c, new QTableWidgetItem(QStringLiteral("%1-%2").arg(r).arg(c)));
    ClearGridRows(&grid, 3);
    EXPECT_EQ(grid.rowCount(), 3);
    // A row that stays may have lost its items or kept them with empty texts; both count as
    // cleared.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_TRUE(!grid.item(r, c) || grid.item(r, c)->text().isEmpty()) << r << "," << c;
    ClearGridRows(&grid, 0);
    EXPECT_EQ(grid.rowCount(), 1); // at least one row

    QTableWidget titled(4, 1);
    // Rows counted by this property come on top of the number asked for and keep their texts: 5 +
    // 1 gives 6 rows, row 0 keeps its title and row 2 is emptied.
    titled.setProperty("FixedRows", 1);
    titled.setItem(0, 0, new QTableWidgetItem("Название"));
    titled.setItem(2, 0, new QTableWidgetItem("значение"));
    ClearGridRows(&titled, 5);
    EXPECT_EQ(titled.rowCount(), 6);
    EXPECT_EQ(titled.item(0, 0)->text(), "Название");
    EXPECT_EQ(titled.item(2, 0)->text(), "");
}

TEST(EditFilters, ReadTypedNumberTakesACommaOrAPointAndNothingElse)
{
    const struct {
        const char* Text;
        bool Read;
        double Value;
    } cases[] = {
        {"12.5", true, 12.5},
        {"12,5", true, 12.5},
        {"  -0,75 ", true, -0.75},
        {"1e3", true, 1000},
        {"7", true, 7},
        {",5", true, 0.5},
        {"", false, 0},
        {"   ", false, 0},
        {"abc", false, 0},
        {"1,234.5", false, 0}, // thousands separators are not numbers
        {"1.2.3", false, 0},
        {"12 5", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"1e999", false, 0}, // not finite
        {"-", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // A value that no row of the table holds, so a failed read that still writes to the output
        // shows up.
        double value = -99;
        EXPECT_EQ(ReadTypedNumber(QString::fromUtf8(c.Text), value), c.Read);
        EXPECT_DOUBLE_EQ(value, c.Read ? c.Value : -99.0) << "untouched when not read";
        QLineEdit edit(QString::fromUtf8(c.Text));
        double fromEdit = -99;
        EXPECT_EQ(ReadTypedNumber(&edit, fromEdit), c.Read);
    }
    double value = 1;
    // A null edit reads as no number; the cast names the overload that is meant.
    EXPECT_FALSE(ReadTypedNumber(static_cast<const QLineEdit*>(nullptr), value));
}
