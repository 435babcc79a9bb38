/*
 * Writes a template in the form that TemplateFileReader reads back: the header lines first, then
 * each object's own block after an empty line. The lines are gathered in the writer, and only
 * SaveTo is given the path. A template known to be read in part is written over its file only
 * after the user agrees.
 */
#include "templates/model/TemplateFileWriter.h"

#include "core/base/Messages.h"
#include "templates/format/ObjsFiles.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/model/TTemplate.h"
#include "templates/names/TemplateValues.h"

#include <QDir>
#include <QFileInfo>

bool TemplateFileWriter::Save(TTemplate& T, const QString& FileName, bool Backup)
{
    LastMessage.clear();
    // A refusal returns false without setting a message, whereas a failed write sets LastMessage.
    if (T.IsReadInPart(FileName) &&
        AskConfirmation(QStringLiteral("Шаблон \"%1\" был прочитан не полностью: что не удалось прочитать, "
                                       "при сохранении будет потеряно.\rПерезаписать файл?")
                            .arg(FileName),
                        mbYes | mbCancel) != mrYes)
        return false;
    const QString path = ObjsPath(FileName);
    // Makes one folder level only, and the result is not looked at, since it is also false for a
    // folder that exists.
    QDir().mkdir(QFileInfo(path).absolutePath());
    TTemplLineWriter F;
    F.WriteValue(QStringLiteral("Description"), T.FDescription);
    F.WriteValue(QStringLiteral("Thematic"), T.FThematic);
    F.WriteValue(QStringLiteral("PageWidth"), T.FPageWidth);
    F.WriteValue(QStringLiteral("PageHeight"), T.FPageHeight);
    F.WriteValue(QStringLiteral("MarginTop"), T.FMarginTop);
    F.WriteValue(QStringLiteral("MarginLeft"), T.FMarginLeft);
    F.WriteValue(QStringLiteral("MarginBottom"), T.FMarginBottom);
    F.WriteValue(QStringLiteral("MarginRight"), T.FMarginRight);
    F.WriteValue(QStringLiteral("NumPages"), T.FPageCount);
    F.WriteValue(QStringLiteral("NumPagesNames"), T.FPageNames);
    F.WriteValue(QStringLiteral("ShowCopyrights"), BoolToYesNo(T.FShowCopyrights));
    F.WriteValue(QStringLiteral("Protection"), BoolToYesNo(T.FProtection));
    F.WriteValue(QStringLiteral("CustomFields"), T.FCustomFields);
    // Only the bare name is written, because the reader puts the Objs folder before it.
    F.WriteValue(QStringLiteral("Background"), QFileInfo(T.FBackgroundFile).fileName());
    for (const TTemplObjectPtr& o : T.FObjects) {
        F.WriteLine(QString());
        o->WriteProperties(F, Backup);
    }
    if (!F.SaveTo(path)) {
        LastMessage = FileAccessMessage(FileName);
        return false;
    }
    // Cleared only after a successful write, so that a failed save asks again next time.
    T.MarkReadInPart(FileName, false);
    return true;
}

bool TTemplate::SaveToFile(const QString& FileName, bool Backup)
{
    return TemplateFileWriter::Save(*this, FileName, Backup);
}
