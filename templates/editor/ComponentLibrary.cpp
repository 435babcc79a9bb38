/*
 * Works on component files of the Objs folder and reports its refusals and errors as text.
 * CheckNewComponent comes before a save and touches no file. SaveComponentFile composes the
 * component into the work file, reads it back as bytes and puts those over the target;
 * RewriteComponentHeader edits the bytes of an existing file in memory. Both end in replaceWhole,
 * and both return false with LastMessage filled on failure and clear LastMessage on success.
 */
#include "templates/editor/ComponentLibrary.h"

#include "core/base/Messages.h"
#include "engine/support/Cp1251.h"
#include "templates/format/ObjsFiles.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/objects/ObjectLibraryFile.h"
#include "templates/objects/TFileObjInfo.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

const QString WorkFile = QStringLiteral("$$$tmp.peo");

const QStringList& builtInKeys()
{
    // Kept in lower case, because CheckNewComponent lowers the typed key before looking it up:
    // "TMap" becomes "tmap" and is refused.
    static const QStringList keys{"tpoint", "tline",   "trect",    "tregion", "tmap",
                                  "ttext",  "tviewer", "tpicture", "ttable",  "toutputfile"};
    return keys;
}

bool readBytes(const QString& Path, QByteArray& Bytes)
{
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    Bytes = f.readAll();
    // readAll returns whatever it got even when reading fails, so the error state is what tells an
    // empty file from a broken read.
    return f.error() == QFileDevice::NoError;
}

// Bytes over Path as a whole: a temporary file beside it renamed into place.
bool replaceWhole(const QString& Path, const QByteArray& Bytes)
{
    QSaveFile out(Path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // A short write counts as a failure: the temporary file is dropped and Path keeps its old
    // content.
    if (out.write(Bytes) != Bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

QString nativePath(const QString& Path)
{
    return QDir::toNativeSeparators(Path);
}

} // namespace

QString CheckNewComponent(const QString& Caption, const QString& ClassKey, const QString& TypeName,
                          const QStringList& ExistingTypes, TComponentField& Field)
{
    const QString noValue = QStringLiteral("Не введено значение.");
    // Field is set before the checks of each field, so an early return already names the field to
    // blame; None is reached after the last check.
    Field = TComponentField::Caption;
    if (Caption.trimmed().isEmpty())
        return noValue;
    Field = TComponentField::Class;
    const QString key = ClassKey.trimmed();
    if (key.isEmpty())
        return noValue;
    if (builtInKeys().contains(key.toLower()))
        return QStringLiteral("Указан базовый тип, для которого не допустимы новые типы.");
    // The key becomes a file name, hence the ban on separators and the drive colon. A single dot
    // is refused just as the whole key: "my.class" passes, while "my..class" does not.
    if (key.contains(QLatin1Char('/')) || key.contains(QLatin1Char('\\')) ||
        key.contains(QStringLiteral("..")) || key == QStringLiteral(".") || key.contains(QLatin1Char(':')))
        return QStringLiteral("Указан недопустимый класс.");
    Field = TComponentField::Type;
    if (TypeName.trimmed().isEmpty())
        return noValue;
    for (const QString& t : ExistingTypes)
        if (t.compare(TypeName.trimmed(), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Название типа должно отличаться от уже имеющихся.");
    Field = TComponentField::None;
    return {};
}

bool SaveComponentFile(const TFileObjInfo* Existing, const QString& Caption, const QString& ClassKey,
                       int ImageIndex, const QString& TypeName, const QList<TTemplCustomObject*>& Objects)
{
    // An existing component keeps its own file name and ClassKey has no say in the target; a new
    // key "TLamp" gives "TLamp.peo".
    const QString target = Existing ? Existing->FileName : ClassKey.trimmed() + QStringLiteral(".peo");
    const QString work = ObjsPath(WorkFile);
    TTemplLineWriter F;
    if (!ObjectLibraryFile::ComposeComponent(F, Existing, Caption, ClassKey.trimmed(), ImageIndex,
                                             TypeName.trimmed(), Objects)) {
        LastMessage = QStringLiteral("Отсутствует доступ к файлу \"%1\"").arg(nativePath(ObjsPath(target)));
        return false;
    }
    QByteArray bytes;
    if (!F.SaveTo(work) || !readBytes(work, bytes)) {
        QFile::remove(work);
        LastMessage =
            QStringLiteral("Ошибка открытия временного файла: \"%1\" для записи.").arg(nativePath(work));
        return false;
    }
    const bool copied = replaceWhole(ObjsPath(target), bytes);
    // The content is already in memory and the result is kept in copied, so the work file can go
    // before the outcome is looked at.
    QFile::remove(work);
    if (!copied) {
        LastMessage = QStringLiteral("Ошибка записи файла: \"%1\".").arg(target);
        return false;
    }
    LastMessage.clear();
    return true;
}

bool RewriteComponentHeader(const QString& FileName, const QString& Caption, int ImageIndex)
{
    const QString path = ObjsPath(FileName);
    QByteArray bytes;
    if (!readBytes(path, bytes)) {
        LastMessage = QStringLiteral("Отсутствует доступ к файлу \"%1\"").arg(nativePath(path));
        return false;
    }
    // Splitting at '\n' leaves a '\r' at the end of each CRLF line, and a final line break gives
    // an empty last element, so the join below restores the line ends as they were.
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& raw : lines) {
        const bool cr = raw.endsWith('\r');
        const QString line = engine::Cp1251Decode(cr ? raw.chopped(1) : raw);
        QString replaced;
        bool last = false;
        if (line.startsWith(QStringLiteral("Caption ="))) {
            replaced = QStringLiteral("Caption = ") + Caption;
        } else if (line.startsWith(QStringLiteral("Image ="))) {
            replaced = QStringLiteral("Image = ") + QString::number(ImageIndex);
            // Ends the loop at the first "Image =" line, so later lines that happen to start with
            // "Caption =" stay untouched.
            last = true;
        } else {
            continue;
        }
        // The '\r' cut off for the comparison is put back per line, which keeps a file with mixed
        // line ends mixed.
        raw = engine::Cp1251Encode(replaced) + (cr ? QByteArray("\r") : QByteArray());
        if (last)
            break;
    }
    if (!replaceWhole(path, lines.join('\n'))) {
        LastMessage = QStringLiteral("Отсутствует доступ к файлу \"%1\"").arg(nativePath(path));
        return false;
    }
    LastMessage.clear();
    return true;
}
