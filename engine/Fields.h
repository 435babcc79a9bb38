// The columns of a dataset, counted from 1, looked up by name ignoring case; also a creatable
// schema for new tables and memory layers (AddStringField, AddIntegerField...).
#pragma once

#include "engine/Field.h"

#include <QList>

namespace engine {

class Fields {
public:
    Fields() = default;
    explicit Fields(const QList<FieldDef>& defs);

    int Count() const { return static_cast<int>(items_.size()); }
    // 1..Count, or a name (any case); throws MapEngineError when absent.
    const Field& Item(int index) const;
    const Field& Item(const QString& name) const;
    // 1-based position of a name (any case), 0 when absent.
    int IndexOf(const QString& name) const;

    // Names must be non-empty and unique (ignoring case); widths and digits in range.
    void AddStringField(const QString& name, int width, bool indexed = false);
    void AddIntegerField(const QString& name, bool indexed = false);
    void AddSmallIntField(const QString& name, bool indexed = false);
    void AddNumericField(const QString& name, int precision, int decimals, bool indexed = false);
    void AddFloatField(const QString& name, bool indexed = false);
    void AddDateField(const QString& name, bool indexed = false);
    void AddLogicalField(const QString& name, bool indexed = false);
    void Add(const Field& f);
    void Remove(int index);

    // Table columns only (computed fields left out), in order.
    QList<FieldDef> ColumnDefs() const;
    QList<Field>::const_iterator begin() const { return items_.begin(); }
    QList<Field>::const_iterator end() const { return items_.end(); }

private:
    void addDef(const FieldDef& def);
    QList<Field> items_;
};

} // namespace engine
