/*
 * Opens and removes map layers and carries single attribute values between strings and the
 * engine's rows. OpenTableLayer lets engine exceptions through, so its caller learns that a table
 * did not open; the removal and value routines swallow them and leave a blank or unchanged value
 * instead. CadastreFeatureInfo reads its fields through GetFeatureKeyValue, which changes the
 * layer's key field as a side effect, so the order of those reads matters. The style routines work
 * on a copy and depend on no map.
 */
#include "core/layers/WorkLayers.h"

#include "core/base/Files.h"
#include "core/layers/LayerLookup.h"
#include "core/settings/CodeTables.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/SharedTable.h"
#include "core/tables/TableFiles.h"
#include "engine/Dataset.h"
#include "engine/Datasets.h"
#include "engine/Feature.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/LayerInfo.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/RowValues.h"
#include "engine/Style.h"

#include <cmath>
#include <exception>

void OpenTableLayer(engine::Map& Map, const TMapXLayerList& Layers, const QString& FileSpec, int Position,
                    std::shared_ptr<engine::Layer>& Layer)
{
    // Cleared first, so that after an exception the caller holds no layer and not the one from an
    // earlier call.
    Layer.reset();
    QString name;
    for (const auto& l : Map.Layers()) {
        const TMapXLayer* r = FindLayerByName(Layers, l->Name());
        // FileSpec is compared as given, before decoding and with exact case, so it must be
        // spelled as the record's FileName is.
        if (r && r->FileName == FileSpec) {
            name = l->Name();
            break;
        }
    }
    if (name.isEmpty())
        MakeUniqueLayerName(Map, FileSpec, name);
    // A table file layer only opens what is there: no "OverwriteFile", so an existing table is
    // never replaced by an empty one.
    // Read in place: a save of it cut short by a crash is put right first.
    SharedTable(DecodeFileName(FileSpec)).RecoverCutSaves();
    engine::LayerInfo info(engine::LayerInfo::Table);
    info.AddParameter(QStringLiteral("Name"), name);
    info.AddParameter(QStringLiteral("FileSpec"), DecodeFileName(FileSpec));
    engine::Layer& added = Map.Layers().Add(info, Position);
    // Add returns only a reference, so the shared pointer is fetched through the position. The
    // search goes by the added object and not by name, because the name may have been taken over
    // from a layer already on the map.
    Layer = Map.Layers().ItemPtr(Map.Layers().IndexOf(&added));
}

void MapRemoveLayer(engine::Map& Map, const QString& Name)
{
    // Dataset and layer have separate try blocks, so a failure with the dataset does not keep the
    // layer on the map.
    try {
        engine::Datasets& sets = Map.Datasets();
        for (int i = 1; i <= sets.Count(); ++i)
            if (sets.Item(i).Name().compare(Name, Qt::CaseInsensitive) == 0) {
                // The loop has to end after the removal, since the following items move down by
                // one.
                sets.Remove(i);
                break;
            }
    } catch (const std::exception&) {
    }
    try {
        engine::Layers& layers = Map.Layers();
        for (int i = 1; i <= layers.Count(); ++i)
            if (layers.Item(i).Name().compare(Name, Qt::CaseInsensitive) == 0) {
                layers.Remove(i);
                break;
            }
    } catch (const std::exception&) {
    }
}

bool DatasetHasField(const engine::Dataset& Dataset, const QString& Name)
{
    try {
        // Fields are counted from 1, so the first field gives 1 and passes the test.
        return Dataset.Fields().IndexOf(Name) > 0;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {
// Value, or the blank of the field's type (asked of TypeOf only then) when it is empty.
template <class TypeOf> QString textOrBlank(const QString& Value, TypeOf&& TypeCode)
{
    QString value = Value;
    // Only an empty text is replaced; "0" or a single space is stored as it stands.
    if (value.isEmpty())
        FieldTypeBlankValue(TypeCode(), value);
    return value;
}
} // namespace

void SetRowValue(const engine::Dataset& Dataset, engine::RowValues& RowValues, const QString& FieldName,
                 const QString& Value)
{
    try {
        // The type lookup runs inside this try block. If it throws, SetValue is not reached and
        // the row keeps its former value.
        const QString value = textOrBlank(Value, [&] { return Dataset.Fields().Item(FieldName).TypeCode(); });
        RowValues.Item(FieldName).SetValue(value);
    } catch (const std::exception&) {
    }
}

void SetRowValue(const engine::Fields& Fields, engine::RowValues& RowValues, int Index, const QString& Value)
{
    try {
        // One Index serves both collections, so Fields and RowValues must list the same fields in
        // the same order.
        const QString value = textOrBlank(Value, [&] { return Fields.Item(Index).TypeCode(); });
        RowValues.Item(Index).SetValue(value);
    } catch (const std::exception&) {
    }
}

void GetRowValue(const engine::RowValues& RowValues, const QString& FieldName, QString& Value)
{
    Value.clear();
    if (FieldName.isEmpty())
        return;
    try {
        Value = RowValues.Item(FieldName).Value();
    } catch (const std::exception&) {
        Value.clear();
    }
}

void GetFeatureFieldValue(const TMapXLayer& Layer, const engine::Feature& Feature, const QString& FieldName,
                          bool NameOnError, QString& Value)
{
    Value.clear();
    if (FieldName.isEmpty())
        return;
    const engine::Dataset* d = Layer.GetDataset();
    if (!d)
        return;
    try {
        Value = d->Value(Feature, FieldName);
    } catch (const std::exception&) {
        // NameOnError applies only when the read throws; an empty field name or a missing dataset
        // has already returned an empty text.
        Value = NameOnError ? FieldName : QString();
    }
}

void GetFeatureKeyValue(engine::Layer& Layer, const engine::Feature& Feature, const QString& FieldName,
                        QString& Value)
{
    Value.clear();
    if (FieldName.isEmpty())
        return;
    try {
        // Must come before the read below, because KeyValue answers for the layer's current key
        // field.
        Layer.SetKeyField(FieldName);
        Value =
            Feature.IsStored() ? Layer.GetFeatureByID(Feature.FeatureKey()).KeyValue() : Feature.KeyValue();
    } catch (const std::exception&) {
        Value.clear();
    }
}

bool IsCatalogueTableFile(const QString& FileName)
{
    return CatalogueTableNames.contains(ExtractFileTitle(FileName, false));
}

void CadastreFeatureInfo(const engine::Feature& Feature, QString& Text)
{
    // A feature without a layer gets an empty name, matches no form and ends as "Нет свойств."
    // with nothing after "Слой: ".
    const std::shared_ptr<engine::Layer> layer = Feature.LayerPtr();
    const QString layerName = layer ? layer->Name() : QString();
    const QString lower = layerName.toLower();
    const QString br = QStringLiteral("\r");
    auto value = [&](const QString& Field) {
        QString v;
        if (layer)
            GetFeatureKeyValue(*layer, Feature, Field, v);
        return v;
    };
    // Accepts the working set and its catalogue alike: "dilanka" and "dilanka_cdb" give the same
    // form.
    auto is = [&](const char* Name) {
        const QString n = QString::fromLatin1(Name);
        return lower == n || lower == n + QStringLiteral("_cdb");
    };
    // Values are read one after another, so the layer keeps the last field of each form as its key.
    if (is("kvartal")) {
        const QString info = value(QStringLiteral("info"));
        Text = QStringLiteral("Квартал::") + br + br + QStringLiteral("Инфо: ") + info + br;
    } else if (is("dilanka")) {
        const QString fio = value(QStringLiteral("fio"));
        const QString address = value(QStringLiteral("address"));
        const QString shifr = value(QStringLiteral("code_shifr"));
        const QString ci = value(QStringLiteral("code_ci"));
        Text = QStringLiteral("Участок::") + br + br + QStringLiteral("Заказчик: ") + fio + br +
               QStringLiteral("Адрес участка: ") + address + br + QStringLiteral("Шифр рядка: ") + shifr +
               br + QStringLiteral("Цел.исп.: ") + ci;
    } else if (is("ugodie")) {
        const QString info = value(QStringLiteral("info"));
        const QString code = value(QStringLiteral("code_6zem"));
        Text = QStringLiteral("Угодье::") + br + br + QStringLiteral("Инфо: ") + info + br +
               QStringLiteral("код: ") + code + br;
    } else if (is("ogranichenie")) {
        const QString info = value(QStringLiteral("info"));
        const QString code = value(QStringLiteral("code_ogr"));
        Text = QStringLiteral("Ограничение::") + br + br + QStringLiteral("Инфо: ") + info + br +
               QStringLiteral("Код: ") + code + br;
    } else {
        Text = QStringLiteral("Нет свойств.") + br;
    }
    Text += br + QStringLiteral("Слой: ") + layerName;
}

void CopyStyleScaledIf(const engine::Style& Style, engine::Style& Copy, double Scale, bool CorrectFontSize)
{
    // Copied before the checks, so the early return still delivers the complete style with its
    // size unchanged.
    Copy = Style;
    // Written as a negated comparison so that NaN is refused too; Scale <= 0 would let it through.
    if (!CorrectFontSize || !(Scale > 0) || !std::isfinite(Scale))
        return;
    // Size 12 at Scale 4 gives 15; size 10 at Scale 4 gives 12.5, which rounds to 12.
    const double size = std::nearbyint(Style.TextFontSize() * 5.0 / Scale); // halves to even
    // Clamped while still a double, because converting a value beyond the range of int is
    // undefined. Size 12 at Scale 0.01 gives 6000 and is held at 999; a result of 0 becomes 1.
    Copy.SetTextFontSize(static_cast<int>(std::clamp(size, 1.0, 999.0)));
}

void CopyStyleScaled(const engine::Style& Style, engine::Style& Copy, double Scale)
{
    // The setting is read on each call, so a change applies from the next copied style on.
    CopyStyleScaledIf(Style, Copy, Scale, CadastreCorrectFontSize);
}
