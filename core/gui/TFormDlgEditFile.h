// The program's text window "Редактировать файл": reports shown read-only (ShowTextViewer) and texts
// the user may keep, such as coordinate lists, shown with a save button (ShowTextEditor). The window
// prints its text and offers the usual edit pop-up menu.
//
// Decisions:
// - a text is shown exactly as given, every break in it included ("\r\n", "\r" and "\n" are one
//   break each); its lines are the pieces between breaks, a break at the very end ending the last
//   line rather than starting an empty one;
// - a saved text is written as the program's text files are: Windows-1251, each line ended by
//   "\r\n", through a temporary file that replaces the old one only when complete;
// - without a file name (viewer use) Ctrl+S does nothing;
// - the window and the dialogs it opens (save, page set-up, print to file) go through the dialog
//   runner of the engine's dialogs, which tests replace to answer them.
#pragma once

#include <QDialog>
#include <QStringList>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QWidget;

// Set just before opening a text window for a small proportional font (Arial 8) in that window
// only; every opening resets it.
extern bool ViewerSmallFont;

class TFormDlgEditFile : public QDialog {
public:
    explicit TFormDlgEditFile(QWidget* Parent = nullptr);

    QPlainTextEdit* Memo = nullptr;
    QWidget* PanelBottom = nullptr;
    QPushButton* BPrint = nullptr;
    QPushButton* BSave = nullptr;
    QPushButton* BCancel = nullptr;
    QAction* MenuSave = nullptr; // the hidden "save" item: Ctrl+S
    QMenu* PopupMenu = nullptr;  // the edit menu of the text

    // The save button asks for a file name (editor use).
    bool SaveAsMode = false;
    // The name last saved under, or the name given; empty in viewer use.
    QString FileName;

    // The text control's lines (none for an empty text) and their replacement.
    QStringList Lines() const;
    void SetLines(const QStringList& Lines);
    // Shows Text as it stands, every line break in it included.
    void SetText(const QString& Text);
    // Writes the lines to Path (CP1251, CRLF), replacing it whole; false with LastMessage.
    bool SaveToFile(const QString& Path);

    void BSaveClick();
    void MenuSaveClick();
    void BPrintClick();
    // Prints the text on Printer with the window caption as the job's title.
    void PrintTo(QPrinter& Printer);
    // Enables the pop-up menu's items for the text control's state, as each time it opens.
    void UpdatePopupMenu();

private:
    bool WriteAndReport(const QString& Path);
};

// Shows Text exactly as given (every line break included) read-only under Caption; WordWrap breaks long lines
// at the window's edge.
void ShowTextViewer(const QString& Caption, const QString& Text, bool WordWrap);
// Shows Text for editing with a save button; FileName is the name the save dialog starts with and
// receives the name last saved under (unchanged when nothing was saved).
void ShowTextEditor(const QString& Caption, const QString& Text, QString& FileName);
