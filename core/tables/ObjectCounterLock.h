// The lock that program instances share over a catalogue's object counter: a lock file beside
// cadastre.tab, held while the counter is written and, for a moment, while the table is read at
// its opening, so that no instance reads the counter's row half written.
//
// Decisions:
// - The lock file is "cadastre.lock" in the table's folder; a lock older than 30 s was left by a
//   holder that is gone and is taken over.
// - A folder where no lock file can be made (no write permission) is read without the lock.
#pragma once

#include <QLockFile>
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
    // Waits up to ObjectCounterLockWaitMs; false when another instance keeps it.
    bool Take();
    // As Take, but a folder where no lock file can be made counts as taken: only a reader may ask.
    bool TakeToRead();

private:
    QLockFile Lock_;
};
