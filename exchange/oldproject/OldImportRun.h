// The run of one old project import (OldProjectImport.h says what it does, with its Decisions). Its
// stages live in files of their own: the old tables, the numbers and the run itself (OldImportRun.cpp),
// the quarters, plots, land uses and restrictions (OldImportObjects.cpp), the adjoining owners
// (OldImportAdjoiners.cpp), the numbered points, node marks and side lengths (OldImportPoints.cpp).
#pragma once

#include "cadastre/CatalogueRowKeeper.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "engine/Feature.h"
#include "exchange/oldproject/OldImportValues.h"
#include "exchange/oldproject/OldProjectImport.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class MapViewControl;

namespace engine {
class Dataset;
class Layer;
class LayerWriteBatch;
class Map;
} // namespace engine

namespace oldproject {

// A table of the old project attached for the run, with a record of its own (never one of the
// window's records: nothing is written to it).
struct OldTable {
    QString Alias;
    std::shared_ptr<engine::Layer> Layer;
    std::unique_ptr<TMapXLayer> Record;
    engine::Dataset* Dataset() const { return Record ? Record->GetDataset() : nullptr; }
};

// One row of the index table.
struct IndexRow {
    QString Table;
    int Row = 0;
    int ObjId = 0;
    int ParentId = 0;
    int Kind = 0;
    QString Code6zem;
    QString CodeCi;
};

class OldImportRun {
public:
    OldImportRun(MapLayersHost& Layers, const TOldImportQuestions& Questions, MapViewControl* View)
        : Layers_(Layers), Map_(Layers.Map()), Questions_(Questions), View_(View)
    {
    }
    QString Run(const QString& File);

private:
    void report(const QString& Entry);
    void failure(const QString& Operation, const QString& Why) { report(Operation + ErrorJoint + Why); }
    bool canNumber();
    bool readTables(const QString& File);
    bool attachTables();
    void detachTables();
    OldTable* attached(const QString& Alias);
    OldTable* requireTable(const QString& Alias);
    void transfer();
    // A write batch held on every catalogue table of the window the run adds rows to, for the
    // whole transfer (see Run).
    std::vector<std::unique_ptr<engine::LayerWriteBatch>> holdCatalogueTables();
    QList<engine::Feature> searchIndex();
    void transferObject(int Ordinal, const engine::Feature& IndexFeature, int Left);
    IndexRow readIndexRow(const engine::Feature& IndexFeature) const;
    engine::Feature rowFeature(const QString& Alias, int Row);
    TMapXLayer& prepareTarget(const QString& Table);
    engine::Feature copyGraphic(const engine::Feature& Source, TMapXLayer& Target);
    engine::Feature copyArea(const engine::Feature& Source, TMapXLayer& Target, const QString& ZeroArea);
    int issueNumber(int Wanted);
    int numberCopy(const engine::Feature& Copy, int Left, const QString& Operation);
    void returnNumbers();
    QString mapped(const QString& OldKey) const { return Ids_.value(OldKey); }
    QList<engine::Feature> rowsOfTransferred(OldTable& Table, const QString& Field);
    void transferAdjoiners();
    void transferAdjoiner(int Ordinal, const engine::Feature& Row, QSet<int>& Done, int Left);
    const engine::Feature* findStrip(const QStringList& Xs, const QStringList& Ys);
    void transferNumbering();
    void transferPoints(int Ordinal, const engine::Feature& Row, QSet<int>& Done);
    void annotatePlots();

    MapLayersHost& Layers_;
    engine::Map& Map_;
    const TOldImportQuestions& Questions_;
    MapViewControl* View_;
    QString Report_;
    QString Folder_;
    QList<MapInfoTableFile> Tables_;
    std::vector<std::unique_ptr<OldTable>> Attached_;
    OldTable* Index_ = nullptr;
    OldTable* Adjoiners_ = nullptr;
    OldTable* Points_ = nullptr;
    TMapXLayer* Strips_ = nullptr;
    TMapXLayer* Distances_ = nullptr;
    std::unique_ptr<CatalogueRowKeeper> Keeper_;
    // Old key (obj_id, or "s" + an adjoiner's id) to new number; the first one given stays.
    QHash<QString, QString> Ids_;
    QStringList Transferred_;
    QList<engine::Feature> NewPlots_;
    // The strip table's regions and, by vertex texts, the regions holding each vertex (made once).
    QList<engine::Feature> StripRegions_;
    QHash<QString, QList<int>> StripsAtVertex_;
    QList<QSet<QString>> StripKeys_;
    // The old tables' rows grouped as the searches by one id find them.
    QHash<int, QList<engine::Feature>> AdjoinerPoints_;
    QHash<int, QList<engine::Feature>> PointsByObject_;
    QHash<int, engine::Feature> IndexById_;
    bool StripsRead_ = false;
    // The block of numbers reserved: the next one to give and the last.
    int NextNumber_ = 0;
    int BlockEnd_ = 0;
    // False once the catalogue was put back: nothing made is left to show.
    bool Kept_ = true;
};

} // namespace oldproject
