// The tree of administrative units built from the four level tables of a division set: oblasts at
// the top, then raions, councils and settlements, each nested under the unit of the level above
// whose KOATUU code shares its first 2, 5 or 8 characters. A node's text is KOATUU + " - " + name,
// followed by ", " + type when the unit has one; settlement types "с", "м", "т", "щ" (any case)
// read "село", "місто", "селище міського типу", "селище".
//
// Decisions:
// - A unit whose parent is not in the tree gets no node, nor do the units below it.
// - Parents are matched exactly on the code's text, the first match wins (codes are unique).
// - A feature whose values cannot be read, or a level whose dataset lacks a field, is skipped.
#pragma once

#include "webmaps/division/DivisionSets.h"

#include <QList>
#include <QString>
#include <array>

namespace engine {
class Dataset;
}

// The unit of a node: the layer it lies in (by name) and its row.
struct TDivisionTreeItem {
    QString LayerName;
    int FeatureKey = 0;
};

struct TDivisionNode {
    QString Text;
    TDivisionTreeItem Item;
    QList<TDivisionNode> Children;
};

// One level as the builder reads it: the layer's dataset (nullptr: no layer, the level is skipped)
// and the three field names (FieldTip may be empty).
struct TDivisionLevelSource {
    const engine::Dataset* Dataset = nullptr;
    QString FieldCaption;
    QString FieldCoatuu;
    QString FieldTip;
};

// The text of a settlement type (other texts stand as they are).
QString SettlementTypeText(const QString& Type);
QString DivisionNodeText(const QString& Koatuu, const QString& Name, const QString& Type);
// The two parts of a node text: the code before the first " - " and the name after it.
QString DivisionNodeCode(const QString& Text);
QString DivisionNodeName(const QString& Text);

QList<TDivisionNode> BuildDivisionTree(const std::array<TDivisionLevelSource, DivisionLevelCount>& Levels);
