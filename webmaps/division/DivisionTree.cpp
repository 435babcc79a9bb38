/*
 * Builds the navigator's tree from up to four layers, one per administrative level, by matching
 * leading characters of the unit codes. Each level is read in full and its units are hung under
 * those of the level before, which are found through a table of code prefixes that is replaced
 * after every level. Levels must therefore be handled from the top down. The text helpers compose
 * a node's text and take it apart again, relying on the same separator.
 */
#include "webmaps/division/DivisionTree.h"

#include "engine/Dataset.h"
#include "engine/Features.h"
#include "engine/Fields.h"
#include "engine/Layer.h"

#include <QHash>
#include <exception>

namespace {

const QString Separator = QStringLiteral(" - ");

// How many leading characters of a unit's code name its parent, per level (the oblast has none),
// and how many name the unit itself as a parent of the next level.
constexpr int ParentPrefix[DivisionLevelCount] = {0, 2, 5, 8};
// Each entry equals the next level's ParentPrefix, so the prefix stored by one level is the one
// looked up by the next. A second-level unit "1234500000" is sought under "12" and remembered as
// "12345". The closing 0 means that nothing hangs under a settlement.
constexpr int OwnPrefix[DivisionLevelCount] = {2, 5, 8, 0};

struct Unit {
    int Key = 0;
    QString Code;
    QString Name;
    QString Type;
};

// The units of a level in the layer's order; none when the dataset lacks a field.
QList<Unit> readUnits(const TDivisionLevelSource& Source)
{
    QList<Unit> units;
    engine::Layer* layer = Source.Dataset ? Source.Dataset->Layer() : nullptr;
    if (!layer)
        return units;
    const engine::Fields fields = Source.Dataset->Fields();
    const int name = fields.IndexOf(Source.FieldCaption);
    const int code = fields.IndexOf(Source.FieldCoatuu);
    // The type is optional: index 0 means it is not read and stays empty, whereas name and code
    // need a positive index.
    const int type = Source.FieldTip.isEmpty() ? 0 : fields.IndexOf(Source.FieldTip);
    if (name <= 0 || code <= 0 || type < 0)
        return units;
    const engine::Features features = layer->AllFeatures();
    for (const engine::Feature& f : features) {
        try {
            Unit u;
            u.Key = f.FeatureKey();
            u.Name = Source.Dataset->Value(u.Key, name);
            u.Code = Source.Dataset->Value(u.Key, code);
            if (type > 0)
                u.Type = Source.Dataset->Value(u.Key, type);
            // Appended only after all its values were read, so a row that throws midway leaves no
            // half-filled unit.
            units.append(u);
        } catch (const std::exception&) {
            // An unreadable row gets no node.
        }
    }
    return units;
}

} // namespace

QString SettlementTypeText(const QString& Type)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("с"), QStringLiteral("село")},
        {QStringLiteral("м"), QStringLiteral("місто")},
        {QStringLiteral("т"), QStringLiteral("селище міського типу")},
        {QStringLiteral("щ"), QStringLiteral("селище")},
    };
    // The lookup ignores case, and a type outside the table, including an empty one, comes back
    // unchanged.
    return names.value(Type.toLower(), Type);
}

QString DivisionNodeText(const QString& Koatuu, const QString& Name, const QString& Type)
{
    QString text = Koatuu + Separator + Name;
    if (!Type.isEmpty())
        text += QStringLiteral(", ") + Type;
    return text;
}

// Splits at the first separator, so a name may contain one itself: "123 - A - B" gives the code
// "123" and leaves "A - B" as the name. Text without a separator counts wholly as code.
QString DivisionNodeCode(const QString& Text)
{
    const qsizetype at = Text.indexOf(Separator);
    return at < 0 ? Text : Text.left(at);
}

// The result still carries the ", type" ending when DivisionNodeText added one.
QString DivisionNodeName(const QString& Text)
{
    const qsizetype at = Text.indexOf(Separator);
    return at < 0 ? QString() : Text.mid(at + Separator.size());
}

QList<TDivisionNode> BuildDivisionTree(const std::array<TDivisionLevelSource, DivisionLevelCount>& Levels)
{
    QList<TDivisionNode> roots;
    // The path of child indexes from the roots to each remembered parent, by its code prefix; the
    // first unit of a prefix wins.
    QHash<QString, QList<int>> parents;
    // Parents are kept as index paths because appending to a child list can move its nodes and
    // leave stored pointers dangling. The reference returned here is likewise good only until a
    // list on its path grows.
    const auto nodeAt = [&roots](const QList<int>& Path) -> TDivisionNode& {
        TDivisionNode* node = &roots[Path.first()];
        for (qsizetype i = 1; i < Path.size(); ++i)
            node = &node->Children[Path[i]];
        return *node;
    };
    for (int level = 0; level < DivisionLevelCount; ++level) {
        // Kept apart from parents, which must still describe the level above while this one is
        // being placed.
        QHash<QString, QList<int>> remembered;
        const QString layerName = Levels[level].Dataset && Levels[level].Dataset->Layer()
                                      ? Levels[level].Dataset->Layer()->Name()
                                      : QString();
        for (const Unit& u : readUnits(Levels[level])) {
            const QString type =
                level == static_cast<int>(TDivisionLevel::NP) ? SettlementTypeText(u.Type) : u.Type;
            TDivisionNode node;
            node.Text = DivisionNodeText(u.Code, u.Name, type);
            node.Item = {layerName, u.Key};
            QList<int> path;
            if (level == 0) {
                roots.append(node);
                path = {int(roots.size() - 1)};
            } else {
                const auto parent = parents.constFind(u.Code.left(ParentPrefix[level]));
                // A unit without a parent gets no node and is not remembered, so it cannot serve
                // as a parent either. A level that yields no units thus leaves all levels below it
                // empty.
                if (parent == parents.constEnd())
                    continue;
                TDivisionNode& p = nodeAt(*parent);
                p.Children.append(node);
                path = *parent;
                path.append(int(p.Children.size() - 1));
            }
            if (OwnPrefix[level] > 0) {
                const QString prefix = u.Code.left(OwnPrefix[level]);
                // With two units of the same prefix both get nodes, but later children go under
                // the first.
                if (!remembered.contains(prefix))
                    remembered.insert(prefix, path);
            }
        }
        parents = remembered;
    }
    return roots;
}
