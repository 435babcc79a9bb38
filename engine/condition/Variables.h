// Named values bound into a search condition ("obj Intersects objRegion"): map objects or plain
// values, looked up by name ignoring case.
#pragma once

#include "engine/Feature.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace engine {

class Variables {
public:
    struct Variable {
        QString Name;
        bool IsFeature = false;
        engine::Feature Feature;
        QVariant Value;
    };

    int Count() const { return static_cast<int>(items_.size()); }
    // Adding a name again replaces its value.
    void Add(const QString& name, const engine::Feature& feature);
    void AddValue(const QString& name, const QVariant& value);
    void Remove(const QString& name);
    void RemoveAll() { items_.clear(); }
    const Variable* Find(const QString& name) const; // nullptr when unbound
    const Variable& Item(int index) const;           // 1..Count; throws outside

private:
    int indexOf(const QString& name) const;
    QList<Variable> items_;
};

} // namespace engine
