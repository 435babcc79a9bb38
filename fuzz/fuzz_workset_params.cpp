// The working set rebuilt from a workspace's "/CADASTRE Params=" value, over any text: ids and the
// three label-state lists, on a small catalogue (quarter 1, plots 2 and 5, land use 3, numbered
// points, length labels and an adjoining owner) open in a real map window. After each value the
// working set is closed again. Ids that are not integer texts never reach the print list, a working
// set is all eight layers or none, and the map's numeric coordinate system is what it was.
#include "FuzzApplication.h"
#include "app/mapwindow/TFormMainMap.h"
#include "cadastre/CatalogueCreation.h"
#include "cadastre/WorkSet.h"
#include "core/base/GlobalVar.h"
#include "core/settings/MapGlobal.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "core/base/Strings.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngine.h"
#include "engine/Parts.h"
#include "engine/RowValues.h"
#include "engine/support/GdalDrivers.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <QVariant>
#include <cstdint>
#include <cstdlib>

namespace {

void AddRow(TFormMainMap& Window, const QString& Table, const engine::Feature& Object,
            const QMap<QString, QVariant>& Given)
{
    TMapXLayer* record = Window.FindRecord(Table);
    if (!record || !record->GetDataset())
        std::abort();
    engine::RowValues values = record->GetDataset()->RowValues(engine::Feature());
    for (auto it = Given.begin(); it != Given.end(); ++it)
        values.Item(it.key()).SetValue(it.value());
    record->Layer->AddFeature(Object, values);
}

engine::Feature Square(TFormMainMap& Window, double X, double Y, double Side)
{
    engine::Points ring;
    ring.AddXY(X, Y);
    ring.AddXY(X, Y + Side);
    ring.AddXY(X + Side, Y + Side);
    ring.AddXY(X + Side, Y);
    ring.AddXY(X, Y);
    engine::Parts parts;
    parts.Add(ring);
    return Window.Map().FeatureFactory().CreateRegion(parts);
}

TFormMainMap& FixtureWindow()
{
    FuzzApplication();
    static TFormMainMap* window = [] {
        engine::RegisterGdalDrivers();
        SilentMode = true;
        static QTemporaryDir dir;
        GlobalVar.Settings.CacheDir = QDir(dir.path()).filePath(QStringLiteral("Cashe/20260101000000"));
        QDir().mkpath(GlobalVar.Settings.CacheDir);
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("catalogue"));
        QDir().mkpath(folder);
        mxProjection plan;
        plan.Params = QStringLiteral("0,7,-1000,-1000,9000,9000");
        if (!ParseProjectionParams(plan.Params, plan.CoordSys) ||
            !CreateCatalogueTables(nullptr, folder, plan))
            std::abort();
        static QWidget main;
        auto* w = new TFormMainMap(&main);
        TMapXLayer* cadastre = nullptr;
        if (!w->OpenCatalogue(folder + QStringLiteral("/cadastre.tab"), false, cadastre) || !cadastre)
            std::abort();
        engine::FeatureFactory& factory = w->Map().FeatureFactory();
        AddRow(*w, QStringLiteral("kvartal_cdb"), Square(*w, 0, 0, 100), {{"obj_id", 1}});
        AddRow(*w, QStringLiteral("dilanka_cdb"), Square(*w, 10, 10, 20), {{"obj_id", 2}, {"parent_id", 1}});
        AddRow(*w, QStringLiteral("dilanka_cdb"), Square(*w, 50, 10, 20), {{"obj_id", 5}, {"parent_id", 1}});
        AddRow(*w, QStringLiteral("ugodie_cdb"), Square(*w, 10, 10, 10), {{"obj_id", 3}, {"parent_id", 2}});
        AddRow(*w, QStringLiteral("smezhiniki_cdb"),
               factory.CreateText(engine::Point(9, 15), QStringLiteral("А")),
               {{"obj_id", 8}, {"parent_id", 2}, {"parent_rel", "le1"}});
        for (int owner : {1, 2, 3, 5})
            for (int i = 0; i < 4; ++i) {
                const double x = 10 + 5 * i, y = 10 + owner;
                AddRow(*w, QStringLiteral("tohki_cdb"),
                       factory.CreateText(engine::Point(x, y), QString::number(i + 1)),
                       {{"parent_id", owner},
                        {"parent_node", QStringLiteral("1_%1").arg(i + 1)},
                        {"pt_vis", i % 2 ? "0" : "1"},
                        {"pt_name", QString::number(i + 1)},
                        {"pt_x", QString::number(x, 'f', 2)},
                        {"pt_y", QString::number(y, 'f', 2)}});
                AddRow(*w, QStringLiteral("dliny_cdb"),
                       factory.CreateText(engine::Point(x, y + 1), QStringLiteral("5.00")),
                       {{"parent_id", owner}, {"parent_rel", "len"}});
            }
        // Fonts and the engine's caches are set up once here, not inside the first input.
        RestoreWorkSet(*w, QStringLiteral("1;2,5;2-15*25*8;8-9*15*10;2-20*21*8*0"));
        BuildWorkSet(*w, {}, {});
        return w;
    }();
    (void)app;
    return *window;
}

int WorkSetLayerCount(const TFormMainMap& Window)
{
    int count = 0;
    for (const TMapXLayer* record : Window.FLayers)
        count += record->IsWorkSet ? 1 : 0;
    return count;
}

} // namespace

// Fontconfig keeps its caches for the whole process, set up when the first label asks for a font.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFormMainMap& window = FixtureWindow();
    const QString params = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const engine::CoordSys numeric = window.Map().NumericCoordSys();
    const bool built = RestoreWorkSet(window, params);
    if (!(window.Map().NumericCoordSys() == numeric))
        std::abort();
    const int layers = WorkSetLayerCount(window);
    if (layers != 0 && layers != 8)
        std::abort();
    if (built && (layers != 8 || window.FPrintPlots.isEmpty()))
        std::abort();
    for (const QString& id : std::as_const(window.FPrintPlots))
        if (!IsIntegerText(id))
            std::abort();
    BuildWorkSet(window, {}, {});
    if (WorkSetLayerCount(window) != 0 || !window.FPrintPlots.isEmpty())
        std::abort();
    return 0;
}
