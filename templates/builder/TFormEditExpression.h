// "Редактор выражений": the editor of a template expression, opened by the expression fields of the
// parameter dialog (installed with SetExpressionEditor at start). Lists insert ready tokens at the
// caret ("[БД", "[ИНФО", "[6ЗЕМ", "[ОБЪЕКТ", operations, number and date formats, functions), three
// buttons insert typographic characters, "Тестировать" (Ctrl+T) evaluates the text against the open
// map windows, "Ok" (Ctrl+S) confirms and Esc cancels. The form keeps its size and place for the run.
//
// Decisions:
// - A "[БД" item whose table has no plain data layer in any map window (FindDbLayer) is inserted
//   without a row option and no map view is borrowed.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;
class ReportsHost;

class TFormEditExpression : public QDialog {
    Q_OBJECT
public:
    // Host: the program whose map windows the lists and the picker read (none: no map windows).
    TFormEditExpression(ReportsHost* Host, QWidget* Parent);
    ~TFormEditExpression() override;

    QGroupBox* GBBody = nullptr;
    QPlainTextEdit* EBody = nullptr;
    QPlainTextEdit* EResult = nullptr;
    QWidget* PanelTool = nullptr;
    QComboBox *CBDB = nullptr, *CBINFO = nullptr, *CB6ZEM = nullptr, *CBFEATURE = nullptr;
    QComboBox *CBOPER = nullptr, *CBFNUM = nullptr, *CBFDATE = nullptr, *CBEXPR = nullptr;
    QToolButton *bSymbol_RusQuotes = nullptr, *bSymbol_MiddleLine = nullptr, *bSymbol_Apostroff = nullptr;
    QPushButton *BOk = nullptr, *BTest = nullptr, *BHelp = nullptr, *BCancel = nullptr;

    QStringList Lines() const;
    void SetLines(const QStringList& Lines);

    // Inserts Snippet at the caret (the selection replaced); the caret goes to Caret characters into
    // the snippet (-1: after it).
    void InsertSnippet(const QString& Snippet, int Caret = -1);
    // A list closed on Index: its snippet inserted, the list back on its title.
    void ListChosen(QComboBox* List, int Index);
    void BTestClick();
    void BHelpClick();
    // The map-object picker for a "[БД" item: the row option ("№=2,5", or "" without one).
    QString PickRows(const QString& Item);

    // The "[6ЗЕМ" code of a line of the land-use code list: its text before "=", cut before its ".".
    static QString LandUseCodeHead(const QString& Line);
    // The help text of "?".
    static QString HelpText();

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void done(int Result) override;

private:
    void layoutLists();
    ReportsHost* FHost;
};

// Runs the builder over Lines (the expression field's text split at CR); false on cancel.
bool EditExpressionInBuilder(QStringList& Lines, QWidget* Parent);
