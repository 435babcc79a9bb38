// A MapInfo table on disk as a set of files sharing one name: listing, deleting and copying the set
// (".geo" archives included), the wait marker beside a shared table, creating an empty table and
// stripping the description line of a ".tab" header. Names of a set match without regard to case.
#pragma once

#include <QString>
#include <QStringList>

namespace engine {
class CoordSys;
class Fields;
} // namespace engine
struct mxProjection;

// Extensions (lower case, with the dot) of a table's file set; ".vmg" is the engine's side file of
// objects MapInfo cannot hold whole.
extern const QStringList TableSetExtensions;

// The file beside TableFile with the same name and extension Ext (".map"), matched without regard to
// case; the path with Ext as given when no such file exists.
QString FindTableFile(const QString& TableFile, const QString& Ext);
// Names (without folder) of the files of the table's set that exist, sorted.
QStringList TableSetFiles(const QString& TableFile);
// Removes every name whose extension is not one of a table set's.
void FilterTableFiles(QStringList& Files);

// Deletes the file set. A failed delete sets LastMessage; with StopOnError it ends the loop, shows
// the error box and returns False, otherwise the loop goes on and the result is True.
bool DeleteTableFiles(const QString& FileName, bool StopOnError);

// Copies the set of Src to Dst (".tab" to ".tab", ".geo" archive to ".tab", ".tab" to ".geo"). An
// existing Dst is replaced as a whole (engine::TableReplacement): the copy is made in a staging
// folder beside it, flushed to the disk, recorded in the folder's journal and renamed into place,
// so that a failure, a crash or a power loss leaves the old or the new table (see
// RecoverTableFiles). False with LastMessage.
bool CopyTableFiles(const QString& Src, const QString& Dst, bool DeleteSource, bool FailIfExists,
                    bool ShowErrors);

// Staging folders beside TableFile left by saves of it whose writer is gone (a process that died
// while it replaced the table's files or made a new table): engine::StaleTableReplacements; and
// the folders ".newtable-..." in which earlier versions made new tables, without a lock, once
// nothing has changed in them for engine::StagedReplacementMaxAgeSeconds.
QStringList StaleStagedSaves(const QString& TableFile);
// Rolls back each such save (or completes it when every new file is already in place) and removes
// its staging folder, so that the table is whole again (engine::RecoverTableReplacements); removes
// the earlier versions' folders above. Run it where readers are kept off (under the table's wait
// marker, see SharedTable).
void RecoverTableFiles(const QString& TableFile);
// A staging folder beside TableFile that this user can neither judge nor put right
// (engine::UnreadableTableReplacement); empty when there is none.
QString UnreadableStagedSave(const QString& TableFile);
// Called with the number of each step of a save as it is passed (the crash test stops a save
// there): the engine's engine::TableReplaceStepHook, which every replacement of a table's files
// passes.
extern void (*&TableSaveStepHook)(int Step);

// The marker path: the table's path with ".wait" in place of its extension.
QString WaitFileName(const QString& FileName);
// The marker is an empty file (other programs only look whether it exists). Its writer holds an
// advisory lock (flock) on it while it writes: a marker nobody holds a lock on was left by a writer
// that is gone and no longer counts; where the file system keeps no such locks only its age tells.
// Users share the folders: the lock is tested through a read-only open, and a dead marker of
// another user that this one may not write is removed and made anew (engine/support/
// SharedFolderAccess.h).

// An empty marker, only when the table file exists, locked by this process until DeleteWaitFile.
void CreateWaitFile(const QString& FileName);
void DeleteWaitFile(const QString& FileName);
// Removes the marker when its writer is gone (no lock held on it; where locks are not kept, once
// it is older than WaitFileMaxAgeSeconds), as the next open of the table does: other programs only
// look whether a marker exists. A marker of this process or of a live writer stays.
void RemoveDeadWaitFile(const QString& FileName);
// A marker without a lock older than this no longer counts where locks are not kept: the
// instance that wrote it has ended without removing it (no save takes that long).
constexpr int WaitFileMaxAgeSeconds = 600;
// Judge markers by their age alone, as on a file system that keeps no locks (tests set it).
extern bool WaitFileLocksOff;
// Another process writes the table: its marker is locked, or, where locks are not kept, the
// marker is younger than WaitFileMaxAgeSeconds.
bool WaitFileActive(const QString& FileName);

// A writer's hold on a table's marker: Take waits while another writer holds it, then makes (or
// takes over a stale) marker and locks it; Release (or the end of the object) removes it.
class WaitFileWriter {
public:
    explicit WaitFileWriter(const QString& TableFile);
    ~WaitFileWriter();
    WaitFileWriter(const WaitFileWriter&) = delete;
    WaitFileWriter& operator=(const WaitFileWriter&) = delete;
    // False when another writer still holds the marker after Milliseconds.
    bool Take(int Milliseconds);
    void Release();

private:
    QString Table_;
    QString Marker_;
    int Fd_ = -1;
};

// A value that changes whenever the file is written or replaced: built from the time of its last
// change to the nanosecond, its inode and size (file times alone are as coarse as the system
// clock tick, and two saves may fall into one tick). -1 for a missing file; otherwise above 0.
// Only equality means anything.
double TableFileFingerprint(const QString& Path);

// Removes the first line beginning with "  Description" and saves the file (replaced as a whole).
// False on any error; the file stays as it was then.
bool StripTabDescription(const QString& FileName);

// Creates an empty MapInfo table in the projection, with the fields of Fields (types 0..6; with
// SkipEmpty computed fields are left out), its bounds those of the projection. Every field is
// checked first: a refused one fails with LastMessage and no table is made. An existing table is
// replaced only when the new one has been made.
bool CreateTabFile(const QString& FileName, const mxProjection& Projection, const engine::Fields& Fields,
                   bool SkipEmpty);
// The catalogue projection of CoordSys, then CreateTabFile; False when no projection matches.
bool CreateTabFileForCoordSys(const QString& FileName, const engine::CoordSys& CoordSys,
                              const engine::Fields& Fields, bool SkipEmpty);

// Text of an empty value: 0 string " ", 2 date "00000000", 1 and 3..6 "0"; other types leave Text.
void FieldTypeBlankValue(int FieldType, QString& Text);
