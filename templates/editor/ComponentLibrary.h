// What the editor's object library dialogs do to the files of the Objs folder: the checks of a new
// component ("Создание нового объекта"), saving the selected objects as a component through the work
// file "$$$tmp.peo", rewriting a component's caption and icon ("Изменение компоненты"). The dialogs
// themselves are in EditorDialogs.h.
//
// Decisions:
// - A class key names a file of the Objs folder: one with a path separator or ".." is refused with
//   "Указан недопустимый класс.", so a component is never written outside the folder.
// - The work file goes over its target only as a whole (a temporary name and a rename): a failed copy
//   leaves the old ".peo" as it was; "$$$tmp.peo" is deleted on every path. The caption and icon are
//   rewritten the same way.
// - An existing component whose file cannot be read is not written over (its old types would lose
//   their objects): "Отсутствует доступ к файлу "<path>"".
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TTemplCustomObject;
struct TFileObjInfo;

// Which field of the new-component dialog a check refused.
enum class TComponentField { None, Caption, Class, Type };

// The first refusal of the new-component checks (empty text when all pass) and its field.
QString CheckNewComponent(const QString& Caption, const QString& ClassKey, const QString& TypeName,
                          const QStringList& ExistingTypes, TComponentField& Field);

// Saves Objects as the type TypeName of Existing (or of the new class ClassKey); false with the error
// text of the box in LastMessage.
bool SaveComponentFile(const TFileObjInfo* Existing, const QString& Caption, const QString& ClassKey,
                       int ImageIndex, const QString& TypeName, const QList<TTemplCustomObject*>& Objects);

// In the component file FileName (relative to the Objs folder): the "Caption =" lines before the first
// "Image =" line take Caption, that line takes ImageIndex; false with the error text in LastMessage.
bool RewriteComponentHeader(const QString& FileName, const QString& Caption, int ImageIndex);
