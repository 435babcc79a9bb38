/*
 * Keeps an ordered list of objects together with a hash from identity to list position, which
 * makes membership tests and duplicate checks quick. The two must agree at all times: adding
 * extends both, while removing from the middle shifts positions and calls for a full reindex.
 * Operations that take another collection handle being given this same one first.
 */
#include "engine/Features.h"

#include "engine/MapEngineError.h"
#include "engine/support/HugePages.h"

namespace engine {

Features::Id Features::idOf(const Feature& f)
{
    if (f.IsStored())
        return {f.IdentityLayer(), f.FeatureKey()};
    // A negative key with layer 0 cannot collide with a stored object, whose key is above 0.
    return {0, -static_cast<qint64>(f.IdentitySerial())};
}

int Features::indexOf(const Feature& f) const
{
    return index_.value(idOf(f), -1);
}

void Features::reindex()
{
    index_.clear();
    index_.reserve(items_.size());
    for (int i = 0; i < items_.size(); ++i)
        index_.insert(idOf(items_[i]), i);
}

// The caller may edit the member through this reference, but the hash is not told. Its identity
// must therefore stay as it was when added: attaching or detaching it in place would leave the old
// entry behind.
Feature& Features::Item(int index)
{
    if (index < 1 || index > Count())
        throw MapEngineError(QStringLiteral("Номер объекта %1 вне диапазона 1..%2").arg(index).arg(Count()));
    return items_[index - 1];
}

const Feature& Features::Item(int index) const
{
    if (index < 1 || index > Count())
        throw MapEngineError(QStringLiteral("Номер объекта %1 вне диапазона 1..%2").arg(index).arg(Count()));
    return items_[index - 1];
}

bool Features::Add(const Feature& f)
{
    const Id id = idOf(f);
    if (index_.contains(id))
        return false;
    index_.insert(id, static_cast<int>(items_.size()));
    items_.append(f);
    return true;
}

bool Features::Add(Feature&& f)
{
    // Taken before the move below; a duplicate returns early and leaves the argument untouched.
    const Id id = idOf(f);
    if (index_.contains(id))
        return false;
    index_.insert(id, static_cast<int>(items_.size()));
    items_.append(std::move(f));
    return true;
}

void Features::Reserve(int n)
{
    // Has to be read before reserve, which changes the capacity.
    const bool fresh = items_.capacity() == 0;
    items_.reserve(n);
    // A large fresh buffer is filled at once: huge pages keep its page faults few.
    if (fresh && n > 0)
        large::AdviseHugePages(items_.data(), size_t(items_.capacity()) * sizeof(Feature));
    index_.reserve(n);
}

void Features::Add(const Features& other)
{
    if (&other == this)
        return;
    for (const Feature& f : other.items_)
        Add(f);
}

bool Features::Remove(const Feature& f)
{
    const int i = indexOf(f);
    if (i < 0)
        return false;
    items_.removeAt(i);
    reindex();
    return true;
}

void Features::Remove(const Features& other)
{
    if (&other == this) {
        RemoveAll();
        return;
    }
    // Collecting the survivors needs one reindex in all, where removing one by one would need one
    // each time.
    QList<Feature> kept;
    kept.reserve(items_.size());
    for (const Feature& f : items_)
        if (!other.Contains(f))
            kept.append(f);
    items_ = std::move(kept);
    reindex();
}

bool Features::RemoveKey(int key)
{
    // The hash needs the layer as well as the key, so this is a scan. If objects of two layers
    // share the key, only the earlier one goes.
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].IsStored() && items_[i].FeatureKey() == key) {
            items_.removeAt(i);
            reindex();
            return true;
        }
    return false;
}

void Features::RemoveAll()
{
    items_.clear();
    index_.clear();
}

void Features::Replace(const Features& other)
{
    if (&other == this)
        return;
    items_ = other.items_;
    index_ = other.index_;
}

void Features::Common(const Features& other)
{
    if (&other == this)
        return;
    QList<Feature> kept;
    for (const Feature& f : items_)
        if (other.Contains(f))
            kept.append(f);
    items_ = std::move(kept);
    reindex();
}

Rectangle Features::Bounds() const
{
    if (items_.isEmpty())
        throw MapEngineError(QStringLiteral("Набор объектов пуст"));
    bool any = false;
    Rectangle r;
    for (const Feature& f : items_) {
        // Feature::Bounds throws for an object without coordinates, so such members are passed
        // over.
        if (f.Geometry().IsEmpty())
            continue;
        const Rectangle b = f.Bounds();
        r = any ? r.United(b) : b;
        any = true;
    }
    if (!any)
        throw MapEngineError(QStringLiteral("У объектов набора нет координат"));
    return r;
}

} // namespace engine
