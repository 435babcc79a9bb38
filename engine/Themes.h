// The themes of a dataset, counted from 1, looked up by name ignoring case.
//
// Add(kind, field(s), name, compute): kinds 0 ranges, 1 bar chart, 2 pie chart, 3 graduated
// symbols, 4 dot density, 5 individual values. Charts take one or more fields, the other kinds
// exactly one. A field that is not a field of the dataset (such as "Val(name)") is first added to
// the dataset as a computed field named by its own text. Kinds 0-4 need numeric values: a text,
// date or logical column is refused (its "Val(...)" expression is the way). An empty name becomes
// the dataset's name + " - " + the fields joined by ","; a name already taken is refused.
#pragma once

#include "engine/Theme.h"

#include <QList>
#include <QStringList>
#include <memory>

namespace engine {

class Dataset;

class Themes {
public:
    explicit Themes(Dataset& owner) : owner_(&owner) {}
    Themes(const Themes&) = delete;
    Themes& operator=(const Themes&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    Theme& Item(int index) const;           // 1..Count; throws MapEngineError outside
    Theme& Item(const QString& name) const; // throws when absent
    Theme* Find(const QString& name) const; // ignoring case; nullptr when absent

    // Throws MapEngineError (nothing added) for an unknown kind, no field, several fields for a
    // one-field kind, a field expression that does not parse, a non-numeric column for kinds 0-4,
    // or a name already taken.
    Theme& Add(int kind, const QString& field, const QString& name = QString(), bool compute = true);
    Theme& Add(int kind, const QStringList& fields, const QString& name = QString(), bool compute = true);
    // Throws when absent.
    void Remove(const QString& name);
    void Remove(int index);
    void RemoveAll() { items_.clear(); }

private:
    Dataset* owner_;
    QList<std::shared_ptr<Theme>> items_;
};

} // namespace engine
