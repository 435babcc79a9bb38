/*
 * Makes the coordinate form anew on each creation call and opens it, or the lazily made
 * recalculation dialog, as a modal dialog.
 */
#include "webmaps/Ck63Commands.h"

#include "app/mainwindow/MainWindowContext.h"
#include "engine/view/EngineDialog.h"
#include "webmaps/TFormCK63FrmRecalc.h"
#include "webmaps/ck63/TFormCK63.h"

#include <QPointer>

namespace {

QPointer<TFormCK63FrmRecalc>& recalcForm()
{
    // QPointer turns null when the owner window deletes the dialog, so a later command makes a new
    // one.
    static QPointer<TFormCK63FrmRecalc> form;
    return form;
}

} // namespace

QWidget* CreateCk63Form(MainWindowContext& Main)
{
    delete FormCK63;
    FormCK63 = new TFormCK63(Main.DialogParent());
    return FormCK63;
}

void EditCk63Params(MainWindowContext& /*Main*/)
{
    engine::RunDialog(Ck63Form());
}

void RecalcCk63(MainWindowContext& Main)
{
    QPointer<TFormCK63FrmRecalc>& form = recalcForm();
    if (!form)
        form = new TFormCK63FrmRecalc(Main.DialogParent());
    engine::RunDialog(*form);
}
