// The division tables of the navigator tests: four MapInfo tables with the fields KOATUU, NAME and
// TYPE written by the test (an oblast, two raions of which one has no oblast, a council and two
// settlements), and a set that names them.
#pragma once

#include "common/EngineTables.h"
#include "common/TestSupport.h"
#include "webmaps/division/DivisionSets.h"

#include <QVariant>

namespace divisiontest {

// The squares of the units: the oblast 0..8000, the raion 1000..5000, the council 2000..4000, the
// settlements 2500..2700 and 3000..3500 (x and y alike).
struct Unit {
    double X;
    double Side;
    const char* Code;
    const char* Name;
    const char* Type;
};

inline void WriteLevel(const QString& Path, std::initializer_list<Unit> Units)
{
    engine::Map m;
    engine::Features objects;
    QList<QList<QVariant>> values;
    for (const Unit& u : Units) {
        objects.Add(m.FeatureFactory().CreateRegion(testsupport::SquareCorners(u.X, u.X, u.Side)));
        values.append({QString::fromLatin1(u.Code), QString::fromUtf8(u.Name), QString::fromUtf8(u.Type)});
    }
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("KOATUU"), 10);
    fields.AddStringField(QStringLiteral("NAME"), 40);
    fields.AddStringField(QStringLiteral("TYPE"), 10);
    testsupport::WriteTable(Path, fields, objects, values);
}

// The four tables written into Dir ("obl.tab", "raion.tab", "rada.tab", "np.tab") and a set "Регион-1"
// naming them with the fields NAME, KOATUU and TYPE (no type field for the oblast).
inline TDivisionItem WriteDivisionTables(const testsupport::ScratchDir& Dir)
{
    TDivisionItem set;
    set.Caption = QStringLiteral("Регион-1");
    const QString names[DivisionLevelCount] = {QStringLiteral("obl.tab"), QStringLiteral("raion.tab"),
                                               QStringLiteral("rada.tab"), QStringLiteral("np.tab")};
    WriteLevel(Dir.file(names[0]), {{0, 8000, "2300000000", "Область-1", ""}});
    WriteLevel(Dir.file(names[1]),
               {{1000, 4000, "2310100000", "Район-1", ""}, {20000, 1000, "9910100000", "Район-Х", ""}});
    WriteLevel(Dir.file(names[2]), {{2000, 2000, "2310136300", "Рада-1", ""}});
    WriteLevel(Dir.file(names[3]),
               {{2500, 200, "2310136301", "Пункт-1", "м"}, {3000, 500, "2310136302", "Пункт-2", "смт"}});
    for (int i = 0; i < DivisionLevelCount; ++i) {
        TDivisionLevelSet& level = set.Levels[i];
        level.File = Dir.file(names[i]);
        level.FieldCaption = QStringLiteral("NAME");
        level.FieldCoatuu = QStringLiteral("KOATUU");
        level.FieldTip = i == 0 ? QString() : QStringLiteral("TYPE");
    }
    return set;
}

} // namespace divisiontest
