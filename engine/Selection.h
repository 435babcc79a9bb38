// The live selection of one layer: a feature collection in order of selection whose every
// change is announced through the map's SelectionChanged signal (the program's own changes too).
// Hidden layers keep their selection. Deleted rows leave it; Pack empties it (keys change).
//
// Decision on the area select tools (circle, rectangle, polygon): they select the objects whose
// centre lies inside the drawn area (Layer::SearchWithinFeature type 0), as a click selects the
// object under the cursor; Shift adds to the selection.
// Decision on highlighting: the engine draws selected objects in its own highlight style; the
// program's selection and edit styles are kept by the program and never applied here.
#pragma once

#include "engine/Features.h"

namespace engine {

class Selection {
public:
    explicit Selection(engine::Layer* layer) : layer_(layer) {}

    int Count() const { return items_.Count(); }
    // The selected object as stored now (edits made since it was selected are visible).
    Feature Item(int index) const;
    bool Contains(const Feature& f) const { return items_.Contains(f); }

    // Objects of other layers are refused (MapEngineError); adding a selected object changes nothing.
    void Add(const Feature& f);
    void Add(const Features& fs);
    void Remove(const Feature& f);
    void Remove(const Features& fs);
    void Replace(const Features& fs);
    void Replace(const Feature& f);
    void ClearSelection();
    // Every live object of the layer, in key order.
    void SelectAll();

    // A plain collection with the same members in the same order.
    Features Clone() const { return items_; }
    Rectangle Bounds() const { return items_.Bounds(); }

    // Used by the layer: forget objects without announcing (rows deleted) / announce a change.
    bool Forget(int key);
    bool ForgetAll();
    // Drops members whose rows are gone (after a re-read); true when any was dropped.
    bool ForgetMissing();

private:
    void checkLayer(const Feature& f) const;
    void changed();
    engine::Layer* layer_;
    Features items_;
};

} // namespace engine
