/*
 * Sorts the rows of a dataset's table into coloured classes and keeps the numbers that charts,
 * symbols and dots are scaled by. Setters read no rows: Update does, when a setting, the table or
 * its revision has changed. One pass over the rows fills numbers_ and maxValue_, then classes are
 * made or kept, and each row is matched to its class and counted. Bins and MaxValue call Update
 * themselves, while RowNumbers and BinOf only read what the last Update left.
 */
#include "engine/Theme.h"

#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/MapEngineError.h"
#include "engine/condition/ConditionEvaluator.h"
#include "engine/condition/ConditionExpression.h"
#include "engine/storage/LayerConditionContext.h"
#include "engine/storage/OpenTable.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine {

namespace {

qint32 rgb(int r, int g, int b)
{
    // Red sits in the lowest byte: rgb(220, 40, 40) is 220 + 40 * 256 + 40 * 65536 = 2631900.
    // Parts must stay within 0..255, as a larger one would carry into the next byte.
    return qint32(r + g * 256 + b * 65536);
}

// Blends each byte separately, since blending the packed numbers would let one channel spill into
// another. From (255, 255, 192) to (192, 0, 0) at t = 0.5 it gives (224, 128, 96), as lround takes
// halves away from zero.
qint32 lerpColor(qint32 a, qint32 b, double t)
{
    auto ch = [&](int shift) {
        const int x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
        return int(std::lround(x + (y - x) * t));
    };
    return rgb(ch(0), ch(8), ch(16));
}

const qint32 kFieldPalette[] = {rgb(220, 40, 40),  rgb(40, 160, 40), rgb(40, 80, 220),  rgb(240, 200, 0),
                                rgb(200, 40, 200), rgb(0, 180, 200), rgb(250, 130, 20), rgb(120, 60, 180)};

bool isNumericType(FieldType t)
{
    return t == FieldType::Numeric || t == FieldType::Integer || t == FieldType::SmallInt ||
           t == FieldType::Float;
}

// How one theme field gets its value from a row: a table column or an expression.
struct FieldReader {
    // -1 means the value comes from Expr and Eval; otherwise a 0-based index into Record::Values,
    // with Def describing that column.
    int Column = -1;
    FieldDef Def;
    std::unique_ptr<ConditionExpression> Expr;
    // Built from *Expr and declared after it, so it is destroyed first.
    std::unique_ptr<ConditionEvaluator> Eval;
};

} // namespace

// Reads no rows; dirty_ starts true, so the first Update does. The dataset is held by plain
// pointer and must outlive the theme.
Theme::Theme(engine::Dataset& owner, ThemeKind kind, const QStringList& fields, const QString& name,
             bool compute)
    : owner_(&owner), kind_(kind), fields_(fields), name_(name), compute_(compute)
{
    legend_.SetTitle(name);
    // The palette has eight colours, so a ninth field gets the first one again.
    for (int i = 0; i < fields.size(); ++i)
        fieldColors_ << kFieldPalette[i % std::size(kFieldPalette)];
}

void Theme::SetRangeCount(int n)
{
    if (n < 1 || n > 64)
        throw MapEngineError(QStringLiteral("Неверное число диапазонов: %1").arg(n));
    rangeCount_ = n;
    // Setting dirty_ alone would only recount the old classes of a theme with compute_ off;
    // clearing binsMade_ makes compute() build new ones.
    binsMade_ = false;
    dirty_ = true;
}

void Theme::SetRangeMethod(int m)
{
    if (m != 0 && m != 1)
        throw MapEngineError(QStringLiteral("Неверный способ разбиения: %1").arg(m));
    rangeMethod_ = m;
    binsMade_ = false;
    dirty_ = true;
}

void Theme::SetStartColor(qint32 c)
{
    startColor_ = c;
    // Each bin stores its colour, so a new end of the ramp needs the bins made anew.
    binsMade_ = false;
    dirty_ = true;
}

void Theme::SetEndColor(qint32 c)
{
    endColor_ = c;
    binsMade_ = false;
    dirty_ = true;
}

void Theme::SetMaxSymbolSize(int pt)
{
    if (pt < 1 || pt > 240)
        throw MapEngineError(QStringLiteral("Неверный размер символа: %1").arg(pt));
    // Plays no part in reading or classing rows, so nothing is marked stale.
    maxSymbolSize_ = pt;
}

void Theme::SetChartSize(int px)
{
    if (px < 4 || px > 400)
        throw MapEngineError(QStringLiteral("Неверный размер диаграммы: %1").arg(px));
    chartSize_ = px;
}

qint32 Theme::FieldColor(int n) const
{
    if (n < 1 || n > fieldColors_.size())
        throw MapEngineError(QStringLiteral("Неверный номер поля: %1").arg(n));
    return fieldColors_[n - 1];
}

void Theme::SetFieldColor(int n, qint32 c)
{
    if (n < 1 || n > fieldColors_.size())
        throw MapEngineError(QStringLiteral("Неверный номер поля: %1").arg(n));
    fieldColors_[n - 1] = c;
}

void Theme::SetDotSize(int px)
{
    if (px < 1 || px > 20)
        throw MapEngineError(QStringLiteral("Неверный размер точки: %1").arg(px));
    dotSize_ = px;
}

// A positive setting is returned without touching the rows. Otherwise MaxValue may read them, and
// may throw: a largest value of 5000 gives 50 per dot. With no values, or only zeros, 1.0 keeps
// the result above zero.
double Theme::EffectiveValuePerDot()
{
    if (valuePerDot_ > 0)
        return valuePerDot_;
    const double m = MaxValue();
    return m > 0 ? m / 100.0 : 1.0;
}

// The reference is to the member list, whose contents a later Update may replace.
const QList<Theme::Bin>& Theme::Bins()
{
    Update();
    return bins_;
}

double Theme::MaxValue()
{
    Update();
    return maxValue_;
}

// On false, out is left untouched. Individual values themes get false for every key, because
// compute() collects only texts for them.
bool Theme::RowNumbers(int key, QList<double>& out) const
{
    auto it = numbers_.constFind(key);
    if (it == numbers_.constEnd())
        return false;
    out = *it;
    return true;
}

void Theme::Update()
{
    std::shared_ptr<Layer> l = owner_->LayerPtr();
    if (!l)
        throw MapEngineError(QStringLiteral("Слой набора данных «%1» удалён").arg(owner_->Name()));
    const OpenTable* t = l->Table().get();
    // table_ is only compared, never dereferenced. Without a table the test fails, so compute()
    // runs on every call.
    if (!dirty_ && t == table_ && t && t->Revision == revision_)
        return;
    compute();
    // Recorded only after compute() returns: if it throws, the data still counts as stale and the
    // next call tries again.
    table_ = t;
    revision_ = t ? t->Revision : 0;
    dirty_ = false;
}

void Theme::compute()
{
    numbers_.clear();
    binOfRow_.clear();
    maxValue_ = 0;
    std::shared_ptr<Layer> l = owner_->LayerPtr();
    if (!l || !l->Table()) {
        // Losing the table does not cost a theme with compute_ off the classes it has already
        // made.
        if (compute_ || !binsMade_)
            bins_.clear();
        return;
    }
    const QList<FieldDef> columns = l->Columns();
    const engine::Fields fs = owner_->Fields();
    LayerConditionContext ctx(columns, l->CoordSys(), nullptr);
    std::vector<FieldReader> readers(fields_.size());
    for (int i = 0; i < fields_.size(); ++i) {
        FieldReader& rd = readers[i];
        const int idx = fs.IndexOf(fields_[i]);
        // Field numbers start at 1 and 0 means not found, so field 3 reads column 2. Computed
        // fields and names that are not fields go through an expression instead.
        if (idx > 0 && !fs.Item(idx).IsComputed() && idx - 1 < columns.size()) {
            rd.Column = idx - 1;
            rd.Def = columns[idx - 1];
        } else {
            const QString text = idx > 0 ? fs.Item(idx).Expression() : fields_[i];
            rd.Expr = std::make_unique<ConditionExpression>(ConditionExpression::Parse(text));
            rd.Eval = std::make_unique<ConditionEvaluator>(*rd.Expr, ctx);
        }
    }
    const bool byText = kind_ == ThemeKind::IndividualValues;
    QHash<int, QString> texts;
    QList<double> firstValues;
    l->Table()->Storage->ForEachRow([&](int key, const Record& r) {
        // The evaluators share ctx, so the row must be set before any of them runs.
        ctx.SetRow(&r);
        QList<double> nums;
        // One missing or unusable value drops the whole row, because nums is stored only after the
        // loop. Individual values finish at the first field.
        for (FieldReader& rd : readers) {
            std::optional<ConditionValue> v;
            if (rd.Column >= 0) {
                const QVariant raw = rd.Column < r.Values.size() ? r.Values[rd.Column] : QVariant();
                if (!raw.isValid() || raw.isNull())
                    return true; // a null value: the row takes no part
                if (byText) {
                    const QString s = Field::ToText(raw, rd.Def).trimmed();
                    if (s.isEmpty())
                        return true;
                    texts.insert(key, s);
                    return true;
                }
                // Tested after byText, so individual values of a numeric column are classed by
                // their formatted text, not by the number.
                if (isNumericType(rd.Def.Type)) {
                    nums << raw.toDouble();
                    continue;
                }
                v = LayerConditionContext::FromVariant(raw);
            } else {
                try {
                    v = rd.Eval->Evaluate();
                } catch (const MapEngineError&) {
                    return true; // a row the expression cannot take has no value
                }
            }
            if (byText) {
                const QString s = v->ToText().trimmed();
                if (!s.isEmpty())
                    texts.insert(key, s);
                return true;
            }
            try {
                nums << v->ToNumber();
            } catch (const MapEngineError&) {
                return true;
            }
        }
        for (double d : nums) {
            // A NaN would break the ordering that std::sort needs in makeRanges, and an infinity
            // would spoil equal widths.
            if (!std::isfinite(d))
                return true;
            maxValue_ = std::max(maxValue_, std::abs(d));
        }
        numbers_.insert(key, nums);
        // Classes go by the first field. first() needs at least one field, which Themes::Add
        // ensures.
        firstValues << nums.first();
        return true;
    });
    if (kind_ == ThemeKind::Ranges) {
        if (compute_ || !binsMade_)
            makeRanges(firstValues);
    } else if (kind_ == ThemeKind::IndividualValues) {
        if (compute_ || !binsMade_)
            makeValues(texts);
    } else {
        // Charts, symbols and dots have no classes; they use numbers_ and maxValue_, and BinOf
        // gives -1.
        return;
    }
    binsMade_ = true;
    assignBins(texts);
}

// Takes a copy because it sorts it. Neighbouring classes share an edge: with method 0 and five
// classes, the values 1..10 give edges 1, 3, 5, 7, 9, 10 and two values in each class.
void Theme::makeRanges(QList<double> values)
{
    bins_.clear();
    if (values.isEmpty())
        return;
    std::sort(values.begin(), values.end());
    const int n = rangeCount_;
    const qsizetype count = values.size();
    QList<double> edges;
    edges << values.first();
    for (int i = 1; i < n; ++i) {
        double e;
        if (rangeMethod_ == 0) {
            const qsizetype at = qsizetype(std::floor(double(i) * double(count) / n));
            e = values[std::min(at, count - 1)];
        } else {
            e = values.first() + (values.last() - values.first()) * i / n;
        }
        // Repeated values can put several breaks on one number; skipping them avoids empty
        // classes, so there may be fewer than rangeCount_. If all values are 7, the result is one
        // class from 7 to 7.
        if (e > edges.last())
            edges << e;
    }
    // The top edge; when a break fell on the largest value, that value gets a class of its own.
    edges << values.last();
    const int classes = std::max<int>(1, int(edges.size()) - 1);
    for (int i = 0; i < classes; ++i) {
        Bin b;
        b.Low = edges[i];
        b.High = i + 1 < edges.size() ? edges[i + 1] : edges[i];
        // Five classes take t = 0, 0.25, 0.5, 0.75 and 1. A single class gets the start colour,
        // which avoids dividing by zero.
        b.Color = lerpColor(startColor_, endColor_, classes == 1 ? 0.0 : double(i) / (classes - 1));
        bins_ << b;
    }
}

void Theme::makeValues(const QHash<int, QString>& texts)
{
    bins_.clear();
    QStringList distinct;
    QHash<QString, bool> seen;
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
        if (!seen.contains(it->toCaseFolded())) {
            seen.insert(it->toCaseFolded(), true);
            distinct << *it;
        }
    // One text that is not a number switches the whole list to text order: 9 comes before 10 among
    // numbers, but "10" before "9" as text.
    bool allNumbers = true;
    for (const QString& s : distinct) {
        double d;
        if (!ConditionValue::ParseNumber(s, d)) {
            allNumbers = false;
            break;
        }
    }
    std::sort(distinct.begin(), distinct.end(), [&](const QString& a, const QString& b) {
        if (allNumbers) {
            double x = 0, y = 0;
            ConditionValue::ParseNumber(a, x);
            ConditionValue::ParseNumber(b, y);
            return x < y;
        }
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    // Colour follows the position in the sorted list, so a new value shifts the colours of those
    // after it when classes are remade.
    for (int i = 0; i < distinct.size(); ++i) {
        Bin b;
        b.Value = distinct[i];
        // Hues a golden angle apart: neighbours in the list never look alike.
        const QColor c = QColor::fromHsvF(std::fmod(i * 0.381966, 1.0), 0.55, 0.95);
        b.Color = rgb(c.red(), c.green(), c.blue());
        bins_ << b;
    }
}

void Theme::assignBins(const QHash<int, QString>& texts)
{
    // Kept classes still hold the counts of the previous pass.
    for (Bin& b : bins_)
        b.Count = 0;
    if (kind_ == ThemeKind::IndividualValues) {
        QHash<QString, int> index;
        for (int i = 0; i < bins_.size(); ++i)
            index.insert(bins_[i].Value.toCaseFolded(), i);
        for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
            // Folded as in makeValues, so spellings differing in case share a class. A text
            // outside kept classes gets -1 and no entry in binOfRow_.
            const int b = index.value(it->toCaseFolded(), -1);
            if (b >= 0) {
                binOfRow_.insert(it.key(), b);
                ++bins_[b].Count;
            }
        }
        return;
    }
    for (auto it = numbers_.constBegin(); it != numbers_.constEnd(); ++it) {
        const double v = it->first();
        int found = -1;
        for (int i = 0; i < bins_.size(); ++i) {
            const Bin& b = bins_[i];
            const bool last = i + 1 == bins_.size();
            // A value on a shared edge belongs to the upper class: with edges 1, 3, 5 the value 3
            // goes to the second, while 5 stays in the last.
            if (v >= b.Low && (v < b.High || (last && v <= b.High))) {
                found = i;
                break;
            }
        }
        if (found >= 0) {
            binOfRow_.insert(it.key(), found);
            ++bins_[found].Count;
        }
    }
}

} // namespace engine
