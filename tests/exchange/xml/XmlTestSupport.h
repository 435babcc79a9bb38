// Shared pieces of the cadastral XML tests: the plot fixture, its text changed for a case, and an
// import of a document into a real exchange import table.
#pragma once

#include "../in4/In4TestSupport.h"

#include "core/base/Messages.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "exchange/xml/CadastralXmlImport.h"
#include "exchange/xml/XmlElementTree.h"
#include "exchange/xml/XmlObjectBuilder.h"

namespace xmltest {

// The plot fixture as UTF-8 text.
inline QString PlotXml()
{
    return QString::fromUtf8(
        testsupport::readBytes(testsupport::fixturePath(QStringLiteral("exchange/plot.xml"))));
}

// Text with every From replaced by To (the case fails when From is not there).
inline QString Changed(QString Text, const QString& From, const QString& To)
{
    EXPECT_TRUE(Text.contains(From)) << From.toStdString();
    return Text.replace(From, To);
}

// An empty exchange import table with these fields, made as the XML command makes it.
inline QString MakeTable(const QString& Path, const engine::Fields& Fields = ExchangeImportFields(25))
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    EXPECT_TRUE(CreateTabFile(Path, in4test::PlanProjection(), Fields, false)) << LastMessage.toStdString();
    return Path;
}

// Imports the document's bytes into the table at Table; false when the document does not load.
inline bool ImportInto(const QString& Table, const QByteArray& Bytes, const TExchangeImportKinds& Kinds,
                       int* Made = nullptr)
{
    TXmlDocument doc;
    if (!doc.LoadFromBytes(Bytes))
        return false;
    engine::Map map;
    engine::Layer& layer = map.Layers().Add(Table);
    TXmlObjectBuilder builder(layer, map);
    ImportCadastralXmlDocument(*doc.DocumentElement(), builder, Kinds);
    builder.Commit();
    if (Made)
        *Made = int(builder.Made().size());
    return true;
}

inline TExchangeImportKinds PlotsOnly()
{
    return {false, true, false, false, false};
}

} // namespace xmltest
