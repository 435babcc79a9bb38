/*
 * Exercises the functions that copy, move, archive, delete, mark and create a table, which on disk
 * is a set of files sharing one base name. Tests about names and deletion use small stub files,
 * while tests about content build a real table through the engine and read it back from disk, so a
 * copy counts as good when its rows can be read. Each test that touches the disk works in a
 * scratch folder of its own. LastMessage, SilentMode and ProjectionCatalogue are globals that
 * outlive a test, so a test that changes the mode or the catalogue puts it back or clears it.
 */
#include "core/tables/TableFiles.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "engine/MapEngine.h"
#include "engine/storage/MapInfoTabHeader.h"
#include "engine/storage/MapInfoTable.h"
#include "platform/RecordingMessageService.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using testsupport::readBytes;
using testsupport::ScratchDir;
using testsupport::writeBytes;

namespace {

// Sorted by name with case respected, so capitals come first and the result can be compared with a
// literal list. Hidden files are included, so a leftover whose name starts with a dot shows up
// too.
QStringList filesOf(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Lists folders as well as files, which is what lets the copy tests notice a staging folder. "."
// and ".." must stay out, since those tests reject each name that starts with a dot.
QStringList entriesOf(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A real table through the engine: one string field, the given points as symbols with names.
void makeTable(const QString& path, const QStringList& names)
{
    engine::Map map;
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("name"), 20);
    engine::LayerInfo info(engine::LayerInfo::NewTable);
    info.AddParameter(QStringLiteral("FileSpec"), path);
    info.AddParameter(QStringLiteral("Name"), QStringLiteral("t"));
    info.AddParameter(QStringLiteral("Fields"), fields);
    engine::Layer& layer = map.Layers().Add(info);
    int i = 0;
    for (const QString& n : names) {
        // The row's fields come from the layer's first dataset when it has one, and otherwise from
        // its columns.
        engine::RowValues values(layer.Datasets().isEmpty() ? engine::Fields(layer.Columns())
                                                            : layer.Datasets().first()->Fields());
        // Item counts from 1, so this is the name field, the table's single column; contentOf
        // reads the same value at index 0.
        values.Item(1).SetValue(n);
        layer.AddFeature(map.FeatureFactory().CreateSymbol(engine::Point(100 + i, 200 + i)), values);
        ++i;
    }
}

// Names and points of a table read back through the engine.
QStringList contentOf(const QString& path)
{
    QStringList out;
    auto t = engine::MapInfoTable::Open(path, false);
    engine::Record r;
    // Row numbers run from 1 to RowCount inclusive. A row that ReadRow refuses adds nothing to the
    // list, so a lost row shows as a shorter list.
    for (int k = 1; k <= t->RowCount(); ++k)
        if (t->ReadRow(k, r))
            out << r.Values.value(0).toString() + QLatin1Char('@') +
                       QString::number(r.Geometry.Anchor.X, 'f', 3);
    return out;
}

// Turns SilentMode on for a scope. The destructor restores the earlier value even when an ASSERT
// or GTEST_SKIP returns from the test early, so the mode doesn't leak into later tests.
struct Silent {
    // Initialised before the constructor's body runs, so it holds the mode from before the switch.
    bool old = SilentMode;
    Silent() { SilentMode = true; }
    ~Silent() { SilentMode = old; }
};

} // namespace

TEST(TableFiles, DeleteRemovesOnlyTheTableSet)
{
    ScratchDir dir;
    // "ab.tab" guards against matching by prefix: the base name has to be equal to "a", not just
    // begin with it. "a.wait" and "a.bak" share the base name but aren't part of the set, so they
    // must survive.
    for (const char* n : {"a.tab", "a.dat", "a.map", "a.id", "a.wait", "a.bak", "ab.tab"})
        writeBytes(dir.file(QString::fromLatin1(n)), "x");
    EXPECT_TRUE(DeleteTableFiles(dir.file(QStringLiteral("a.tab")), true));
    EXPECT_EQ(filesOf(dir.path()),
              (QStringList{QStringLiteral("a.bak"), QStringLiteral("a.wait"), QStringLiteral("ab.tab")}));
}

TEST(TableFiles, SetMatchesNamesWithoutRegardToCase)
{
    ScratchDir dir;
    // In "a.b.tab" only the last extension counts, so its base name is "a.b" and it belongs to
    // another table. "A.txt" has the right base name but an extension outside the set.
    for (const char* n : {"A.TAB", "a.DAT", "A.Map", "a.id", "a.vmg", "a.AAA", "A.txt", "a.b.tab"})
        writeBytes(dir.file(QString::fromLatin1(n)), "x");
    EXPECT_EQ(TableSetFiles(dir.file(QStringLiteral("a.tab"))),
              (QStringList{QStringLiteral("A.Map"), QStringLiteral("A.TAB"), QStringLiteral("a.AAA"),
                           QStringLiteral("a.DAT"), QStringLiteral("a.id"), QStringLiteral("a.vmg")}));
    // A file that exists is returned as spelled on disk: asking for ".map" finds "A.Map".
    EXPECT_EQ(FindTableFile(dir.file(QStringLiteral("a.tab")), QStringLiteral(".map")),
              dir.file(QStringLiteral("A.Map")));
    // With no such file, the result is the path it would have, built from the table's name and the
    // extension asked for. A returned path is therefore no proof that the file exists.
    EXPECT_EQ(FindTableFile(dir.file(QStringLiteral("a.tab")), QStringLiteral(".ind")),
              dir.file(QStringLiteral("a.ind")));
    // No file is spelled "a.TaB", yet the whole set goes, because the path serves to name the set
    // and not one exact file.
    EXPECT_TRUE(DeleteTableFiles(dir.file(QStringLiteral("a.TaB")), false));
    EXPECT_EQ(filesOf(dir.path()), (QStringList{QStringLiteral("A.txt"), QStringLiteral("a.b.tab")}));

    QStringList list = {QStringLiteral("x.TAB"),       QStringLiteral("x.wait"),
                        QStringLiteral("x.LockVmark"), QStringLiteral("x.lockombrel"),
                        QStringLiteral("x"),           QStringLiteral("x.geo")};
    // Filters the list in place, keeping order and spelling. The wait marker and the name without
    // an extension drop out, while the two lock files stay.
    FilterTableFiles(list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("x.TAB"), QStringLiteral("x.LockVmark"),
                                 QStringLiteral("x.lockombrel"), QStringLiteral("x.geo")}));
}

TEST(TableFiles, DeleteFailureIsReported)
{
    ScratchDir dir;
    writeBytes(dir.file(QStringLiteral("a.tab")), "x");
    QDir().mkdir(dir.file(QStringLiteral("a.dat"))); // a folder is not a file of the set
    writeBytes(dir.file(QStringLiteral("a.map")), "x");
    // Removing a file needs write access to its folder, not to the file, so the folder's mode is
    // what makes the deletions fail.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    Silent silent;
    // A trial deletion shows whether the mode has any effect. Root can delete regardless, and the
    // failure can't be provoked then, so the test is skipped once the folder is writable again.
    if (QFile::remove(dir.file(QStringLiteral("a.map")))) {
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "running with rights that ignore file modes";
    }
    {
        EXPECT_FALSE(DeleteTableFiles(dir.file(QStringLiteral("a.tab")), true));
        EXPECT_TRUE(LastMessage.contains(QStringLiteral("Ошибка удаления файла: \"")));
        // The second argument decides whether a failed deletion makes the result false. With false
        // the call returns true although a.tab is still there, and LastMessage is where the
        // failure can be seen.
        EXPECT_TRUE(DeleteTableFiles(dir.file(QStringLiteral("a.tab")), false));
        EXPECT_TRUE(LastMessage.startsWith(QStringLiteral("Ошибка удаления файла: \"")));
    }
    // Write access has to come back, or the files in the scratch folder couldn't be removed.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(TableFiles, CopyReplacesAnExistingTableAsAWhole)
{
    ScratchDir dir;
    const QString a = dir.file(QStringLiteral("a.tab"));
    const QString b = dir.file(QStringLiteral("b.tab"));
    makeTable(a, {QStringLiteral("один"), QStringLiteral("два")});
    makeTable(b, {QStringLiteral("old")});
    // A file of the old target set with no counterpart in the source, spelled in another case.
    // Left in place, it would be taken for an index of the new table, so a copy has to clear the
    // old set as well as overwrite matching names.
    writeBytes(dir.file(QStringLiteral("B.IND")), "stale index of the old b");
    EXPECT_TRUE(CopyTableFiles(a, b, false, false, false));
    // LastMessage isn't cleared beforehand, so this also fails if text from an earlier test in the
    // same process survives a successful copy.
    EXPECT_TRUE(LastMessage.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("B.IND"))));
    EXPECT_EQ(contentOf(b), contentOf(a));
    EXPECT_EQ(contentOf(b), (QStringList{QStringLiteral("один@100.000"), QStringLiteral("два@101.000")}));
    EXPECT_EQ(readBytes(dir.file(QStringLiteral("b.dat"))), readBytes(dir.file(QStringLiteral("a.dat"))));
    // No staging folder is left behind.
    for (const QString& e : entriesOf(dir.path()))
        EXPECT_FALSE(e.startsWith(QLatin1Char('.'))) << e.toStdString();
}

TEST(TableFiles, CopyFlagsAndMissingSource)
{
    ScratchDir dir;
    const QString a = dir.file(QStringLiteral("a.tab"));
    const QString b = dir.file(QStringLiteral("b.tab"));
    makeTable(a, {QStringLiteral("a")});
    makeTable(b, {QStringLiteral("b")});
    Silent silent;
    // The fourth argument refuses an existing target outright; the copy fails with a message
    // naming that target and b keeps its own row.
    EXPECT_FALSE(CopyTableFiles(a, b, false, true, false));
    EXPECT_EQ(LastMessage, QStringLiteral("Файл существует: \"") + b + QLatin1Char('"'));
    EXPECT_EQ(contentOf(b), QStringList{QStringLiteral("b@100.000")});

    // A source that is not there leaves the target alone.
    EXPECT_FALSE(CopyTableFiles(dir.file(QStringLiteral("none.tab")), b, false, false, false));
    EXPECT_TRUE(LastMessage.startsWith(QStringLiteral("Ошибка копирования файла: \"")));
    EXPECT_EQ(contentOf(b), QStringList{QStringLiteral("b@100.000")});

    // Moving: the source set goes.
    EXPECT_TRUE(CopyTableFiles(a, dir.file(QStringLiteral("c.tab")), true, false, false));
    EXPECT_TRUE(TableSetFiles(a).isEmpty());
    EXPECT_EQ(contentOf(dir.file(QStringLiteral("c.tab"))), QStringList{QStringLiteral("a@100.000")});
}

TEST(TableFiles, CopyAsksBeforeReplacingWhenErrorsAreShown)
{
    ScratchDir dir;
    const QString a = dir.file(QStringLiteral("a.tab"));
    const QString b = dir.file(QStringLiteral("b.tab"));
    makeTable(a, {QStringLiteral("a")});
    makeTable(b, {QStringLiteral("b")});
    platform::RecordingMessageService messages;
    // The answer has to be set before the call that asks. No makes the copy return false and
    // leaves b as it was.
    messages.Answer(platform::MessageButton::No);
    EXPECT_FALSE(CopyTableFiles(a, b, false, false, true));
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(messages.Shown[0].Text,
              QStringLiteral("Файл существует: \"") + b + QStringLiteral("\"\rПерезаписать его?"));
    EXPECT_EQ(contentOf(b), QStringList{QStringLiteral("b@100.000")});

    // Clearing empties the record of shown messages, so the later size check counts the messages
    // of one call.
    messages.Clear();
    messages.Answer(platform::MessageButton::Yes);
    EXPECT_TRUE(CopyTableFiles(a, b, false, false, true));
    EXPECT_EQ(contentOf(b), QStringList{QStringLiteral("a@100.000")});

    messages.Clear();
    // With both the refusal and the display of errors on, the refusal wins: one error message
    // appears and no question is asked, although the target exists.
    EXPECT_FALSE(CopyTableFiles(a, b, false, true, true));
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(messages.Shown[0].Caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(messages.Shown[0].Text,
              QStringLiteral("Операция: Копирование таблиц\rОшибка: Файл существует: \"") + b +
                  QLatin1Char('"'));
}

TEST(TableFiles, FailedCopyLeavesTheOldTableIntact)
{
    ScratchDir dir;
    const QString a = dir.file(QStringLiteral("a.tab"));
    const QString b = dir.file(QStringLiteral("b.tab"));
    makeTable(a, {QStringLiteral("new")});
    makeTable(b, {QStringLiteral("old")});
    // contentOf compares names and X only, so the raw bytes are kept as well to show that the data
    // file wasn't touched.
    const QByteArray oldDat = readBytes(dir.file(QStringLiteral("b.dat")));
    // A file of the source set that cannot be read (a link to nothing) makes the copy fail
    // half-way, after other files were already copied.
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("nowhere")), dir.file(QStringLiteral("a.vmg"))));
    Silent silent;
    EXPECT_FALSE(CopyTableFiles(a, b, false, false, false));
    EXPECT_TRUE(LastMessage.startsWith(QStringLiteral("Ошибка копирования файла: \"")))
        << LastMessage.toStdString();
    EXPECT_EQ(readBytes(dir.file(QStringLiteral("b.dat"))), oldDat);
    EXPECT_EQ(contentOf(b), QStringList{QStringLiteral("old@100.000")});
    // The staging folder has to go after a failed copy too, not just after a successful one.
    for (const QString& e : entriesOf(dir.path()))
        EXPECT_FALSE(e.startsWith(QLatin1Char('.'))) << e.toStdString();
}

TEST(TableFiles, ArchiveRoundTripRestoresTheSetUnderTheNewName)
{
    ScratchDir dir;
    const QString a = dir.file(QStringLiteral("a.tab"));
    makeTable(a, {QStringLiteral("Ділянка"), QStringLiteral("два")});
    // A file the engine didn't write but which belongs to the set, so the archive has to carry it
    // along.
    writeBytes(dir.file(QStringLiteral("a.aaa")), "[PROPERTY]\r\nTableReadOnly=1\r\n");
    const QString geo = dir.file(QStringLiteral("c.geo"));
    // The target's .geo extension makes the copy pack the whole set into one file; below, .geo as
    // the source unpacks it again.
    ASSERT_TRUE(CopyTableFiles(a, geo, false, false, false)) << LastMessage.toStdString();
    EXPECT_EQ(TableSetFiles(geo), QStringList{QStringLiteral("c.geo")});

    QDir().mkdir(dir.file(QStringLiteral("out")));
    const QString d = dir.file(QStringLiteral("out/d.tab"));
    ASSERT_TRUE(CopyTableFiles(geo, d, false, false, false)) << LastMessage.toStdString();
    QStringList expected;
    // mid(1) cuts off the one-letter base name, so "a.dat" becomes ".dat" and then "d.dat". A
    // longer base name for the source would need a different cut.
    for (const QString& f : TableSetFiles(a))
        expected << QStringLiteral("d") + f.mid(1);
    EXPECT_EQ(TableSetFiles(d), expected);
    // Comparing bytes covers the .tab file too: unpacking under a new name must not alter its
    // text.
    for (const QString& f : TableSetFiles(a))
        EXPECT_EQ(readBytes(dir.file(QStringLiteral("out/d") + f.mid(1))), readBytes(dir.file(f)))
            << f.toStdString();
    EXPECT_EQ(contentOf(d), contentOf(a));
}

TEST(TableFiles, WaitMarker)
{
    ScratchDir dir;
    // No marker is made for a table that doesn't exist.
    CreateWaitFile(dir.file(QStringLiteral("missing.tab")));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("missing.wait"))));
    writeBytes(dir.file(QStringLiteral("x.tab")), "!table\r\n");
    // A marker that already exists is emptied, not kept: its 11 bytes must be gone after
    // CreateWaitFile.
    writeBytes(dir.file(QStringLiteral("x.wait")), "old content");
    CreateWaitFile(dir.file(QStringLiteral("x.tab")));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("x.wait"))));
    EXPECT_EQ(QFileInfo(dir.file(QStringLiteral("x.wait"))).size(), 0);
    DeleteWaitFile(dir.file(QStringLiteral("x.tab")));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("x.wait"))));
    DeleteWaitFile(dir.file(QStringLiteral("x.tab"))); // no marker: nothing happens
    // Only the last extension is replaced, whatever its case, and the path is worked out from the
    // text alone, without the folder having to exist.
    EXPECT_EQ(WaitFileName(QStringLiteral("/d/a.b.TAB")), QStringLiteral("/d/a.b.wait"));
}

TEST(TableFiles, StripDescription)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("s.tab"));
    writeBytes(path, "!table\r\n  Description \"x\"\r\nDefinition Table\r\n  Description \"y\"\r\n");
    // Each call removes one Description line, the first it finds, together with its indentation
    // and line end. The second line therefore survives this call and goes with the next.
    EXPECT_TRUE(StripTabDescription(path));
    EXPECT_EQ(readBytes(path), QByteArray("!table\r\nDefinition Table\r\n  Description \"y\"\r\n"));
    EXPECT_TRUE(StripTabDescription(path));
    EXPECT_EQ(readBytes(path), QByteArray("!table\r\nDefinition Table\r\n"));
    EXPECT_FALSE(StripTabDescription(dir.file(QStringLiteral("none.tab"))));
}

TEST(TableFiles, BlankValues)
{
    // Types 0 to 6 each have a blank value, with eight zeros for type 2. Numbers outside that
    // range, here 7 and -1, must leave the text alone, which is why it starts as "keep".
    const struct {
        int type;
        const char* text;
    } rows[] = {{0, " "}, {1, "0"}, {2, "00000000"}, {3, "0"},    {4, "0"},
                {5, "0"}, {6, "0"}, {7, "keep"},     {-1, "keep"}};
    for (const auto& r : rows) {
        QString t = QStringLiteral("keep");
        FieldTypeBlankValue(r.type, t);
        EXPECT_EQ(t, QString::fromLatin1(r.text)) << r.type;
    }
}

namespace {

mxProjection planProjection()
{
    mxProjection p;
    p.Name = QStringLiteral("План");
    p.Params = QStringLiteral("0,7");
    ParseProjectionParams(p.Params, p.CoordSys);
    // The bounds are set after the parameters are parsed into the same CoordSys, so parsing can't
    // overwrite them. Width and height differ, so swapped axes would show in the bounds test.
    p.CoordSys.Bounds.Defined = true;
    p.CoordSys.Bounds.XMin = 0;
    p.CoordSys.Bounds.YMin = 0;
    p.CoordSys.Bounds.XMax = 100000;
    p.CoordSys.Bounds.YMax = 200000;
    return p;
}

} // namespace

TEST(CreateTabFile, FieldsTypesAndBounds)
{
    ScratchDir dir;
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("Назва"), 40);
    fields.AddNumericField(QStringLiteral("area"), 12, 4);
    fields.AddDateField(QStringLiteral("made"));
    fields.AddIntegerField(QStringLiteral("num"), true);
    fields.AddSmallIntField(QStringLiteral("small"));
    fields.AddFloatField(QStringLiteral("ratio"));
    fields.AddLogicalField(QStringLiteral("ok"));
    const QString path = dir.file(QStringLiteral("new.tab"));
    ASSERT_TRUE(CreateTabFile(path, planProjection(), fields, false)) << LastMessage.toStdString();
    auto t = engine::MapInfoTable::Open(path, false);
    const QList<engine::FieldDef>& defs = t->Fields();
    // An ASSERT, because the checks below index up to defs[6] and would run past the end of a
    // shorter list.
    ASSERT_EQ(defs.size(), 7);
    EXPECT_EQ(defs[0].Name, QStringLiteral("Назва"));
    EXPECT_EQ(defs[0].Width, 40);
    EXPECT_EQ(defs[1].Type, engine::FieldType::Numeric);
    EXPECT_EQ(defs[1].Width, 12);
    EXPECT_EQ(defs[1].Decimals, 4);
    EXPECT_EQ(defs[2].Type, engine::FieldType::Date);
    EXPECT_EQ(defs[3].Type, engine::FieldType::Integer);
    EXPECT_EQ(defs[4].Type, engine::FieldType::SmallInt);
    EXPECT_EQ(defs[5].Type, engine::FieldType::Float);
    EXPECT_EQ(defs[6].Type, engine::FieldType::Logical);
    // The coordinate grid of the .map file spans the projection's bounds.
    const auto b = engine::MapInfoTabHeader::ReadMapBounds(dir.file(QStringLiteral("new.map")));
    // Has to stop the test when the bounds are missing, since the lines below dereference the
    // optional.
    ASSERT_TRUE(b.has_value());
    EXPECT_NEAR(b->XMin, 0, 1);
    EXPECT_NEAR(b->YMin, 0, 1);
    EXPECT_NEAR(b->XMax, 100000, 1);
    EXPECT_NEAR(b->YMax, 200000, 1);
}

TEST(CreateTabFile, SkipEmptyLeavesComputedFieldsOut)
{
    ScratchDir dir;
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("name"), 10);
    fields.Add(engine::Field::Computed(QStringLiteral("twice"), QStringLiteral("num * 2")));
    const QString path = dir.file(QStringLiteral("skip.tab"));
    // The last argument drops the computed field instead of failing on it, so the table is made
    // with "name" alone.
    ASSERT_TRUE(CreateTabFile(path, planProjection(), fields, true)) << LastMessage.toStdString();
    auto t = engine::MapInfoTable::Open(path, false);
    ASSERT_EQ(t->Fields().size(), 1);
    EXPECT_EQ(t->Fields()[0].Name, QStringLiteral("name"));
}

TEST(CreateTabFile, RefusedFieldFailsAndLeavesNoTable)
{
    ScratchDir dir;
    const QString old = dir.file(QStringLiteral("old.tab"));
    makeTable(old, {QStringLiteral("keep")});
    const QByteArray oldTab = readBytes(old);

    // Each row is one field that must be refused: a name starting with a digit, a name with a
    // space, a string 255 wide, a numeric 21 wide, a numeric whose 5 places hold 4 decimals and
    // the point but no leading digit, and a name of 32 characters.
    const struct {
        const char* name;
        engine::FieldType type;
        int width, decimals;
    } bad[] = {{"1st", engine::FieldType::String, 10, 0},
               {"with space", engine::FieldType::String, 10, 0},
               {"wide", engine::FieldType::String, 255, 0},
               {"num", engine::FieldType::Numeric, 21, 2},
               {"num", engine::FieldType::Numeric, 5, 4},
               {"abcdefghijabcdefghijabcdefghijab", engine::FieldType::Integer, 0, 0}};
    for (const auto& b : bad) {
        engine::Fields fields;
        // A valid field goes first, so the refusal comes from the second field and a half-made
        // table would be noticed.
        fields.AddStringField(QStringLiteral("good"), 10);
        engine::FieldDef def;
        def.Name = QString::fromUtf8(b.name);
        def.Type = b.type;
        def.Width = b.width;
        def.Decimals = b.decimals;
        fields.Add(engine::Field(def));
        // Tried on a path with no table and on an existing one: the first must stay empty, the
        // second must keep its .tab file byte for byte.
        for (const QString& target : {dir.file(QStringLiteral("made.tab")), old}) {
            // Without this, the message of the previous round could satisfy the checks below.
            LastMessage.clear();
            EXPECT_FALSE(CreateTabFile(target, planProjection(), fields, false)) << b.name;
            EXPECT_TRUE(LastMessage.startsWith(QStringLiteral("Операция: Создание таблицы \"")))
                << LastMessage.toStdString();
            EXPECT_TRUE(LastMessage.contains(QString::fromUtf8(b.name))) << LastMessage.toStdString();
        }
        EXPECT_TRUE(TableSetFiles(dir.file(QStringLiteral("made.tab"))).isEmpty()) << b.name;
        EXPECT_EQ(readBytes(old), oldTab);
    }
}

TEST(CreateTabFile, ForCoordSysWithoutCatalogueEntryFails)
{
    ScratchDir dir;
    // The catalogue is global, so entries from elsewhere in the process could let the first call
    // succeed.
    ProjectionCatalogue.clear();
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("a"), 10);
    EXPECT_FALSE(
        CreateTabFileForCoordSys(dir.file(QStringLiteral("p.tab")), engine::CoordSys(), fields, false));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("p.tab"))));

    mxCoordSys group;
    group.Name = QStringLiteral("Plan");
    group.Projections << planProjection();
    ProjectionCatalogue << group;
    // The same call as before now succeeds; the one thing that changed is the catalogue entry,
    // which supplies the projection.
    EXPECT_TRUE(
        CreateTabFileForCoordSys(dir.file(QStringLiteral("p.tab")), engine::CoordSys(), fields, false))
        << LastMessage.toStdString();
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("p.tab"))));
    // A failed EXPECT doesn't leave the test, so this is reached and later tests find the
    // catalogue empty.
    ProjectionCatalogue.clear();
}
