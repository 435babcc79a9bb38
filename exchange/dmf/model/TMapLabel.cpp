/*
 * Turns a label's stored text into the text drawn at its placements. Without a computed parameter
 * that is Text itself; a list picks an item out of the parameter's Format, and built-in values and
 * formulas come from the owning object's ParamText. Some built-in values are read from the
 * object's bounds, so the object's Update has to run before the label's. The label also sits in
 * its parameter's list, which SetParam and the destructor keep in step.
 */
#include "exchange/dmf/model/TMapLabel.h"

#include "core/base/Strings.h"
#include "exchange/dmf/model/DmfLists.h"
#include "exchange/dmf/model/DmfText.h"
#include "exchange/dmf/model/TMapObject.h"
#include "exchange/dmf/model/TMapParam.h"
#include "exchange/dmf/model/TVectorMap.h"

#include <cmath>

namespace {

// The direction of the object's first segment as " DDD°MM'SS\"": from +X toward +Y, seconds
// rounded and not carried into the minutes.
QString firstSegmentDirection(const TMapObject& Object)
{
    double angle = 0;
    if (!Object.Contours.empty()) {
        const TPolyInfo& c = Object.Contours.front();
        if (c.Last > c.First) {
            const T3DPoint& a = Object.Points[std::size_t(c.First)];
            const T3DPoint& b = Object.Points[std::size_t(c.First + 1)];
            const double dx = b.X.ToDouble() - a.X.ToDouble();
            const double dy = b.Y.ToDouble() - a.Y.ToDouble();
            // atan2 takes dx first and so measures from +Y; subtracting from 90 makes it an angle
            // from +X. A segment with dx 0 and dy -1 gives 90 - 180 = -90, which the next step
            // turns into 270.
            angle = 90.0 - std::atan2(dx, dy) * 180.0 / M_PI;
            if (angle < 0)
                angle += 360.0;
        }
    }
    if (!std::isfinite(angle))
        angle = 0;
    // For 30.51 degrees d is 30, m is 1830.6 - 1800 cut to 30, and s is 109836 - 60 * 1830 = 36.
    const double d = std::trunc(angle);
    const double m = std::trunc(60 * angle - 60 * d);
    const double s = std::nearbyint(3600 * angle - 60 * std::trunc(60 * angle));
    return QStringLiteral(" ") + FormatFloatMask(QStringLiteral("000"), d) + QStringLiteral("°") +
           FormatFloatMask(QStringLiteral("00"), m) + QStringLiteral("'") +
           FormatFloatMask(QStringLiteral("00"), s) + QStringLiteral("\"");
}

} // namespace

TMapLabel::~TMapLabel()
{
    if (Param_)
        DmfUnlist(Param_->Labels_, this);
}

void TMapLabel::Assign(const TMapCommon& Source)
{
    if (const auto* l = dynamic_cast<const TMapLabel*>(&Source)) {
        SetParam(l->Param_);
        Text = l->Text;
        DisplayText = l->DisplayText;
        Placements = l->Placements;
        for (TLabelInfo& p : Placements)
            p.Outline.clear();
        S = l->S;
        P = l->P;
        Visible = l->Visible;
    }
    TMapCommon::Assign(Source);
}

int TMapLabel::GetIndex() const
{
    if (!Owner)
        return -1;
    return DmfIndexOf(
        Owner->LabelCount(), [this](int i) { return Owner->Labels(i); }, this);
}

void TMapLabel::Changed()
{
    if (Owner)
        Owner->Changed();
}

void TMapLabel::SetParam(TMapParam* Param)
{
    if (Param == Param_)
        return;
    if (Param_)
        DmfUnlist(Param_->Labels_, this);
    Param_ = Param;
    // Owner must be set before this point, or the label refers to the parameter without being in
    // its list.
    if (Param_ && Owner && Owner->Map && Param_->Map == Owner->Map)
        Param_->Labels_.push_back(this);
}

bool TMapLabel::IsComputed() const
{
    return Param_ && (Param_->BuiltIn != 0 || Param_->ValueKind == 7 || Param_->Name.startsWith('='));
}

void TMapLabel::Update()
{
    // Outline and Rect are dropped first, so they are gone even when the new text cannot be
    // computed.
    for (TLabelInfo& p : Placements) {
        p.Outline.clear();
        p.Rect = TVectorRect();
    }
    if (!IsComputed()) {
        DisplayText = Text;
        setPlacementTexts(Text);
        return;
    }
    if (!Owner || !Owner->Map)
        return;
    try {
        updateComputed();
    } catch (...) {
        // A computed text that fails leaves the texts as they were.
    }
}

void TMapLabel::updateComputed()
{
    Owner->EvalCount = 0;
    if (Param_->ValueKind == 7) {
        bool ok = false;
        const int k = DmfStrictInt(Text, &ok);
        if (!ok || Param_->Format.isEmpty())
            return;
        QString list = Param_->Format;
        // The closing bar adds an empty last item, so the size test below admits just the real
        // ones: "a|b|c" splits into four items, 2 picks "b" and 4 gives an empty text.
        if (!list.endsWith('|'))
            list += QChar('|');
        const QStringList items = list.split(QChar('|'));
        const QString item = k >= 1 && k < items.size() ? items[k - 1] : QString();
        DisplayText = item;
        setPlacementTexts(item);
        return;
    }
    DisplayText = Owner->ParamText(Param_);
    if (Param_->BuiltIn == 1 || Param_->BuiltIn == 2) {
        if (DisplayText.isEmpty())
            return;
        QString rest = DisplayText;
        // Each placement takes one item and the last takes all that is left: "5|8|3" over two
        // placements gives "5" and "8|3". Placements beyond the items get an empty text.
        for (std::size_t i = 0; i < Placements.size(); ++i) {
            const qsizetype bar = rest.indexOf(QChar('|'));
            if (bar < 0 || i + 1 == Placements.size()) {
                Placements[i].Text = rest;
                rest.clear();
            } else {
                Placements[i].Text = rest.left(bar);
                rest = rest.mid(bar + 1);
            }
        }
        return;
    }
    if (Param_->Format.isEmpty())
        DisplayText = TVectorMap::FormatNumber(DisplayText, QString());
    // Appended after the formatting, so that only the length passes through FormatNumber.
    if (Param_->BuiltIn == 10)
        DisplayText += firstSegmentDirection(*Owner);
    setPlacementTexts(DisplayText);
}

void TMapLabel::setPlacementTexts(const QString& Value)
{
    for (TLabelInfo& p : Placements)
        p.Text = Value;
}
