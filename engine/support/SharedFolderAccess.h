// What the program makes beside a table in a folder that several user accounts share (staging
// folders, journals, wait markers and their locks), so that any user who may write the table's
// folder can also finish or undo what another user's instance left when it was killed.
//
// Decisions:
// - Files are made as the table files themselves are: the mode the user's umask leaves, the group
//   the folder gives (its own where it has the set-group-ID bit).
// - A folder made beside a table takes the table folder's group and permission bits (the
//   set-group-ID and sticky bits included): whoever may replace the table's files may empty it.
//   Its group is set only where the user belongs to it; otherwise the system's choice stays.
// - Whether a writer still holds a lock file is asked through a read-only open: a file another
//   user made need not be writable by us. A lock is exclusive where the file system grants one on
//   a read-only open (local file systems do), else shared; either keeps a writer out.
#pragma once

#include <QString>

namespace engine {

// Gives the folder Made the group and permission bits of the folder Like. False when its mode
// cannot be set.
bool GiveFolderAccessOf(const QString& Made, const QString& Like);

// Opens the lock file at Path to take or test its lock: for writing (made when missing, as above)
// where this user may, else read-only. -1 when it cannot be opened at all (errno set).
int OpenLockFile(const QString& Path);

enum class FileLock {
    Taken,   // this descriptor holds it now
    Held,    // another holds it
    NotKept, // the file system keeps no such locks
};
// Tries (without waiting) to lock Fd exclusively; on a file system that wants write access for
// that, shared. Shared: only a shared lock is tried (to test whether a writer holds it).
FileLock TryLockFile(int Fd, bool Shared = false);

} // namespace engine
