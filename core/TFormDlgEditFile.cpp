/*
 * Builds a dialog filled to its edges by one text box, and a function that loads a text into such
 * a dialog and runs it.
 */
#include "core/TFormDlgEditFile.h"

#include "engine/view/EngineDialog.h"

#include <QApplication>
#include <QFont>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

TFormDlgEditFile::TFormDlgEditFile(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TFormDlgEditFile"));
    setWindowTitle(QStringLiteral("Редактировать файл"));
    resize(500, 550);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    QFont font(QStringLiteral("Courier New"), 11);
    // Steers Qt to another fixed-width font where Courier New is not installed, so aligned columns
    // stay aligned.
    font.setStyleHint(QFont::Monospace);
    Memo->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo);
}

void ShowTextViewer(const QString& Caption, const QString& Text, bool WordWrap)
{
    TFormDlgEditFile dialog(QApplication::activeWindow());
    dialog.setWindowTitle(Caption);
    dialog.Memo->setReadOnly(true);
    dialog.Memo->setLineWrapMode(WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    QString text = Text;
    // The optional "\n" makes a "\r\n" pair one line break, not two: "a\r\nb\rc" becomes
    // "a\nb\nc".
    text.replace(QRegularExpression(QStringLiteral("\r\n?")), QStringLiteral("\n"));
    dialog.Memo->setPlainText(text);
    // The dialog is a local, destroyed with its Memo on return, so nothing may keep a pointer to
    // it.
    engine::RunDialog(dialog);
}
