// Routines around a map's layers and datasets: opening a table file as a layer under a fitting
// name, removing a layer with its dataset, reading and writing single attribute values, the hint
// text of a cadastral catalogue object and text styles scaled for cadastral labels.
#pragma once

#include "core/layers/MapXLayer.h"

#include <QString>
#include <memory>

namespace engine {
class Dataset;
class Feature;
class Fields;
class Layer;
class Map;
class RowValues;
class Style;
} // namespace engine

// Opens the existing table FileSpec as a layer of Map at Position: under the name of a layer that
// already shows that file, else under MakeUniqueLayerName. Never creates or overwrites a table.
// Engine failures (a missing or damaged table) pass on as engine::MapEngineError.
void OpenTableLayer(engine::Map& Map, const TMapXLayerList& Layers, const QString& FileSpec, int Position,
                    std::shared_ptr<engine::Layer>& Layer);
// Removes the first dataset, then the first layer, named Name (any case); failures are ignored.
void MapRemoveLayer(engine::Map& Map, const QString& Name);

bool DatasetHasField(const engine::Dataset& Dataset, const QString& Name);
// Sets a field's value as text; an empty Value becomes FieldTypeBlankValue of the field's type.
// Failures are ignored.
void SetRowValue(const engine::Dataset& Dataset, engine::RowValues& RowValues, const QString& FieldName,
                 const QString& Value);
// The same for field Index (1-based) of Fields, the fields RowValues was made from: for rows filled
// many at a time from fields asked of the dataset once.
void SetRowValue(const engine::Fields& Fields, engine::RowValues& RowValues, int Index, const QString& Value);
// "" when FieldName is empty or reading fails.
void GetRowValue(const engine::RowValues& RowValues, const QString& FieldName, QString& Value);
// A field of the feature's row in the record's dataset; on a failure FieldName itself when
// NameOnError, else "".
void GetFeatureFieldValue(const TMapXLayer& Layer, const engine::Feature& Feature, const QString& FieldName,
                          bool NameOnError, QString& Value);
// Makes FieldName the layer's key field (it stays so) and reads the feature's key value.
void GetFeatureKeyValue(engine::Layer& Layer, const engine::Feature& Feature, const QString& FieldName,
                        QString& Value);

// The file's title (decoded, lower case) is one of the eight catalogue table names.
bool IsCatalogueTableFile(const QString& FileName);
// The hint text of a catalogue object (quarter, plot, land use, restriction; others "Нет свойств."),
// ending with "\rСлой: " and the layer's name.
void CadastreFeatureInfo(const engine::Feature& Feature, QString& Text);

// Copy := Style; with CadastreCorrectFontSize on, its text size becomes round(size * 5 / Scale)
// (halves to even) kept within 1..999; a Scale that is not above 0 leaves the size.
void CopyStyleScaled(const engine::Style& Style, engine::Style& Copy, double Scale);
// The same with the setting given.
void CopyStyleScaledIf(const engine::Style& Style, engine::Style& Copy, double Scale, bool CorrectFontSize);
