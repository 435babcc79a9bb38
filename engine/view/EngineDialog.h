// What the engine's own dialogs share (theme, legend and style settings): the replaceable runner
// that shows them modally, the OK/Cancel row and a colour button holding one of the program's
// colour numbers (b*65536 + g*256 + r). Tests replace the runner, fill the controls (found by
// object name) and answer.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <functional>

class QVBoxLayout;

namespace engine {

// Shows a dialog modally and returns QDialog::Accepted or QDialog::Rejected.
using DialogRunner = std::function<int(QDialog&)>;
// Replaces the runner of the engine's dialogs; an empty one restores QDialog::exec.
void SetDialogRunner(DialogRunner runner);
// Shows `d` through the current runner.
int RunDialog(QDialog& d);
// Appends the OK and Cancel buttons to the dialog's layout.
void AddOkCancel(QDialog& d, QVBoxLayout* box);

// A button showing a colour; a click offers the colour chooser.
class ColorButton : public QPushButton {
    Q_OBJECT
public:
    ColorButton(QWidget* parent, const QString& objectName, qint32 value);
    qint32 Value() const { return value_; }
    void SetValue(qint32 v);

signals:
    void ValueChanged(qint32 v);

private:
    void choose();
    qint32 value_ = 0;
};

} // namespace engine
