// Field definitions and values between GDAL features and the engine's rows: OGR field types to
// the program's field types 0-6 (MapInfo tables and database servers) and values both ways
// (database servers).
#pragma once

#include "engine/storage/TableStorage.h"

#include <QVariant>

class OGRFeature;
class OGRFieldDefn;

namespace engine {

class OgrFields {
public:
    // Integer 3 (SmallInt 4 and Logical 6 by OGR's subtype), 64-bit integers Numeric of 20
    // digits, reals Numeric when they have a width else Float, dates Date; text and everything
    // else (times, date-times, lists) String.
    static FieldDef DefOf(const OGRFieldDefn& field, bool utf8);
    // The value of field `index` as the engine keeps it (invalid QVariant for null); strings from
    // UTF-8 or, when the driver does not give UTF-8, from Windows-1251.
    static QVariant ValueOf(const OGRFeature& feature, int index, const FieldDef& def, bool utf8);
    // Sets field `index` from a value already of def's type (Field::Convert); null leaves the
    // field null. Throws MapEngineError for a fraction into an integer column.
    static void SetValue(OGRFeature& feature, int index, const QVariant& value, const FieldDef& def,
                         bool utf8);
};

} // namespace engine
