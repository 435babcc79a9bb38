// Closing a map window's layers with the save question for each changed table.
//
// Decisions:
// - every question of a list is asked before anything closes: a Cancel to any of them leaves every
//   layer of the list open, none saved;
// - "No to all" and "Yes to all" answer the questions after them, also those of a later list
//   when the caller passes the same flags on;
// - a save that fails stops the closing there: that layer and the ones after it stay open.
#pragma once

#include <QList>

class TFormMainMap;
class TMapXLayer;

// A working copy with edits not yet saved to the shared table.
bool HasUnsavedChanges(const TMapXLayer* Layer);
// The question "Таблица "..." была изменена. Сохранить ее?" with Yes, No, Cancel and, unless
// Simple, No to all and Yes to all; the button pressed.
int AskToSaveTable(const TMapXLayer* Layer, bool Simple);
// What becomes of one changed layer: the "to all" answers given before decide without a question
// (NoToAll first), else AskToSaveTable asks, and its "to all" answers are kept in the flags.
enum class TSaveDecision { Save, Keep, Cancel };
TSaveDecision DecideSave(const TMapXLayer* Layer, bool Simple, bool& NoToAll, bool& YesToAll);
// Closes the layers of Window in list order (duplicates and nulls ignored) after asking every
// question; false when the user cancelled or a save or a removal failed.
bool CloseLayerList(TFormMainMap& Window, const QList<TMapXLayer*>& Layers, bool& NoToAll, bool& YesToAll);
