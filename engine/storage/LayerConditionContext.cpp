/*
 * Feeds a condition the fields and geometry of one row, plus variables converted beforehand. The
 * constructor copies the columns, coordinate system and variables, while the row is a borrowed
 * pointer that SetRow exchanges, so one context can serve many rows in turn. FieldIndex turns a
 * name into an index, and FieldValue reads that index from the current row.
 */
#include "engine/storage/LayerConditionContext.h"

#include "engine/condition/Variables.h"

#include <QDate>

namespace engine {

LayerConditionContext::LayerConditionContext(const QList<FieldDef>& columns, const engine::CoordSys& cs,
                                             const Variables* variables)
    : columns_(columns), cs_(cs)
{
    if (!variables)
        return;
    // Items are numbered from 1. Both lists grow together, so one index gives a variable's name
    // and its value.
    for (int i = 1; i <= variables->Count(); ++i) {
        const Variables::Variable& v = variables->Item(i);
        varNames_.append(v.Name);
        varValues_.push_back(v.IsFeature ? ConditionValue::FromObject(v.Feature.Geometry())
                                         : FromVariant(v.Value));
    }
}

ConditionValue LayerConditionContext::FromVariant(const QVariant& v)
{
    // Tested first because a null QVariant keeps its type: a null Int would otherwise become the
    // number 0.
    if (!v.isValid() || v.isNull())
        return ConditionValue::FromString(QString());
    switch (v.typeId()) {
    case QMetaType::Bool:
        return ConditionValue::FromLogical(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float:
        return ConditionValue::FromNumber(v.toDouble());
    case QMetaType::QDate:
        return ConditionValue::FromDate(v.toDate());
    default:
        return ConditionValue::FromString(v.toString());
    }
}

int LayerConditionContext::FieldIndex(const QString& name) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

ConditionValue LayerConditionContext::FieldValue(int index) const
{
    // Also catches the -1 that FieldIndex gives for an unknown name.
    if (!row_ || index < 0 || index >= row_->Values.size())
        return ConditionValue::FromString(QString());
    return FromVariant(row_->Values[index]);
}

const GeometryData* LayerConditionContext::CurrentObject() const
{
    if (!row_ || row_->Geometry.Type == FeatureType::Null)
        return nullptr;
    return &row_->Geometry;
}

const ConditionValue* LayerConditionContext::Variable(const QString& name) const
{
    // Of names that differ only in case, the first wins.
    for (int i = 0; i < varNames_.size(); ++i)
        if (varNames_[i].compare(name, Qt::CaseInsensitive) == 0)
            return &varValues_[static_cast<size_t>(i)];
    return nullptr;
}

} // namespace engine
