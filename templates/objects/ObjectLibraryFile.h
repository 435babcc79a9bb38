// The object library files (".peo") and standard object files (".pes") of the Objs folder. Their
// first lines are positional: "Caption = <palette caption>", "Class = <class key>", "Image = <icon
// index>", then one "Types = <name>" line per type the file offers. A library file goes on with one
// section per type: "Type = <name>", the member blocks of that type (each after an empty line), and
// "End Type"; other lines between the sections (an empty line, a separator of forty "/") mean
// nothing. The members of a section are built by TTemplUserObject::LoadFromLibrary.
#pragma once

#include <QList>
#include <QString>

class TTemplCustomObject;
class TTemplLineWriter;
struct TFileObjInfo;

class ObjectLibraryFile {
public:
    // The palette entry of Info.FileName (relative to the Objs folder): caption, class key, icon (-1
    // when the third line is not an "Image" line with a whole number; that line is then no type either)
    // and the types; false when the file cannot be read.
    static bool ReadInfo(TFileObjInfo& Info);

    // Saves Objects as the new type TypeName of a library class ("Сохранить выделение как
    // компоненту"). With Existing, into its file: its header with a Types line for the new type, and
    // its sections kept; otherwise into the new file ClassKey + ".peo" with the given caption, key and
    // icon. False with "Ошибка доступа к файлу: "<name>"" in LastMessage when the file cannot be
    // written or the key cannot name a file of the Objs folder; the old file then stays as it was.
    static bool SaveComponent(const TFileObjInfo* Existing, const QString& Caption, const QString& ClassKey,
                              int ImageIndex, const QString& TypeName,
                              const QList<TTemplCustomObject*>& Objects);
    // The lines SaveComponent writes, into F; false with LastMessage as there when the existing file
    // cannot be read or the key cannot name a file of the Objs folder.
    static bool ComposeComponent(TTemplLineWriter& F, const TFileObjInfo* Existing, const QString& Caption,
                                 const QString& ClassKey, int ImageIndex, const QString& TypeName,
                                 const QList<TTemplCustomObject*>& Objects);
};
