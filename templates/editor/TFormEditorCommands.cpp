// The template editor's commands on the template and its objects: new, save, save as, reload, the
// printer and template settings, the page menu, the attached Word file, copy and paste through the
// editor's buffer or the clipboard, delete, group and ungroup, the map tool bar's scale and size, and
// the maintenance of the Objs folder.
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/gui/OfficeJobs.h"
#include "core/gui/TFormDialog.h"
#include "engine/support/Cp1251.h"
#include "engine/view/EngineDialog.h"
#include "platform/MessageService.h"
#include "templates/editor/EditorModel.h"
#include "templates/editor/TFormEditor.h"
#include "templates/editor/TemplateMaintenance.h"
#include "templates/editor/UndoHistory.h"
#include "templates/format/ObjsFiles.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/ObjectClasses.h"
#include "templates/objects/TTemplMap.h"
#include "templates/objects/TTemplPicture.h"
#include "templates/objects/TTemplText.h"
#include "templates/objects/TTemplUserObject.h"
#include "templates/password/TFormAuthorizeAccess.h"
#include "templates/window/ReportsWindowHost.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>
#include <QToolBar>

namespace {

// Commands change FTemplate, which owns the objects, while FModel holds raw pointers to them for
// the selection, so the pointers must be dropped before objects are destroyed. Paste, delete,
// group and ungroup share one order: change the template, refresh the model, update the actions,
// rebuild the object tree and push one undo snapshot. FModified is raised by the Word file
// commands here, lowered by a successful save, and checked before a new template replaces the
// current one. File names are resolved against the Objs folder, and a template is tied to its Word
// file by name alone.
const QString SaveCaption = QStringLiteral("Сохранение");
const QString PasteCaption = QStringLiteral("Вставка объекта из буфера обмена");
const QString ProtectedCaption = QStringLiteral("Шаблон защищен от редактирования");
const QString SvgMime = QStringLiteral("image/svg+xml");

QString objsFile(const QString& Name)
{
    return QDir(GlobalVar.Settings.ObjsDir).filePath(Name);
}

// The attached Word file of a template file name ("" without one).
QString dotFileOf(const QString& TemplateFile)
{
    // Only the extension changes: "Plan.pet" gives "Plan.dot" in the Objs folder. No link is
    // stored, so a template saved under a new name needs its own copy of the file.
    return TemplateFile.isEmpty() ? QString()
                                  : objsFile(RemoveFileExt(TemplateFile) + QStringLiteral(".dot"));
}

// One of the first 21 lines of the file is "Protection = Да".
bool fileIsProtected(const QString& Path)
{
    QFile f(Path);
    // A file that cannot be opened counts as unprotected.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Reading stops after 21 lines or at the end of a shorter file, so the same text further down
    // does not count.
    for (int i = 0; i < 21 && !f.atEnd(); ++i) {
        QByteArray line = f.readLine();
        // readLine keeps the line end. Both characters are stripped so that CRLF and LF files
        // compare equal; the match is exact otherwise, spaces included.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // The marker contains Cyrillic letters, so the bytes are decoded from Windows-1251 before
        // they are compared.
        if (engine::Cp1251Decode(line) == QStringLiteral("Protection = Да"))
            return true;
    }
    return false;
}

bool isComposite(const TTemplCustomObject* Obj)
{
    // The C++ class decides, not FClassKey. A null pointer gives false.
    return dynamic_cast<const TTemplUserObject*>(Obj) != nullptr;
}

// The object's cached picture as SVG, in place of the metafile the clipboard once took.
QByteArray svgOf(const TTemplCustomObject& Obj)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    // An object without a valid size still gets a 1 by 1 drawing, and one without a cached picture
    // gives an SVG with nothing painted in it.
    const QSize size = Obj.MetafileSize().isValid() ? Obj.MetafileSize() : QSize(1, 1);
    svg.setSize(size);
    // The view box equals the size, so one unit of the picture is one unit of the SVG.
    svg.setViewBox(QRect(QPoint(0, 0), size));
    QPainter p(&svg);
    if (Obj.FMetafile)
        p.drawPicture(0, 0, *Obj.FMetafile);
    // The generator completes its output when painting ends, so this must come before the bytes
    // are returned.
    p.end();
    return bytes;
}

} // namespace

// ---- the template ----

void TFormEditor::NewTemplateExecute()
{
    // The question appears only when there are unsaved changes, and any answer except Yes leaves
    // the template as it is.
    if (FModified &&
        AskConfirmation(QStringLiteral("В текущем шаблоне не были сохранены изменения.\rПродолжить?"),
                        mbYes | mbCancel) != mrYes)
        return;
    // The selection and the model's object pointers go first, while the objects still exist; after
    // NewTemplate they could point to destroyed ones.
    ClearSelection();
    FModel->ForgetObjects();
    FTemplate.NewTemplate();
    FTemplate.RedrawAll();
    showPreview();
    UpdateActions();
    RebuildObjectTree();
    // The old history is dropped before the first new entry is pushed, so undo cannot lead back
    // into the previous template.
    ForgetUndoSnapshots();
    // The new template is the first entry of its history, so that its first edit can be undone.
    FUndo->Push();
    // Runs a second time because the history has changed since the first call.
    UpdateActions();
}

void TFormEditor::SaveExecute()
{
    // A template without a file name has never been saved, so the name is asked for; SaveAsExecute
    // then does its own error report and resets FModified itself.
    if (FTemplate.FFileName.isEmpty()) {
        SaveAsExecute();
        return;
    }
    if (FTemplate.Save()) {
        if (FReports)
            FReports->SelectTemplateFile(FTemplate.FFileName);
        // Reached only after a successful save. A failed one keeps the flag, so the unsaved
        // changes are still asked about later.
        FModified = false;
    } else if (!LastMessage.isEmpty()) {
        ShowError(SaveCaption, LastMessage);
    }
}

void TFormEditor::SaveAsExecute()
{
    // Cuts the four characters of ".pet": "Plan.pet" becomes "Plan", which is offered as the first
    // answer.
    const QString oldName = FTemplate.FFileName.isEmpty() ? QString() : FTemplate.FFileName.chopped(4);
    // Taken now because FFileName is overwritten before the Word file is copied.
    const QString oldDot = dotFileOf(FTemplate.FFileName);
    QString name = oldName;
    // Asks until the name is usable or the user cancels. The template is not touched inside the
    // loop, so leaving it early changes nothing.
    for (;;) {
        platform::TextQuestionRequest request;
        request.Caption = QStringLiteral("Сохранить шаблон как");
        request.Prompt = QStringLiteral("Новое название:");
        request.Value = name;
        const std::optional<QString> answer = platform::CurrentMessageService().AskText(request);
        if (!answer)
            return;
        // A rejected name is kept and offered again, so the user can correct it instead of
        // retyping it.
        name = *answer;
        if (name.isEmpty()) {
            ShowWarning(QStringLiteral("Не введено название."));
            continue;
        }
        if (!TemplateMaintenance::IsValidTemplateName(name)) {
            ShowWarning(QStringLiteral("Недопустимое название шаблона."));
            continue;
        }
        const QString path = objsFile(name + QStringLiteral(".pet"));
        // Saving under the template's current name also gets here, since its file exists.
        // Declining to overwrite returns to the name question, while failing the password ends the
        // command.
        if (QFile::exists(path)) {
            if (AskConfirmation(QStringLiteral("Файл: \"%1\" существует.\rПерезаписать его?").arg(name),
                                mbYes | mbCancel) != mrYes)
                continue;
            // This looks at the file about to be overwritten, not at the open template. The
            // password is asked only when that file carries the protection line.
            if (fileIsProtected(path) &&
                !ShowAuthorizeAccess(ProtectedCaption, TemplatePasswordPath(), false, this))
                return;
        }
        break;
    }
    FTemplate.FDescription = name;
    FTemplate.FFileName = name + QStringLiteral(".pet");
    // Cleared before saving, so the template goes to its new file without the protection flag,
    // even if it was set before.
    FTemplate.FProtection = false;
    if (!FTemplate.SaveToFile(FTemplate.FFileName, false)) {
        if (!LastMessage.isEmpty())
            ShowError(SaveCaption, LastMessage);
        return;
    }
    const QString newDot = dotFileOf(FTemplate.FFileName);
    // With an unchanged name both paths are the same file, and the removal below would delete the
    // only copy.
    if (name != oldName && !oldDot.isEmpty() && QFile::exists(oldDot)) {
        // QFile::copy does not overwrite, so a Word file left under the new name has to go first.
        QFile::remove(newDot);
        QFile::copy(oldDot, newDot);
    }
    if (FReports)
        FReports->SelectTemplateFile(FTemplate.FFileName);
    FModified = false;
}

void TFormEditor::ReloadExecute()
{
    // Redraws what is in memory; no template file is opened here.
    FTemplate.RedrawAll();
    showPreview();
}

void TFormEditor::PrinterSettingsExecute()
{
    if (!FTemplate.ExecutePageSetup())
        return;
    FTemplate.Redraw(nullptr);
    showPreview();
}

void TFormEditor::TemplateSettingsExecute()
{
    // When this returns false there is no redraw and no undo entry.
    if (!FTemplate.EditSettings())
        return;
    FTemplate.RedrawAll();
    showPreview();
    PushUndoSnapshot();
}

void TFormEditor::PopupMenuPagesPopup()
{
    // Filled each time the menu opens, so it follows the template's current pages. A chosen entry
    // comes back to PageItemClick with its action.
    FTemplate.FillPageMenu(PopupMenuPages, [this](QAction* Item) { PageItemClick(Item); });
}

void TFormEditor::PageItemClick(QAction* Item)
{
    // Cleared before the page changes, so that later commands do not act on objects of the page
    // being left. This happens even if GoToPage fails, which is why UpdateActions stands outside
    // the condition.
    ClearSelection();
    if (FTemplate.GoToPage(Item)) {
        showPreview();
        RebuildObjectTree();
    }
    UpdateActions();
}

void TFormEditor::PopupUnder(QAction* Command, QMenu* Menu)
{
    // The main bar is tried before the map bar, and the first visible button of the command wins.
    for (QToolBar* bar : {ActionToolBarMain, ActionToolBarMap}) {
        // Null when the bar does not exist or does not hold this command.
        QWidget* button = bar ? bar->widgetForAction(Command) : nullptr;
        if (button && button->isVisible()) {
            // The menu lines up with the button's left edge and opens below the whole bar: a
            // button at x 120 on a bar 28 high gives the bar point (120, 28), converted to screen
            // coordinates.
            Menu->popup(bar->mapToGlobal(QPoint(button->x(), bar->height())));
            return;
        }
    }
    // Without a visible button, for example on a hidden bar, the menu opens at the mouse pointer.
    Menu->popup(QCursor::pos());
}

// ---- the attached Word file ----

void TFormEditor::AttachedDotOpenExecute()
{
    if (FTemplate.FFileName.isEmpty()) {
        ShowWarning(QStringLiteral("Шаблон еще не сохранен."));
        return;
    }
    const QString dot = dotFileOf(FTemplate.FFileName);
    if (!QFile::exists(dot)) {
        if (AskConfirmation(QStringLiteral("Привязанный файл не существует. Создать новый сейчас?"),
                            mbOKCancel) != mrOk)
            return;
        // The new file starts as a copy of default.dot from the program folder. Success is judged
        // by whether the file exists afterwards, not by the result of the copy.
        QFile::copy(QDir(GlobalVar.Settings.AppDir).filePath(QStringLiteral("default.dot")), dot);
        if (!QFile::exists(dot)) {
            ShowWarning(QStringLiteral("Привязанный файл не создан. Нет шаблона или права на запись."));
            return;
        }
        // Creating the file counts as a change to the template; opening an existing one does not.
        FModified = true;
    }
    StartDocumentJob(dot, {}, QString());
}

void TFormEditor::AttachedDotDeleteExecute()
{
    if (FTemplate.FFileName.isEmpty()) {
        ShowWarning(QStringLiteral("Шаблон еще не сохранен."));
        return;
    }
    const QString dot = dotFileOf(FTemplate.FFileName);
    if (!QFile::exists(dot)) {
        ShowWarning(QStringLiteral("Файл не был связан с шаблоном."));
        return;
    }
    if (AskConfirmation(QStringLiteral("Действительно удалить связанный файл?"), mbOKCancel) != mrOk)
        return;
    QFile::remove(dot);
    FModified = true;
}

// ---- objects ----

void TFormEditor::CopyExecute()
{
    const QList<TTemplCustomObject*> selection = FModel->FSelection;
    // Unchecked, the command uses the editor's own buffer, which takes any number of objects,
    // composite ones too. Checked, it uses the system clipboard, which takes a single basic
    // object.
    if (!Action(QStringLiteral("ACT_OBJ_USEBUFFER"))->isChecked()) {
        // The buffer is replaced, not extended, so copying with nothing selected empties it. It
        // holds clones, which stay usable after the originals are edited or deleted.
        FCopyBuffer.clear();
        for (TTemplCustomObject* o : selection)
            if (TTemplObjectPtr copy = o->Clone())
                FCopyBuffer.push_back(std::move(copy));
        UpdateActions();
        return;
    }
    if (selection.size() != 1) {
        ShowWarning(QStringLiteral("В буфер обмена можно поместить только один объект."));
        return;
    }
    TTemplCustomObject* obj = selection.first();
    if (isComposite(obj)) {
        ShowWarning(QStringLiteral(
            "В буфер обмена можно поместить только базовый объект (Текст, Карту, Регион и тд)."));
        return;
    }
    // Has no parent and is not deleted here, because the clipboard takes ownership in setMimeData.
    auto* data = new QMimeData;
    // Text goes out as plain text that other programs can read; any other basic object goes out as
    // an SVG drawing. The class key is what makes the cast to TTemplText valid.
    if (obj->FClassKey == QStringLiteral("TText")) {
        data->setText(static_cast<TTemplText*>(obj)->GetText());
    } else {
        data->setData(SvgMime, svgOf(*obj));
    }
    QGuiApplication::clipboard()->setMimeData(data);
    UpdateActions();
}

// Returns null when the clipboard holds no usable picture or loading fails. LastMessage is cleared
// first, so the caller can tell a message set during this attempt from one left by an earlier
// command.
TTemplObjectPtr TFormEditor::pastedPicture(const QMimeData* Data)
{
    // A bitmap goes through "$$$tmp.bmp", an SVG drawing through "$$$tmp.svg" of the Objs folder.
    LastMessage.clear();
    if (!Data)
        return nullptr;
    QString file;
    // The bitmap is tried first, so it wins when the clipboard offers both forms.
    if (Data->hasImage()) {
        file = ObjsPath(QStringLiteral("$$$tmp.bmp"));
        // A failed write empties the name, which then ends the method in the same way as an
        // unsupported format.
        if (!qvariant_cast<QImage>(Data->imageData()).save(file, "BMP"))
            file.clear();
    } else if (Data->hasFormat(SvgMime)) {
        file = ObjsPath(QStringLiteral("$$$tmp.svg"));
        if (!WriteWholeFile(file, Data->data(SvgMime)))
            file.clear();
    }
    if (file.isEmpty())
        return nullptr;
    auto picture = std::make_unique<TTemplPicture>(&FTemplate);
    const bool loaded = picture->LoadPicture(file);
    // The temporary file is removed whether or not loading worked, before either return.
    QFile::remove(file);
    if (!loaded)
        return nullptr;
    return picture;
}

void TFormEditor::PasteExecute()
{
    QList<TTemplCustomObject*> pasted;
    if (!Action(QStringLiteral("ACT_OBJ_USEBUFFER"))->isChecked()) {
        if (FCopyBuffer.empty())
            return;
        // Each object is cloned again, so the buffer stays full and can be pasted repeatedly.
        for (const TTemplObjectPtr& o : FCopyBuffer)
            if (TTemplObjectPtr copy = o->Clone()) {
                // The clone may come from another page, so it is moved to the one now shown.
                copy->SetPage(FTemplate.FCurrentPage);
                // The raw pointer is taken before the move hands the object to the template; it is
                // needed below for the selection and the refresh.
                pasted << copy.get();
                FTemplate.AddObject(std::move(copy));
            }
    } else {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        // Text has priority: a clipboard with both text and a picture gives a text object.
        if (data && data->hasText()) {
            TTemplObjectPtr text = CreateBuiltInObject(QStringLiteral("TText"), &FTemplate);
            // Dropping the line feeds leaves the carriage return as the line break: "A\r\nB"
            // becomes "A\rB".
            static_cast<TTemplText*>(text.get())->SetText(data->text().remove(QLatin1Char('\n')));
            pasted << text.get();
            FTemplate.AddObject(std::move(text));
        } else if (TTemplObjectPtr picture = pastedPicture(data)) {
            pasted << picture.get();
            FTemplate.AddObject(std::move(picture));
        } else {
            // The general message is used only when the attempt left no more exact one.
            if (LastMessage.isEmpty())
                LastMessage = QStringLiteral("Неподдерживаемый формат содержимого буфера.");
            ShowError(PasteCaption, LastMessage);
            return;
        }
    }
    // The pasted objects replace the old selection, so the user can move or delete them at once.
    FModel->ClearSelection();
    for (TTemplCustomObject* o : pasted)
        FModel->AddToSelection(o);
    FModel->Refresh(&pasted);
    UpdateActions();
    RebuildObjectTree();
    // One snapshot covers the whole paste, however many objects it added.
    PushUndoSnapshot();
}

void TFormEditor::DeleteExecute()
{
    // A copy is needed because ClearSelection empties the model's list before the loop runs.
    const QList<TTemplCustomObject*> selection = FModel->FSelection;
    if (selection.isEmpty())
        return;
    FModel->ClearSelection();
    // The model lets go of its pointers before the objects are destroyed below.
    FModel->ForgetObjects();
    for (TTemplCustomObject* o : selection) {
        // Looked up anew for each object because every erase shifts the later ones: after index 2
        // is removed, the former index 3 is 2. An object not found in the template is skipped.
        const int at = FTemplate.IndexOfObject(o);
        if (at < 0)
            continue;
        // FTables holds plain pointers to objects owned by FObjects, so the entry must go before
        // the erase destroys the object. For an object not in that list this does nothing.
        FTemplate.FTables.removeAll(o);
        FTemplate.FObjects.erase(FTemplate.FObjects.begin() + at);
    }
    FModel->Refresh(nullptr);
    UpdateActions();
    RebuildObjectTree();
    PushUndoSnapshot();
}

void TFormEditor::GroupExecute()
{
    if (FModel->FSelection.isEmpty())
        return;
    // The whole selection is checked before anything is grouped, so a refusal leaves the template
    // unchanged. Composite objects are therefore not nested by this command.
    for (TTemplCustomObject* o : FModel->FSelection)
        if (isComposite(o)) {
            ShowWarning(
                QStringLiteral("Сложный(сгруппированный) объект может состоять только из базовых объектов."));
            return;
        }
    FTemplate.GroupObjects(FModel->FSelection);
    FModel->Refresh(nullptr);
    UpdateActions();
    RebuildObjectTree();
    PushUndoSnapshot();
}

void TFormEditor::UngroupExecute()
{
    if (FModel->FSelection.isEmpty())
        return;
    if (FModel->FSelection.size() > 1) {
        ShowWarning(QStringLiteral("Для разгруппировки нужно выделить только один объект."));
        return;
    }
    if (!isComposite(FModel->FSelection.first())) {
        ShowWarning(QStringLiteral("Разгрупприровать можно только сложный объект."));
        return;
    }
    // Works on the model's selection list itself. The list is read only after the call, and what
    // it then holds is refreshed as the former members.
    FTemplate.UngroupObject(FModel->FSelection);
    const QList<TTemplCustomObject*> members = FModel->FSelection;
    FModel->Refresh(&members);
    UpdateActions();
    RebuildObjectTree();
    PushUndoSnapshot();
}

// ---- the map tool bar ----

void TFormEditor::MapStandardZoom(int Meters)
{
    // The cast gives null when no map is selected, and the command then does nothing.
    auto* map = dynamic_cast<TTemplMap*>(FModel->SelectedMap());
    if (!map)
        return;
    map->SetScale(Meters);
    RefreshMapObject(map);
    UpdateActions();
}

void TFormEditor::MapResetSize()
{
    auto* map = dynamic_cast<TTemplMap*>(FModel->SelectedMap());
    if (!map)
        return;
    map->TakeMapWindowView();
    RefreshMapObject(map);
}

// ---- maintenance ----

QStringList TFormEditor::FilesOfOpenObjects() const
{
    QList<TTemplCustomObject*> objects;
    for (const TTemplObjectPtr& o : FTemplate.FObjects)
        objects << o.get();
    // Copied objects count too: their originals may be gone from the template, but a later paste
    // still needs their files.
    for (const TTemplObjectPtr& o : FCopyBuffer)
        objects << o.get();
    QStringList names = TemplateMaintenance::ObjectFiles(objects);
    // Only the bare file name is added, without its folder.
    if (!FTemplate.FBackgroundFile.isEmpty())
        names << QFileInfo(FTemplate.FBackgroundFile).fileName();
    return names;
}

void TFormEditor::ClearTempExecute()
{
    // The names come from the objects in memory, so files used by unsaved edits are on the list as
    // well.
    TemplateMaintenance::ClearUnusedFiles(GlobalVar.Settings.ObjsDir, FilesOfOpenObjects());
    ShowInfo(QStringLiteral("Завершено."));
}

void TFormEditor::ClearThemsExecute()
{
    if (AskConfirmation(QStringLiteral("Удалить тематики из шаблонов?"), mbOKCancel) != mrOk)
        return;
    QString error;
    if (!TemplateMaintenance::ClearThematics(GlobalVar.Settings.ObjsDir, error)) {
        ShowError(QString(), error);
        return;
    }
    ShowInfo(QStringLiteral("все"));
    // The files on disk have been processed, so the reports window, if there is one, reads its
    // templates again.
    if (FReports)
        FReports->ReloadTemplates();
}

void TFormEditor::MultiRenameExecute()
{
    // Collects the choices of several rounds, so files from different folders can be handled
    // together.
    QStringList files;
    for (;;) {
        QFileDialog dialog(this, QStringLiteral("А как бы выбрать файлики шаблонов"),
                           GlobalVar.Settings.ObjsDir,
                           QStringLiteral("Templates files (*.pet);;all files (*.*)"));
        dialog.setObjectName(QStringLiteral("OpenDialogTemplates"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (engine::RunDialog(dialog) != QDialog::Accepted)
            return;
        files << dialog.selectedFiles();
        // OK opens the file dialog again, No goes on with the files chosen so far, and any other
        // answer drops them and ends the command.
        const int more = AskConfirmation(QStringLiteral("Добавить еще файлов?"), mbOK | mbNo | mbCancel);
        if (more == mrNo)
            break;
        if (more != mrOk)
            return;
    }
    for (;;) {
        // The dialog object is shared and reused in each round, so the fields of its last use are
        // removed first.
        FormDialog->Clear();
        FormDialog->SetCaption(QStringLiteral("И чего надо делать?"));
        FormDialog->AddField(dfEdit, QStringLiteral("Поиск чего"), QStringLiteral("B0"), QString(), false,
                             true, 200);
        FormDialog->AddField(dfEdit, QStringLiteral("Заменить на что"), QStringLiteral("B1"), QString(),
                             false, true, 200);
        FormDialog->AddField(dfEdit, QStringLiteral("А в каком разделе"), QStringLiteral("B2"), QString(),
                             true, true, 200);
        FormDialog->AddField(dfEdit, QStringLiteral("Разделитель"), QStringLiteral("B3"), QStringLiteral("="),
                             true, true, 200);
        if (FormDialog->ShowModal() != mrOk)
            return;
        QString search, replace, key, sep, error;
        // The keys match those given to AddField above: B0 the text sought, B1 its replacement, B2
        // the section and B3 the separator, which starts as "=".
        FormDialog->GetFieldText(QStringLiteral("B0"), search);
        FormDialog->GetFieldText(QStringLiteral("B1"), replace);
        FormDialog->GetFieldText(QStringLiteral("B2"), key);
        FormDialog->GetFieldText(QStringLiteral("B3"), sep);
        if (!TemplateMaintenance::ReplaceInTemplates(files, search, replace, key, sep, error)) {
            ShowError(QString(), error);
            return;
        }
        // OK asks for another replacement in the same files. No finishes with a message and
        // reloads the templates in the reports window.
        const int again = AskConfirmation(QStringLiteral("Другая замена?"), mbOK | mbNo | mbCancel);
        if (again == mrOk)
            continue;
        if (again == mrNo) {
            ShowInfo(QStringLiteral("Вот и все!"));
            if (FReports)
                FReports->ReloadTemplates();
        }
        return;
    }
}
