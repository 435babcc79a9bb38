// A MapInfo table (or ".geo" archive) in a folder that several instances of the program share, and
// the protocol by which they share it. Each instance edits a private working copy; a save replaces
// the shared file set by the copy's files under the table's wait marker; a copy is read in only at
// a moment when nobody writes the table, so no instance ever reads half of one save and half of
// another. Each instance's watch compares fingerprints of the files (TableFileFingerprint) with the
// ones it took last, to notice what others wrote.
//
// Decisions:
// - A live wait marker (WaitFileActive: locked, or fresh where locks are not kept) means another
//   instance is writing: reading in waits for it up to 20 s, a save up to 5 s, and the watch leaves
//   the table alone until it goes. A save takes over a marker whose writer is gone and removes it.
// - The shared side is watched by its ".map" (every save replaces it), a working copy by its ".map"
//   and ".dat" (an attribute edit rewrites only the ".dat").
// - A save cut short by a crash (see RecoverTableFiles) is put right by the next instance that
//   reads the table in (as a working copy or in place), saves it, or whose watch looks at it; the
//   same instance removes a marker whose writer is gone, so that programs that only look whether
//   one exists no longer wait. A staging folder beside the table that this user cannot read (see
//   UnreadableStagedSave) makes the reading in refuse, naming the folder.
// - Messages name the user's files, never the private copy, except a cache folder that cannot be
//   written.
//
//   SharedTable table(path);
//   double seen = -1;
//   table.MakeWorkingCopy(cacheDir, workFile, seen);   // later: table.ReplaceFrom(workFile, &seen)
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class SharedTable {
public:
    // TableFile: the shared table's path (decoded), a ".tab" or a ".geo" archive.
    explicit SharedTable(const QString& TableFile);
    const QString& File() const { return File_; }

    // ---- Working copies ----

    // A new working copy in a folder of ten random digits under CacheDir, named as the table (an
    // archive's copy as the archive with ".tab"). MapFingerprint: as in CopyInto. On failure nothing
    // is left in CacheDir. False with LastMessage.
    bool MakeWorkingCopy(const QString& CacheDir, QString& WorkFile, double& MapFingerprint) const;
    // Copies the shared table over WorkFile (replaced whole) at a moment when nobody writes it: no
    // live wait marker, and the fingerprints of every file of the set the same before and after.
    // MapFingerprint gets the ".map"'s as copied (-1 without one), so that a save landing just after
    // is still seen as a change. A copy that fails while nobody writes fails on the table itself (a
    // damaged archive, an unreadable file) and is reported at once; only one disturbed by a writer
    // is taken again, for up to 20 s. False with LastMessage.
    bool CopyInto(const QString& WorkFile, double& MapFingerprint) const;
    // Replaces the shared table set by WorkFile's files (whole, see CopyTableFiles; a ".geo" target
    // gets an archive) under the wait marker, after waiting up to 5 s for another writer.
    // MapFingerprint, when given, gets the ".map"'s as written. False with LastMessage.
    bool ReplaceFrom(const QString& WorkFile, double* MapFingerprint = nullptr) const;
    // Text about WorkFile (an engine's message) with the user's file names in place of the copy's:
    // each file of the copy becomes the shared file of the same extension, any file of an archive's
    // copy the archive. Call it while the copy exists.
    QString NameUserFiles(QString Text, const QString& WorkFile) const;

    // ---- The wait marker ----

    // Another instance is writing the table (its marker is live, see WaitFileActive).
    bool WriterActive() const;
    // Waits while another instance writes; false when it still does after Milliseconds.
    bool WaitForWriters(int Milliseconds) const;

    // ---- The watch ----

    // The fingerprint of the shared ".map" now (-1 without one).
    double MapFingerprint() const;
    // The table's files are gone: the table file itself, or its ".id" or ".map" where the table had
    // one (the working copy has it, or, opened in place, the layer holds objects). A raster, a shape
    // file or an archive counts by its own file alone. HasObjects is asked only when needed.
    bool IsGone(const QString& WorkFile, bool Raster, const std::function<bool()>& HasObjects) const;

    // What the watch finds of the shared side against the ".map" fingerprint it saw last.
    enum class SharedState {
        Unchanged, // as seen
        Rewritten, // another instance wrote it and is done: copy it in
        Busy,      // changed, but being written or gone: look again at the next check
    };
    // MapFingerprint gets the ".map"'s fingerprint now.
    SharedState CheckShared(double SeenMapFingerprint, const QString& WorkFile, double& MapFingerprint) const;

    // The fingerprints of a working copy's ".map" and ".dat" (-1 for a file that is not there).
    struct WorkCopyFingerprints {
        double Map = -1;
        double Dat = -1;
    };
    static WorkCopyFingerprints WorkCopyFingerprintsOf(const QString& WorkFile);

    // Puts right a save of the table that a crash cut short (under the table's marker, so that no
    // instance reads it half put right), or removes a marker a killed save left without one. The routines
    // above do it themselves; a table opened in place, without a working copy, calls it before it is read and
    // when the watch looks at it.
    void RecoverCutSaves() const;

private:
    QList<QPair<QString, double>> SetFingerprints() const;
    bool ReadFiles(const QString& Folder, const QString& Name) const;

    QString File_;
};
