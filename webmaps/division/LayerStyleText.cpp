/*
 * Turns a layer's display and label settings into one line of text and puts such a line back onto
 * a layer. Writing goes from a layer through LayerStyleValuesOf to LayerStyleText; reading goes
 * through splitText into two item lists, which ApplyLayerStyle passes item by item to the layer's
 * setters. Items are known by position only, so the order of the writer's lists must match the
 * indexes used by the reader. The style items also depend on the global CurrentStyle at the moment
 * of reading.
 */
#include "webmaps/division/LayerStyleText.h"

#include "core/settings/MapGlobal.h"
#include "core/settings/StyleText.h"
#include "engine/Dataset.h"
#include "engine/Fields.h"
#include "engine/Layer.h"

#include <QStringList>
#include <exception>

namespace {

// The items of a style text: the layer part's and the label part's.
struct Items {
    QStringList Layer;
    QStringList Label;
};

// The first "?" parts layer items from label items: "1*0?x*1?" gives Layer {"1", "0"} and Label
// {"x", "1"}. Without any "?" the whole text is the layer part and Label stays empty, so the label
// items all count as missing.
Items splitText(const QString& Text)
{
    const qsizetype mark = Text.indexOf(QLatin1Char('?'));
    QString layer = mark < 0 ? Text : Text.left(mark);
    QString label = mark < 0 ? QString() : Text.mid(mark + 1);
    // The label part ends with its own "?".
    const qsizetype end = label.indexOf(QLatin1Char('?'));
    if (end >= 0)
        label.truncate(end);
    Items items;
    // Splitting an empty string gives one empty item, not none. A text starting with "?" therefore
    // has a layer item 0 that is present but empty, while an empty label part yields no items.
    if (!layer.isEmpty() || mark >= 0)
        items.Layer = layer.split(QLatin1Char('*'));
    if (!label.isEmpty())
        items.Label = label.split(QLatin1Char('*'));
    return items;
}

// Default stands only for an item beyond the end of the list. A present item, even an empty one,
// is false unless it is exactly "1".
bool boolItem(const QStringList& Items, int I, bool Default)
{
    if (I >= Items.size())
        return Default;
    return Items[I] == QLatin1String("1");
}

int intItem(const QStringList& Items, int I, int Default)
{
    int value = Default;
    // The size test comes first because Items[I] must not be reached past the end. On a failed
    // conversion Default is returned explicitly, whatever the attempt left in value.
    if (I >= Items.size() || !TryTextToInt(Items[I], value))
        return Default;
    return value;
}

double realItem(const QStringList& Items, int I, double Default)
{
    double value = Default;
    if (I >= Items.size() || !TryTextToFloat(Items[I], value))
        return Default;
    return value;
}

// Item I applied to a copy of CurrentStyle (the copy itself when the item is missing).
engine::Style styleItem(const QStringList& Items, int I)
{
    engine::Style style = CurrentStyle;
    if (I < Items.size())
        TextToStyle(Items[I], &CurrentStyle, style);
    return style;
}

QString flag(bool V)
{
    return V ? QStringLiteral("1") : QStringLiteral("0");
}

// Both reasons for an empty item meet here: no styles at all, or a style that StyleToText cannot
// write. In the second case anything already put into text is dropped.
QString styleText(const TLayerStyleValues& Values, const engine::Style& Style)
{
    QString text;
    if (!Values.HasStyles || !StyleToText(Style, StylePartAll, text))
        return QString();
    return text;
}

// Up to 15 significant digits without padding zeros: 0.5 becomes "0.5" and 0 becomes "0".
// QString::number ignores the locale, so the decimal sign is a point.
QString realText(double V)
{
    return QString::number(V, 'g', 15);
}

// The dataset's own spelling of Name (any case); empty when it has no such field.
QString datasetField(const engine::Dataset& Dataset, const QString& Name)
{
    const engine::Fields fields = Dataset.Fields();
    // Fields are numbered from 1 up to and including Count(). The first name that matches wins.
    for (int i = 1; i <= fields.Count(); ++i)
        if (fields.Item(i).Name().compare(Name, Qt::CaseInsensitive) == 0)
            return fields.Item(i).Name();
    return QString();
}

} // namespace

TLayerStyleValues LayerStyleValuesOf(const engine::Layer& Layer)
{
    TLayerStyleValues v;
    v.Visible = Layer.Visible();
    v.Selectable = Layer.Selectable();
    v.AutoLabel = Layer.AutoLabel();
    v.ZoomUse = Layer.ZoomLayer();
    v.ZoomMin = Layer.ZoomMin();
    v.ZoomMax = Layer.ZoomMax();
    v.OverrideStyle = Layer.OverrideStyle();
    v.Style = Layer.Style();
    v.Labels = Layer.LabelProperties();
    // Taken from the copy made just above, so LabelField and Labels agree. HasStyles keeps its
    // default of true.
    v.LabelField = v.Labels.DataField();
    return v;
}

QString LayerStyleText(const TLayerStyleValues& Values)
{
    const engine::LabelProperties& l = Values.Labels;
    // The place in this list is the item's index in ApplyLayerStyle: Visible is 0, the style 7.
    // Default values with HasStyles false give "1*1*0*0*0*0*0*" and then "?", the eighth item
    // being empty.
    const QStringList layer = {flag(Values.Visible),       flag(Values.Selectable),
                               flag(Values.AutoLabel),     flag(Values.ZoomUse),
                               realText(Values.ZoomMin),   realText(Values.ZoomMax),
                               flag(Values.OverrideStyle), styleText(Values, Values.Style)};
    // The label zooms have four fixed decimals, unlike the layer zooms above: 12.5 becomes
    // "12.5000", and digits beyond the fourth are rounded away.
    const QStringList label = {styleText(Values, l.Style()),
                               flag(l.Visible()),
                               QString::number(l.LabelZoomMin(), 'f', 4),
                               QString::number(l.LabelZoomMax(), 'f', 4),
                               flag(l.LabelZoom()),
                               QString::number(l.LineType()),
                               QString::number(l.Offset()),
                               flag(l.Parallel()),
                               flag(l.Duplicate()),
                               flag(l.Overlap()),
                               QString::number(l.LabelMax()),
                               QString::number(l.Position()),
                               flag(l.LabelPartialObjects()),
                               Values.LabelField};
    return layer.join(QLatin1Char('*')) + QLatin1Char('?') + label.join(QLatin1Char('*')) + QLatin1Char('?');
}

QString LayerStyleLabelField(const QString& StyleText)
{
    // The field is the fourteenth label item; value() gives an empty string when the list is
    // shorter. The name comes as the text spells it, without a look at any dataset.
    return splitText(StyleText).Label.value(13);
}

void ApplyLayerStyle(const QString& StyleText, engine::Layer& Layer, const engine::Dataset* Dataset)
{
    // An empty text leaves the layer as it is, whereas a short one resets each missing item to its
    // default.
    if (StyleText.isEmpty())
        return;
    const Items items = splitText(StyleText);
    const QStringList& a = items.Layer;
    const QStringList& b = items.Label;
    // The order of the setters decides what survives a refusal. If SetOffset throws, the line type
    // and everything before it are already set, while the label field further down is neither
    // cleared nor replaced.
    try {
        Layer.SetVisible(boolItem(a, 0, true));
        Layer.SetSelectable(boolItem(a, 1, true));
        Layer.SetAutoLabel(boolItem(a, 2, false));
        Layer.SetZoomLayer(boolItem(a, 3, false));
        Layer.SetZoomMin(realItem(a, 4, 0));
        Layer.SetZoomMax(realItem(a, 5, 0));
        Layer.SetOverrideStyle(boolItem(a, 6, false));
        Layer.SetStyle(styleItem(a, 7));

        // A reference into the layer, so the setters below act on the layer at once and no copy
        // has to be written back.
        engine::LabelProperties& labels = Layer.LabelProperties();
        labels.SetStyle(styleItem(b, 0));
        labels.SetVisible(boolItem(b, 1, true));
        labels.SetLabelZoomMin(realItem(b, 2, 0));
        labels.SetLabelZoomMax(realItem(b, 3, 0));
        labels.SetLabelZoom(boolItem(b, 4, false));
        labels.SetLineType(intItem(b, 5, 0));
        labels.SetOffset(intItem(b, 6, 2));
        labels.SetParallel(boolItem(b, 7, true));
        labels.SetDuplicate(boolItem(b, 8, false));
        labels.SetOverlap(boolItem(b, 9, true));
        labels.SetLabelMax(intItem(b, 10, 100));
        labels.SetPosition(intItem(b, 11, 0));
        labels.SetLabelPartialObjects(boolItem(b, 12, true));

        // Dataset and field are cleared first, so a name that is missing or unknown to the dataset
        // leaves no label field instead of the earlier one. With "name" in the text and "NAME" in
        // the dataset, "NAME" is set.
        labels.SetDataset(QString());
        labels.SetDataField(QString());
        const QString field = b.value(13);
        if (Dataset && !field.isEmpty()) {
            const QString spelled = datasetField(*Dataset, field);
            if (!spelled.isEmpty()) {
                labels.SetDataset(Dataset->Name());
                labels.SetDataField(spelled);
            }
        }
    } catch (const std::exception&) {
        // The reading ends at the first value the layer refuses; what was applied stays.
    }
}
