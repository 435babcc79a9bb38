// The search-language context of a layer's rows: column values of the current row, its object in
// the layer's coordinate system, and the caller's bound variables.
#pragma once

#include "engine/condition/ConditionContext.h"
#include "engine/coords/CoordSys.h"
#include "engine/storage/TableStorage.h"

#include <QHash>
#include <QList>
#include <vector>

namespace engine {

class Variables;

class LayerConditionContext : public ConditionContext {
public:
    LayerConditionContext(const QList<FieldDef>& columns, const engine::CoordSys& cs,
                          const Variables* variables);

    void SetRow(const Record* row) { row_ = row; }

    int FieldIndex(const QString& name) const override;
    ConditionValue FieldValue(int index) const override;
    const GeometryData* CurrentObject() const override;
    const engine::CoordSys& ObjectCoordSys() const override { return cs_; }
    const ConditionValue* Variable(const QString& name) const override;

    static ConditionValue FromVariant(const QVariant& v);

private:
    QList<FieldDef> columns_;
    engine::CoordSys cs_;
    QList<QString> varNames_;
    std::vector<ConditionValue> varValues_;
    const Record* row_ = nullptr;
};

} // namespace engine
