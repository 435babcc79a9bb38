/*
 * Fills the reports window's hook table with functions that create, show, close and delete one
 * shared template editor. The editor is made on first demand and reused while FormEditor is set.
 */
#include "templates/editor/InstallEditor.h"

#include "templates/editor/TFormEditor.h"
#include "templates/model/TTemplate.h"
#include "templates/window/ReportsWindowHost.h"

#include <QCoreApplication>

namespace {

// Widgets must go before the application does; deleting the editor removes its History and Temp.
void deleteEditor()
{
    delete FormEditor.data();
}

TFormEditor* editorFor(ReportsWindowHost& Reports)
{
    // Without a loaded Template no editor is made and null is returned, which ShowEditor checks
    // for.
    if (!FormEditor && Template) {
        static bool postRoutine = false;
        // The editor can be deleted and made again, but the routine must be registered once only.
        if (!postRoutine)
            qAddPostRoutine(deleteEditor);
        postRoutine = true;
        FormEditor = new TFormEditor(*Template, &Reports);
    }
    return FormEditor.data();
}

} // namespace

void InstallTemplateEditor()
{
    TReportsHooks& hooks = ReportsHooks();
    hooks.CreateEditor = [](ReportsWindowHost& Reports) { editorFor(Reports); };
    hooks.ShowEditor = [](ReportsWindowHost& Reports, bool NewTemplate) {
        if (TFormEditor* editor = editorFor(Reports)) {
            // An existing editor may have been made for another host, so the current one is set
            // each time.
            editor->FReports = &Reports;
            editor->ShowEditor(NewTemplate);
        }
    };
    hooks.DestroyEditor = [] { delete FormEditor.data(); };
    hooks.EditorVisible = [] { return FormEditor && FormEditor->isVisible(); };
    hooks.CloseEditor = [] {
        if (FormEditor)
            FormEditor->CloseEditor();
    };
}
