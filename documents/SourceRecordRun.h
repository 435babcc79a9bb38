// What the commands that make objects from a table's columns share: the tables their dialogs offer
// with their columns, the remembered choices put back, the chosen tables found again, and the loop
// over every record of the source table under the progress window, with the map's drawing held.
#pragma once

#include "core/layers/LayerLists.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class MapLayersHost;
class QComboBox;
struct TMapXLayer;
namespace engine {
class Dataset;
class Feature;
class Layer;
} // namespace engine

// The tables of the dialog: every normal table but the cosmetic layer to read from, with its
// columns, and the tables of TargetFlags to write into.
struct TColumnObjectLayers {
    QStringList Sources;
    QList<QStringList> Fields; // the columns of each source
    QStringList Targets;
};
TColumnObjectLayers ListColumnObjectLayers(MapLayersHost& Layers, TLayerFilter TargetFlags);
// Puts the remembered choice back into Combo; with none remembered, the first table.
void SelectRememberedTable(QComboBox* Combo, const QString& Remembered);

// The chosen tables found again after the dialog; nothing when either is gone or the source has no
// data.
struct TColumnObjectTables {
    TMapXLayer* Source = nullptr;
    TMapXLayer* Target = nullptr;
    engine::Dataset* Data = nullptr;
};
std::optional<TColumnObjectTables> FindColumnObjectTables(MapLayersHost& Layers, const QString& Source,
                                                          const QString& Target);

// Runs Each over every record of Source; "Стоп" ends the loop, keeping what was made. The tables in
// Written bring their files up to date once, at the end, instead of after every record. The map's
// numeric coordinate system is put back before each record and at the end. A failure shows
// "Операция: " + Operation + "\r" + the reason.
void RunOverSourceRecords(MapLayersHost& Layers, engine::Layer& Source, const QList<engine::Layer*>& Written,
                          const QString& Operation, const std::function<void(engine::Feature&)>& Each);
