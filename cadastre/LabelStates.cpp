/*
 * Reads saved label placements from text and puts them on a label object in memory.
 * ParseLabelStates splits the text and ParseLabelState turns each item into numbers, with 0
 * standing for a value to leave alone. ApplyLabelState then changes point, font size and angle
 * independently of each other and reports whether the caller has something to store.
 */
#include "cadastre/LabelStates.h"

#include "core/geometry/CoordRounding.h"
#include "core/base/Strings.h"
#include "core/settings/StyleText.h"
#include "engine/Feature.h"
#include "engine/Map.h"
#include "engine/Style.h"

#include <limits>

namespace {

QString field(const QString& Item, int Index)
{
    return ExtractField(Item, QStringLiteral("*"), QString(), Index, false).trimmed();
}

int inRange(int Value, int Low, int High)
{
    // Out of range means 0, not the nearest limit: a size of 1000 becomes 0, not 999.
    return Value >= Low && Value <= High ? Value : 0;
}

} // namespace

TLabelState ParseLabelState(const QString& Item)
{
    TLabelState state;
    state.X = FloatFromText(field(Item, 1));
    state.Y = FloatFromText(field(Item, 2));
    state.Size = inRange(IntFromText(field(Item, 3)), 1, 999);
    state.Angle = inRange(IntFromText(field(Item, 4)), std::numeric_limits<qint16>::min(),
                          std::numeric_limits<qint16>::max());
    return state;
}

QList<TLabelState> ParseLabelStates(const QString& State)
{
    TDinArray items;
    int count = 0;
    SplitToDinArray(State, QStringLiteral("/"), items, count);
    QList<TLabelState> states;
    states.reserve(count);
    for (const QString& item : std::as_const(items))
        states << ParseLabelState(item);
    return states;
}

bool ApplyLabelState(engine::Feature& Label, engine::Map& Map, const TLabelState& State, bool WithAngle)
{
    bool changed = false;
    if (State.MovesPoint()) {
        NumericCoordSysScope numeric(Map);
        SetFeaturePoint(Label, Map, engine::Point(State.X, State.Y));
        changed = true;
    }
    if (State.Size != 0) {
        engine::Style style = Label.Style();
        // The old size is taken before the font changes, for the height ratio below: height 10
        // going from size 8 to 12 becomes 10 * 12 / 8 = 15.
        const int before = style.TextFontSize();
        QFont font = style.TextFont();
        SetOleFontSize(font, State.Size);
        style.SetTextFont(font);
        Label.SetStyle(style);
        // A text is drawn at its map height: it grows and shrinks with the font.
        if (Label.Type() == engine::FeatureType::Text && before > 0 && Label.TextHeight() > 0)
            Label.SetTextHeight(Label.TextHeight() * State.Size / before);
        changed = true;
    }
    if (WithAngle && State.Angle != 0) {
        // The style is fetched again so that a size set just above is kept.
        engine::Style style = Label.Style();
        style.SetTextRotation(State.Angle);
        Label.SetStyle(style);
        changed = true;
    }
    return changed;
}
