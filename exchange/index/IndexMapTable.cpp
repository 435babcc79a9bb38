#include "exchange/index/IndexMapTable.h"

const QString IndexKoatuuField = QStringLiteral("код_коатуу");
const QString IndexZoneField = QStringLiteral("код_зоны");
const QString IndexQuarterField = QStringLiteral("код_квартала");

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
