// Search condition parser and evaluator: any text either parses or throws MapEngineError (never a
// crash, hang or stack overflow); a parsed condition evaluates against a small table or throws
// MapEngineError; a text written with QuoteText reads back as the same value.
#include "engine/MapEngineError.h"
#include "engine/condition/ConditionEvaluator.h"
#include "engine/condition/ConditionExpression.h"
#include "engine/coords/CoordSys.h"
#include "engine/coords/Units.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Runs each input through the condition parser and evaluator against an in-memory context of two
// rows and two variables. The context's row index picks the fields and object that the evaluator
// sees, and the entry point moves it between evaluations. The same text is then quoted, parsed and
// evaluated again to check the round trip.
engine::GeometryData square(double x1, double y1, double x2, double y2)
{
    engine::GeometryData g;
    g.Type = engine::FeatureType::Region;
    // The first corner is repeated at the end, so the ring is closed: five points for four
    // corners.
    g.Parts.append(engine::PointList{{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}});
    return g;
}

class FuzzContext : public engine::ConditionContext {
public:
    FuzzContext()
    {
        // obj_id is a number in row 0 but the string "13" in row 1, so one condition meets both
        // types.
        rows_[0][0] = engine::ConditionValue::FromNumber(12);
        rows_[0][1] = engine::ConditionValue::FromString("nam");
        rows_[1][0] = engine::ConditionValue::FromString("13");
        rows_[1][1] = engine::ConditionValue::FromString("");
        objects_[0] = square(0, 0, 10, 10);
        line_.Type = engine::FeatureType::Polyline;
        // The line doubles back on itself and repeats (5, 5), giving a zero-length segment and
        // overlapping ones.
        line_.Parts.append(engine::PointList{{0, 0}, {5, 5}, {5, 5}, {0, 0}});
        objects_[1] = line_;
        // Overlaps the row 0 square between 5 and 10 on both axes.
        variable_ = engine::ConditionValue::FromObject(square(5, 5, 20, 20));
        number_ = engine::ConditionValue::FromNumber(3);
    }
    // Indexes rows_ and objects_ unchecked, so it must be 0 or 1 during any evaluation.
    int row = 0;

    int FieldIndex(const QString& name) const override
    {
        if (name.compare(u"obj_id", Qt::CaseInsensitive) == 0)
            return 0;
        if (name.compare(u"parent_rel", Qt::CaseInsensitive) == 0)
            return 1;
        return -1;
    }
    engine::ConditionValue FieldValue(int index) const override { return rows_[row][index]; }
    const engine::GeometryData* CurrentObject() const override { return &objects_[row]; }
    const engine::CoordSys& ObjectCoordSys() const override { return cs_; }
    const engine::ConditionValue* Variable(const QString& name) const override
    {
        if (name.compare(u"objRegion", Qt::CaseInsensitive) == 0)
            return &variable_;
        if (name.compare(u"pid", Qt::CaseInsensitive) == 0)
            return &number_;
        return nullptr;
    }

private:
    engine::ConditionValue rows_[2][2];
    engine::GeometryData objects_[2];
    engine::GeometryData line_;
    engine::ConditionValue variable_, number_;
    engine::CoordSys cs_ =
        engine::CoordSys::NonEarth(engine::unit::Meter, engine::Rectangle(-1e6, -1e6, 1e6, 1e6));
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    FuzzContext ctx;
    try {
        const engine::ConditionExpression e = engine::ConditionExpression::Parse(text);
        engine::ConditionEvaluator eval(e, ctx);
        (void)eval.IndexTerms();
        engine::Rectangle window;
        (void)eval.ObjectWindow(window);
        for (ctx.row = 0; ctx.row < 2; ++ctx.row) {
            // Caught per row, so an error in row 0 still lets row 1 be evaluated.
            try {
                (void)eval.Evaluate();
            } catch (const engine::MapEngineError&) {
            }
        }
    } catch (const engine::MapEngineError&) {
    }
    // A finished loop leaves row at 2, past the end of both arrays.
    ctx.row = 0;
    // Outside the try block: an exception here ends the run as a failure, since quoted text must
    // always parse.
    const engine::ConditionValue quoted =
        engine::ConditionExpression::Parse(engine::ConditionExpression::QuoteText(text)).Evaluate(ctx);
    if (!quoted.IsString() || quoted.String() != text)
        std::abort();
    return 0;
}
