/*
 * Keeps the list of a dataset's themes and finds them by number or by name. Add checks its
 * arguments first, then adds missing expression fields to the dataset, and only then creates and
 * stores the theme. The list owns the themes, so a reference or pointer from Add, Item or Find is
 * good only until that theme is removed.
 */
#include "engine/Themes.h"

#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/MapEngineError.h"
#include "engine/condition/ConditionEvaluator.h"
#include "engine/condition/ConditionExpression.h"
#include "engine/storage/LayerConditionContext.h"

namespace engine {

Theme& Themes::Item(int index) const
{
    if (index < 1 || index > Count())
        throw MapEngineError(QStringLiteral("Неверный номер тематической карты: %1").arg(index));
    return *items_[index - 1];
}

// At most one theme can match, because Add refuses a name already taken and a theme's name does
// not change.
Theme* Themes::Find(const QString& name) const
{
    for (const auto& t : items_)
        if (t->Name().compare(name, Qt::CaseInsensitive) == 0)
            return t.get();
    return nullptr;
}

Theme& Themes::Item(const QString& name) const
{
    if (Theme* t = Find(name))
        return *t;
    throw MapEngineError(QStringLiteral("Тематическая карта «%1» не найдена").arg(name));
}

// A blank field becomes an empty list in the other overload and is refused there.
Theme& Themes::Add(int kind, const QString& field, const QString& name, bool compute)
{
    return Add(kind, QStringList{field}, name, compute);
}

Theme& Themes::Add(int kind, const QStringList& rawFields, const QString& name, bool compute)
{
    // Must come before the cast to ThemeKind, which would accept any number.
    if (kind < 0 || kind > 5)
        throw MapEngineError(QStringLiteral("Неверный тип тематической карты: %1").arg(kind));
    QStringList fields;
    // Blank entries are dropped before counting, so " A " and "" make a single field "A", enough
    // for any kind.
    for (const QString& f : rawFields)
        if (!f.trimmed().isEmpty())
            fields << f.trimmed();
    if (fields.isEmpty())
        throw MapEngineError(QStringLiteral("Поля тематической карты не указаны"));
    const auto k = static_cast<ThemeKind>(kind);
    const bool charts = k == ThemeKind::BarChart || k == ThemeKind::PieChart;
    if (!charts && fields.size() > 1)
        throw MapEngineError(QStringLiteral("Для этого типа тематической карты нужно одно поле"));
    const QString themeName = name.trimmed().isEmpty()
                                  ? owner_->Name() + QStringLiteral(" - ") + fields.join(QLatin1Char(','))
                                  : name;
    if (Find(themeName))
        throw MapEngineError(QStringLiteral("Тематическая карта «%1» уже есть").arg(themeName));
    // Check every field before adding any expression field: an expression must parse and name
    // only columns of the table.
    engine::Fields fs = owner_->Fields();
    const std::shared_ptr<Layer> layer = owner_->LayerPtr();
    if (!layer)
        throw MapEngineError(QStringLiteral("Слой набора данных «%1» удалён").arg(owner_->Name()));
    for (const QString& f : fields) {
        const int idx = fs.IndexOf(f);
        if (idx == 0) {
            const ConditionExpression expr = ConditionExpression::Parse(f);
            const LayerConditionContext ctx(layer->Columns(), layer->CoordSys(), nullptr);
            // Never evaluated: building it is the whole check.
            ConditionEvaluator bind(expr, ctx); // throws for an unknown column
            continue;
        }
        const Field& def = fs.Item(idx);
        const FieldType t = def.Type();
        // Computed fields pass whatever they yield; Theme::compute leaves out rows whose result
        // does not convert to a number.
        if (k != ThemeKind::IndividualValues && !def.IsComputed() && t != FieldType::Numeric &&
            t != FieldType::Integer && t != FieldType::SmallInt && t != FieldType::Float)
            throw MapEngineError(QStringLiteral("Поле «%1» не числовое").arg(f));
    }
    for (const QString& f : fields)
        if (fs.IndexOf(f) == 0) {
            owner_->AddField(f, f);
            // Fetched again so that the next IndexOf sees the new field; an expression listed
            // twice is then added once.
            fs = owner_->Fields();
        }
    auto theme = std::make_shared<Theme>(*owner_, k, fields, themeName, compute);
    // Runs before the append, so a theme whose first Update throws is not listed. With compute on,
    // rows are first read when the data is asked for.
    if (!compute)
        theme->Update(); // classes made now and kept
    items_.append(theme);
    return *theme;
}

void Themes::Remove(int index)
{
    if (index < 1 || index > Count())
        throw MapEngineError(QStringLiteral("Неверный номер тематической карты: %1").arg(index));
    // Later themes move down by one: after removing 2, the former 3 is 2.
    items_.removeAt(index - 1);
}

void Themes::Remove(const QString& name)
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i]->Name().compare(name, Qt::CaseInsensitive) == 0) {
            items_.removeAt(i);
            return;
        }
    throw MapEngineError(QStringLiteral("Тематическая карта «%1» не найдена").arg(name));
}

} // namespace engine
