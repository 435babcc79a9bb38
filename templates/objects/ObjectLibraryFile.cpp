/*
 * Reads the header of an object library file and adds a new type section to one. ReadInfo takes
 * the header lines by position to fill a palette entry. SaveComponent has ComposeComponent build
 * the complete new text in a TTemplLineWriter and saves it only when that succeeded. Both report a
 * failure through the shared LastMessage, which ComposeComponent clears at its start, so it has to
 * be read before the next call.
 */
#include "templates/objects/ObjectLibraryFile.h"

#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "templates/format/ObjsFiles.h"
#include "templates/format/TemplLineReader.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/names/TemplateValues.h"
#include "templates/objects/TFileObjInfo.h"
#include "templates/objects/TTemplCustomObject.h"

namespace {

// A class key that can be a file name of the Objs folder itself.
bool isPlainFileName(const QString& Name)
{
    // The key becomes a file name, so separators of either kind and the two directory names are
    // refused; "a/b" would otherwise point into a subfolder.
    return !Name.isEmpty() && Name != QStringLiteral(".") && Name != QStringLiteral("..") &&
           !Name.contains(QLatin1Char('/')) && !Name.contains(QLatin1Char('\\'));
}

void writeHeader(TTemplLineWriter& F, const QString& Caption, const QString& ClassKey, int ImageIndex,
                 const QStringList& Types)
{
    F.WriteValue(QStringLiteral("Caption"), Caption);
    F.WriteValue(QStringLiteral("Class"), ClassKey);
    F.WriteValue(QStringLiteral("Image"), ImageIndex);
    for (const QString& type : Types)
        F.WriteValue(QStringLiteral("Types"), type);
}

} // namespace

bool ObjectLibraryFile::ReadInfo(TFileObjInfo& Info)
{
    TTemplLineReader F;
    if (!F.Open(ObjsPath(Info.FileName)))
        return false;
    QString key, value;
    F.Next(key, value);
    Info.Caption = key == QStringLiteral("Caption") ? value : QString();
    // Emptied first, so that nothing of the previous line can be taken for this one should Next
    // deliver nothing.
    key.clear();
    value.clear();
    F.Next(key, value);
    Info.ClassName = key == QStringLiteral("Class") ? value : QString();
    key.clear();
    value.clear();
    F.Next(key, value);
    Info.ImageIndex = key == QStringLiteral("Image") && IsIntegerText(value) ? IntFromText(value) : -1;
    Info.Types.clear();
    // The first line with another key ends the list; a "Types" line further down is not picked up.
    while (F.Next(key, value) && key == QStringLiteral("Types"))
        Info.Types << value;
    return true;
}

bool ObjectLibraryFile::ComposeComponent(TTemplLineWriter& F, const TFileObjInfo* Existing,
                                         const QString& Caption, const QString& ClassKey, int ImageIndex,
                                         const QString& TypeName, const QList<TTemplCustomObject*>& Objects)
{
    LastMessage.clear();
    const QString fileName = Existing ? Existing->FileName : ClassKey + QStringLiteral(".peo");
    // Only a new file takes its name from ClassKey; an existing one keeps the name in its entry,
    // so the key is not checked then.
    if (!Existing && !isPlainFileName(ClassKey)) {
        LastMessage = FileAccessMessage(fileName);
        return false;
    }
    if (Existing) {
        // The header comes from the entry in memory, not from the old file, and Caption, ClassKey
        // and ImageIndex of the call go unused. An entry with types A and B and the new type C
        // gives three "Types" lines.
        writeHeader(F, Existing->Caption, Existing->ClassName, Existing->ImageIndex,
                    Existing->Types + QStringList{TypeName});
        F.WriteLine(QString());
        TTemplLineReader old;
        if (!old.Open(ObjsPath(fileName))) {
            LastMessage = FileAccessMessage(fileName);
            return false;
        }
        bool inSections = false;
        // The old header is dropped by copying nothing before the first "Type" line; from there on
        // inSections stays true and each line goes over. "Types" is a different key and does not
        // start the copying.
        while (!old.AtEnd()) {
            const QString line = old.ReadLine();
            QString key, value;
            SplitKeyValue(line, key, value);
            inSections = inSections || key == QStringLiteral("Type");
            if (inSections)
                F.WriteLine(line);
        }
    } else {
        writeHeader(F, Caption, ClassKey, ImageIndex, QStringList{TypeName});
    }
    F.WriteLine(QString());
    F.WriteLine(QString(40, QLatin1Char('/')));
    F.WriteValue(QStringLiteral("Type"), TypeName);
    for (TTemplCustomObject* o : Objects) {
        F.WriteLine(QString());
        o->WriteProperties(F, false);
    }
    F.WriteLine(QStringLiteral("End Type"));
    return true;
}

bool ObjectLibraryFile::SaveComponent(const TFileObjInfo* Existing, const QString& Caption,
                                      const QString& ClassKey, int ImageIndex, const QString& TypeName,
                                      const QList<TTemplCustomObject*>& Objects)
{
    const QString fileName = Existing ? Existing->FileName : ClassKey + QStringLiteral(".peo");
    TTemplLineWriter F;
    if (!ComposeComponent(F, Existing, Caption, ClassKey, ImageIndex, TypeName, Objects))
        return false;
    // The library file is written only here, after its old content has been read to the end, which
    // lets one file be both source and target.
    if (!F.SaveTo(ObjsPath(fileName))) {
        LastMessage = FileAccessMessage(fileName);
        return false;
    }
    return true;
}
