// Answers the dialogs that the program shows through the engine's dialog runner: each dialog shown
// takes the next script, which works the real, visible widgets and closes the dialog the way a user
// would (OK, Cancel, Esc, the close button). The runner is restored when the object goes.
#pragma once

#include "engine/view/EngineDialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QQueue>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace testsupport {

class DialogScripts {
public:
    using Script = std::function<void(QDialog&)>;

    DialogScripts()
    {
        engine::SetDialogRunner([this](QDialog& d) { return run(d); });
    }
    ~DialogScripts() { engine::SetDialogRunner({}); }
    DialogScripts(const DialogScripts&) = delete;
    DialogScripts& operator=(const DialogScripts&) = delete;

    // The script for the next dialog shown.
    void Then(Script S) { Scripts_.enqueue(std::move(S)); }
    // Object names of the dialogs shown, in order.
    QStringList Shown;
    int Pending() const { return int(Scripts_.size()); }

private:
    int run(QDialog& d)
    {
        Shown << d.objectName();
        d.show();
        QCoreApplication::processEvents();
        if (Scripts_.isEmpty()) {
            ADD_FAILURE() << "no script for the dialog " << d.objectName().toStdString();
            d.reject();
            return QDialog::Rejected;
        }
        Script s = Scripts_.dequeue();
        s(d);
        if (d.isVisible()) {
            ADD_FAILURE() << "the script left the dialog " << d.objectName().toStdString() << " open";
            d.reject();
            return QDialog::Rejected;
        }
        return d.result();
    }

    QQueue<Script> Scripts_;
};

} // namespace testsupport
