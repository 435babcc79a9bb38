// The expression builder "Запрос": a multi-line expression and four pick lists (functions, the
// caller's columns, operations, units) whose picks are inserted at the caret. The query dialog and
// the label dialog open it.
//
// Usage: TFormQueryBuild b(parent); b.SetLines(lines); b.SetColumns(columns);
//        if (engine::RunDialog(b) == mrYes) lines = b.Lines();
//
// Decisions:
// - A pick inserts the item's text up to " - "; a function gets its template when it has one,
//   otherwise its name, "(", one comma per comma of the item and ")". The caret goes after the
//   insertion, except for a non-template text with "(": then it stands one place further back
//   than the number of commas (just after the opening parenthesis of a function).
// - "НОВАЯ_СТРОКА" becomes "Chr$(13)".
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPlainTextEdit;

// What a pick of Item inserts, and how many characters before the insertion's end the caret stands.
struct TQueryBuildInsert {
    QString Text;
    int CaretBack = 0;
};
// Empty Text for the caption item and the empty item of a list.
TQueryBuildInsert QueryBuildInsertFor(const QString& Item);

// The lists' items after their captions (54 functions, 25 operations, 30 units with the empty item).
const QStringList& QueryFunctionItems();
const QStringList& QueryOperationItems();
const QStringList& QueryUnitItems();

class TFormQueryBuild : public QDialog {
    Q_OBJECT
public:
    explicit TFormQueryBuild(QWidget* Parent = nullptr);

    QPlainTextEdit* EBody = nullptr;
    QComboBox* ComboBoxFunctions = nullptr;
    QComboBox* ComboBoxColumns = nullptr;
    QComboBox* ComboBoxOperations = nullptr;
    QComboBox* ComboBoxUnits = nullptr;

    void SetLines(const QStringList& Lines);
    QStringList Lines() const;
    // The columns list: "Колонки" first and chosen, then Columns.
    void SetColumns(const QStringList& Columns);

    // The pick of one list (shared by the four): inserts the chosen item and returns the list to item 0.
    void ComboBoxCloseUp(QComboBox* Box);
};
