/*
 * Cleans the text of edit boxes while it is being typed, reads typed numbers and empties grids.
 * Both filters build the kept text in one pass, count what was dropped before the caret, and hand
 * the result to applyFiltered, which writes it back. Only the numeric filter beeps, through a hook
 * that can be replaced.
 */
#include "core/gui/EditFilters.h"

#include <QApplication>
#include <QLineEdit>
#include <cmath>
#include <QTableWidget>

namespace {

// The one slot shared by beep and SetEditFilterBeep, created on first use.
std::function<void()>& beepHook()
{
    static std::function<void()> hook;
    return hook;
}

void beep()
{
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

// Puts the filtered text into the edit, keeping the caret in front of the same remaining character.
void applyFiltered(QLineEdit* Edit, const QString& text, int removedBeforeCaret)
{
    // Read before setText, which moves the caret to the end. With "12a3" and the caret after "a",
    // one character goes before it, so the caret moves from 3 to 2, still in front of "3".
    const int caret = Edit->cursorPosition();
    if (text == Edit->text())
        return;
    Edit->setText(text);
    Edit->setCursorPosition(std::max(0, caret - removedBeforeCaret));
}

} // namespace

void SetEditFilterBeep(std::function<void()> Beep)
{
    beepHook() = std::move(Beep);
}

int FilterEditChars(QLineEdit* Edit, const QString& Allowed)
{
    if (!Edit)
        return 0;
    const QString text = Edit->text();
    const int caret = Edit->cursorPosition();
    QString kept;
    kept.reserve(text.size());
    int removed = 0;
    int removedBeforeCaret = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (Allowed.contains(text.at(i))) {
            kept += text.at(i);
        } else {
            ++removed;
            if (i < caret)
                ++removedBeforeCaret;
        }
    }
    // Text that is already allowed is not set again, which also ends the recursion when this runs
    // from textChanged.
    if (removed)
        applyFiltered(Edit, kept, removedBeforeCaret);
    return removed;
}

int FilterNumericEdit(QLineEdit* Edit, int MaxIntDigits, int MaxFracDigits)
{
    if (!Edit)
        return 0;
    QString text = Edit->text();
    // One character replaces one, so the caret position still fits the changed text.
    text.replace(QChar(','), QChar('.'));
    const int caret = Edit->cursorPosition();
    QString kept;
    kept.reserve(text.size());
    int removed = 0;
    int removedBeforeCaret = 0;
    int intDigits = 0;
    int fracDigits = 0;
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        bool keep = false;
        // With limits 15 and 4, "1.2.3" becomes "1.23": the second point goes, and the 3 counts as
        // another fraction digit. A "-" must be first in the text as it stood, so "a-5" gives "5".
        // The assignment in the "." case both keeps the first point and marks it as seen.
        if (c >= '0' && c <= '9')
            keep = point ? fracDigits++ < MaxFracDigits : intDigits++ < MaxIntDigits;
        else if (c == '-')
            keep = kept.isEmpty() && i == 0;
        else if (c == '.')
            keep = !point && (point = true);
        if (keep) {
            kept += c;
        } else {
            ++removed;
            if (i < caret)
                ++removedBeforeCaret;
        }
    }
    if (removed)
        beep();
    // Compared with the edit's own text rather than with removed, because a "," turned into "."
    // must be written back although nothing was dropped.
    if (kept != Edit->text())
        applyFiltered(Edit, kept, removedBeforeCaret);
    return removed;
}

void ClearGridRows(QTableWidget* Grid, int RowCount)
{
    if (!Grid)
        return;
    // Rows are emptied before the resize, so those that remain hold no old text. With one fixed
    // row and RowCount 0, two rows are left.
    const int fixedRows = std::max(0, Grid->property("FixedRows").toInt());
    for (int row = fixedRows; row < Grid->rowCount(); ++row)
        for (int col = 0; col < Grid->columnCount(); ++col)
            if (QTableWidgetItem* item = Grid->item(row, col))
                item->setText(QString());
    Grid->setRowCount(fixedRows + std::max(1, RowCount));
}

bool ReadTypedNumber(const QString& Text, double& Value)
{
    QString t = Text.trimmed();
    // Two signs are refused rather than taken as thousands grouping: "1,5" reads as 1.5, but
    // "1,234.5" fails.
    if (t.count(QChar(',')) + t.count(QChar('.')) > 1)
        return false;
    t.replace(QChar(','), QChar('.'));
    // QString::toDouble would also take "inf" and "nan".
    for (const QChar c : t)
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return false;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    Value = value;
    return true;
}

bool ReadTypedNumber(const QLineEdit* Edit, double& Value)
{
    return Edit && ReadTypedNumber(Edit->text(), Value);
}
