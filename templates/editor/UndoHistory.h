// The template editor's undo history: after each edit a complete copy of the template is written as a
// snapshot "History/" + 15 random digits + ".pet" in the Objs folder (with the pictures' backup copies)
// and entered under the template's file name. One history serves the whole run: entries of several
// templates lie side by side and undo and redo step only between those of the template being edited.
//
// Decisions:
// - A snapshot that cannot be written is not entered (Push is false with LastMessage): an undo never
//   reaches a file that is not there because of us.
// - A snapshot that cannot be read leaves the template as it was: the template is kept in a rescue copy
//   in "Temp" before it is cleared and read back from it when the snapshot fails; the history stays
//   where it was.
// - No limit on the number of entries within a run; the files go with the "History" folder at the end.
#pragma once

#include "core/base/Types.h"

class TTemplate;

class TUndoHistory {
public:
    explicit TUndoHistory(TTemplate& Template);

    TDinListItem FUndoList; // key: the template's file name at the snapshot; value: the snapshot file
    int FUndoIndex = -1;

    int Count() const { return int(FUndoList.size()); }
    // Drops the entries after the current one, writes a snapshot of the template and enters it.
    bool Push();
    // The entry to step back (forward) to for the template being edited; -1 when there is none.
    int FindUndoEntry() const;
    int FindRedoEntry() const;
    // Loads the entry's snapshot into the template under the entry's file name, on the page that was
    // current; false with LastMessage when it cannot be read (the template and the history as they were).
    bool Restore(int Index);
    // Every entry of the template's (new, empty) file name loses its snapshot; no current entry.
    void Forget();

private:
    TTemplate& FTemplate;
};
