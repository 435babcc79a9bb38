/*
 * Keeps the chosen features of one layer and tells the layer after each change made through the
 * public editing calls, even if the members stayed the same. The Forget calls skip that notice and
 * return whether anything was dropped, leaving the announcement to the caller.
 */
#include "engine/Selection.h"

#include "engine/Layer.h"
#include "engine/MapEngineError.h"

namespace engine {

void Selection::checkLayer(const Feature& f) const
{
    if (f.Layer() != layer_ || !f.IsStored())
        throw MapEngineError(QStringLiteral("Объект не принадлежит слою «%1»").arg(layer_->Name()));
}

void Selection::changed()
{
    layer_->NotifySelectionChanged();
}

void Selection::Add(const Feature& f)
{
    checkLayer(f);
    items_.Add(f);
    changed();
}

void Selection::Add(const Features& fs)
{
    // All features are checked before the first is added, so a refused one leaves the selection as
    // it was and announces nothing.
    for (const Feature& f : fs)
        checkLayer(f);
    items_.Add(fs);
    changed();
}

void Selection::Remove(const Feature& f)
{
    items_.Remove(f);
    changed();
}

void Selection::Remove(const Features& fs)
{
    items_.Remove(fs);
    changed();
}

void Selection::Replace(const Features& fs)
{
    for (const Feature& f : fs)
        checkLayer(f);
    // The new set is built aside and then assigned; shared_from_this needs the layer to be owned
    // by a shared_ptr.
    Features n(layer_->shared_from_this());
    n.Add(fs);
    items_ = n;
    changed();
}

void Selection::Replace(const Feature& f)
{
    checkLayer(f);
    Features n(layer_->shared_from_this());
    n.Add(f);
    items_ = n;
    changed();
}

void Selection::ClearSelection()
{
    items_.RemoveAll();
    changed();
}

void Selection::SelectAll()
{
    items_ = layer_->AllFeatures();
    changed();
}

Feature Selection::Item(int index) const
{
    const Feature& f = items_.Item(index);
    // Members are held copies, so the current row is fetched by key; if the row is gone, the held
    // copy is returned.
    if (layer_->HasFeature(f.FeatureKey()))
        return layer_->GetFeatureByID(f.FeatureKey());
    return f;
}

bool Selection::Forget(int key)
{
    return items_.RemoveKey(key);
}

bool Selection::ForgetAll()
{
    const bool any = !items_.IsEmpty();
    items_.RemoveAll();
    return any;
}

bool Selection::ForgetMissing()
{
    Features kept(layer_->shared_from_this());
    for (const Feature& f : items_)
        if (layer_->HasFeature(f.FeatureKey()))
            kept.Add(f);
    const bool changedAny = kept.Count() != items_.Count();
    items_ = kept;
    return changedAny;
}

} // namespace engine
