#include "documents/ColumnUpdate.h"

#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/CodeTables.h"
#include "core/tables/TableFiles.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/LayerWriteHint.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/condition/Variables.h"
#include "engine/coords/Units.h"

#include <QPointer>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString ObjRegion = QStringLiteral("objRegion");

// The cadastral number "kkkkkkkkkk:zz:qqq:nnnn" and the fields that take its parts.
struct TCodePart {
    const char16_t* Field;
    int Start; // 0-based
    int Length;
};
constexpr TCodePart CodeParts[] = {
    {u"код_коатуу", 0, 10},
    {u"код_зоны", 11, 2},
    {u"код_квартала", 14, 3},
};

// The layer record of Name, with its layer and dataset; throws when the table is gone.
TMapXLayer& tableRecord(MapLayersHost& M, const QString& Name)
{
    TMapXLayer* rec = M.FindLayer(Name);
    if (!rec || !rec->Layer || !rec->GetDataset())
        throw engine::MapEngineError(QStringLiteral("Таблица \"") + Name + QStringLiteral("\" не найдена."));
    return *rec;
}

bool isIntegerType(engine::FieldType Type)
{
    return Type == engine::FieldType::Integer || Type == engine::FieldType::SmallInt;
}

// False when the field cannot take a measure (the warning shown) or the user declined rounding.
bool acceptsMeasure(const engine::Field& Field)
{
    const QString head = QStringLiteral("Поле \"") + Field.Name() + QStringLiteral("\" имеет тип \"") +
                         FieldTypeCaption(Field.TypeCode()) + QStringLiteral("\"");
    if (Field.Type() == engine::FieldType::Date || Field.Type() == engine::FieldType::Logical) {
        ShowWarning(head + QStringLiteral(" и не подходит для обновления."));
        return false;
    }
    if (isIntegerType(Field.Type()))
        return AskConfirmation(head + QStringLiteral(" и вещественные значения будут округлены до целого.") +
                                   QStringLiteral("\rПродолжить?"),
                               mbOKCancel) == mrOk;
    return true;
}

class TColumnUpdateRun {
public:
    TColumnUpdateRun(MapLayersHost& M, const TColumnUpdate& U) : M_(M), U_(U) {}

    // Reads the objects, the target field and the source; false when the field's type stops
    // the update (the user was told or declined).
    bool Prepare()
    {
        TMapXLayer& target = tableRecord(M_, U_.TableName);
        Layer_ = target.Layer.get();
        Objects_ = U_.OnlySelected ? Layer_->Selection().Clone() : Layer_->AllFeatures();
        Dataset_ = target.GetDataset();
        Field_ = Dataset_->Fields().Item(U_.FieldName);
        prepareSource();
        return !IsMeasureFunction(U_.Function) || acceptsMeasure(Field_);
    }
    engine::Layer& Layer() const { return *Layer_; }
    int Count() const { return Objects_.Count(); }
    // The new values of the objects in order until "Стоп" or the end of the paired source; nothing
    // is written yet.
    void Loop()
    {
        for (int i = 1; i <= Objects_.Count(); ++i) {
            if (!M_.StepLongOperation())
                break;
            if (Paired_ && SourceObjects_.Count() < i)
                break;
            planObject(i);
        }
    }
    // How many objects get a new value.
    int Changes() const { return static_cast<int>(Planned_.size()); }
    // Writes the new values planned by Loop.
    void Write()
    {
        for (auto& [index, values] : Planned_)
            Layer_->UpdateFeature(Objects_.Item(index), nullptr, &values);
    }

private:
    void prepareSource()
    {
        switch (U_.Function) {
        case TUpdateFunction::Intersections:
            Source_ = tableRecord(M_, U_.SourceTable).Layer.get();
            break;
        case TUpdateFunction::Overlaps:
            Source_ = tableRecord(M_, U_.SourceTable).Layer.get();
            Source_->SetKeyField(U_.SourceField);
            break;
        case TUpdateFunction::SourceField:
        case TUpdateFunction::CentreX:
        case TUpdateFunction::CentreY:
        case TUpdateFunction::AreaSquareM:
        case TUpdateFunction::AreaHectare:
        case TUpdateFunction::Perimeter:
            Paired_ = true;
            if (U_.SourceTable.compare(U_.TableName, Qt::CaseInsensitive) == 0) {
                SourceObjects_ = Objects_;
                SourceDataset_ = Dataset_;
            } else {
                TMapXLayer& source = tableRecord(M_, U_.SourceTable);
                SourceObjects_ = source.Layer->AllFeatures();
                SourceDataset_ = source.GetDataset();
            }
            break;
        default:
            break;
        }
    }

    // A measure as text: "Точность, знаков" decimals, or up to 15 significant digits with
    // "как есть"; whole numbers for an integer field.
    QString measureText(double Value) const
    {
        if (isIntegerType(Field_.Type()))
            return FloatToStrFixed(0, Value);
        if (U_.Precision >= 0 && U_.Precision <= 4)
            return FloatToStrFixed(U_.Precision, Value);
        return FloatToStrGeneral(Value);
    }

    // The source values of the objects overlapping F by at least 0.01 square metres, joined by
    // ","; nothing when no object of the source meets F.
    std::optional<QString> overlapValues(const engine::Feature& F)
    {
        engine::Variables variables;
        variables.Add(ObjRegion, F);
        const engine::Features hits = Source_->Search(QStringLiteral("objRegion INTERSECTS obj"), variables);
        if (hits.IsEmpty())
            return std::nullopt;
        engine::Map& map = M_.Map();
        QString values;
        for (const engine::Feature& k : hits) {
            const engine::Feature common = map.FeatureFactory().IntersectFeatures(F, k);
            if (FeatureArea(common, map, engine::unit::SquareMeter) < 0.01)
                continue;
            if (!values.isEmpty())
                values += QLatin1Char(',');
            values += k.KeyValue();
        }
        return values;
    }

    void planObject(int Index)
    {
        const engine::Feature& f = Objects_.Item(Index);
        const engine::Feature* g = Paired_ ? &SourceObjects_.Item(Index) : nullptr;
        engine::RowValues values = Dataset_->RowValues(f);
        engine::RowValue& value = values.Item(Field_.Name());
        const QString old = value.Value();
        std::optional<QString> produced;
        bool changed = false;
        engine::Map& map = M_.Map();
        switch (U_.Function) {
        case TUpdateFunction::SourceField:
            produced = SourceDataset_->Value(*g, U_.SourceField);
            break;
        case TUpdateFunction::Numbering:
            produced = QString::number(Index);
            break;
        case TUpdateFunction::CentreX:
            produced = measureText(g->CenterX());
            break;
        case TUpdateFunction::CentreY:
            produced = measureText(g->CenterY());
            break;
        case TUpdateFunction::AreaSquareM:
            produced = measureText(FeatureArea(*g, map, engine::unit::SquareMeter));
            break;
        case TUpdateFunction::AreaHectare:
            produced = measureText(FeatureArea(*g, map, engine::unit::Hectare));
            break;
        case TUpdateFunction::Perimeter:
            produced = measureText(FeatureLength(*g, map, engine::unit::Meter));
            break;
        case TUpdateFunction::Intersections: {
            engine::Variables variables;
            variables.Add(ObjRegion, f);
            produced = QString::number(
                Source_->Search(QStringLiteral("obj Intersects objRegion"), variables).Count());
            break;
        }
        case TUpdateFunction::Value:
            produced = U_.Value;
            break;
        case TUpdateFunction::CadastralCodes:
            for (const TCodePart& part : CodeParts) {
                const QString name = QString::fromUtf16(part.Field);
                if (Dataset_->Fields().IndexOf(name) == 0)
                    continue;
                values.Item(name).SetValue(old.mid(part.Start, part.Length));
                changed = true;
            }
            break;
        case TUpdateFunction::DisplayedText:
            if (f.Type() == engine::FeatureType::Text)
                produced = f.Caption();
            break;
        case TUpdateFunction::Overlaps:
            produced = overlapValues(f);
            break;
        }
        if (produced) {
            QString text = U_.AddValue ? old + *produced : *produced;
            if (text != old) {
                if (text.isEmpty())
                    FieldTypeBlankValue(Field_.TypeCode(), text);
                value.SetValue(text);
                changed = true;
            }
        }
        if (changed)
            Planned_.emplace_back(Index, std::move(values));
    }

    MapLayersHost& M_;
    const TColumnUpdate& U_;
    engine::Layer* Layer_ = nullptr;
    engine::Features Objects_;
    engine::Dataset* Dataset_ = nullptr;
    engine::Field Field_;
    bool Paired_ = false;
    engine::Features SourceObjects_;
    engine::Dataset* SourceDataset_ = nullptr;
    engine::Layer* Source_ = nullptr;
    // Objects (by their index in Objects_) with their new values.
    std::vector<std::pair<int, engine::RowValues>> Planned_;
};

} // namespace

bool IsMeasureFunction(TUpdateFunction Function)
{
    const int code = static_cast<int>(Function);
    return code >= static_cast<int>(TUpdateFunction::CentreX) &&
           code <= static_cast<int>(TUpdateFunction::Perimeter);
}

void UpdateColumnValues(MapLayersHost& M, const TColumnUpdate& Update)
{
    TLayersUpdateGuard bracket(M);
    try {
        TColumnUpdateRun run(M, Update);
        if (!run.Prepare())
            return;
        TLayerAccess access(run.Layer(), 1);
        const TLongOperationScope progress(M, run.Count(), true);
        // The new values are found first, so that the table knows how many rows it is to write (a
        // large share of a large table is written anew as a whole, a few rows in place).
        // A value that fails stops the run; the objects before it still get theirs.
        std::exception_ptr failure;
        try {
            run.Loop();
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        // The table's files are written once, after the last row, not after every row.
        engine::LayerWriteBatch batch(run.Layer());
        engine::ExpectLayerWrites(run.Layer(), run.Changes());
        run.Write();
        batch.Commit();
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Операция: Выполнение обновления\r") + QString::fromUtf8(e.what()));
    }
}
