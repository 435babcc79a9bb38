/*
 * Lets the user edit a list of text lines, through an installed function or else a plain modal
 * window. The function sits in one static slot that is looked up at each call, so a newly
 * installed editor serves from the next call on.
 */
#include "core/gui/ExpressionEditor.h"

#include "core/gui/DialogControls.h"
#include "engine/view/EngineDialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

TExpressionEditor& installed()
{
    static TExpressionEditor editor;
    return editor;
}

} // namespace

void SetExpressionEditor(TExpressionEditor Editor)
{
    installed() = std::move(Editor);
}

bool EditExpressionLines(QStringList& Lines, QWidget* Parent)
{
    // An empty std::function tests false, so both the initial state and an empty Editor lead to
    // the plain window.
    if (installed())
        return installed()(Lines, Parent);
    return EditExpressionLinesPlain(Lines, Parent);
}

bool EditExpressionLinesPlain(QStringList& Lines, QWidget* Parent)
{
    QDialog dialog(Parent);
    dialog.setObjectName(QStringLiteral("FormEditExpression"));
    dialog.setWindowTitle(QStringLiteral("Редактор выражений"));
    auto* box = new QVBoxLayout(&dialog);
    auto* body = new QPlainTextEdit(&dialog);
    body->setObjectName(QStringLiteral("EBody"));
    body->setFont(QFont(QStringLiteral("Courier New"), 10));
    body->setLineWrapMode(QPlainTextEdit::NoWrap);
    body->setPlainText(Lines.join(QLatin1Char('\n')));
    box->addWidget(body);
    QPushButton *ok = nullptr, *cancel = nullptr;
    box->addLayout(okCancelRow(&dialog, QStringLiteral("Ok"), ok, cancel));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Ctrl+S closes the window as OK does.
    auto* save = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), &dialog);
    QObject::connect(save, &QShortcut::activated, &dialog, &QDialog::accept);
    dialog.resize(543, 565);
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return false;
    // Written only after acceptance. Splitting an empty text gives one empty line, so an empty
    // list comes back with one element once accepted.
    Lines = body->toPlainText().split(QLatin1Char('\n'));
    return true;
}
