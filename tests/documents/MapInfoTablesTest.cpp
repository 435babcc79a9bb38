// The table declarations of MapInfo workspaces: the lines that declare a table and what they give,
// and the files looked for without regard to case, asked for when missing.
#include "common/TestSupport.h"
#include "core/base/Messages.h"
#include "documents/MapInfoTables.h"

#include <QDir>

// Checks how the table declarations of a MapInfo workspace become pairs of file path and alias.
// MapInfoOpenTableLine reads one line into such a pair, FindMapInfoTableFile matches a path
// against the files on disk, and ReadMapInfoTables goes through a list of lines, looks up the
// declared files and puts the missing ones to a callback. The callback's answer takes another
// file, passes over the table or stops the reading, and an optional last argument takes over the
// lookup.
TEST(MapInfoTables, DeclarationLines)
{
    const QString folder = QStringLiteral("/work/old");
    struct Case {
        const char* Line;
        // nullopt means that the line declares no table; a declaration without an alias still
        // gives a table, with an empty alias.
        std::optional<MapInfoTableFile> Table;
    };
    auto t = [](const char* File, const char* Alias) {
        return std::optional<MapInfoTableFile>(
            MapInfoTableFile{QString::fromUtf8(File), QString::fromUtf8(Alias)});
    };
    // A relative name is joined to the folder and ".." is resolved, so "..\shared\idx" under
    // /work/old gives /work/shared/idx.tab, while a drive or a leading "/" keeps the path out of
    // the folder. ".tab" is added unless the name already ends in it, in either case: plots.TAB
    // stays as written, but plots.tab.bak becomes plots.tab.bak.tab.
    const Case cases[] = {
        {"Open Table \"plots\" As plots Interactive", t("/work/old/plots.tab", "plots")},
        {"  open table \"plots\" as Участки", t("/work/old/plots.tab", "Участки")},
        {"OPEN TABLE plots AS P", t("/work/old/plots.tab", "P")},
        {"Open Table \"C:\\old\\plots\" As plots", t("C:/old/plots.tab", "plots")},
        {"Open Table \"Данные\\Кварталы\" As Q", t("/work/old/Данные/Кварталы.tab", "Q")},
        {"Open Table \"..\\shared\\idx\" As I", t("/work/shared/idx.tab", "I")},
        {"Open Table \"/data/plots\" As plots", t("/data/plots.tab", "plots")},
        {"Open Table \"plots.TAB\" As plots", t("/work/old/plots.TAB", "plots")},
        {"Open Table \"plots.tab\" As plots", t("/work/old/plots.tab", "plots")},
        {"Open Table \"plots.tab.bak\" As plots", t("/work/old/plots.tab.bak.tab", "plots")},
        {"Open Table \"с пробелом\" As \"два слова\" Interactive", t("/work/old/с пробелом.tab", "два слова")},
        {"Open Table \"plots\" As", t("/work/old/plots.tab", "")},
        {"Open Table \"plots\"", t("/work/old/plots.tab", "")},
        {"\tOpen\tTable\t(\"plots\")\tAs\tplots", t("/work/old/plots.tab", "plots")},
        {"!Open Table \"plots\" As plots", std::nullopt},
        {"Open Table", std::nullopt},
        {"Open Table \"\" As empty", std::nullopt},
        {"Open Tables \"plots\" As plots", std::nullopt},
        {"Open Window plots", std::nullopt},
        {"Map From plots", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(MapInfoOpenTableLine(QString::fromUtf8(c.Line), folder), c.Table);
    }
    // A folder written with a closing "\" or "/" gives the same paths.
    EXPECT_EQ(MapInfoOpenTableLine(QStringLiteral("Open Table a As A"), QStringLiteral("/work/old/")),
              t("/work/old/a.tab", "A"));
}

TEST(MapInfoTables, FilesFoundWithoutRegardToCase)
{
    testsupport::ScratchDir scratch;
    ASSERT_TRUE(testsupport::writeBytes(scratch.file("PLOTS.TAB"), "x"));
    // This name and the next differ only in case, so the test needs a file system that tells them
    // apart.
    ASSERT_TRUE(testsupport::writeBytes(scratch.file("index.tab"), "x"));
    ASSERT_TRUE(testsupport::writeBytes(scratch.file("Index.TAB"), "x"));
    // A folder whose name matches without regard to case; the search for FOLDER.tab must pass it
    // over and give an empty string.
    ASSERT_TRUE(QDir(scratch.path()).mkdir(QStringLiteral("folder.tab")));
    EXPECT_EQ(FindMapInfoTableFile(scratch.file("plots.tab")), scratch.file("PLOTS.TAB"));
    EXPECT_EQ(FindMapInfoTableFile(scratch.file("Plots.Tab")), scratch.file("PLOTS.TAB"));
    // The exact name first when both exist.
    EXPECT_EQ(FindMapInfoTableFile(scratch.file("Index.TAB")), scratch.file("Index.TAB"));
    EXPECT_EQ(FindMapInfoTableFile(scratch.file("index.tab")), scratch.file("index.tab"));
    EXPECT_EQ(FindMapInfoTableFile(scratch.file("missing.tab")), QString());
    EXPECT_EQ(FindMapInfoTableFile(scratch.file("FOLDER.tab")), QString());
    EXPECT_EQ(FindMapInfoTableFile(scratch.file("nofolder/plots.tab")), QString());

    // The whole list: the file in another case taken without a question, the missing ones asked
    // for in order and answered by taking another file, passing over, and stopping.
    const QStringList lines{"!Workspace",
                            "Open Table \"plots\" As P Interactive",
                            "Open Table \"quarters\" As Q",
                            "Map From P",
                            "open table \"lost\" as L",
                            "Open Table \"gone\" As G",
                            "Open Table \"index\" As I"};
    QStringList asked;
    // One answer for each expected question, in order; takeFirst needs a non-empty list, so there
    // must be as many answers as questions.
    QList<int> answers{mrYes, mrIgnore, mrCancel};
    QList<MapInfoTableFile> tables;
    const bool read = ReadMapInfoTables(lines, scratch.path(), tables,
                                        [&](const QString& Missing, QString& Found) {
                                            asked << Missing;
                                            // Set for all three questions but taken only with
                                            // mrYes: Q gets PLOTS.TAB, while L, answered with
                                            // mrIgnore, is left out.
                                            Found = scratch.file("PLOTS.TAB");
                                            return answers.takeFirst();
                                        });
    // mrCancel at "gone" makes the result false. The tables read before it stay in the list, and
    // index.tab, declared after it, is not reached although it exists.
    EXPECT_FALSE(read);
    EXPECT_EQ(asked, (QStringList{scratch.file("quarters.tab"), scratch.file("lost.tab"),
                                  scratch.file("gone.tab")}));
    EXPECT_EQ(tables, (QList<MapInfoTableFile>{{scratch.file("PLOTS.TAB"), "P"},
                                                {scratch.file("PLOTS.TAB"), "Q"}}));

    // Every table passed over: the reading ends with what exists.
    tables.clear();
    asked.clear();
    EXPECT_TRUE(ReadMapInfoTables(lines, scratch.path(), tables, [&](const QString& Missing, QString&) {
        asked << Missing;
        return int(mrIgnore);
    }));
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(tables, (QList<MapInfoTableFile>{{scratch.file("PLOTS.TAB"), "P"},
                                                {scratch.file("index.tab"), "I"}}));

    // Another check: every declared file goes through it, and what it gives is taken.
    QStringList checked;
    tables.clear();
    // The check's result replaces the lookup on disk, and no question comes, for mrCancel would
    // have made the reading return false. Only the path changes to upper case; the alias stays
    // "I".
    EXPECT_TRUE(ReadMapInfoTables(
        lines, QStringLiteral("/nowhere"), tables, [](const QString&, QString&) { return int(mrCancel); },
        [&](const QString& File) {
            checked << File;
            return File.toUpper();
        }));
    EXPECT_EQ(checked, (QStringList{"/nowhere/plots.tab", "/nowhere/quarters.tab", "/nowhere/lost.tab",
                                    "/nowhere/gone.tab", "/nowhere/index.tab"}));
    ASSERT_EQ(tables.size(), 5);
    EXPECT_EQ(tables[4], (MapInfoTableFile{"/NOWHERE/INDEX.TAB", "I"}));
}
