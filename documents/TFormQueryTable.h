// The query dialog "Составление запроса к таблицам": a table of the map window, a condition in the
// engine's search language (typed, composed in the expression builder, or loaded from a saved
// query), and RunQuery, which selects the records the condition finds.
//
// Decisions:
// - A condition, typed or loaded, goes only to the engine's search (Layer::Search), which parses
//   and evaluates it without side effects; the window's first selected object is bound as the
//   variable "Selection", never pasted into the text.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;
class QFileDialog;
class QPlainTextEdit;
class QPushButton;
class MapWindowContext;

class TFormQueryTable : public QDialog {
    Q_OBJECT
public:
    explicit TFormQueryTable(QWidget* Parent = nullptr);

    QComboBox* ComboBoxTables = nullptr;
    QPlainTextEdit* MemoConditions = nullptr;
    QPushButton* BCreateCondition = nullptr;
    QPushButton* BLoad = nullptr;
    QPushButton* BSave = nullptr;
    QPushButton* BClear = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    QPushButton* BTest = nullptr;
    QFileDialog* OpenDialog1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;
    // One list of column names per entry of ComboBoxTables.
    QList<QStringList> FColumnLists;

    void SetConditionLines(const QStringList& Lines);
    QStringList ConditionLines() const;
    QString ConditionText() const;

    void LoadQuery(const QString& FileName);
    void SaveQuery(const QString& FileName);
    // False, with the warning balloon at the control, when a table or the condition is missing.
    bool ValidateInput();

    void BOkClick();
    void BCreateConditionClick();
    void BLoadClick();
    void BSaveClick();
    void BClearClick();
};

// The folder "Запросы" of the program's folder.
QString QueryFolder();

// "Запросы к таблицам" on map window M.
void RunQuery(MapWindowContext& M);
