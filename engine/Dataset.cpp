/*
 * Reads attribute values through a weak link to a layer, so a dataset can outlive its layer but
 * then throws on access. Field numbers start at 1 and run over the table columns first, then the
 * computed ones. Reads by name or by object are reduced to a row key and a field number, and end
 * in one routine that either formats the stored value or evaluates the field's expression.
 */
#include "engine/Dataset.h"

#include "engine/Feature.h"
#include "engine/Layer.h"
#include "engine/MapEngineError.h"
#include "engine/condition/ConditionEvaluator.h"
#include "engine/storage/LayerConditionContext.h"

namespace engine {

// Themes receives this object while it is still being built; themes_ is declared last, so the
// other members already exist by then.
Dataset::Dataset(const QString& name, const std::shared_ptr<engine::Layer>& layer)
    : name_(name), layer_(layer), themes_(std::make_unique<engine::Themes>(*this))
{
}

// Returns an owning pointer, which keeps the layer alive while the caller works with it.
std::shared_ptr<engine::Layer> Dataset::layer() const
{
    auto l = layer_.lock();
    if (!l)
        throw MapEngineError(QStringLiteral("Слой набора данных «%1» удалён").arg(name_));
    return l;
}

// Built anew on each call from the layer's current columns. With 3 table columns the first
// computed field is number 4.
engine::Fields Dataset::Fields() const
{
    engine::Fields f(layer()->Columns());
    for (const Field& c : computed_)
        f.Add(c);
    return f;
}

int Dataset::RowCount() const
{
    auto l = layer();
    return l->Table() ? l->Table()->Storage->RowCount() : 0;
}

// A stored field is taken from row; a computed one ignores row and column and reads the record
// again by key.
QString Dataset::valueOf(int key, const Field& f, const QList<QVariant>& row, int column) const
{
    // A row shorter than the column list yields the text of an empty value instead of an index
    // error.
    if (!f.IsComputed())
        return f.ToText(column < row.size() ? row[column] : QVariant());
    auto l = layer();
    Record r;
    if (!l->Table()->Storage->ReadRow(key, r))
        throw MapEngineError(QStringLiteral("Запись %1 удалена").arg(key));
    const ConditionExpression expr = ConditionExpression::Parse(f.Expression());
    // The context gets the layer's own columns, not Fields(), so computed columns are not passed
    // to it. It is given a pointer to r, which must stay alive until the evaluation ends.
    LayerConditionContext ctx(l->Columns(), l->CoordSys(), nullptr);
    ctx.SetRow(&r);
    ConditionEvaluator eval(expr, ctx);
    return eval.Evaluate().ToText();
}

QString Dataset::Value(int key, int field) const
{
    const engine::Fields fs = Fields();
    const Field& f = fs.Item(field);
    const QList<QVariant> row = layer()->RowData(key);
    // Field numbers start at 1 and row positions at 0, so field 1 reads row[0].
    return valueOf(key, f, row, field - 1);
}

QString Dataset::Value(int key, const QString& field) const
{
    const engine::Fields fs = Fields();
    const int i = fs.IndexOf(field);
    // IndexOf returns 0 for an unknown name, which is never a valid field number.
    if (i == 0)
        throw MapEngineError(QStringLiteral("Поле «%1» не найдено").arg(field));
    return Value(key, i);
}

QString Dataset::Value(const Feature& f, int field) const
{
    // A row key means something only within its own layer, so a foreign or unstored object is
    // refused before its key is used.
    if (f.Layer() != layer().get() || !f.IsStored())
        throw MapEngineError(QStringLiteral("Объект не принадлежит слою набора данных «%1»").arg(name_));
    return Value(f.FeatureKey(), field);
}

QString Dataset::Value(const Feature& f, const QString& field) const
{
    if (f.Layer() != layer().get() || !f.IsStored())
        throw MapEngineError(QStringLiteral("Объект не принадлежит слою набора данных «%1»").arg(name_));
    return Value(f.FeatureKey(), field);
}

engine::RowValues Dataset::RowValues(int key) const
{
    return engine::RowValues(Fields(), layer()->RowData(key));
}

engine::RowValues Dataset::RowValues(const Feature& f) const
{
    // Tested before the layer check, so an unstored object gets blanks whatever its layer, where
    // Value would throw.
    if (!f.IsStored())
        return engine::RowValues(Fields()); // blank values for an object not yet stored
    if (f.Layer() != layer().get())
        throw MapEngineError(QStringLiteral("Объект не принадлежит слою набора данных «%1»").arg(name_));
    return RowValues(f.FeatureKey());
}

void Dataset::AddField(const QString& name, const QString& expression)
{
    ConditionExpression::Parse(expression); // refuse a bad expression now, not at every read
    const QString n = name.isEmpty() ? expression : name;
    // The check covers table and computed columns alike, including a name taken from the
    // expression.
    if (Fields().IndexOf(n) != 0)
        throw MapEngineError(QStringLiteral("Поле «%1» уже есть").arg(n));
    computed_.append(Field::Computed(n, expression));
}

void Dataset::Refresh()
{
    layer()->Refresh();
}

} // namespace engine
