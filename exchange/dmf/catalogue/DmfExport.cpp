/*
 * Turns the features of a window's layers into DMF objects and saves them with the linked file's
 * layers and header. ExportDmfFile loads that file without objects, Exporter pairs the window's
 * layers with DMF layers through the library, and each fitting feature is appended to the map in
 * memory. Nothing is saved until all layers are done, so a Stop or Cancel only discards that map.
 * Exporter's field state belongs to the current layer and is rebuilt by prepareFields, while its
 * object numbers run on across layers.
 */
#include "exchange/dmf/catalogue/DmfExport.h"

#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapTools.h"
#include "core/layers/MapXLayer.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/RowValues.h"
#include "engine/view/Labels.h"
#include "exchange/dmf/file/EDmfError.h"
#include "exchange/dmf/library/DmfLayerFileName.h"
#include "exchange/dmf/library/TDMFLibrary.h"
#include "exchange/dmf/model/TMapLabel.h"
#include "exchange/dmf/model/TMapLayer.h"
#include "exchange/dmf/model/TMapObject.h"
#include "exchange/dmf/model/TMapParam.h"
#include "exchange/dmf/model/TVectorMap.h"

#include <QSet>
#include <cmath>
#include <memory>

namespace {

QString errorText(const std::exception& E)
{
    // An EDmfError brings its own text; what() of other exceptions is read as UTF-8.
    if (const auto* dmf = dynamic_cast<const EDmfError*>(&E))
        return dmf->Text();
    return QString::fromStdString(E.what());
}

// The drawing tool whose objects a feature's kind stands for: region, line, symbol, any other.
int toolOfFeature(engine::FeatureType Type)
{
    switch (Type) {
    case engine::FeatureType::Region:
        return 13;
    case engine::FeatureType::Polyline:
        return 6;
    case engine::FeatureType::Symbol:
        return 5;
    default:
        return 14;
    }
}

T3DPoint dmfPoint(const engine::Point& P, double Z)
{
    // The axes are exchanged: a feature point with X 300 and Y 700 becomes DMF X 700, Y 300. Z is
    // passed on without TruncCoord.
    T3DPoint point = MakePoint3D(TruncCoord(P.Y), TruncCoord(P.X), Z);
    point.Kind = 0;
    return point;
}

T3DPoint separatorPoint()
{
    // Parsed from decimal text because a double literal would already be rounded: -2684354.56 has
    // no exact binary form. Being static, it is parsed once.
    static const TExtended value = TExtended::FromDecimal("-2684354.56");
    T3DPoint point;
    point.X = value;
    point.Y = value;
    point.Z = TExtended::FromDouble(0);
    return point;
}

// One window layer that takes part: its record, the DMF layer and the library entry.
struct Mapped {
    // The pointers are borrowed from the window, the loaded map and the library, so a Mapped is
    // valid only while these live.
    TMapXLayer* Record = nullptr;
    engine::Layer* Layer = nullptr;
    TMapLayer* Target = nullptr;
    const TDMFLibItem* Item = nullptr;
    QString Title;
};

// The library entry of a window layer's table (by its file title in lower case) whose linked layer
// is in Map; nullptr when there is none.
const TDMFLibItem* entryOf(const TDMFLibrary& Library, const TMapXLayer& Record, const TVectorMap& Map)
{
    const int index = Library.IndexOfName(ExtractFileTitle(Record.FileName, false).toLower());
    if (index < 0)
        return nullptr;
    const TDMFLibItem& item = Library.Items[std::size_t(index)];
    // This range check lets layers() fetch the DMF layer by its index without a test of its own.
    if (item.LayerIndex < 0 || item.LayerIndex >= Map.LayerCount())
        return nullptr;
    return &item;
}

class Exporter {
public:
    Exporter(const TDmfExportSource& Source, TVectorMap& Map, TDmfFeedback& Feedback)
        : Source_(Source), Map_(Map), Feedback_(Feedback)
    {
    }

    // The window layers that take part, in the map's order.
    QList<Mapped> layers() const
    {
        QList<Mapped> out;
        const engine::Map& map = *Source_.Map;
        // The engine's collections count from 1, the DMF map's layers from 0.
        for (int i = 1; i <= map.Layers().Count(); ++i) {
            engine::Layer& layer = map.Layers().Item(i);
            TMapXLayer* record = FindLayerByName(Source_.Layers, layer.Name());
            if (!record || layer.Name() == CosmeticLayerName)
                continue;
            const TDMFLibItem* item = entryOf(*Source_.Library, *record, Map_);
            if (!item)
                continue;
            out << Mapped{record, &layer, Map_.Layers(item->LayerIndex), item,
                          ExtractFileTitle(record->FileName, true)};
        }
        return out;
    }

    // Names of the DMF layers with objects whose tables the window does not show.
    QStringList unshown(const QList<Mapped>& Shown) const
    {
        QSet<const TMapLayer*> shown;
        for (const Mapped& m : Shown)
            shown.insert(m.Target);
        QStringList names;
        for (int i = 0; i < Map_.LayerCount(); ++i) {
            const TMapLayer* layer = Map_.Layers(i);
            TDmfTableKind kind = TDmfTableKind::NotLinked;
            // The file was loaded without objects, so PassedObjects is tested beside ObjectCount.
            // Service layers and kinds without a table are not named, since the import makes no
            // tables for them either.
            if ((layer->ObjectCount() > 0 || layer->PassedObjects > 0) && layer->ServiceNo == 0 &&
                DmfTableKindOf(layer->Kind, kind) && !shown.contains(layer))
                names << MakeDmfLayerFileName(layer->Name);
        }
        return names;
    }

    // The objects of one window layer; false when Stop was pressed.
    bool exportLayer(const Mapped& M)
    {
        const engine::Features all = M.Layer->AllFeatures();
        if (all.Count() == 0)
            return true;
        Feedback_.SetInfo(QStringLiteral("Экспорт \"") + M.Title + QStringLiteral("\"..."));
        Feedback_.SetRange(all.Count());
        // Without a dataset the features are still exported, with Z 0 and no labels.
        engine::Dataset* dataset = M.Record->GetDataset();
        prepareFields(M, dataset);
        for (int i = 1; i <= all.Count(); ++i) {
            try {
                exportFeature(M, dataset, all.Item(i));
            } catch (const std::exception&) {
                // The feature ends here; an object already appended keeps the labels made so far.
            }
            // Features passed over or failed count as steps too, so the progress matches the range
            // set above.
            if (!Feedback_.Step())
                return false;
        }
        return true;
    }

private:
    // Per dataset field (from 1): the DMF parameter it gives labels of (nullptr for none), whether
    // it is the layer's label field, and the field "Z".
    void prepareFields(const Mapped& M, engine::Dataset* Dataset)
    {
        // Reset first, even when there is no dataset: values left from the previous layer would
        // point to its parameters and fields.
        Params_.clear();
        LabelField_ = -1;
        ZField_ = -1;
        if (!Dataset)
            return;
        const engine::Fields fields = Dataset->Fields();
        const QString labelField = M.Layer->LabelProperties().DataField();
        for (int f = 1; f <= fields.Count(); ++f) {
            const QString name = fields.Item(f).Name();
            TMapParam* param = nullptr;
            const qsizetype at = M.Item->FieldNames.indexOf(name);
            // FieldNames and ParamIndexes run in parallel: a field found at position 2 takes
            // ParamIndexes[2]. A missing or out-of-range index leaves the field without a
            // parameter.
            if (at >= 0 && at < M.Item->ParamIndexes.size()) {
                const int index = M.Item->ParamIndexes[at];
                if (index >= 0 && index < M.Target->ParamCount())
                    param = M.Target->Params(index);
            }
            // A nullptr is appended as well, so that Params_[f - 1] always belongs to field f.
            Params_ << param;
            if (!labelField.isEmpty() && name == labelField)
                LabelField_ = f;
            // The first matching field wins.
            if (ZField_ < 0 && name.compare(QStringLiteral("Z"), Qt::CaseInsensitive) == 0)
                ZField_ = f;
        }
    }

    void exportFeature(const Mapped& M, engine::Dataset* Dataset, const engine::Feature& F)
    {
        const engine::FeatureType type = F.Type();
        if (type != engine::FeatureType::Region && type != engine::FeatureType::Polyline &&
            type != engine::FeatureType::Symbol)
            return;
        // The record decides which kinds its layer takes; a feature that does not fit is left out
        // without a message.
        if (!ToolFitsLayer(toolOfFeature(type), *M.Record))
            return;
        engine::RowValues values;
        if (Dataset)
            values = Dataset->RowValues(F);
        double z = 0;
        if (ZField_ > 0) {
            bool ok = false;
            const double v = values.Item(ZField_).Value().trimmed().toDouble(&ok);
            z = ok && std::isfinite(v) ? v : 0;
        }

        auto object = std::make_unique<TMapObject>(&Map_);
        object->SetLayer(M.Target);
        object->Scale = 1.0f;
        T3DPointsArray points;
        if (type == engine::FeatureType::Symbol) {
            points.push_back(dmfPoint(F.Point(), z));
        } else {
            const int parts = F.Parts().Count();
            for (int p = 1; p <= parts; ++p) {
                const engine::Points& part = F.Parts().Item(p);
                for (int i = 1; i <= part.Count(); ++i)
                    points.push_back(dmfPoint(part.Item(i), z));
                // Separators stand between parts: two parts of 4 and 3 points give 4 + 1 + 3 = 8
                // points.
                if (part.Count() > 0 && p < parts)
                    points.push_back(separatorPoint());
            }
        }
        if (points.empty())
            return;
        object->Id = NextId_;
        object->AddPoints(points);
        // The map takes ownership and the local pointer is empty afterwards, so the object is
        // fetched again by its index for the labels.
        TMapObject* added = Map_.Objects(Map_.AddObject(std::move(object)));
        // Counted up only after the object is in the map: a feature that is empty or fails earlier
        // uses up no number.
        ++NextId_;

        for (int f = 1; f <= Params_.size(); ++f) {
            TMapParam* param = Params_[f - 1];
            if (!param)
                continue;
            const QString text = values.Item(f).Value();
            // Only an empty text and exactly "0" are dropped; "0.0" still becomes a label.
            if (text.isEmpty() || text == QStringLiteral("0"))
                continue;
            const engine::Label* label = f == LabelField_ ? labelOf(*M.Layer, F.FeatureKey()) : nullptr;
            if (!label) {
                // A value with no label in the window is still written, with zero offsets and
                // angle, so that it is not lost.
                added->AddLabel(param, text, false, 0, 0, 0, 0, 0, 0);
                continue;
            }
            const engine::Point centre = F.Center();
            // The offsets are measured from the feature's centre with the axes exchanged: centre
            // (100, 200) and anchor (103, 205) give 5 and 3. An angle of 45 is written as 450; the
            // import divides by 10 again.
            added->AddLabel(param, text, true, label->AnchorY() - centre.Y, label->AnchorX() - centre.X, 0,
                            label->Angle() * 10, 1, 1);
        }
    }

    // The last of the layer's labels that belongs to the feature.
    static const engine::Label* labelOf(engine::Layer& Layer, int Key)
    {
        engine::Labels& labels = engine::Labels::Of(Layer);
        // Walks the layer's labels for each feature asked about; the result points into the
        // collection and must not be kept once that changes.
        for (int i = labels.Count(); i >= 1; --i)
            if (labels.Item(i).FeatureKey() == Key)
                return &labels.Item(i);
        return nullptr;
    }

    const TDmfExportSource& Source_;
    TVectorMap& Map_;
    TDmfFeedback& Feedback_;
    QList<TMapParam*> Params_;
    int LabelField_ = -1;
    int ZField_ = -1;
    // Not reset between layers, so numbers stay unique in the whole file.
    int NextId_ = 1;
};

// Begin and End of the feedback around a scope.
class FeedbackScope {
public:
    FeedbackScope(TDmfFeedback& Feedback, const QString& Caption) : Feedback_(Feedback)
    {
        Feedback_.Begin(Caption);
    }
    // Ends the progress on every way out of the scope, early returns included.
    ~FeedbackScope() { Feedback_.End(); }
    // A copy would call End a second time.
    FeedbackScope(const FeedbackScope&) = delete;
    FeedbackScope& operator=(const FeedbackScope&) = delete;

private:
    TDmfFeedback& Feedback_;
};

} // namespace

bool ExportDmfFile(const TDmfExportSource& Source, const QString& Target, TDmfFeedback& Feedback)
{
    if (!Source.Map || !Source.Library)
        return false;
    // Declared before the work starts, so it lasts through the question, the error boxes and the
    // final message.
    const FeedbackScope progress(Feedback, QStringLiteral("Запись файла DMF ..."));
    // The linked file gives the header and sections, and which of its layers hold objects; its
    // objects are replaced by the tables'.
    TVectorMap map;
    try {
        map.LoadWithoutObjects(Source.LinkedFile, true);
    } catch (const std::exception& e) {
        ShowError(QString(), QStringLiteral("Операция: Загрузить DMF файл. Ошибка: ") + errorText(e));
        return false;
    }
    Exporter exporter(Source, map, Feedback);
    const QList<Mapped> layers = exporter.layers();
    const QStringList unshown = exporter.unshown(layers);
    // Asked before any feature is converted; an answer other than OK ends the export with the
    // target untouched.
    if (!unshown.isEmpty() &&
        AskConfirmation(
            QStringLiteral("Объекты слоёв DMF, таблицы которых не открыты в окне, не будут записаны:\r") +
                unshown.join(QLatin1Char('\r')) + QStringLiteral("\rПродолжить?"),
            mbOKCancel) != mrOk)
        return false;
    // Stop returns before SaveToFile, so a half-filled map is never saved.
    for (const Mapped& m : layers)
        if (!exporter.exportLayer(m))
            return false;
    try {
        // Target may be the linked file itself, as its contents were taken into the map above.
        map.SaveToFile(Target, 0);
    } catch (const std::exception& e) {
        ShowError(QString(),
                  QStringLiteral("Операция: Финальное сохранение DMF файла. Ошибка: ") + errorText(e));
        return false;
    }
    ShowInfo(QStringLiteral("Завершено."));
    return true;
}
