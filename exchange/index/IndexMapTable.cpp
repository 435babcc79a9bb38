/*
 * Builds the column lists for the two tables. The three code columns take their names from shared
 * constants and have equal widths in both lists, so a changed width must be changed in both.
 */
#include "exchange/index/IndexMapTable.h"

engine::Fields IndexMapFields()
{
    engine::Fields f;
    f.AddStringField(QStringLiteral("код"), 20);
    f.AddStringField(IndexKoatuuField, 10);
    f.AddStringField(IndexZoneField, 2);
    f.AddStringField(IndexQuarterField, 3);
    f.AddStringField(QStringLiteral("район"), 50);
    f.AddStringField(QStringLiteral("совет"), 50);
    f.AddStringField(QStringLiteral("нас_пункт"), 50);
    return f;
}

engine::Fields IndexAnalysisFields()
{
    engine::Fields f;
    f.AddStringField(IndexKoatuuField, 10);
    f.AddStringField(IndexZoneField, 2);
    f.AddStringField(IndexQuarterField, 3);
    return f;
}
