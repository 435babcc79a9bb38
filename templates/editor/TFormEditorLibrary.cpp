// The template editor's object library and pages commands: the selection saved as a component, a
// component's caption and icon, components deleted, the pages of the template.
#include "core/base/Messages.h"
#include "engine/view/EngineDialog.h"
#include "templates/editor/ComponentLibrary.h"
#include "templates/editor/EditorDialogs.h"
#include "templates/editor/EditorModel.h"
#include "templates/editor/TFormEditor.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplUserObject.h"

#include <QComboBox>
#include <QLineEdit>

void TFormEditor::SaveSelectionAsComponent()
{
    // A copy taken before the dialog opens, so the component is written from the objects checked
    // below.
    const QList<TTemplCustomObject*> selection = FModel->FSelection;
    if (selection.isEmpty())
        return;
    for (TTemplCustomObject* o : selection)
        if (dynamic_cast<TTemplUserObject*>(o)) {
            ShowWarning(
                QStringLiteral("Сложный(сгруппированный) объект может состоять только из базовых объектов."));
            return;
        }
    TFormProposeCreate dialog(FTemplate, this);
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    const TFileObjInfoPtr entry = dialog.ChosenEntry();
    if (!SaveComponentFile(entry.get(), dialog.ECaption->text(), dialog.CBClass->currentText(),
                           dialog.CBIcons->currentIndex(), dialog.EType->text(), selection)) {
        ShowError(QString(), LastMessage);
        return;
    }
    // The library is read again first, because the toolbar is rebuilt from it; the tool is reset
    // last, on the new toolbar.
    FTemplate.LoadObjectLibrary();
    RebuildObjectToolbar();
    SelectTool(0);
}

void TFormEditor::ChangeComponent()
{
    TFormProposeIco dialog(FTemplate, this);
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    // The combo box row serves directly as an index into FLibraryObjects, so both must keep the
    // same order. With nothing chosen Qt gives -1, which the check below turns away.
    const int index = dialog.ComboBox1->currentIndex();
    if (index < 0 || index >= FTemplate.FLibraryObjects.size())
        return;
    // A changed copy replaces the list entry, so a holder of the old shared entry does not see its
    // caption or icon change.
    auto changed = std::make_shared<TFileObjInfo>(*FTemplate.FLibraryObjects[index]);
    changed->ImageIndex = dialog.CBIcons->currentIndex();
    changed->Caption = dialog.ECaption->text();
    FTemplate.FLibraryObjects[index] = changed;
    if (!RewriteComponentHeader(changed->FileName, changed->Caption, changed->ImageIndex)) {
        ShowError(QString(), LastMessage);
        return;
    }
    RebuildObjectToolbar();
    SelectTool(0);
}

void TFormEditor::DeleteComponent()
{
    TFormProposeDel dialog(this);
    // The dialog's result is not examined: the library and toolbar are refreshed even after a
    // cancel.
    engine::RunDialog(dialog);
    // Objects already placed from a deleted component stay in the template.
    FTemplate.LoadObjectLibrary();
    RebuildObjectToolbar();
    SelectTool(0);
}

void TFormEditor::EditPages()
{
    TFormProposePages dialog(FTemplate, this);
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    // The model keeps raw object pointers, for instance in FSelection, so it drops them before
    // Apply changes the pages.
    FModel->ForgetObjects();
    dialog.Pages.Apply(FTemplate);
    FTemplate.Redraw(nullptr);
    // Saved and restored around ShowPreview so that rebuilding the preview does not lose the
    // user's place.
    SaveScrollPosition();
    FTemplate.ShowPreview();
    RestoreScrollPosition();
    UpdateActions();
    RebuildObjectTree();
}
