/*
 * Works on template and library files as raw lines of bytes, without loading them into the object
 * model. Files are split at line feeds with any carriage return left on the line, so joining the
 * lines gives back the same bytes except where a line was edited. FilesInUse gathers names from
 * the "Key = value" lines, and ClearUnusedFiles deletes what that list does not cover.
 * ClearThematics and ReplaceInTemplates edit lines in place and stop at the first failure, leaving
 * the files already written changed.
 */
#include "templates/editor/TemplateMaintenance.h"

#include "core/base/Files.h"
#include "engine/support/Cp1251.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/objects/TTemplCustomObject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace TemplateMaintenance {

namespace {

// The lines of a file without their ends; the last one empty when the file ends with a line end.
QList<QByteArray> splitLines(const QByteArray& Bytes)
{
    // The empty last item matters: without it, joining the lines again would drop the final line
    // end of the file.
    return Bytes.split('\n');
}

QByteArray stripCr(const QByteArray& Line)
{
    return Line.endsWith('\r') ? Line.chopped(1) : Line;
}

bool readFile(const QString& Path, QByteArray& Bytes, QString& Error)
{
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(Path, f.errorString());
        return false;
    }
    Bytes = f.readAll();
    return true;
}

// Error is set only on failure, so after a success it still holds whatever the caller had in it.
bool writeFile(const QString& Path, const QByteArray& Bytes, QString& Error)
{
    if (WriteWholeFile(Path, Bytes))
        return true;
    Error = QStringLiteral("Не удалось записать файл \"%1\".").arg(Path);
    return false;
}

// The value of "Key = value" lines of a template or library ("" when the line is another).
QString valueOf(const QByteArray& Line, const QByteArray& Key)
{
    const QByteArray line = stripCr(Line);
    // Key includes the " = " and must match from the first byte, case included. A matching line
    // with nothing after the key also gives an empty string, so callers cannot tell it from
    // another line.
    return line.startsWith(Key) ? engine::Cp1251Decode(line.mid(Key.size())) : QString();
}

// Trims the value and turns backslashes into slashes, but keeps any folder part: "Img\a.bmp"
// becomes "Img/a.bmp".
QString fileName(const QString& Value)
{
    QString v = Value.trimmed();
    v.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return v;
}

} // namespace

QStringList ObjectFiles(const QList<TTemplCustomObject*>& Objects)
{
    QStringList names;
    for (TTemplCustomObject* o : Objects) {
        if (!o)
            continue;
        // Each object writes its properties into memory, and the names are picked from that text,
        // so no object class needs its own way to list files. Duplicates are kept.
        TTemplLineWriter w;
        o->WriteProperties(w, false);
        for (const QByteArray& line : splitLines(w.Bytes())) {
            const QString value = valueOf(line, "File = ");
            if (!value.isEmpty())
                names << fileName(value);
        }
    }
    return names;
}

QStringList FilesInUse(const QString& Dir, const QStringList& Extra)
{
    QStringList used = Extra;
    const QStringList files = ListFolderFiles(Dir, QStringLiteral("*"), false);
    for (const QString& name : files) {
        const QString ext = FileExtLower(name);
        if (ext != QLatin1String(".pet") && ext != QLatin1String(".peo"))
            continue;
        QFile f(QDir(Dir).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue; // a file that cannot be read names nothing
        bool background = false;
        for (const QByteArray& line : splitLines(f.readAll())) {
            const QString file = valueOf(line, "File = ");
            if (!file.isEmpty())
                used << fileName(file);
            if (ext == QLatin1String(".pet")) {
                const QString picture = valueOf(line, "Background = ");
                if (!picture.isEmpty()) {
                    used << fileName(picture);
                    background = true;
                }
            }
        }
        if (ext == QLatin1String(".pet")) {
            // For "map.pet" this adds "map.dot", and also "map.bmp" when no line gave a non-empty
            // Background. These names are added whether or not such files exist.
            used << RemoveFileExt(name) + QStringLiteral(".dot");
            if (!background)
                used << RemoveFileExt(name) + QStringLiteral(".bmp");
        }
    }
    return used;
}

QStringList ClearUnusedFiles(const QString& Dir, const QStringList& Extra)
{
    QSet<QString> used;
    // Both sides are lowercased, so "Logo.BMP" in a template protects "logo.bmp" on disk.
    for (const QString& name : FilesInUse(Dir, Extra))
        used.insert(name.toLower());
    QStringList deleted;
    for (const QString& name : ListFolderFiles(Dir, QStringLiteral("*"), false)) {
        const QString ext = FileExtLower(name);
        if (ext == QLatin1String(".pet") || ext == QLatin1String(".peo") || ext == QLatin1String(".pes"))
            continue;
        if (used.contains(name.toLower()))
            continue;
        // A file that cannot be removed is simply left out of the result; the loop goes on with
        // the next one.
        if (QFile::remove(QDir(Dir).filePath(name)))
            deleted << name;
    }
    return deleted;
}

bool ClearThematics(const QString& Dir, QString& Error)
{
    for (const QString& name : ListFolderFiles(Dir, QStringLiteral("*.pet"), false)) {
        const QString path = QDir(Dir).filePath(name);
        QByteArray bytes;
        if (!readFile(path, bytes, Error))
            return false;
        QList<QByteArray> lines = splitLines(bytes);
        for (QByteArray& line : lines)
            if (line.startsWith("Thematic =")) {
                // The carriage return is put back if the line had one, so the file's line ends
                // stay uniform.
                line = QByteArray("Thematic = ") + (line.endsWith('\r') ? "\r" : "");
                break;
            }
        // Each template is written back, even one with no such line, in which case its bytes are
        // unchanged.
        if (!writeFile(path, lines.join('\n'), Error))
            return false;
    }
    return true;
}

bool ReplaceInTemplates(const QStringList& Files, const QString& Search, const QString& Replace,
                        const QString& Key, const QString& Sep, QString& Error)
{
    // The texts are encoded once to the files' own code page, and all matching is then done on
    // bytes, so it is case-sensitive.
    const QByteArray search = engine::Cp1251Encode(Search), replace = engine::Cp1251Encode(Replace);
    const QByteArray key = engine::Cp1251Encode(Key), sep = engine::Cp1251Encode(Sep);
    // An empty Search or Sep gives nothing to look for, and the call succeeds without opening a
    // file.
    if (search.isEmpty() || sep.isEmpty())
        return true;
    for (const QString& path : Files) {
        QByteArray bytes;
        if (!readFile(path, bytes, Error))
            return false;
        QList<QByteArray> lines = splitLines(bytes);
        bool changed = false;
        for (QByteArray& line : lines) {
            const bool cr = line.endsWith('\r');
            const QByteArray text = stripCr(line);
            // Only the first Sep divides the line, so the value may contain Sep again. With Key
            // "File", Sep " = ", Search "old" and Replace "new", the line "File = old_old.bmp"
            // splits at 4 and becomes "File = new_new.bmp". Key must match exactly, spaces
            // included.
            const qsizetype at = text.indexOf(sep);
            if (at < 0 || text.left(at) != key)
                continue;
            QByteArray value = text.mid(at + sep.size());
            if (!value.contains(search))
                continue;
            value.replace(search, replace);
            line = key + sep + value + (cr ? "\r" : "");
            changed = true;
        }
        if (changed && !writeFile(path, lines.join('\n'), Error))
            return false;
    }
    return true;
}

bool IsValidTemplateName(const QString& Name)
{
    QString name = Name;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Refuses a blank name, one that starts at the root and one with a drive letter, such as
    // "C:map".
    if (name.trimmed().isEmpty() || name.startsWith(QLatin1Char('/')) ||
        (name.size() >= 2 && name[1] == u':'))
        return false;
    // An empty step is refused too, so "a//b" and "maps/" fail while "maps/city" passes.
    for (const QString& step : name.split(QLatin1Char('/')))
        if (step.trimmed().isEmpty() || step == QStringLiteral("..") || step == QStringLiteral("."))
            return false;
    return true;
}

} // namespace TemplateMaintenance
