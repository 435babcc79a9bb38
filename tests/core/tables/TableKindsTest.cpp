/*
 * Checks how a table's kind is read from the text of its .tab header, and how a layer answers for
 * missing feature keys and for being re-read from disk. The header tests write small files into a
 * scratch directory and compare the Russian kind name that comes back through the output argument.
 * One test lets the map engine create the table, so the reader also meets a header that was not
 * typed by hand. The last test depends on its order: features added, one deleted, keys asked,
 * dataset attached, refresh, then files removed and a second refresh.
 */
#include "core/tables/TableKinds.h"
#include "core/base/Messages.h"
#include "engine/MapEngine.h"

#include "common/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using testsupport::ScratchDir;
using testsupport::writeBytes;

namespace {

QString kindOf(const ScratchDir& dir, const QByteArray& header)
{
    const QString path = dir.file(QStringLiteral("t.tab"));
    writeBytes(path, header);
    // The output starts with a text that is no kind name, so a call that leaves it unset fails
    // even where "Неизвестно" is expected.
    QString kind = QStringLiteral("stale");
    TabFileKindName(path, kind);
    return kind;
}

} // namespace

TEST(TabFileKindName, HeadersOfEachKind)
{
    ScratchDir dir;
    // Headers with several clues fix which one wins: "Type ODBC NATIVE" is a remote connection
    // although NATIVE stands there too, and the IsSeamless metadata turns a NATIVE table into
    // "Сшитая".
    const struct {
        const char* header;
        const char* kind;
    } rows[] = {
        {"!table\r\n!version 300\r\n!charset WindowsCyrillic\r\n\r\nDefinition Table\r\n  Type NATIVE "
         "Charset "
         "\"WindowsCyrillic\"\r\n",
         "Обычная"},
        {"!table\n!version 300\nDefinition Table\n  File \"x.tif\"\n  Type \"RASTER\"\n", "Растр"},
        {"!table\nDefinition Table\n  Type ODBC NATIVE\n", "Удаленное соединение"},
        {"!table\nDefinition Table\n  Type DBF\n", "DBF"},
        {"!table\n!version 300\nOpen Table \"a\"\ncreate view v As Select * From a\n", "Представление"},
        {"!table\nDefinition Table\n  Type NATIVE\nBegin_Metadata\n\"\\IsSeamless\" = "
         "\"TRUE\"\nEnd_Metadata\n",
         "Сшитая"},
        {"!table\nDefinition Table\n  Type LINKED\n", "Неизвестно"},
        {"", "Неизвестно"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(kindOf(dir, QByteArray(r.header)), QString::fromUtf8(r.kind)) << r.header;
}

TEST(TabFileKindName, OnlyThirtyCountedLines)
{
    ScratchDir dir;
    QByteArray late;
    for (int i = 0; i < 30; ++i)
        late += "Field" + QByteArray::number(i) + " Char(10)\r\n";
    EXPECT_EQ(kindOf(dir, late + "Type NATIVE\r\n"), QStringLiteral("Неизвестно"));
    QByteArray skipped;
    for (int i = 0; i < 40; ++i)
        skipped += "!comment\r\n\r\n   \r\n";
    for (int i = 0; i < 29; ++i)
        skipped += "Field" + QByteArray::number(i) + "\r\n";
    EXPECT_EQ(kindOf(dir, skipped + "Type NATIVE\r\n"), QStringLiteral("Обычная"));

    QString kind;
    TabFileKindName(dir.file(QStringLiteral("missing.tab")), kind);
    EXPECT_EQ(kind, QStringLiteral("Неизвестно"));
}

TEST(TabFileKindName, RealTableMadeThroughTheEngine)
{
    ScratchDir dir;
    engine::Map map;
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("name"), 20);
    engine::LayerInfo info(engine::LayerInfo::NewTable);
    info.AddParameter(QStringLiteral("FileSpec"), dir.file(QStringLiteral("real.tab")));
    info.AddParameter(QStringLiteral("Fields"), fields);
    map.Layers().Add(info);
    QString kind;
    TabFileKindName(dir.file(QStringLiteral("real.tab")), kind);
    EXPECT_EQ(kind, QStringLiteral("Обычная"));
}

TEST(TableKinds, FeatureKeyMissingAndRefresh)
{
    ScratchDir dir;
    engine::Map map;
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("name"), 20);
    engine::LayerInfo info(engine::LayerInfo::NewTable);
    info.AddParameter(QStringLiteral("FileSpec"), dir.file(QStringLiteral("k.tab")));
    info.AddParameter(QStringLiteral("Name"), QStringLiteral("k"));
    info.AddParameter(QStringLiteral("Fields"), fields);
    engine::Layer& layer = map.Layers().Add(info);
    layer.AddFeature(map.FeatureFactory().CreateSymbol(engine::Point(1, 2)));
    layer.AddFeature(map.FeatureFactory().CreateSymbol(engine::Point(3, 4)));
    // Deleting does not renumber: key 2 still finds the second feature, and key 3 was never given
    // out.
    layer.DeleteFeature(1);
    EXPECT_TRUE(IsFeatureKeyMissing(layer, QStringLiteral("1")));
    EXPECT_FALSE(IsFeatureKeyMissing(layer, QStringLiteral("2")));
    EXPECT_TRUE(IsFeatureKeyMissing(layer, QStringLiteral("3")));
    EXPECT_TRUE(IsFeatureKeyMissing(layer, QStringLiteral("x")));

    map.Datasets().Add(6, layer);
    EXPECT_TRUE(RefreshLayer(layer, false));
    EXPECT_EQ(layer.FeatureCount(), 1);

    // A table whose files vanished cannot be re-read: reported, not thrown.
    for (const char* ext : {"tab", "dat", "map", "id"})
        QFile::remove(dir.file(QStringLiteral("k.") + QLatin1String(ext)));
    const bool silent = SilentMode;
    SilentMode = true;
    // Emptied first, so the text checked below can only come from this refresh.
    LastMessage.clear();
    const bool ok = RefreshLayer(layer, true);
    SilentMode = silent;
    EXPECT_FALSE(ok);
    EXPECT_TRUE(LastMessage.contains(QStringLiteral("Операция: Обновление слоя \"k\"")))
        << LastMessage.toStdString();
}
