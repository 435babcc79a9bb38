/*
 * Packs several files into one archive with its directory in front, and unpacks such an archive.
 * Unpacking reads the directory, turns every stored name into a target path, and only then checks
 * and copies the blocks one at a time. Packing measures all files first, derives the block offsets
 * from those sizes, and then writes directory and contents in one forward pass. Output goes
 * through a file that replaces the old one only on commit. Failures set the shared LastMessage and
 * return false.
 */
#include "core/base/PackArchive.h"

#include "core/base/Messages.h"
#include "engine/support/Cp1251.h"
#include "engine/support/NativeFileName.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QtEndian>

#include <limits>

namespace {

// Contents move in pieces of 64 KB, so memory use does not grow with the size of a file.
constexpr qint64 CopyChunk = 1 << 16;
// A directory name longer than this is taken as a broken directory (real names are bare file names).
constexpr int MaxNameBytes = 1 << 16;

bool readInt32(QIODevice& device, qint32& value)
{
    char bytes[4];
    // On a short read value keeps what it held, but the bytes that were read are consumed.
    if (device.read(bytes, 4) != 4)
        return false;
    value = qFromLittleEndian<qint32>(bytes);
    return true;
}

QByteArray int32Bytes(qint32 value)
{
    char bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    // The length is given explicitly because the number may contain zero bytes, which would end a
    // plain C string early.
    return QByteArray(bytes, 4);
}

QString quoted(const QString& path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

QString formatError(const QString& archive)
{
    return QStringLiteral("Ошибка в формате архива: %1.").arg(quoted(archive));
}

QString archiveReadError(const QString& archive)
{
    return QStringLiteral("Ошибка чтения архива: %1.").arg(quoted(archive));
}

QString fileReadError(const QString& path)
{
    return QStringLiteral("Ошибка чтения файла: %1.").arg(quoted(path));
}

QString createError(const QString& archive)
{
    return QStringLiteral("Ошибка создания файла:%1.").arg(quoted(archive));
}

// Both slashes count on every platform, and so does the colon, since a name such as "C:a.tab"
// carries a drive.
bool isSeparator(QChar c)
{
    return c == '/' || c == '\\' || c == ':';
}

// A file replaced whole through QSaveFile. QSaveFile cannot reach a name that is not UTF-8: such a
// file is written under a name of its own in the same folder and then renamed into place.
class WholeFile {
public:
    // The side file lies in the target's own folder so that the later rename stays within one file
    // system. The random hexadecimal suffix keeps two runs from meeting on one name.
    explicit WholeFile(const QString& Target)
        : target_(Target),
          file_(HoldsRawBytes(Target) ? QFileInfo(Target).path() + QStringLiteral("/.vmwrite-") +
                                            QString::number(QRandomGenerator::global()->generate64(), 16)
                                      : Target)
    {
    }
    QSaveFile& file() { return file_; }
    bool commit()
    {
        if (!file_.commit())
            return false;
        // With equal names QSaveFile has already put the file in place, and the rename is skipped.
        if (file_.fileName() == target_ || NativeRename(file_.fileName(), target_))
            return true;
        // The side file is complete at this point but has no use without the rename, so it must
        // not stay behind in the folder.
        NativeRemove(file_.fileName());
        return false;
    }

private:
    QString target_;
    QSaveFile file_;
};

} // namespace

// ---- Reading ----

PackArchiveReader::Status PackArchiveReader::readDirectory()
{
    // Cleared before the first read, so a failed call leaves no entries of an earlier one.
    items_.clear();
    if (!device_.seek(0))
        return Status::TooShort;
    qint32 count = 0;
    if (!readInt32(device_, count))
        return Status::TooShort;
    // The upper bound also limits the loop below, whatever number a damaged file holds.
    if (count <= 0 || count > MaxEntries)
        return Status::BadCount;
    for (qint32 i = 0; i < count; ++i) {
        qint32 reserved = 0;
        // The field is read only to step over it; its value is not checked.
        if (!readInt32(device_, reserved))
            break;
        QByteArray name;
        bool ended = false;
        char c = 0;
        // The length is tested before the next byte is taken. A name of 65536 bytes may still find
        // its 0 byte; one byte more ends the loop with ended false.
        while (name.size() <= MaxNameBytes && device_.getChar(&c)) {
            if (c == '\0') {
                ended = true;
                break;
            }
            name.append(c);
        }
        TFileItem item;
        // The item is appended only after its terminator and its offset were both read, so the
        // list never holds a half-read entry.
        if (!ended || !readInt32(device_, item.Offset))
            break;
        item.Name = engine::Cp1251Decode(name);
        items_.append(item);
    }
    return Status::Ok;
}

qint64 PackArchiveReader::entrySize(int Index)
{
    if (Index < 0 || Index >= items_.size())
        return -1;
    const qint32 offset = items_.at(Index).Offset;
    qint32 size = 0;
    // The tests run left to right, and after the last one the device stands just behind the size
    // field. With an archive of 100 bytes and an offset of 80 that is position 84, so a size of 16
    // still passes below and 17 does not.
    if (offset < 0 || !device_.seek(offset) || !readInt32(device_, size) || size < 0)
        return -1;
    // Checked before anything is allocated or written: a block cannot claim more than the archive holds.
    if (!device_.isSequential() && size > device_.size() - device_.pos())
        return -1;
    return size;
}

bool PackArchiveReader::copyEntry(int Index, QIODevice& Out)
{
    // This call also positions the device at the content, which is why no seek follows.
    qint64 left = entrySize(Index);
    if (left < 0)
        return false;
    QByteArray buffer;
    while (left > 0) {
        buffer = device_.read(std::min(left, CopyChunk));
        // An empty read means an error or an early end; either way the promised bytes are missing.
        // Out may already hold a part, which the caller has to discard.
        if (buffer.isEmpty())
            return false;
        if (Out.write(buffer) != buffer.size())
            return false;
        left -= buffer.size();
    }
    return true;
}

QString PackEntryTarget(const QString& DestDir, const QString& StoredName, const QString& NewName)
{
    QString leaf;
    if (!NewName.isEmpty()) {
        // The extension starts at the last dot: "a.old.tab" with NewName "plot" gives "plot.tab",
        // and a stored name without a dot gives just "plot".
        const qsizetype dot = StoredName.lastIndexOf(QLatin1Char('.'));
        const QString ext = dot < 0 ? QString() : StoredName.mid(dot);
        // The last dot may belong to a folder: "a.b/c" yields the extension ".b/c", which is
        // refused here.
        for (QChar c : ext)
            if (isSeparator(c))
                return QString();
        if (ext.contains(QLatin1String("..")))
            return QString();
        leaf = NewName + ext;
    } else {
        qsizetype start = StoredName.size();
        // Walks back to the last separator, so "..\maps\a.tab" leaves only "a.tab".
        while (start > 0 && !isSeparator(StoredName.at(start - 1)))
            --start;
        leaf = StoredName.mid(start);
        if (leaf.isEmpty() || leaf == QLatin1String(".") || leaf == QLatin1String(".."))
            return QString();
    }
    return DestDir + QLatin1Char('/') + leaf;
}

bool UnpackFiles(const QString& ArchiveFile, const QString& DestDir, const QString& NewName)
{
    QFile archive;
    if (!NativeOpen(archive, ArchiveFile, QIODevice::ReadOnly)) {
        LastMessage = archiveReadError(ArchiveFile);
        return false;
    }
    PackArchiveReader reader(archive);
    switch (reader.readDirectory()) {
    case PackArchiveReader::Status::TooShort:
        return true;
    case PackArchiveReader::Status::BadCount:
        LastMessage = formatError(ArchiveFile);
        return false;
    case PackArchiveReader::Status::Ok:
        break;
    }

    // Every target is checked before the first file is written: a crafted name writes nothing at all.
    QStringList targets;
    // The targets keep the order of the items, so one index serves both lists below.
    for (const TFileItem& item : reader.items()) {
        const QString target = PackEntryTarget(DestDir, item.Name, NewName);
        if (target.isEmpty()) {
            LastMessage = formatError(ArchiveFile);
            return false;
        }
        targets.append(target);
    }

    for (int i = 0; i < targets.size(); ++i) {
        const QString& target = targets.at(i);
        const QString readError =
            QStringLiteral("Ошибка чтения архива: %1, %2.").arg(quoted(ArchiveFile), quoted(target));
        // Asked before the output is opened, so a bad block leaves an existing target untouched.
        // copyEntry seeks again by itself.
        if (reader.entrySize(i) < 0) {
            LastMessage = readError;
            return false;
        }
        // A read-only destination is made writable first, as its attributes are set to normal.
        QFileInfo existing(target);
        // QSaveFile refuses to open over an existing file that is not writable. The owner's write
        // bit is added and the other permissions stay.
        if (existing.exists() && existing.isFile() && !existing.isWritable())
            QFile::setPermissions(target, existing.permissions() | QFile::WriteOwner);
        WholeFile whole(target);
        QSaveFile& out = whole.file();
        if (!out.open(QIODevice::WriteOnly)) {
            LastMessage = QStringLiteral("Ошибка записи файла: %1.").arg(quoted(target));
            return false;
        }
        if (!reader.copyEntry(i, out)) {
            // copyEntry returns the same false for both sides, so the output's error state tells a
            // failed write from a failed read. It must be read before cancelWriting, which sets a
            // write error itself.
            const bool writeFailed = out.error() != QFileDevice::NoError;
            out.cancelWriting();
            LastMessage =
                writeFailed ? QStringLiteral("Ошибка записи файла: %1.").arg(quoted(target)) : readError;
            return false;
        }
        if (!whole.commit()) {
            LastMessage = QStringLiteral("Ошибка записи файла: %1.").arg(quoted(target));
            return false;
        }
    }
    return true;
}

// ---- Writing ----

bool PackFiles(const QString& Dir, const QStringList& Names, const QString& ArchiveFile)
{
    if (Names.isEmpty()) {
        LastMessage = QStringLiteral("Нет файлов для упаковки в архив %1.").arg(quoted(ArchiveFile));
        return false;
    }
    // The same limit as in readDirectory, so the reader does not reject the count written here.
    if (Names.size() > PackArchiveReader::MaxEntries) {
        LastMessage = QStringLiteral("Слишком много файлов для архива %1 (не более %2).")
                          .arg(quoted(ArchiveFile))
                          .arg(PackArchiveReader::MaxEntries);
        return false;
    }

    // Sizes and names first: the directory needs every block's offset.
    QStringList paths;
    QList<QByteArray> storedNames;
    QList<qint64> sizes;
    // Starts behind the four bytes of Count.
    qint64 position = 4;
    for (const QString& name : Names) {
        const QString path = Dir + QLatin1Char('/') + name;
        QFile probe;
        // The file is opened here only to prove that it can be read and to take its size; it is
        // closed at the end of each pass and opened again for copying.
        if (!NativeIsFile(path) || !NativeOpen(probe, path, QIODevice::ReadOnly)) {
            LastMessage = fileReadError(path);
            return false;
        }
        // A name the file system holds in bytes that are not UTF-8 is stored as those bytes: the
        // archive keeps 8-bit names, and such names come from an 8-bit code page.
        const bool raw = HoldsRawBytes(name);
        // A 0 character would end the stored name early for the reader.
        if (name.isEmpty() || name.contains(QChar(0)) || (!raw && !engine::Cp1251CanEncode(name))) {
            LastMessage = QStringLiteral("Имя файла нельзя записать в архив: %1.").arg(quoted(name));
            return false;
        }
        paths.append(path);
        storedNames.append(raw ? NativeFileName(name) : engine::Cp1251Encode(name));
        sizes.append(probe.size());
        // The 9 bytes are 4 for the reserved field, 1 for the ending 0 and 4 for the offset. After
        // the loop position is where the first data block begins.
        position += storedNames.back().size() + 9;
    }
    QList<qint32> offsets;
    for (qint64 size : sizes) {
        // Offsets and sizes are stored as signed 32-bit numbers. For two names of 5 bytes and
        // files of 10 and 20 bytes, position is 4 + 14 + 14 = 32, so the offsets are 32 and 32 + 4
        // + 10 = 46.
        if (position > std::numeric_limits<qint32>::max() || size > std::numeric_limits<qint32>::max()) {
            LastMessage = QStringLiteral("Файлы слишком велики для архива %1.").arg(quoted(ArchiveFile));
            return false;
        }
        offsets.append(qint32(position));
        position += 4 + size;
    }

    WholeFile whole(ArchiveFile);
    QSaveFile& out = whole.file();
    if (!out.open(QIODevice::WriteOnly)) {
        LastMessage = createError(ArchiveFile);
        return false;
    }
    // The first failed write turns ok false, which stops both loops and leads to the common
    // failure exit below.
    bool ok = out.write(int32Bytes(qint32(Names.size()))) == 4;
    for (int i = 0; ok && i < storedNames.size(); ++i) {
        QByteArray entry = int32Bytes(0);
        entry += storedNames.at(i);
        entry += '\0';
        entry += int32Bytes(offsets.at(i));
        ok = out.write(entry) == entry.size();
    }
    for (int i = 0; ok && i < paths.size(); ++i) {
        ok = out.write(int32Bytes(qint32(sizes.at(i)))) == 4;
        QFile in;
        if (ok && !NativeOpen(in, paths.at(i), QIODevice::ReadOnly)) {
            out.cancelWriting();
            LastMessage = fileReadError(paths.at(i));
            return false;
        }
        // Exactly the size written in the directory; a file that shrank meanwhile fails the packing.
        qint64 left = sizes.at(i);
        while (ok && left > 0) {
            // Reading is bounded by left, so a file that has grown since it was measured is cut at
            // the recorded size and the later offsets still hold.
            const QByteArray chunk = in.read(std::min(left, CopyChunk));
            if (chunk.isEmpty()) {
                out.cancelWriting();
                LastMessage = fileReadError(paths.at(i));
                return false;
            }
            ok = out.write(chunk) == chunk.size();
            left -= chunk.size();
        }
    }
    if (!ok) {
        out.cancelWriting();
        LastMessage = createError(ArchiveFile);
        return false;
    }
    // Until this succeeds, an older archive of that name remains as it was.
    if (!whole.commit()) {
        LastMessage = createError(ArchiveFile);
        return false;
    }
    return true;
}
