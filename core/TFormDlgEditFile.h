// The program's text window: a long text (a summary, a report) shown read-only in a fixed-width
// font. Lines may end with "\r", "\n" or both. Shown through the dialog runner of the engine's
// dialogs, which tests replace to read what was shown.
#pragma once

#include <QDialog>

class QPlainTextEdit;

class TFormDlgEditFile : public QDialog {
public:
    explicit TFormDlgEditFile(QWidget* Parent = nullptr);
    QPlainTextEdit* Memo = nullptr;
};

// Shows Text in the text window captioned Caption; WordWrap breaks long lines at the window's edge.
void ShowTextViewer(const QString& Caption, const QString& Text, bool WordWrap);
