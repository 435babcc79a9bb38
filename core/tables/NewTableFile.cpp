#include "core/tables/NewTableFile.h"

#include "core/base/Messages.h"
#include "core/tables/TableFiles.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/LayerInfo.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/storage/TableReplacement.h"

#include <QFileInfo>

namespace {

// A layer name that no layer of the map bears, for the moment the new table is in the map.
QString ScratchName(const engine::Map& Map)
{
    QString name = QStringLiteral("(NewTableFile)");
    for (int n = 2; Map.Layers().Find(name); ++n)
        name = QStringLiteral("(NewTableFile %1)").arg(n);
    return name;
}

// Takes the scratch layer out of the map on every way out.
class ScratchLayer {
public:
    ScratchLayer(engine::Map& Map, engine::Layer& Layer) : Map_(Map), Layer_(&Layer) {}
    ~ScratchLayer()
    {
        try {
            if (const int at = Map_.Layers().IndexOf(Layer_))
                Map_.Layers().Remove(at);
        } catch (const std::exception&) {
        }
    }
    ScratchLayer(const ScratchLayer&) = delete;
    ScratchLayer& operator=(const ScratchLayer&) = delete;

private:
    engine::Map& Map_;
    engine::Layer* Layer_;
};

} // namespace

void WriteFeaturesTable(engine::Map& Map, const QString& Path, const engine::Fields& Fields,
                        const engine::Features& Features, const std::optional<engine::CoordSys>& CoordSys,
                        bool WithValues)
{
    const QFileInfo target(Path);
    // A staging folder of the table's replacements, locked while this run lives: what a killed run
    // leaves in it goes at the next open of a table of the folder, whoever opens it.
    engine::TableReplacement stage(target.absoluteFilePath());
    if (!stage.Valid())
        throw engine::MapEngineError(QStringLiteral("Не удается создать таблицу \"") + Path +
                                     QStringLiteral("\": папка недоступна для записи"));
    const QString staged = stage.FilePath(target.fileName());
    {
        engine::LayerInfo info(engine::LayerInfo::NewTable);
        info.AddParameter(QStringLiteral("FileSpec"), staged);
        info.AddParameter(QStringLiteral("Name"), ScratchName(Map));
        info.AddParameter(QStringLiteral("Fields"), Fields);
        info.AddParameter(QStringLiteral("Features"), Features);
        info.AddParameter(QStringLiteral("CoordSys"), CoordSys ? *CoordSys : Map.NumericCoordSys());
        info.AddParameter(QStringLiteral("OverwriteFile"), "1");
        engine::Layer& made = Map.Layers().Add(info, Map.Layers().Count() + 1);
        ScratchLayer scratch(Map, made);
        if (WithValues) {
            // The new rows follow the objects' order, keys from 1.
            int key = 0;
            for (const engine::Feature& f : Features) {
                ++key;
                engine::Layer* source = f.Layer();
                if (source && f.IsStored() && source->HasFeature(f.FeatureKey()))
                    made.WriteRowData(key, source->RowData(f.FeatureKey()));
            }
        }
    }
    if (!StripTabDescription(staged))
        throw engine::MapEngineError(QStringLiteral("Не удается записать файл \"") + Path + QLatin1Char('"'));
    if (!CopyTableFiles(staged, target.absoluteFilePath(), true, false, false))
        throw engine::MapEngineError(LastMessage);
}
