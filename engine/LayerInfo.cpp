/*
 * Keeps a layer description's parameters in a list that is scanned from the front with letter case
 * ignored. Writing goes through set, which overwrites the value of a name already there or appends
 * a new entry, so a name occurs at most once and positions follow first insertion. Readers look a
 * name up through find, and a value of another type than the one asked for gives an empty result
 * or the default instead of an error.
 */
#include "engine/LayerInfo.h"

#include "engine/MapEngineError.h"

namespace engine {

// The pointer leads into params_, so it holds only until the list is next changed.
const LayerInfo::Param* LayerInfo::find(const QString& name) const
{
    for (const Param& p : params_)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

void LayerInfo::set(const QString& name, Value v)
{
    for (Param& p : params_)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) {
            // Only the value is replaced: after adding "Name" and then "NAME", the entry is still
            // spelled "Name".
            p.V = std::move(v);
            return;
        }
    params_.append(Param{name, std::move(v)});
}

void LayerInfo::AddParameter(const QString& name, const QString& value)
{
    set(name, value);
}
void LayerInfo::AddParameter(const QString& name, const engine::Fields& value)
{
    set(name, value);
}
void LayerInfo::AddParameter(const QString& name, const engine::Features& value)
{
    set(name, value);
}
void LayerInfo::AddParameter(const QString& name, const engine::CoordSys& value)
{
    set(name, value);
}

void LayerInfo::RemoveParameter(const QString& name)
{
    for (int i = 0; i < params_.size(); ++i)
        if (params_[i].Name.compare(name, Qt::CaseInsensitive) == 0) {
            // One removal is enough because set keeps names unique. Later parameters move down by
            // one, which shifts their ParameterName index.
            params_.removeAt(i);
            return;
        }
}

QString LayerInfo::ParameterName(int index) const
{
    if (index < 1 || index > ParameterCount())
        throw MapEngineError(
            QStringLiteral("Номер параметра %1 вне диапазона 1..%2").arg(index).arg(ParameterCount()));
    return params_[index - 1].Name;
}

QString LayerInfo::Text(const QString& name) const
{
    const Param* p = find(name);
    if (!p)
        return {};
    if (const QString* s = std::get_if<QString>(&p->V))
        return *s;
    return {};
}

bool LayerInfo::Flag(const QString& name, bool def) const
{
    const Param* p = find(name);
    if (!p)
        return def;
    // A value that is not text reads as "" here, matches neither list and so gives def, as does
    // unknown text such as "2".
    const QString t = Text(name).trimmed().toLower();
    if (t == QLatin1String("1") || t == QLatin1String("-1") || t == QLatin1String("true") ||
        t == QLatin1String("t") || t == QLatin1String("yes") || t == QLatin1String("on"))
        return true;
    if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("f") ||
        t == QLatin1String("no") || t == QLatin1String("off"))
        return false;
    return def;
}

std::optional<engine::Fields> LayerInfo::FieldsParam(const QString& name) const
{
    const Param* p = find(name);
    if (p)
        if (const engine::Fields* f = std::get_if<engine::Fields>(&p->V))
            return *f;
    return std::nullopt;
}

std::optional<engine::Features> LayerInfo::FeaturesParam(const QString& name) const
{
    const Param* p = find(name);
    if (p)
        if (const engine::Features* f = std::get_if<engine::Features>(&p->V))
            return *f;
    return std::nullopt;
}

std::optional<engine::CoordSys> LayerInfo::CoordSysParam(const QString& name) const
{
    const Param* p = find(name);
    if (!p)
        return std::nullopt;
    if (const engine::CoordSys* c = std::get_if<engine::CoordSys>(&p->V))
        return *c;
    // Blank text counts as no coordinate system and does not reach the parser, which throws on a
    // bad clause.
    if (const QString* s = std::get_if<QString>(&p->V))
        return s->trimmed().isEmpty() ? std::nullopt
                                      : std::optional<engine::CoordSys>(CoordSys::FromClause(*s));
    return std::nullopt;
}

} // namespace engine
