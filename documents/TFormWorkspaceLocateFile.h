// "Рабочий набор": asks the user for a file that a workspace lists and that is not where the file
// says (the workspace readers and the old-project import). Shown through the engine's dialog
// runner; its result is mrYes (FFileNameOut holds the file found), mrIgnore (skip this file) or
// anything else when the window was closed (stop reading).
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QFileDialog;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFormWorkspaceLocateFile : public QDialog {
    Q_OBJECT
public:
    explicit TFormWorkspaceLocateFile(QWidget* Parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Image1 = nullptr;
    QPlainTextEdit* MemoFileNameIn = nullptr;
    QPushButton* BBrowse = nullptr;
    QPushButton* BSkip = nullptr;
    QCheckBox* CheckBoxSkipAll = nullptr;
    // "Открыть таблицу"; made at each browse so that it starts in InitialDir.
    QFileDialog* OpenDialogTable = nullptr;

    QString FFileNameIn;
    QString FFileNameOut;
    // Where the open dialog starts.
    QString InitialDir;
    // The open dialog's title, default extension and filter as the last FormShow set them (the
    // filter in its "caption|mask|caption|mask" form).
    QString OpenTitle, OpenDefaultExt, OpenFilter;

    // FFileNameIn shown, FFileNameOut cleared, the open dialog's settings made from the path.
    void FormShow();
    // Shows the dialog modally (FormShow first); the modal result.
    int Execute();
    void BBrowseClick();
    void BSkipClick();

protected:
    // Esc is the skip button; only the window's close button stops the reading.
    void keyPressEvent(QKeyEvent* Event) override;
};
