// Shared pieces of the DMF library tests: the program folder of a test, a DMF file with the layers the
// catalogue links, and what GDAL reads of a table.
#pragma once

#include "common/TestSupport.h"
#include "core/base/GlobalVar.h"
#include "engine/support/Cp1251.h"
#include "exchange/dmf/DmfFixtureGenerator.h"

#include <QString>
#include <QStringList>
#include <gdal.h>
#include <ogrsf_frmts.h>

namespace dmflibtest {

// A layer record of the fixture generator: Name in the code page, the DMF kind, the parameter bits.
inline dmffixture::Record Layer(const QString& Name, std::int32_t Id, int Kind, const char* ParamBits = "")
{
    dmffixture::Record r;
    r.Name = engine::Cp1251Encode(Name);
    r.Id = Id;
    r.Byte7 = std::uint8_t(Kind);
    r.ParamBits = dmffixture::HexBytes(ParamBits);
    return r;
}

inline dmffixture::Record Param(const QString& Name, std::int32_t Id)
{
    dmffixture::Record r;
    r.Name = engine::Cp1251Encode(Name);
    r.Id = Id;
    r.Byte7 = 5;
    return r;
}

// The DMF the link tests read (layer list indexes in brackets): the five default layers [0-4], then
//   [5] "Баки та цистерни, газгольдери" (id 77, kind 1) with the parameters "Висота знаку" and "",
//   [6] "АКВЕДУКИ" (kind 2, no parameters), [7] "Рельєф штрихи" (kind 3), [8] "Знаки" (kind 4) with
//   "Висота знаку", [9] "Тексти" (kind 12).
inline QByteArray LinkedDmf()
{
    dmffixture::FileSpec f;
    f.Layers.push_back(Layer(QStringLiteral("Баки та цистерни, газгольдери"), 77, 1, "00 18"));
    f.Layers.push_back(Layer(QStringLiteral("АКВЕДУКИ"), 78, 2));
    f.Layers.push_back(Layer(QStringLiteral("Рельєф штрихи"), 79, 3));
    f.Layers.push_back(Layer(QStringLiteral("Знаки"), 80, 4, "00 08"));
    f.Layers.push_back(Layer(QStringLiteral("Тексти"), 81, 12));
    f.Params.push_back(Param(QStringLiteral("Висота знаку"), 1));
    f.Params.push_back(Param(QString(), 2));
    return dmffixture::Build(f);
}

// A table as GDAL reads it: each field "name:width", and whether it opened.
struct GdalFields {
    bool Opened = false;
    QStringList Fields;
    QStringList Types;
};

inline GdalFields ReadFields(const QString& Path)
{
    GdalFields t;
    GDALAllRegister();
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return t;
    t.Opened = true;
    OGRFeatureDefn* defn = ds->GetLayer(0)->GetLayerDefn();
    for (int i = 0; i < defn->GetFieldCount(); ++i) {
        OGRFieldDefn* f = defn->GetFieldDefn(i);
        t.Fields << QString::fromUtf8(f->GetNameRef()) + QLatin1Char(':') + QString::number(f->GetWidth());
        t.Types << QString::fromUtf8(OGRFieldDefn::GetFieldTypeName(f->GetType()));
    }
    GDALClose(ds);
    return t;
}

} // namespace dmflibtest
