// A folder in GDAL's file system whose files read through to files on disk and keep what is
// written to them in memory, block by block: GDAL works on a table there as on the table itself
// while the files on disk stay exactly as they were, and nothing is copied in advance.
//
// Decisions:
// - a file put in reads as its file on disk did when it was put in (the folder holds it open);
//   only blocks that are written, or read, are held in memory (written ones until the end);
// - files made in the folder ("w") start empty; truncation and growth read as zeros past what the
//   file held, as on disk; rename is refused;
// - WriteTo writes each file as it now reads beside the table: the unchanged part is copied by
//   the kernel from the file on disk, then the written blocks go over it.
#pragma once

#include <QDir>
#include <QString>

namespace engine {

class OverlayFolder {
public:
    OverlayFolder();
    // Removes the folder with its files; GDAL's handles on them must be closed before.
    ~OverlayFolder();
    OverlayFolder(const OverlayFolder&) = delete;
    OverlayFolder& operator=(const OverlayFolder&) = delete;

    // The GDAL path of a file of the folder.
    QString Path(const QString& name) const { return path_ + name; }
    // The file on disk at `file` put in as `name`; false when it cannot be opened for reading.
    bool AddFile(const QString& file, const QString& name);
    // Each file of the folder written to `dir` under its name; throws MapEngineError naming the
    // file that fails.
    void WriteTo(const QDir& dir) const;

private:
    QString path_;
};

} // namespace engine
