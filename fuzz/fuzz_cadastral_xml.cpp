// The cadastral XML import over QXmlStreamReader and the element tree, into an exchange import
// table in memory with every kind of object imported: any bytes are a document that loads or is
// refused, never a crash, and the table keeps only whole objects.
#include "core/base/Messages.h"
#include "core/tables/ExchangeImportTable.h"
#include "engine/MapEngine.h"
#include "exchange/xml/CadastralXmlImport.h"
#include "exchange/xml/XmlElementTree.h"
#include "exchange/xml/XmlObjectBuilder.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)app;
    SilentMode = true;
    TXmlDocument doc;
    if (!doc.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        return 0;
    static engine::Map map;
    static const engine::CoordSys plan =
        engine::CoordSys::NonEarth(engine::unit::Meter, engine::Rectangle(-1e7, -1e7, 1e7, 1e7));
    map.SetNumericCoordSys(plan);
    engine::LayerInfo info(engine::LayerInfo::Temporary);
    info.AddParameter(QStringLiteral("Name"), QStringLiteral("import"));
    info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("MemTable"));
    info.AddParameter(QStringLiteral("CoordSys"), plan);
    info.AddParameter(QStringLiteral("Fields"), ExchangeImportFields(25));
    engine::Layer& layer = map.Layers().Add(info, 1);
    {
        TXmlObjectBuilder builder(layer, map);
        ImportCadastralXmlDocument(*doc.DocumentElement(), builder, {true, true, true, true, true});
        builder.Commit();
        for (const engine::Feature& f : layer.AllFeatures())
            if (f.Parts().Count() < 1 || f.Parts().Item(1).Count() < 2)
                __builtin_trap();
    }
    map.Layers().RemoveAll();
    return 0;
}
