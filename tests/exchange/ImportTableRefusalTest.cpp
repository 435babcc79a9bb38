// Every exchange import refuses a table the window does not show and a read-only one alike, and
// leaves the table's files as they were.
#include "in4/In4TestSupport.h"

#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/Style.h"
#include "exchange/in4/In4Import.h"
#include "exchange/index/IndexMapImport.h"
#include "exchange/json/JsonCoordinatesImport.h"
#include "exchange/xml/CadastralXmlImportWindow.h"
#include "platform/RecordingMessageService.h"

#include <functional>

using namespace in4test;

namespace {

using ImportCall = std::function<bool(MapLayersHost&, const QString& Table)>;

// One import behind a common signature, so that the same two refusals can be run against each of
// them.
struct ImportCase {
    const char* Title;
    ImportCall Run;
    // The imports of a single file leave "not open" to their caller in LastMessage.
    bool MissingInLastMessage;
};

} // namespace

TEST(ImportTableRefusal, AMissingOrReadOnlyTableIsRefusedAndLeftAsItWas)
{
    testsupport::ScratchDir scratch;
    // The inputs are real files in the scratch folder; the lambdas below capture their paths by
    // reference, so these variables have to outlive the loop over the cases.
    const QString in4 = WriteIn4(scratch.file(QStringLiteral("a.in4")), ScenarioLines());
    const QString xml = scratch.file(QStringLiteral("a.xml"));
    ASSERT_TRUE(testsupport::writeBytes(
        xml, "<?xml version=\"1.0\" encoding=\"utf-8\"?><UkrainianCadastralExchangeFile/>"));
    const QString json = scratch.file(QStringLiteral("a.json"));
    // Holds one coordinate pair, so an empty input cannot be the reason for the refusal.
    ASSERT_TRUE(testsupport::writeBytes(json, "{\"type\":\"MultiPoint\",\"coordinates\":[[1000,5000]]}"));
    const ImportCase cases[] = {
        {"IN4",
         [&](MapLayersHost& Layers, const QString& Table) {
             return ImportIn4File(Layers, TExchangeImportTarget{Table, {}}, {in4});
         },
         false},
        {"index map",
         [&](MapLayersHost& Layers, const QString& Table) {
             return ImportIn4IndexMap(Layers, Table, {in4}, engine::Style(), TIndexMapCodeSource{});
         },
         false},
        {"XML",
         [&](MapLayersHost& Layers, const QString& Table) {
             return ImportCadastralXmlFile(Layers, TExchangeImportTarget{Table, {}}, xml, true);
         },
         true},
        {"JSON",
         [&](MapLayersHost& Layers, const QString& Table) {
             return ImportJsonCoordinatesFile(Layers, Table, json, true);
         },
         true},
    };
    const QString table = MakeImportTable(scratch.file(QStringLiteral("import/locked.tab")));
    // Read once before the loop and compared once after it, so one comparison covers the eight
    // refused runs, four imports with two refusals each.
    const QByteArray before = testsupport::readBytes(table);
    // This message names the table by its full path, while the read-only one below uses the bare
    // name "locked".
    const QString notOpen = QStringLiteral("Таблица: \"%1\" не открыта в окне карты.").arg(table);
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.Title);
        {
            SCOPED_TRACE("not open");
            platform::RecordingMessageService messages;
            // The map is declared before the layers object that refers to it and is therefore
            // destroyed after it. It stays empty, which makes the table "not open".
            engine::Map map;
            TPlainMapLayers layers(map);
            // LastMessage is global: without clearing it, the text from an earlier case could
            // satisfy the check below.
            LastMessage.clear();
            EXPECT_FALSE(c.Run(layers, table));
            if (c.MissingInLastMessage) {
                EXPECT_EQ(LastMessage, notOpen);
                // With the text in LastMessage, the import must not show it as well, or the user
                // would be told twice.
                EXPECT_TRUE(messages.Shown.isEmpty());
            } else {
                EXPECT_EQ(messages.TextsOfKind(platform::MessageKind::Warning), QStringList{notOpen});
            }
        }
        {
            SCOPED_TRACE("read-only");
            platform::RecordingMessageService messages;
            engine::Map map;
            map.Layers().Add(table);
            TPlainMapLayers layers(map);
            // Guards the index 0 below: if the table could not be added, there would be no record
            // to mark.
            ASSERT_EQ(layers.LayerRecords().size(), 1);
            // The flag is set on the layer record; the file itself stays writable, so it is the
            // import that has to respect the flag.
            layers.LayerRecords()[0]->ReadOnly = true;
            EXPECT_FALSE(c.Run(layers, table));
            EXPECT_EQ(messages.TextsOfKind(platform::MessageKind::Warning),
                      QStringList{QStringLiteral("Таблица: \"locked\" доступна только для чтения.")});
        }
    }
    EXPECT_EQ(testsupport::readBytes(table), before);
    // The .tab file is just the description of a MapInfo table, and its rows lie in files beside
    // it. The byte comparison would miss an added row, so the rows are read too.
    EXPECT_TRUE(ReadRows(table).isEmpty());
}
