/*
 * Owns the layers, parameters, symbols and objects of a map and keeps the plain pointers between
 * them consistent. Items enter through the Add, Append and Insert methods, or in bulk through
 * PrepareAdoption, FinishAdoption and TakeObject, in that order. Clearing unlinks items before
 * freeing them, objects first, and Reset then fills in the default content. Formulas are resolved
 * by replacing parameter references with text, and changes are reported through optional
 * callbacks.
 */
#include "exchange/dmf/model/TVectorMap.h"

#include "core/base/Strings.h"
#include "exchange/dmf/model/DmfText.h"
#include "exchange/dmf/model/TMapLabel.h"
#include "exchange/dmf/model/TMapLayer.h"
#include "exchange/dmf/model/TMapObject.h"
#include "exchange/dmf/model/TMapParam.h"
#include "exchange/dmf/model/TMapSymbol.h"

TVectorMap::TVectorMap()
{
    Reset();
}

TVectorMap::~TVectorMap()
{
    // OnClear, if set, is called from here too, while the map's members still exist.
    Clear();
}

TMapLayer* TVectorMap::LayerByNumber(int Number) const
{
    // Layer number 0 gives index 0 + 3 = 3. The wider type keeps a number near the int limit from
    // overflowing.
    const long long index = (long long)Number - FirstLayerId;
    return index >= 0 && index < LayerCount() ? Layers_[std::size_t(index)].get() : nullptr;
}

TMapParam* TVectorMap::ParamByNumber(int Number) const
{
    const long long index = (long long)Number - FirstParamId;
    return index >= 0 && index < ParamCount() ? Params_[std::size_t(index)].get() : nullptr;
}

TMapLayer* TVectorMap::AddLayer(std::int32_t Id, const QString& Name, std::uint8_t State,
                                std::uint32_t LineColor, int LineWidth, std::uint8_t LineStyle,
                                std::uint32_t FillColor, std::uint8_t FillPattern, TMapSymbol* Symbol)
{
    auto layer = std::make_unique<TMapLayer>(this);
    layer->Id = Id;
    layer->Name = Name;
    layer->State = State;
    layer->LineColor = LineColor;
    layer->LineWidth = float(LineWidth);
    layer->LineStyle = LineStyle;
    layer->FillColor = FillColor;
    layer->FillPattern = FillPattern;
    layer->Symbol = Symbol;
    return AppendLayer(std::move(layer));
}

TMapParam* TVectorMap::AddParam(std::int32_t Id, const QString& Name, const QString& Format,
                                std::uint8_t Flags, std::uint32_t LineColor, int LineWidth,
                                std::uint8_t LineStyle, std::uint32_t FillColor, std::uint8_t FillPattern,
                                const QString& FontName, int FontSize, std::uint32_t FontColor,
                                std::uint8_t FontStyle, TMapSymbol* Symbol)
{
    auto param = std::make_unique<TMapParam>(this);
    param->Id = Id;
    param->Name = Name;
    param->Format = Format;
    param->Flags = Flags;
    param->LineColor = LineColor;
    param->LineWidth = float(LineWidth);
    param->LineStyle = LineStyle;
    param->FillColor = FillColor;
    param->FillPattern = FillPattern;
    param->FontName = FontName;
    param->FontSize = float(FontSize);
    param->FontColor = FontColor;
    param->FontStyle = FontStyle;
    param->Symbol = Symbol;
    return AppendParam(std::move(param));
}

TMapLayer* TVectorMap::AppendLayer(std::unique_ptr<TMapLayer> Layer)
{
    // The layer's file number follows from its place in the list, not from its Id.
    Layer->Map = this;
    Layers_.push_back(std::move(Layer));
    return Layers_.back().get();
}

TMapParam* TVectorMap::AppendParam(std::unique_ptr<TMapParam> Param)
{
    Param->Map = this;
    Params_.push_back(std::move(Param));
    return Params_.back().get();
}

TMapSymbol* TVectorMap::AppendSymbol(std::unique_ptr<TMapSymbol> Symbol)
{
    Symbol->Map = this;
    Symbols_.push_back(std::move(Symbol));
    return Symbols_.back().get();
}

int TVectorMap::AddObject(std::unique_ptr<TMapObject> Object)
{
    return InsertObject(ObjectCount(), std::move(Object));
}

int TVectorMap::InsertObject(int Index, std::unique_ptr<TMapObject> Object)
{
    // Kept because Object is empty after the move below.
    TMapObject* object = Object.get();
    object->Map = this;
    // A negative Index inserts at the front, one past the end appends.
    const int at = std::clamp(Index, 0, ObjectCount());
    Objects_.insert(Objects_.begin() + at, std::move(Object));
    // Listed_ keeps an object from being listed twice, and a layer of another map is left
    // untouched.
    if (object->Layer_ && !object->Listed_ && object->Layer_->Map == this) {
        object->Layer_->Objects_.push_back(object);
        object->Listed_ = true;
    }
    return at;
}

void TVectorMap::PrepareAdoption(TMapObject& Object, TMapLayer* Layer, TAdoptionNotes& Notes)
{
    Object.Map = this;
    if (Layer) {
        Object.Layer_ = Layer;
        if (Layer->Map == this) {
            Notes.Objects.emplace_back(Layer, &Object);
            // Set ahead of the real listing, which FinishAdoption does; until then the layer's
            // list lacks this object.
            Object.Listed_ = true;
        }
    }
    for (const auto& label : Object.Labels_)
        if (label->Param_ && label->Param_->Map == this)
            Notes.Labels.emplace_back(label->Param_, label.get());
}

void TVectorMap::FinishAdoption(const TAdoptionNotes& Notes)
{
    for (const auto& [layer, object] : Notes.Objects)
        layer->Objects_.push_back(object);
    for (const auto& [param, label] : Notes.Labels)
        param->Labels_.push_back(label);
}

void TVectorMap::TakeObject(std::unique_ptr<TMapObject> Object, bool Deleted)
{
    (Deleted ? DeletedObjects_ : Objects_).push_back(std::move(Object));
}

void TVectorMap::ReserveObjects(int Count)
{
    // A negative Count is taken as zero, since converted to an unsigned size it would become huge.
    Objects_.reserve(Objects_.size() + std::size_t(std::max(Count, 0)));
}

void TVectorMap::DropPrepared(std::unique_ptr<TMapObject> Object)
{
    if (!Object)
        return;
    // The flag and the label pointers are cleared so that freeing the object does not search
    // shared lists that never received it.
    Object->Listed_ = false;
    for (const auto& label : Object->Labels_)
        label->Param_ = nullptr;
    Object.reset();
}

TMapObject* TVectorMap::KeepDeletedObject(std::unique_ptr<TMapObject> Object)
{
    Object->Map = this;
    DeletedObjects_.push_back(std::move(Object));
    return DeletedObjects_.back().get();
}

void TVectorMap::ClearObjects()
{
    // Unlink in bulk first, so that each object's own unlinking finds nothing to search.
    for (const auto& layer : Layers_)
        layer->Objects_.clear();
    for (const auto& param : Params_)
        param->Labels_.clear();
    // Deleted objects need this too, as they can stand in the layer and parameter lists.
    for (auto* list : {&Objects_, &DeletedObjects_})
        for (const auto& object : *list) {
            object->Listed_ = false;
            for (int i = 0; i < object->LabelCount(); ++i)
                object->Labels(i)->Param_ = nullptr;
        }
    Objects_.clear();
    DeletedObjects_.clear();
}

void TVectorMap::unlinkLayersFromParams()
{
    // The destructor of a parameter walks its Layers_, so emptying one side only would lead it to
    // freed layers.
    for (const auto& layer : Layers_)
        layer->Params_.clear();
    for (const auto& param : Params_)
        param->Layers_.clear();
}

void TVectorMap::ClearLayers()
{
    unlinkLayersFromParams();
    Layers_.clear();
}

void TVectorMap::ClearParams()
{
    unlinkLayersFromParams();
    // Labels still listed lose their parameter here, through its destructor.
    Params_.clear();
}

void TVectorMap::ClearSymbols()
{
    // Layers and parameters only borrow their symbols, so the pointers are dropped before the
    // symbols are freed.
    for (const auto& layer : Layers_)
        layer->Symbol = nullptr;
    for (const auto& param : Params_)
        param->Symbol = nullptr;
    Symbols_.clear();
}

void TVectorMap::ClearExtra()
{
    ExtraData.clear();
    HasExtraData = false;
}

void TVectorMap::Clear()
{
    // Called first, so that the handler still sees the full content.
    if (OnClear)
        OnClear(*this);
    // Objects point to layers and their labels to parameters, so objects go before both; symbols
    // follow the layers and parameters that use them.
    ClearObjects();
    ClearLayers();
    ClearParams();
    ClearSymbols();
    ClearExtra();
    ReadDamage.clear();
}

void TVectorMap::Reset()
{
    Clear();
    struct DefaultLayer {
        const char* Name;
        std::int32_t Id;
        std::uint8_t State;
        std::uint8_t LineStyle;
        std::uint32_t LineColor;
    };
    static const DefaultLayer layers[] = {
        {"ServiceLayer", -3, 2, 0, 0x808080}, {"HiddenObjsLayer", -2, 3, 5, 0},
        {"DeletedObjsLayer", -1, 3, 5, 0},    {"SelectedObjsLayer", 0, 0, 0, 0x0000FF},
        {"DefaultLayer", 0, 0, 0, 0},
    };
    // Lookups go by position, so this order matters: DefaultLayer, at index 4, has number 4 - 3 =
    // 1 although its Id is 0.
    for (const DefaultLayer& l : layers)
        AddLayer(l.Id, QString::fromLatin1(l.Name), l.State, l.LineColor, 1, l.LineStyle, 0xFFFFFF, 1,
                 nullptr);
    // Eleven parameters, so index 0 is number -10 and index 10 is number 0, equal to their Ids.
    for (int id = -10; id <= 0; ++id)
        AddParam(id, QString(), QString(), 0, 0, 1, 5, 0xFFFFFF, 1, QStringLiteral("Arial"), 8, 0, 0,
                 nullptr);
    // Set directly, so OnBoundsChanged is not called; the callbacks themselves stay in place.
    Bounds_ = TVectorRect();
    Corners.assign(4, T3DPoint());
    Scale_ = TExtended::FromDouble(10000);
    FileName.clear();
}

float TVectorMap::Scale() const
{
    return float(Scale_.ToDouble());
}

void TVectorMap::SetScale(float Value)
{
    Scale_ = TExtended::FromDouble(Value);
}

void TVectorMap::SetBounds(const TVectorRect& Rect)
{
    Bounds_ = Rect;
    if (OnBoundsChanged)
        OnBoundsChanged(*this);
}

TVectorRect TVectorMap::GetObjectsExtent() const
{
    TVectorRect result;
    bool started = false;
    for (const auto& object : Objects_) {
        if (object->TotalBounds.IsEmpty())
            continue;
        if (!started) {
            result = object->TotalBounds;
            started = true;
            continue;
        }
        // An object without a layer does not widen an extent already started.
        if (object->Layer() && object->Layer()->State != 3)
            result = result.United(object->TotalBounds);
    }
    return result;
}

void TVectorMap::UpdateLabels()
{
    for (const auto& object : Objects_)
        for (int i = 0; i < object->LabelCount(); ++i)
            object->Labels(i)->Update();
}

void TVectorMap::NotifyChange(const TVectorRect& Rect)
{
    if (OnChange)
        OnChange(*this, Rect);
}

void TVectorMap::NotifyChangeAll()
{
    NotifyChange(Bounds_);
}

// Works by text replacement: with texts 12 and 5 for parameters 3 and 4, "=P[3]/P[4]" becomes
// "=12/P[4]", then "=12/5", and Result is "12/5". Each early return leaves Result empty.
void TVectorMap::EvaluateFormula(TMapObject* Object, const QString& Formula, QString& Result, bool& Failed)
{
    Result.clear();
    Failed = true;
    QString f = Formula.trimmed();
    // Only the part before the first blank counts: "=P[1] + P[2]" is cut to "=P[1]".
    const qsizetype blank = f.indexOf(QChar(' '));
    if (blank >= 0)
        f.truncate(blank);
    f.replace(QStringLiteral("p["), QStringLiteral("P["));
    if (f.isEmpty() || !f.startsWith('=') || !Object)
        return;
    // The text is searched anew each round, so a reference inside a text just put in is resolved
    // as well.
    while (f.contains(QStringLiteral("P["))) {
        const qsizetype open = f.indexOf(QChar('['));
        const qsizetype close = f.indexOf(QChar(']'));
        if (close < 0 || close < open)
            return;
        bool ok = false;
        const int number = DmfStrictInt(f.mid(open + 1, close - open - 1), &ok);
        if (!ok)
            return;
        TMapParam* param = ParamByNumber(number);
        if (!param)
            return;
        // A formula that refers to itself, directly or through others, ends with an empty text
        // once the object's texts of this label update pass 100; every formula above it too.
        if (Object->EvalCount > 100)
            return;
        const QString text = Object->ParamText(param);
        // Tested again because ParamText may itself evaluate formulas and raise the count.
        if (Object->EvalCount > 100)
            return;
        // Starts at the letter before the bracket: in "=P[3]" open is 2 and close is 4, so four
        // characters from position 1 are replaced.
        const qsizetype from = std::max<qsizetype>(0, open - 1);
        f.replace(from, close - from + 1, text);
    }
    if (f.startsWith('='))
        f.remove(0, 1);
    Result = f;
}

void TVectorMap::FormatNumber(const QString& Value, const QString& Format, QString& Result)
{
    double v = 0;
    Result = DmfParseReal(Value, v) ? FormatFloatMask(Format.trimmed(), v) : Value;
}

QString TVectorMap::FormatNumber(const QString& Value, const QString& Format)
{
    QString result;
    FormatNumber(Value, Format, result);
    return result;
}
