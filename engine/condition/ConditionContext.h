// What a search condition is evaluated against: the columns of the current row, its map object and
// coordinate system, the bound variables, and the spatial and measure hooks. A layer implements it for
// its rows (the current row changes between evaluations); the hooks default to GeometryOps and Measure.
#pragma once

#include "engine/condition/ConditionValue.h"
#include "engine/geometry/GeometryData.h"

#include <QString>

namespace engine {

class CoordSys;

// The spatial operators of the language, "a <op> b".
enum class ConditionSpatialOp : unsigned char {
    Contains,       // a contains the centre of b
    ContainsEntire, // b lies entirely in a
    ContainsPart,   // a and b share a point
    Within,         // the centre of a lies in b
    EntirelyWithin, // a lies entirely in b
    PartlyWithin,   // a and b share a point
    Intersects,     // a and b share a point
};

class ConditionContext {
public:
    virtual ~ConditionContext();

    // Column number of a name in any case; -1 when the table has no such column. Asked once per name
    // when a condition is bound to the context, never per row.
    virtual int FieldIndex(const QString& name) const = 0;
    // The current row's value of a column: a number, a text, a date or a logical ("" when empty).
    virtual ConditionValue FieldValue(int index) const = 0;
    // The current row's object; nullptr when the row has none.
    virtual const GeometryData* CurrentObject() const = 0;
    // The system of the coordinates of the current object and of the variables' objects.
    virtual const CoordSys& ObjectCoordSys() const = 0;
    // A bound variable (a parameter of the caller: an object, a number or a text) by name in any case;
    // nullptr when none is bound. The value must stay valid while the condition is evaluated.
    virtual const ConditionValue* Variable(const QString& name) const = 0;

    // Hooks for the spatial operators and the measure functions. The operators that ask whether two
    // objects share a point are answered by the evaluator itself (as the default here answers them)
    // when one side is a bound variable's object: that object is prepared once for every row.
    virtual bool SpatialTest(ConditionSpatialOp op, const GeometryData& a, const GeometryData& b) const;
    virtual double Area(const GeometryData& g, int areaUnit) const;
    virtual double Perimeter(const GeometryData& g, int unit) const;
    virtual double Length(const GeometryData& g, int unit) const;
    virtual double Distance(double x1, double y1, double x2, double y2, int unit) const;
    // One region: the buffer of the object, `width` in `unit`, `resolution` segments per circle.
    virtual GeometryData Buffer(const GeometryData& g, int resolution, double width, int unit) const;
    // A point inside the object (the centre the language's "centroid" means).
    virtual Point Centre(const GeometryData& g) const;
};

} // namespace engine
