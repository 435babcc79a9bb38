// The attribute view of a layer: its fields (table columns plus computed columns), row count,
// values by row key and row values of an object. Several datasets may be bound to one layer.
//
// Decision on RowCount: the highest row number, deleted rows included until Pack (the table
// grid shows rows 1..RowCount and marks the deleted ones).
#pragma once

#include "engine/Fields.h"
#include "engine/RowValues.h"
#include "engine/Themes.h"

#include <QString>
#include <memory>

namespace engine {

class Layer;
class Feature;

class Dataset {
public:
    Dataset(const QString& name, const std::shared_ptr<engine::Layer>& layer);

    QString Name() const { return name_; }
    engine::Layer* Layer() const { return layer_.lock().get(); }
    std::shared_ptr<engine::Layer> LayerPtr() const { return layer_.lock(); }

    // Table columns followed by computed columns.
    engine::Fields Fields() const;
    int RowCount() const;

    // Text of a value; throws MapEngineError for a deleted row, an unknown field or a computed
    // field whose expression fails.
    QString Value(int key, int field) const;
    QString Value(int key, const QString& field) const;
    QString Value(const Feature& f, int field) const;
    QString Value(const Feature& f, const QString& field) const;
    engine::RowValues RowValues(const Feature& f) const;
    engine::RowValues RowValues(int key) const;

    // A computed column in the search language; its name may be the expression itself.
    // Throws when the expression does not parse.
    void AddField(const QString& name, const QString& expression);
    // Re-reads the layer's table.
    void Refresh();

    // The thematic maps of the dataset (kept while the dataset lives; not saved).
    engine::Themes& Themes() { return *themes_; }
    const engine::Themes& Themes() const { return *themes_; }

private:
    std::shared_ptr<engine::Layer> layer() const;
    QString valueOf(int key, const Field& f, const QList<QVariant>& row, int column) const;

    QString name_;
    std::weak_ptr<engine::Layer> layer_;
    QList<Field> computed_;
    std::unique_ptr<engine::Themes> themes_;
};

} // namespace engine
