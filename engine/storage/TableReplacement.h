// Replacing the file set of a table on disk as a whole: the new files are made in a staging folder
// beside the table and renamed over the old ones under a journal, so that a failure, a kill or a
// power loss at any moment leaves the old or the new table, never a mix of both.
//
// Decisions:
// - The staging folder (".vmcopy-" and six random characters) lies beside the table, on its file
//   system: the renames replace the old files in one step each, and the old files stay linked in
//   its ".old" until every new file is in.
// - The new files are flushed to the disk before the first rename. Then the journal ("journal":
//   lines "table", "new" and "old", each a tab and a percent-encoded file name, closed by "end")
//   is written and flushed: from then on the replacement can be rolled back or completed.
// - Its writer holds an advisory lock (flock) on the folder's "writer.lock" while it works: a
//   staging folder nobody holds that lock on was left by a writer that is gone. Where the file
//   system keeps no locks, only an age of StagedReplacementMaxAgeSeconds tells.
// - Several users share the folders: the staging folder and its ".old" take the access of the
//   table's folder, and the lock is tested through a read-only open
//   (engine/support/SharedFolderAccess.h), so that any user who may write the table's folder
//   completes or rolls back a replacement another user's instance left, whoever it belonged to.
// - A replacement cut short is completed when every new file is already in place, otherwise
//   rolled back; either way its staging folder goes. A new replacement of a table, and every open
//   of a table by the engine, put right first what a replacement of that table left.
// - A staging folder without a journal (its writer died before it replaced anything, or it held
//   the files of a new table being made) goes at the next open of any table of the folder once
//   its lock is free.
// - A finished staging folder is renamed ".vmdone-..." before it is emptied, so that no one takes
//   what is left of it for a replacement cut short.
// - Names are the file system's (engine/support/NativeFileName.h): names of raw bytes survive.
// - Several tables of one folder that must change together are replaced in one Commit: the journal
//   names every table ("table" once for each), so that an open of any of them puts the whole
//   replacement right and the tables come out all old or all new.
// - A table built inside the staging folder by a replacement of its own leaves that staging
//   folder there when cut short; it goes with the outer one.
//
//   TableReplacement stage(tablePath);        // then make the new files in stage.Folder()
//   if (!stage.CommitSet(stage.FilePath(name), {"tab", "dat", "map", "id"}, pathOfExtension))
//       ... stage.FailedPath()
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTemporaryDir;

namespace engine {

// A staging folder nobody holds a lock on is left by a writer that is gone once it is this old,
// where the file system keeps no locks (no replacement takes that long).
constexpr int StagedReplacementMaxAgeSeconds = 600;

class TableReplacement {
public:
    // What a failed Commit could not do.
    enum class Failure {
        None,
        Staging, // make the staging folder, its ".old" or its journal
        NewFile, // flush or rename a new file (FailedPath: its place beside the table)
        OldFile, // keep an old file aside (FailedPath: the old file)
    };

    // Makes and locks a staging folder beside TableFile, after putting right any replacement of
    // that table cut short. Without a folder (Valid false) Commit fails with Failure::Staging.
    explicit TableReplacement(const QString& TableFile);
    // The same for the tables TableFiles (all in the folder of the first, at least one), replaced
    // together; Table() is the first.
    explicit TableReplacement(const QStringList& TableFiles);
    // A staging folder that was not committed goes with whatever it holds; a commit cut short by
    // an exception after its journal is put right as a recovery would.
    ~TableReplacement();
    TableReplacement(const TableReplacement&) = delete;
    TableReplacement& operator=(const TableReplacement&) = delete;

    bool Valid() const;
    // Why the staging folder could not be made (the system's text; empty when that is not why
    // Valid is false).
    const QString& StagingError() const { return stagingError_; }
    // The table's path (absolute) and the staging folder's.
    const QString& Table() const { return table_; }
    QString Folder() const;
    QString FilePath(const QString& Name) const;
    // The names of the files made in the staging folder so far.
    QStringList StagedFiles() const;

    // Every file of NewFiles (names in the staging folder) replaces its namesake beside the table;
    // the files of OldFiles (names beside the table) without a new namesake are removed. False
    // when a step fails before the last rename: the table is then as it was.
    bool Commit(const QStringList& NewFiles, const QStringList& OldFiles);
    // Commit for a table built in the staging folder as Built: its file with each of Extensions
    // (without the dot, found in any case) takes the name of TargetPath(Ext), the path of that
    // file beside the table (an existing one in its case, or the name a new one takes); the
    // table's old files at TargetPath of an extension that the new set lacks go.
    bool CommitSet(const QString& Built, const QStringList& Extensions,
                   const std::function<QString(const QString& Ext)>& TargetPath);

    Failure FailedStep() const { return failure_; }
    const QString& FailedPath() const { return failedPath_; }

private:
    bool fail(Failure Step, const QString& Path);

    QString table_;
    QStringList tables_; // absolute paths, table_ first
    QString stagingError_;
    std::unique_ptr<QTemporaryDir> stage_;
    int lock_ = -1;
    bool journaled_ = false; // the journal is written: the table may be half replaced
    bool finished_ = false;  // nothing of the replacement is left to put right
    Failure failure_ = Failure::None;
    QString failedPath_;
};

// Staging folders beside TableFile left by replacements of it whose writer is gone.
QStringList StaleTableReplacements(const QString& TableFile);
// Rolls back each such replacement (or completes it when every new file is already in place) and
// removes its staging folder, so that the table is whole again.
void RecoverTableReplacements(const QString& TableFile);

// The staging folder beside TableFile of a replacement that this user can neither judge nor put
// right: an earlier version made its staging folders for their own user alone (mode 0700), and one
// of another user's may hold a replacement of the table cut short. Empty when there is none. An
// open of the table refuses while one is there, rather than read what may be a mix.
QString UnreadableTableReplacement(const QString& TableFile);
// The text of that refusal, naming the table and the folder.
QString UnreadableReplacementText(const QString& TableFile, const QString& Stage);

// Called with the number of each step of a replacement as it is passed (tests stop one there):
// 0 files made, 1 flushed, 2 old files kept aside, 3 journal written, then one step after each
// rename, one after the old files without a namesake are gone, one after the staging folder is.
extern void (*TableReplaceStepHook)(int Step);

} // namespace engine
