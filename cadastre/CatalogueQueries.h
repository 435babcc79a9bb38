// Reading the id fields of catalogue objects and finding objects by number and by parent.
//
// Decisions:
// - An id field is read as its text; anything but an integer text (IsIntegerText) reads "0".
// - Numbers reach a search only as bound values of the engine's condition language: a value that
//   is not an integer text is left out, never pasted into the condition (workspace files and
//   tables are outside input). The text form ("obj_id=12 OR obj_id=15") is only for messages.
#pragma once

#include <optional>

#include "engine/condition/Variables.h"

#include <QString>
#include <QStringList>

class MapLayersHost;
class TMapXLayer;
namespace engine {
class Dataset;
class Feature;
class Features;
} // namespace engine

// A condition over id fields with its bound values.
struct TIdCondition {
    QString Condition;           // the search text, naming the bound values
    QString Text;                // the same with the numbers written in, for messages
    engine::Variables Variables; // the bound values
    bool IsEmpty() const { return Condition.isEmpty(); }
};

// Value := the field of Feature on Layer as text, "0" when the layer's dataset has no such field,
// the value cannot be read or it is not an integer text. Never throws.
void ReadFeatureIdField(const TMapXLayer& Layer, const engine::Feature& Feature, QString& Value,
                        const QString& FieldName);
// The same as a value.
QString FeatureIdField(const TMapXLayer& Layer, const engine::Feature& Feature, const QString& FieldName);
// Appends FieldName = value for each integer text of Values, joined by " OR " (the first term gets
// " OR " only when Condition was not empty); an empty list leaves Condition as it was.
void BuildOrCondition(const QStringList& Values, const QString& FieldName, TIdCondition& Condition);
// Text := the items joined by ",".
void JoinIds(const QStringList& List, QString& Text);
// Found := the objects of ChildLayer whose parent_id is the obj_id of Feature (read through
// Dataset); an empty collection of ChildLayer when anything fails.
void FindChildObjects(const engine::Feature& Feature, const engine::Dataset& Dataset, engine::Features& Found,
                      TMapXLayer& ChildLayer);
// The objects of Layer meeting Condition, in stored order (the engine's errors pass on).
engine::Features SearchIdCondition(TMapXLayer& Layer, const TIdCondition& Condition);
// The objects of Layer whose Field is Id (bound as a value); none for an id that is not an integer
// text. The engine's errors pass on.
engine::Features FindObjectsById(TMapXLayer& Layer, const QString& Field, const QString& Id);
// The selection layer when it is a plot table of the catalogue or of the working set, with
// CatalogueSuffix set from it ("_cdb" or ""); nullptr after a warning: NothingSelected when no layer
// holds a selection, "Выделите участок на слое ..." for another layer.
TMapXLayer* PlotSelectionLayer(MapLayersHost& Layers, const QString& NothingSelected = QStringLiteral(
                                                          "Выделите участок из кадастрового каталога."));
// The obj_id texts of the objects selected on Plots and the objects themselves, in selection order;
// an object whose obj_id is "0" (drawn, not entered into the catalogue) is left out. False when one
// was left out.
bool SelectedPlotIds(TMapXLayer& Plots, QStringList& Ids, QList<engine::Feature>& Features);

// The start of a command on every selected plot: the plot layer of PlotSelectionLayer (with
// NothingSelected), refused when open for reading ("Слой ... открыт для чтения."), and its plots;
// SomeLeftOut is warned when objects with obj_id "0" were left out. Nothing after the warning that
// says why, "Среди выделенных нет правильных кадастровых участков." when no plot is left.
struct TSelectedPlots {
    TMapXLayer* Layer = nullptr;
    QStringList Ids;
    QList<engine::Feature> Features;
};
std::optional<TSelectedPlots> SelectedPlotsForRun(MapLayersHost& Layers, const QString& NothingSelected,
                                                  const QString& SomeLeftOut);
