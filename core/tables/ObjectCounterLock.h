// The lock that program instances share over a catalogue's object counter: a lock file beside
// cadastre.tab, held while the counter is written and, for a moment, while the table is read at
// its opening, so that no instance reads the counter's row half written.
//
// Decisions:
// - The lock file is "cadastre.lock" in the table's folder. Its holder keeps an advisory lock
//   (flock) on it for as long as it holds it and removes the file, still locked, when done: a lock
//   file nobody holds a flock on was left by a holder that is gone and is taken over at once; a
//   holder that lives is never taken over, however long it holds the lock.
// - The file reads as Qt's QLockFile writes one (process id, program name, host name, machine and
//   boot ids), with a last line "flock" for a holder that keeps the flock. Earlier versions took
//   the lock through QLockFile alone: a file without that line counts as held while the process it
//   names lives on this host (a file of another host, while it is younger than 30 s, as those
//   versions judge it themselves).
// - Users share the folders: a lock file this user may not write is locked through a read-only
//   open (engine/support/SharedFolderAccess.h); a dead one is removed and made anew.
// - Where the file system keeps no flocks, the file is made exclusively, and one that is there
//   counts as held while its holder lives, judged as an earlier version's.
// - A folder where no lock file can be made (no write permission) is read without the lock.
#pragma once

#include <QString>

// How long a request waits for another instance's lock (milliseconds).
extern int ObjectCounterLockWaitMs;
// The lock file of the catalogue whose counter table is CadastreFile.
QString ObjectCounterLockFile(const QString& CadastreFile);
// What the user reads when another instance keeps the lock longer than ObjectCounterLockWaitMs.
QString ObjectCounterBusyText();

// The counter's lock of one catalogue, released when the object goes.
class ObjectCounterLock {
public:
    explicit ObjectCounterLock(const QString& CadastreFile);
    ~ObjectCounterLock();
    ObjectCounterLock(const ObjectCounterLock&) = delete;
    ObjectCounterLock& operator=(const ObjectCounterLock&) = delete;
    // Waits up to ObjectCounterLockWaitMs; false when another instance keeps it.
    bool Take();
    // As Take, but a folder where no lock file can be made counts as taken: only a reader may ask.
    bool TakeToRead();

private:
    enum class Attempt {
        Taken,
        Busy,     // a live holder keeps it
        NoRights, // no lock file can be made here
        Failed,   // the file cannot be opened for another reason
    };
    Attempt tryTake();

    QString File_;
    int Fd_ = -1;
    bool NoRights_ = false;
};
