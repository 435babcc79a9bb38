// The expression editor that the parameter dialog opens for its expression fields. The template
// subsystem installs its own editor here at start; until then a plain window edits the lines: the
// multi-line text "EBody" with OK and Cancel, shown through the engine's dialog runner.
#pragma once

#include <QStringList>
#include <functional>

class QWidget;

// Edits Lines in a modal window over Parent; false, with Lines untouched, when cancelled.
using TExpressionEditor = std::function<bool(QStringList& Lines, QWidget* Parent)>;

// Installs Editor; an empty one puts the plain window back.
void SetExpressionEditor(TExpressionEditor Editor);
// Runs the installed editor (or the plain window).
bool EditExpressionLines(QStringList& Lines, QWidget* Parent);
// The plain window itself (objectName "FormEditExpression").
bool EditExpressionLinesPlain(QStringList& Lines, QWidget* Parent);
