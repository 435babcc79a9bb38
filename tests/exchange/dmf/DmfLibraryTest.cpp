// The DMF style library: the standard catalogue, linking a DMF file, the style file "dmflib.dat",
// the tables of catalogue layers and the names of their files.
#include "exchange/dmf/DmfLibraryTestSupport.h"

#include "common/TestSupport.h"
#include "common/ValueScope.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "core/settings/MapGlobal.h"
#include "core/settings/StyleText.h"
#include "exchange/dmf/commands/DmfRunValues.h"
#include "exchange/dmf/library/DmfLayerFileName.h"
#include "exchange/dmf/library/DmfStandardCatalogue.h"
#include "exchange/dmf/library/TDMFLibrary.h"
#include "exchange/dmf/model/TVectorMap.h"
#include "platform/RecordingMessageService.h"

#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

// Exercises the style library from its built-in entries to the tables made from them. A
// TDMFLibrary starts with the standard rows, can gain entries and fields from a linked DMF file,
// takes its styles and fill settings from a text file and writes them back. Entries are addressed
// by name or by position in Items; linking appends after the standard rows, so the positions of
// those rows stay valid. Failing calls return false and leave their reason in the global
// LastMessage, while message boxes are collected in Messages. The program globals have to be set
// up before a library is constructed, since its file path comes from GlobalVar.Settings.AppDir.
class DmfLibrary : public ::testing::Test {
protected:
    // A failed assertion here is fatal, so GoogleTest skips the test body and no test runs on
    // globals that were not set up.
    void SetUp() override { ASSERT_TRUE(SetupGlobalVar(Scratch.file(QStringLiteral("veldmark")))); }

    // Built on each call rather than kept in a field, because AppDir has its value only after
    // SetUp.
    QString LibraryFile() const { return GlobalVar.Settings.AppDir + QStringLiteral("/dmflib.dat"); }
    // The text is stored in code page 1251, the encoding in which the tests also read the library
    // back. ASSERT_TRUE leaves only this helper: the calling test is marked failed but goes on.
    void WriteLibrary(const QString& Text)
    {
        ASSERT_TRUE(testsupport::writeBytes(LibraryFile(), engine::Cp1251Encode(Text)));
    }
    // Uses EXPECT_TRUE because the ASSERT macros return without a value and do not compile in a
    // function that returns a QString.
    QString LinkedFile()
    {
        const QString file = Scratch.file(QStringLiteral("linked.dmf"));
        EXPECT_TRUE(testsupport::writeBytes(file, dmflibtest::LinkedDmf()));
        return file;
    }
    // Gives an entry the form of a catalogue row, such as "*61200000-Автомобільні шляхи" for a
    // group and "0-Default layer" for a plain entry. Without the isNull test, a plain entry would
    // begin with a null character and match no expected row.
    static QString Row(const TDMFLibItem& Item)
    {
        return (Item.Group.isNull() ? QString() : QString(Item.Group)) + Item.Code + QLatin1Char('-') +
               Item.Name;
    }

    testsupport::ScratchDir Scratch;
    platform::RecordingMessageService Messages;
};

} // namespace

TEST_F(DmfLibrary, TheStandardCatalogueHoldsItsRowsInCatalogueOrder)
{
    const TDMFLibrary lib;
    // The later tests count from this number too, so a change to the standard catalogue has to be
    // carried into each of them.
    ASSERT_EQ(lib.Count(), 825);
    int groups = 0;
    QStringList rows;
    for (const TDMFLibItem& item : lib.Items) {
        groups += item.Group == QLatin1Char('*') ? 1 : 0;
        // -1 marks an entry that no map layer is linked to; linking replaces it with the layer's
        // index in the map.
        EXPECT_EQ(item.LayerIndex, -1);
        EXPECT_EQ(item.FieldCount(), 0);
        rows << Row(item);
    }
    EXPECT_EQ(groups, 159);
    for (const char* row :
         {"61210000-Автомагістралі автостради", "*61200000-Автомобільні шляхи",
          "61220100-Автомобільні дороги удосконалені знак", "51230000-Баки та цистерни, газгольдери",
          "21210000-Горизонталі (основні 2^1)", "90500000-Лінії (4^1)", "92000000-Косметичний шар чорний"})
        EXPECT_TRUE(rows.contains(QString::fromUtf8(row))) << row;
    // This name has a space, so it is a different entry from the "DefaultLayer" that linking a map
    // adds.
    EXPECT_EQ(rows.last(), QStringLiteral("0-Default layer"));
    // A group row stands among its members by name, before a member of the same name.
    EXPECT_EQ(rows.indexOf(QStringLiteral("*61200000-Автомобільні шляхи")),
              rows.indexOf(QStringLiteral("61220100-Автомобільні дороги удосконалені знак")) + 1);
    // The query is in lower case and the entry is not, so the lookup has to ignore case. Two rows
    // bear this name and the first is returned, which is the group row; the plain one follows at
    // well + 1.
    const int well = lib.IndexOfName(QStringLiteral("колодязі"));
    // Fatal, because -1 converted to std::size_t below would index far outside Items.
    ASSERT_GE(well, 0);
    EXPECT_EQ(Row(lib.Items[std::size_t(well)]), QStringLiteral("*31630000-Колодязі"));
    EXPECT_EQ(Row(lib.Items[std::size_t(well + 1)]), QStringLiteral("31638000-Колодязі"));
    EXPECT_EQ(lib.IndexOfName(QStringLiteral("нема такого")), -1);
    // Names split at the first "-" only.
    const int ramp =
        lib.IndexOfName(QStringLiteral("Вантажно- розв. площадки високі рампи при будівлях або спорудах"));
    // The name itself contains "-": a split at the last one would leave part of the name in the
    // code.
    ASSERT_GE(ramp, 0);
    EXPECT_EQ(lib.Items[std::size_t(ramp)].Code, QStringLiteral("62135300"));
    // Every row is a code of digits, "-" and a name.
    for (const QString& row : DmfStandardCatalogue()) {
        // Section 0 ends at the first "-"; the group mark is then taken off so that only the
        // digits should remain.
        const QString code = row.section(QLatin1Char('-'), 0, 0).remove(QLatin1Char('*'));
        // Starts as false for an empty code, which the loop would otherwise let pass as it has no
        // character to reject.
        bool digits = !code.isEmpty();
        for (QChar c : code)
            digits = digits && c.isDigit();
        // Section 1 without an end runs to the end of the row, so further "-" characters stay in
        // the name.
        EXPECT_TRUE(digits && !row.section(QLatin1Char('-'), 1).isEmpty()) << row.toStdString();
    }
}

TEST_F(DmfLibrary, CreateSetsTheTwoStylesMemberByMember)
{
    // Puts the program-wide style back when the test ends, so the changes below do not reach other
    // tests.
    ValueScope<engine::Style> current(CurrentStyle, CurrentStyle);
    // This value and the three after it differ from what is expected of both styles (colour 0,
    // width 1, not bold, pattern 0). A constructor that merely copied CurrentStyle and missed one
    // of these members would fail. The library must therefore be constructed after them.
    CurrentStyle.SetLineColor(255);
    CurrentStyle.SetLineWidth(5);
    CurrentStyle.SetTextFontBold(true);
    CurrentStyle.SetRegionPattern(2);
    const TDMFLibrary lib;
    EXPECT_EQ(lib.LibraryFile, GlobalVar.Settings.AppDir + QStringLiteral("/dmflib.dat"));
    EXPECT_FALSE(lib.Linked);
    EXPECT_EQ(lib.Projection.Params, DefaultProjection.Params);
    struct Expect {
        // A reference is enough, since lib outlives the list of expectations.
        const engine::Style& S;
        int LineStyle, TextSize, Character;
    };
    // The two styles differ only in line style, which the region border shares, in text size and
    // in symbol character. The characters 32 and 42 serve later tests to tell which style was
    // returned.
    for (const Expect& e : {Expect{lib.BaseStyle, 0, 8, 32}, Expect{lib.FallbackStyle, 1, 14, 42}}) {
        const engine::Style& s = e.S;
        EXPECT_EQ(s.LineColor(), 0);
        EXPECT_EQ(s.LineStyle(), e.LineStyle);
        EXPECT_EQ(s.LineWidth(), 1);
        EXPECT_EQ(s.LineWidthUnit(), 0);
        EXPECT_EQ(s.RegionColor(), 0);
        EXPECT_EQ(s.RegionPattern(), 0);
        EXPECT_TRUE(s.RegionTransparent());
        EXPECT_EQ(s.RegionBackColor(), 0xFFFFFF);
        EXPECT_EQ(s.RegionBorderColor(), 0);
        EXPECT_EQ(s.RegionBorderStyle(), e.LineStyle);
        EXPECT_EQ(s.RegionBorderWidth(), 1);
        EXPECT_EQ(s.RegionBorderWidthUnit(), 0);
        EXPECT_EQ(s.TextFontName(), QStringLiteral("Arial"));
        EXPECT_EQ(s.TextFontSize(), e.TextSize);
        EXPECT_FALSE(s.TextFontBold());
        EXPECT_EQ(s.TextFontColor(), 0);
        EXPECT_EQ(s.SymbolType(), 0);
        EXPECT_EQ(s.SymbolFontName(), QStringLiteral("Map Symbols"));
        EXPECT_EQ(s.SymbolFontSize(), 14);
        EXPECT_EQ(s.SymbolFontColor(), 0);
        EXPECT_EQ(s.SymbolCharacter(), e.Character);
    }
}

TEST_F(DmfLibrary, LinkingAddsTheMapLayersWithTheirFields)
{
    TDMFLibrary lib;
    ASSERT_TRUE(lib.LoadLinkedDmf(LinkedFile())) << LastMessage.toStdString();
    EXPECT_TRUE(lib.Linked);
    // Success has to leave no text behind, as LastMessage is what a caller shows after a failure.
    EXPECT_TRUE(LastMessage.isEmpty());
    struct Case {
        const char* Name;
        const char* Code;
        // Here -1 means present but not linked, as in the library; -2 is this table's own mark for
        // a name that must not be found.
        int LayerIndex;
        TDmfTableKind Kind;
        QStringList Fields, Params;
        QList<int> Indexes;
    };
    // "Акведуки" is a standard entry, so linking keeps its code 32330000 and only adds the layer
    // data. A parameter's field name has "_" for the space, and a parameter without a name becomes
    // "поле2" from its position. A layer without parameters gets the single field "id" with
    // parameter index -1. The three lists run in parallel, one element per field.
    const Case cases[] = {
        {"Баки та цистерни_ газгольдери",
         "77",
         5,
         TDmfTableKind::LinesRegions,
         {QStringLiteral("Висота_знаку"), QStringLiteral("поле2")},
         {QStringLiteral("Висота знаку"), QString()},
         {0, 1}},
        {"Баки та цистерни, газгольдери", "51230000", -1, TDmfTableKind::NotLinked, {}, {}, {}},
        {"Акведуки", "32330000", 6, TDmfTableKind::LinesRegions, {QStringLiteral("id")}, {QString()}, {-1}},
        {"Рельєф штрихи", "", -2, TDmfTableKind::NotLinked, {}, {}, {}},
        {"Знаки",
         "80",
         8,
         TDmfTableKind::Symbols,
         {QStringLiteral("Висота_знаку")},
         {QStringLiteral("Висота знаку")},
         {0}},
        {"Тексти", "81", 9, TDmfTableKind::Mixed, {QStringLiteral("id")}, {QString()}, {-1}},
        {"DefaultLayer", "0", 4, TDmfTableKind::LinesRegions, {QStringLiteral("id")}, {QString()}, {-1}},
        {"ServiceLayer", "", -2, TDmfTableKind::NotLinked, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int index = lib.IndexOfName(QString::fromUtf8(c.Name));
        if (c.LayerIndex == -2) { // not in the catalogue at all
            // The entry must be absent, so there is nothing further to compare.
            EXPECT_EQ(index, -1);
            continue;
        }
        ASSERT_GE(index, 0);
        const TDMFLibItem& item = lib.Items[std::size_t(index)];
        EXPECT_EQ(item.Code, QString::fromUtf8(c.Code));
        EXPECT_EQ(item.LayerIndex, c.LayerIndex);
        EXPECT_EQ(item.TableKind, c.Kind);
        EXPECT_EQ(item.FieldNames, c.Fields);
        EXPECT_EQ(item.ParamNames, c.Params);
        EXPECT_EQ(item.ParamIndexes, c.Indexes);
    }
    // Added entries follow the standard list in map order.
    EXPECT_EQ(lib.Count(), 825 + 4);
    // Of the five linked layers, "Акведуки" reused its standard entry and four were appended.
    // "DefaultLayer" has the lowest map index, 4, and so takes the first position after the
    // standard rows, 825.
    EXPECT_EQ(lib.Items[825].Name, QStringLiteral("DefaultLayer"));
}

TEST_F(DmfLibrary, LinkFailuresSayWhy)
{
    TDMFLibrary lib;
    // The path is never created, which gives the exact reason compared below; the unreadable file
    // is checked by its prefix only, as its reason comes from the reader.
    const QString missing = Scratch.file(QStringLiteral("нема.dmf"));
    EXPECT_FALSE(lib.LoadLinkedDmf(missing));
    EXPECT_EQ(LastMessage, QStringLiteral("Ошибка загрузки связанного DMF \"") + missing +
                               QStringLiteral("\". Подробно: Файл не существует."));
    const QString broken = Scratch.file(QStringLiteral("broken.dmf"));
    ASSERT_TRUE(testsupport::writeBytes(broken, "not a dmf file at all"));
    EXPECT_FALSE(lib.LoadLinkedDmf(broken));
    EXPECT_TRUE(LastMessage.startsWith(QStringLiteral("Ошибка загрузки связанного DMF \"") + broken +
                                       QStringLiteral("\". Подробно: ")))
        << LastMessage.toStdString();
    // Both failures must leave the library as constructed, with no entry half added.
    EXPECT_FALSE(lib.Linked);
    EXPECT_EQ(lib.Count(), 825);
}

TEST_F(DmfLibrary, StylesLoadByNameAndSkipLinesWithoutStyle)
{
    TDMFLibrary lib;
    // A missing library loads as success with every style empty.
    ASSERT_TRUE(lib.LoadStyles());
    for (const TDMFLibItem& item : lib.Items)
        ASSERT_TRUE(item.Style.isEmpty() && item.FillFlags.isEmpty());
    QString red;
    // Starting from BaseStyle and changing one member gives a valid style text that can be told
    // from both built-in styles by its colour.
    engine::Style s = lib.BaseStyle;
    s.SetLineColor(255);
    ASSERT_TRUE(StyleToText(s, StylePartAll, red));
    // Each line is name=style=fill settings. The lines cover a name in other letter case, an empty
    // style, a blank line, a name not in the catalogue and a line ended by "\n" alone; the last
    // one shows that reading goes on after all of these.
    WriteLibrary(QStringLiteral("АКВЕДУКИ=") + red + QStringLiteral("=1,4,4,0,1\r\n") +
                 QStringLiteral("Басейни==1,8,8,1,0\r\n") + QStringLiteral("\r\n") +
                 QStringLiteral("Нема такого шару=") + red + QStringLiteral("=1,1,1,1,1\n") +
                 QStringLiteral("Колодязі=") + red + QStringLiteral("=0,2,2,0,0\r\n"));
    ASSERT_TRUE(lib.LoadStyles()) << LastMessage.toStdString();
    const TDMFLibItem& aqueduct = lib.Items[std::size_t(lib.IndexOfName(QStringLiteral("Акведуки")))];
    EXPECT_EQ(aqueduct.Style, red);
    EXPECT_EQ(aqueduct.FillFlags, QStringLiteral("1,4,4,0,1"));
    // A line with an empty style is ignored, its fill settings included.
    const TDMFLibItem& pools = lib.Items[std::size_t(lib.IndexOfName(QStringLiteral("Басейни")))];
    EXPECT_TRUE(pools.Style.isEmpty());
    EXPECT_TRUE(pools.FillFlags.isEmpty());
    // The first entry of a name takes the line (the group row "Колодязі").
    const int well = lib.IndexOfName(QStringLiteral("Колодязі"));
    // Only one of the two entries of this name is filled, the one IndexOfName returns, so lookup
    // and loading agree on which entry a name means.
    EXPECT_EQ(lib.Items[std::size_t(well)].FillFlags, QStringLiteral("0,2,2,0,0"));
    EXPECT_TRUE(lib.Items[std::size_t(well + 1)].FillFlags.isEmpty());

    engine::Style got;
    // The second argument is the style to use when the entry gives none; with nullptr an unknown
    // name gets FallbackStyle, recognised by character 42.
    lib.GetStyleByName(QStringLiteral("акведуки"), nullptr, got);
    EXPECT_EQ(got.LineColor(), 255);
    lib.GetStyleByName(QStringLiteral("нема"), nullptr, got);
    EXPECT_EQ(got.SymbolCharacter(), 42); // FallbackStyle
    // Preset to values that are not in the file: an unknown name must leave them untouched, so
    // callers have to initialise the flags themselves. The known name then replaces 9 with 4 and
    // the fourth flag with false.
    TDMFFillFlags flags{true, 9, 9, true, true};
    lib.GetFillFlagsByName(QStringLiteral("нема"), flags);
    EXPECT_EQ(flags, (TDMFFillFlags{true, 9, 9, true, true}));
    lib.GetFillFlagsByName(QStringLiteral("Акведуки"), flags);
    EXPECT_EQ(flags, (TDMFFillFlags{true, 4, 4, false, true}));
}

TEST_F(DmfLibrary, SaveWritesEveryEntryAndKeepsNamesWithEquals)
{
    TDMFLibrary lib;
    // Fill settings without a style are still written, though loading skips such a line.
    lib.Items[0].FillFlags = QStringLiteral("1,4,4,0,0");
    TDMFLibItem odd;
    odd.Name = QStringLiteral("a=b");
    lib.Items.push_back(odd);
    engine::Style s = lib.BaseStyle;
    s.SetRegionColor(65280);
    // Count() - 1 is the entry just appended, so the style has to be set after the push_back.
    lib.SetStyle(lib.Count() - 1, s);
    ASSERT_TRUE(lib.SaveStyles()) << LastMessage.toStdString();
    const QByteArray bytes = testsupport::readBytes(LibraryFile());
    const QStringList lines = engine::Cp1251Decode(bytes).split(QStringLiteral("\r\n"));
    // The text ends with a line break, so the split gives one empty piece after the last entry.
    ASSERT_EQ(lines.size(), lib.Count() + 1);
    // The empty style leaves two "=" side by side: name, "=", nothing, "=", fill settings.
    EXPECT_EQ(lines[0], lib.Items[0].Name + QStringLiteral("==1,4,4,0,0"));
    EXPECT_EQ(lines[1], lib.Items[1].Name + QStringLiteral("=="));
    // Both separators are written even when the fill settings are empty, so the line ends with
    // "=".
    EXPECT_EQ(lines[lib.Count() - 1], QStringLiteral("a=b=") + lib.Items.back().Style + QLatin1Char('='));
    // Equal counts mean that each "\n" belongs to a "\r\n" pair.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_FALSE(QFile::exists(LibraryFile() + QStringLiteral(".bak")));

    // Reads the file into a fresh library holding the same name in capitals. Cutting the line
    // "a=b=..." at its first "=" would give the name "a" and lose the style, so colour 65280
    // arrives only if the whole name is recognised.
    TDMFLibrary again;
    TDMFLibItem odd2;
    odd2.Name = QStringLiteral("A=B");
    again.Items.push_back(odd2);
    ASSERT_TRUE(again.LoadStyles());
    engine::Style back;
    again.GetStyle(again.Count() - 1, back);
    EXPECT_EQ(back.RegionColor(), 65280);
}

TEST_F(DmfLibrary, AFailedSaveLeavesTheOldLibraryAsItWas)
{
    WriteLibrary(QStringLiteral("Акведуки=old=1,2,3,0,0\r\n"));
    // The bytes and the folder listing are both taken before the save, to show afterwards that
    // neither the library changed nor a partial file was left beside it.
    const QByteArray before = testsupport::readBytes(LibraryFile());
    const QStringList files = QDir(GlobalVar.Settings.AppDir).entryList(QDir::Files);
    TDMFLibrary lib;
    // Static, because the hook is a plain function pointer: a lambda converts to one only without
    // captures, and a static local can be used without capturing it.
    static int failAt;
    failAt = lib.Count() / 2;
    // The hook returns false from number 412 on (825 / 2), which breaks the save off midway, when
    // many entries have already been handled. ValueScope restores the previous hook at the end of
    // the test.
    ValueScope<bool (*)(int)> hook(DmfLibraryWriteStepHook, [](int Entry) { return Entry < failAt; });
    EXPECT_FALSE(lib.SaveStyles());
    EXPECT_TRUE(
        LastMessage.startsWith(QStringLiteral("Ошибка сохранения файла библиотеки стилей DMF. Подробно: ")))
        << LastMessage.toStdString();
    EXPECT_EQ(testsupport::readBytes(LibraryFile()), before);
    EXPECT_EQ(QDir(GlobalVar.Settings.AppDir).entryList(QDir::Files), files);

    // A library that cannot be created says so.
    lib.LibraryFile = Scratch.file(QStringLiteral("no/such/folder/dmflib.dat"));
    // The folder does not exist and saving does not make it; the message then speaks of creating
    // the file, not of saving it.
    EXPECT_FALSE(lib.SaveStyles());
    EXPECT_TRUE(
        LastMessage.startsWith(QStringLiteral("Ошибка создания файла библиотеки стилей DMF. Подробно: ")));
}

TEST_F(DmfLibrary, ABrokenStyleShowsTheBoxOnlyWhenFetchedByIndex)
{
    TDMFLibrary lib;
    const int index = lib.IndexOfName(QStringLiteral("Акведуки"));
    // This text is not empty but cannot be read as a style, which is a different case from an
    // entry without a style.
    lib.Items[std::size_t(index)].Style = QStringLiteral("x,y,z,");
    engine::Style s;
    // Fetching by name stays silent and gives the style passed in, here BaseStyle with character
    // 32.
    lib.GetStyleByName(QStringLiteral("Акведуки"), &lib.BaseStyle, s);
    EXPECT_TRUE(Messages.Shown.isEmpty());
    EXPECT_EQ(s.SymbolCharacter(), 32);
    // Fetching by index reports the same text in an error box that names the entry, and s still
    // holds character 32 rather than the 42 of FallbackStyle.
    lib.GetStyle(index, s);
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Error),
              QStringList{QStringLiteral("Стиль \"Акведуки\" ошибочно задан. Пересоздайте его.")});
    EXPECT_EQ(s.SymbolCharacter(), 32);
}

TEST_F(DmfLibrary, FillFlagsTextBothWays)
{
    // Only the exact text "1" counts as true, so "true", "2" and "1 " with its trailing space all
    // read as false. A part that is no number becomes 0, missing parts become 0 or false, and a
    // negative number is kept as it is.
    const std::pair<const char*, TDMFFillFlags> cases[] = {
        {"1,4,4,0,1", {true, 4, 4, false, true}},       {"0,10,20,1,0", {false, 10, 20, true, false}},
        {"true,4,x,2,1 ", {false, 4, 0, false, false}}, {"", {}},
        {"1,-3", {true, -3, 0, false, false}},
    };
    for (const auto& [text, flags] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TextToFillFlags(QString::fromUtf8(text)), flags);
    }
    EXPECT_EQ(FillFlagsToText({true, 4, 4, false, true}), QStringLiteral("1,4,4,0,1"));
    TDMFLibrary lib;
    // The flags are stored in the entry as text, the same form the library file uses, and parsed
    // again on each read.
    lib.SetFillFlags(3, {false, 2, 6, true, false});
    EXPECT_EQ(lib.Items[3].FillFlags, QStringLiteral("0,2,6,1,0"));
    TDMFFillFlags read;
    lib.GetFillFlags(3, read);
    EXPECT_EQ(read, (TDMFFillFlags{false, 2, 6, true, false}));
}

TEST_F(DmfLibrary, LayerFileNamesNeverLeaveTheFolder)
{
    // Outer spaces are dropped and each replaced character becomes one "_", so "Об'єкт №5" turns
    // into "Об_єкт _5". In "../.." the slash goes and the dots may stay, because the result is one
    // plain name; ".." alone would mean the parent folder and becomes "_", as does a name with
    // nothing left.
    const std::pair<const char*, const char*> cases[] = {
        {"Баки та цистерни, газгольдери", "Баки та цистерни_ газгольдери"},
        {"  a!\"#$%&'b*+,c/d:;<e>?@f\\g^h`i{|}~j  ", "a_______b___c_d___e___f_g_h_i____j"},
        {"Лінії (4^1) - [x.y]=z", "Лінії (4_1) - [x.y]=z"},
        {"Об'єкт №5", "Об_єкт _5"},
        {"../..", ".._.."},
        {"..", "_"},
        {"", "_"},
        {"   ", "_"},
        {"a\tb\x01", "a_b_"},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(MakeDmfLayerFileName(QString::fromUtf8(name)), QString::fromUtf8(file));
    }
}

TEST_F(DmfLibrary, CopyStylesFromAppendsAndCopies)
{
    TDMFLibrary source;
    ASSERT_TRUE(source.LoadLinkedDmf(LinkedFile()));
    source.Items[2].Style = QStringLiteral("s");
    source.Items.back().FillFlags = QStringLiteral("1,1,1,1,1");
    TDMFLibrary lib;
    // A mark on an existing entry, to show that copying changes its style but not its fields.
    lib.Items[2].FieldNames << QStringLiteral("kept");
    lib.CopyStylesFrom(source.Items);
    // The four entries that linking added to the source are missing here and get appended.
    ASSERT_EQ(lib.Count(), source.Count());
    EXPECT_EQ(lib.Items[2].Style, QStringLiteral("s"));
    EXPECT_EQ(lib.Items[2].FieldNames, QStringList{QStringLiteral("kept")});
    const TDMFLibItem& last = lib.Items.back();
    EXPECT_EQ(last.Name, source.Items.back().Name);
    EXPECT_EQ(last.Code, source.Items.back().Code);
    EXPECT_EQ(last.FillFlags, QStringLiteral("1,1,1,1,1"));
    // An appended entry brings name, code and fill settings but no link: its field list is empty
    // although the source entry has the field "id", and its layer index is 0, not the -1 of a
    // standard entry.
    EXPECT_EQ(last.LayerIndex, 0);
    EXPECT_EQ(last.FieldCount(), 0);

    QStandardItemModel model;
    // A row from before, which FillListView must remove; otherwise the model would hold one row
    // more than the library.
    model.appendRow(new QStandardItem(QStringLiteral("old")));
    lib.FillListView(model);
    ASSERT_EQ(model.rowCount(), lib.Count());
    // Model rows follow Items one to one, so an entry's index is also its row.
    const int group = lib.IndexOfName(QStringLiteral("Автомобільні шляхи"));
    EXPECT_EQ(model.item(group, 0)->text(), QStringLiteral("61200000"));
    EXPECT_EQ(model.item(group, 1)->text(), QStringLiteral("Автомобільні шляхи"));
    EXPECT_EQ(model.item(group, 2)->text(), QStringLiteral("*"));
    EXPECT_EQ(model.item(group, 3)->text(), QStringLiteral("0004"));
    EXPECT_EQ(model.item(0, 2)->text(), QString());
}

TEST_F(DmfLibrary, LayerTablesHaveTheEntryFieldsAndTheSidecar)
{
    TDMFLibrary lib;
    ASSERT_TRUE(lib.LoadLinkedDmf(LinkedFile()));
    // Set before any table is made, since the library carries the projection itself and
    // CreateLayerTable takes only a name and a path.
    lib.Projection = DefaultProjectionStart();
    const QString folder = Scratch.file(QStringLiteral("cat"));
    QDir().mkpath(folder);
    struct Case {
        const char* Name;
        QStringList Fields;
        QByteArray Sidecar;
    };
    // The sidecar's number follows the table kind: 10 for lines and regions, 1 for symbols, 0 for
    // mixed. An entry that is not linked gets the section heading alone.
    const Case cases[] = {
        {"Баки та цистерни_ газгольдери",
         {QStringLiteral("Висота_знаку:100"), QStringLiteral("поле2:100")},
         "[PROPERTY]\r\nTablePreferObj=10\r\n"},
        {"Знаки", {QStringLiteral("Висота_знаку:100")}, "[PROPERTY]\r\nTablePreferObj=1\r\n"},
        {"Тексти", {QStringLiteral("id:100")}, "[PROPERTY]\r\nTablePreferObj=0\r\n"},
        // An entry not linked: the engine's one column, and no preference.
        {"Default layer", {QStringLiteral("FID:0")}, "[PROPERTY]\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString name = QString::fromUtf8(c.Name);
        const QString table = folder + QLatin1Char('/') + name + QStringLiteral(".tab");
        ASSERT_TRUE(lib.CreateLayerTable(name, table)) << LastMessage.toStdString();
        const dmflibtest::GdalFields read = dmflibtest::ReadFields(table);
        ASSERT_TRUE(read.Opened);
        // For the table without fields of its own only the number of columns is checked, not the
        // name and width GDAL reports.
        if (c.Fields.first().startsWith(QStringLiteral("FID")))
            EXPECT_EQ(read.Fields.size(), 1);
        else
            EXPECT_EQ(read.Fields, c.Fields);
        EXPECT_EQ(testsupport::readBytes(folder + QLatin1Char('/') + name + QStringLiteral(".aaa")),
                  c.Sidecar);
    }

    // An unknown name fails before any file is made, and the message speaks of the layer rather
    // than of a table.
    EXPECT_FALSE(lib.CreateLayerTable(QStringLiteral("Нема"), folder + QStringLiteral("/Нема.tab")));
    EXPECT_EQ(
        LastMessage,
        QStringLiteral("Операция: Создание слоя \"Нема\". Ошибка: слой не найден в списке стандартных."));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Нема.tab")));

    const QString unwritable = Scratch.file(QStringLiteral("missing/Знаки.tab"));
    // The entry is valid but the target folder is missing; it is not created on the way, and the
    // message carries the full path.
    EXPECT_FALSE(lib.CreateLayerTable(QStringLiteral("Знаки"), unwritable));
    EXPECT_EQ(LastMessage, QStringLiteral("Операция: Создание таблицы \"Знаки\".\rОшибка: ") +
                               QLatin1Char('C') + QStringLiteral("оздание файла \"") + unwritable +
                               QStringLiteral("\"."));
    // Two parameters whose field names coincide: nothing is made.
    lib.Items[0].FieldNames = {QStringLiteral("a_b"), QStringLiteral("A_B")};
    const QString twice = folder + QStringLiteral("/twice.tab");
    // "a_b" and "A_B" differ only in case and count as the same column name. The failure must
    // leave no table file behind.
    EXPECT_FALSE(lib.CreateLayerTable(lib.Items[0].Name, twice));
    EXPECT_TRUE(LastMessage.startsWith(QStringLiteral("Операция: Создание таблицы \"") + lib.Items[0].Name +
                                       QStringLiteral("\".\rОшибка: ")));
    EXPECT_FALSE(QFile::exists(twice));
}

TEST_F(DmfLibrary, TheTemplateIsTheDefaultMapWrittenPlain)
{
    const QByteArray shipped =
        testsupport::readBytes(testsupport::sourcePath(QStringLiteral("resources/Noname1.dmf")));
    EXPECT_EQ(shipped.size(), 2268);
    const QString written = Scratch.file(QStringLiteral("default.dmf"));
    TVectorMap().SaveToFile(written, 0);
    // The shipped file has to equal the saved default map byte for byte, so a change to
    // TVectorMap's defaults or to its writing also needs a new resource file.
    EXPECT_EQ(testsupport::readBytes(written), shipped);
    // Linking it adds its one drawing layer.
    TDMFLibrary lib;
    ASSERT_TRUE(lib.LoadLinkedDmf(testsupport::sourcePath(QStringLiteral("resources/Noname1.dmf"))));
    EXPECT_EQ(lib.Count(), 826);
    EXPECT_EQ(lib.Items.back().Name, QStringLiteral("DefaultLayer"));
}

TEST_F(DmfLibrary, TheProgramsOwnFilesAreFoundInAnyLetterCase)
{
    // A program folder filled by a Windows user: "DMFLIB.DAT" and "NONAME1.DMF".
    const QString upper = GlobalVar.Settings.AppDir + QStringLiteral("/DMFLIB.DAT");
    ASSERT_TRUE(
        testsupport::writeBytes(upper, engine::Cp1251Encode(QStringLiteral("Акведуки=x=1,4,4,0,1\r\n"))));
    // QFile::copy does not overwrite, so this also requires that the folder holds no such file
    // yet.
    ASSERT_TRUE(QFile::copy(testsupport::sourcePath(QStringLiteral("resources/Noname1.dmf")),
                            GlobalVar.Settings.AppDir + QStringLiteral("/NONAME1.DMF")));
    TDMFLibrary lib;
    ASSERT_TRUE(lib.LoadStyles());
    // The style "x" is no valid style, yet the line is accepted: loading asks only that the style
    // is not empty.
    EXPECT_EQ(lib.Items[std::size_t(lib.IndexOfName(QStringLiteral("Акведуки")))].FillFlags,
              QStringLiteral("1,4,4,0,1"));
    // Saved over the same file, no second library beside it.
    ASSERT_TRUE(lib.SaveStyles());
    // QDir matches name filters without regard to case unless told otherwise, so "*.dat" would
    // also list a second "dmflib.dat" written beside the first.
    EXPECT_EQ(QDir(GlobalVar.Settings.AppDir).entryList({QStringLiteral("*.dat")}, QDir::Files),
              QStringList{QStringLiteral("DMFLIB.DAT")});
    // The file now begins with the first catalogue entry instead of the single line written above,
    // so the save really went into it.
    EXPECT_TRUE(testsupport::readBytes(upper).startsWith(engine::Cp1251Encode(lib.Items[0].Name)));

    // StartDmfLibrary sets this global; the scope empties it first and restores it afterwards.
    ValueScope<QString> templateFile(DmfTemplateFile, QString());
    StartDmfLibrary();
    EXPECT_EQ(DmfTemplateFile, GlobalVar.Settings.AppDir + QStringLiteral("/NONAME1.DMF"));
    // The leading "::" picks the program's global pointer, since inside the test the bare name
    // means the fixture class. The library is released at the end so that it does not outlive this
    // test's folder.
    ASSERT_NE(::DmfLibrary, nullptr);
    EXPECT_TRUE(::DmfLibrary->Linked) << LastMessage.toStdString();
    ::DmfLibrary.reset();
}
