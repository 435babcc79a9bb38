// The object counter of a cadastral catalogue: nnn of the one row of cadastre.tab holds the last
// object number issued; every quarter, plot, land use, restriction and adjoining owner takes its
// obj_id from it, so that an obj_id is unique in a catalogue.
//
// Decisions:
// - IssueObjectNumber and ReserveObjectNumbers are the one way to take numbers. They hold the
//   catalogue's ObjectCounterLock (waited for up to ObjectCounterLockWaitMs), announce the write with the
//   table's wait marker, re-read the counter from the file and write it through, so two program instances
//   never issue the same number.
// - A number is reserved before the caller writes its row: a row that then fails leaves an unused
//   number, never a number issued twice.
// - The counter is written through the in-place layer of cadastre.tab (the record is read-only to
//   editing, not to the counter); a catalogue the user opened read-only writes nothing.
#pragma once

#include "core/tables/ObjectCounterLock.h"

#include <QString>

class MapLayersHost;

// The counter of the map's layer "cadastre"; 0 when there is none, it has no field nnn, no row,
// or anything fails.
int ReadObjectCounter(MapLayersHost& Layers);
// Stores Value as the counter; the first write adds the counter's point at (0, 0). False when the
// map has no catalogue, it was opened read-only on request, or anything fails.
bool WriteObjectCounter(MapLayersHost& Layers, int Value);

// The next number under the catalogue's lock; false (Number 0) with the warning when the lock is
// not obtained in time, false without a message when the counter cannot be written. The main
// window hears of the write (its watch of the tables pauses).
bool IssueObjectNumber(MapLayersHost& Layers, int& Number);
// Count consecutive numbers under one lock, the first in First.
bool ReserveObjectNumbers(MapLayersHost& Layers, int Count, int& First);
// Gives back the numbers First..Last, the unused end of the last block this instance reserved: under
// the lock, when the counter still stands at Last (nobody took a number since), it goes back to
// First - 1. False, the numbers staying unused, otherwise or when the lock is not had in time (no
// message: nothing is lost).
bool ReturnObjectNumbers(MapLayersHost& Layers, int First, int Last);
