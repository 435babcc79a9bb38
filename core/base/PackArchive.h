// The ".geo" pack archive: several files of one folder (the files of one table) in a single file, without
// compression. Layout, integers 32-bit little-endian: Count; Count directory entries (Reserved 0, name
// bytes in Windows-1251 ended by a 0 byte, Offset of the data block); then per entry Size and Size bytes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

// One directory entry as read.
struct TFileItem {
    QString Name;
    qint32 Offset = 0;
};

// Reads an archive from any device: the directory first, then the data blocks on demand.
class PackArchiveReader {
public:
    enum class Status {
        Ok,       // directory read (possibly cut short by a truncated archive)
        TooShort, // not even the four bytes of Count: nothing to extract
        BadCount, // Count is not 1..1024
    };
    static constexpr qint32 MaxEntries = 1024;

    explicit PackArchiveReader(QIODevice& Device) : device_(Device) {}

    // Reads Count and the directory; entries up to a failed read are kept.
    Status readDirectory();
    const QList<TFileItem>& items() const { return items_; }

    // Size of the data block of entry Index, -1 when its Offset or Size cannot be read or the block
    // runs past the end of the archive. Leaves the device at the first content byte.
    qint64 entrySize(int Index);
    // Copies the content of entry Index to Out; false when it cannot be read whole or Out fails.
    bool copyEntry(int Index, QIODevice& Out);

private:
    QIODevice& device_;
    QList<TFileItem> items_;
};

// Where an entry stored as StoredName is unpacked: DestDir/NewName + the stored extension, or
// DestDir/the stored file name when NewName is empty. "" when the stored name could lead outside
// DestDir (an extension holding a folder separator or "..", a file name "." or "..") or is empty.
QString PackEntryTarget(const QString& DestDir, const QString& StoredName, const QString& NewName);

// Packs Dir/<name> for every name of Names, in order, into ArchiveFile (replaced as a whole, never left
// half-written). Fails with LastMessage when a file is missing or unreadable, when there are no files or
// more than 1024, when the archive would exceed 2 GB, or when the archive cannot be created.
bool PackFiles(const QString& Dir, const QStringList& Names, const QString& ArchiveFile);

// Extracts every entry into DestDir, under NewName + the stored extension when NewName is not empty.
// An archive of fewer than four bytes extracts nothing and succeeds. No entry is written when any
// stored name could lead outside DestDir. False with LastMessage on a failure; files already written stay.
bool UnpackFiles(const QString& ArchiveFile, const QString& DestDir, const QString& NewName);
