// DMF files read and written: the default map's exact bytes, byte-for-byte round trips of files
// built by the fixture generator, compression levels, and damaged files.
#include "common/TestSupport.h"
#include "common/ValueScope.h"
#include "exchange/dmf/file/DmfBytes.h"
#include "exchange/dmf/file/DmfReader.h"
#include "exchange/dmf/file/DmfSettings.h"
#include "exchange/dmf/file/DmfWriter.h"
#include "exchange/dmf/file/EDmfError.h"
#include "exchange/dmf/model/TMapLabel.h"
#include "exchange/dmf/model/TMapLayer.h"
#include "exchange/dmf/model/TMapParam.h"
#include "exchange/dmf/model/TMapSymbol.h"
#include "exchange/dmf/model/TMapTable.h"
#include "exchange/dmf/model/TSymbPrimitive.h"
#include "exchange/dmf/model/TVectorMap.h"
#include "tests/exchange/dmf/DmfFixtureGenerator.h"
#include "tests/exchange/dmf/DmfReadError.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace dmffixture;

namespace {

QByteArray writeBytes(const TVectorMap& Map, int Level = 0)
{
    return DmfWriter(Map).Bytes(Level);
}

void readOk(TVectorMap& Map, const QByteArray& Bytes)
{
    ASSERT_EQ(DmfReadError(Map, Bytes), QString());
}

// Two parameters more than the default eleven (numbers 1 and 2), the second a list.
std::vector<Record> paramsWithTwoMore()
{
    std::vector<Record> params = DefaultParams();
    Record height;
    height.Id = 1;
    height.Name = "\xC2\xE8\xF1\xEE\xF2\xE0"; // "Висота"
    height.Byte7 = 5;
    height.Description = "0.00";
    params.push_back(height);
    Record kind;
    kind.Id = 2;
    kind.Name = "Kind";
    kind.Byte7 = 8; // a list
    kind.Description = "a|b|c";
    params.push_back(kind);
    return params;
}

// A small BMP file image (one 2 x 1 pixel row of 24 bits): the bytes the format keeps as they are.
QByteArray tinyBitmap()
{
    QByteArray b = "BM";
    i32(b, 14 + 40 + 8);
    i32(b, 0);
    i32(b, 14 + 40);
    i32(b, 40);
    i32(b, 2);
    i32(b, 1);
    b.append(HexBytes("01 00 18 00"));
    i32(b, 0);
    i32(b, 8);
    i32(b, 2835);
    i32(b, 2835);
    i32(b, 0);
    i32(b, 0);
    b.append(HexBytes("FF 00 00 00 FF 00 00 00"));
    return b;
}

FileSpec extraFile()
{
    FileSpec f;
    f.Version = "1.15";
    f.HasExtra = true;
    f.Extra = HexBytes("01 02 03 04 05 06 07");
    f.Objects.push_back(SquareObject());
    return f;
}

FileSpec stylesFile()
{
    FileSpec f;
    Record relief;
    relief.Name = "\xD0\xE5\xEB\xFC\xBA\xF4"; // "Рельєф"
    relief.Id = 21210000;
    relief.Byte4 = 1;
    relief.Byte7 = 2;
    relief.LineWidth = 3;
    relief.LineTenths = -4; // 2.6
    relief.FontSize = 10;
    relief.FontTenths = 5; // 10.5
    relief.FontName = "Times New Roman";
    relief.ParamBits = HexBytes("01 02"); // parameters 0 and 9
    relief.Symbol = 1;
    relief.Description = QByteArray(300, 'd'); // a long text of more than 255 bytes
    relief.Picture = tinyBitmap();
    relief.Value1 = 7;
    relief.Value2 = 9;
    f.Layers.push_back(relief);
    f.Params = paramsWithTwoMore();
    f.Params[11].Picture = tinyBitmap();
    f.Params[11].Symbol = 1;
    f.Params[11].Byte6 = 3;
    Symbol s;
    s.Id = 5;
    s.Value1 = 11;
    s.Flag = 1;
    s.Value2 = 12;
    Primitive p1;
    p1.Letter = 'P';
    p1.B1 = 1;
    p1.V[0] = 100;
    p1.V[6] = -7;
    Primitive p2;
    p2.Letter = 'M';
    p2.B3 = 9;
    p2.V[3] = 65536;
    s.Primitives = {p1, p2};
    f.Symbols.push_back(s);
    Object withPicture = SquareObject();
    withPicture.LayerNumber = 2;
    withPicture.LayerId = 21210000;
    withPicture.HasBlock = true;
    withPicture.BlockKind = 0;
    withPicture.Block = tinyBitmap();
    f.Objects.push_back(withPicture);
    Object withOle = SquareObject();
    withOle.Id = 2;
    withOle.Scale = 2.5f;
    withOle.Value52 = 52;
    withOle.HasBlock = true;
    withOle.BlockKind = 1;
    withOle.Block = HexBytes("D0 CF 11 E0 A1 B1 1A E1 00 01 02 03");
    f.Objects.push_back(withOle);
    return f;
}

FileSpec tableFile()
{
    FileSpec f;
    f.Params = paramsWithTwoMore();
    Object table;
    table.Text = "COLS 3 L10 C+20 R5\nROWHEIGHT 12\nFORMAT 0.00\nROWS 2\nNOHEADER\a"
                 "a\tb||c\t\xCF\xEB\xEE\xF9\xE0\n"
                 "1\t2\t3\n" +
                 Label(1, "7");
    table.Points = {P(0, 0), P(5, 5)};
    f.Objects.push_back(table);
    return f;
}

FileSpec labelsFile()
{
    FileSpec f;
    f.Params = paramsWithTwoMore();
    Object o = SquareObject();
    o.Text = Label(1, "12.5",
                   Key('X', "1.5|2") + Key('Y', "-2|3") + Key('Z', "0|0") + Key('O', "450|0") +
                       Key('L', "257|129") + Key('S', "3") + Key('P', "0")) +
             Label(2, "2") + Label(-1, "");
    f.Objects.push_back(o);
    // The label example of the format: parameter list index 12, text 5, one placement at (1.5, -2).
    Object example = SquareObject();
    example.Id = 2;
    example.Text = HexBytes("01 32 03 35 05 58 31 2E 35 05 59 2D 32 05 5A 30 05 4F 30 05 4C 30 02");
    f.Objects.push_back(example);
    return f;
}

FileSpec oddPointsFile()
{
    FileSpec f;
    Object o = SquareObject();
    o.Points[1].X = HexBytes("00 00 00 00 00 00 00 C0 FF 7F"); // a NaN
    o.Points[2].Y = HexBytes("00 00 00 00 00 00 00 80 00 00"); // a pseudo-denormal
    o.Points[3].Z = HexBytes("0A D7 A3 70 3D 0A D7 A3 14 C0");
    o.Points[4].Kind = 7;
    f.Objects.push_back(o);
    f.ScaleExt = HexBytes("CD CC CC CC CC CC CC CC FB 3F"); // 0.1, kept to the last bit
    f.Corners.replace(0, 10, Ext(5400000));
    f.Corners.replace(60, 10, Ext(5401000.25));
    return f;
}

struct NamedFixture {
    const char* Name;
    QByteArray Bytes;
};

std::vector<NamedFixture> roundTripFixtures()
{
    return {
        {"t.dmf", TDmf()},
        {"extra 1.15", Build(extraFile())},
        {"styles, symbol, picture, OLE", Build(stylesFile())},
        {"table", Build(tableFile())},
        {"labels", Build(labelsFile())},
        {"odd points", Build(oddPointsFile())},
        {"default map", Build(FileSpec())},
    };
}

} // namespace

TEST(DmfFile, DefaultMapIsWrittenAsTheFormatSays)
{
    TVectorMap map;
    const QByteArray bytes = writeBytes(map);
    ASSERT_EQ(bytes.size(), 2268);
    EXPECT_EQ(bytes.left(32), QByteArray("DMF dorevudaru Version 1.10    \x1A"));
    EXPECT_EQ(bytes.mid(36, 10).toHex(' '), "00 00 00 00 00 00 40 9c 0c 40");
    EXPECT_EQ(bytes.mid(946, 21), HexBytes("D0 01 00 00 0D 00 00 00 01 00 00 00 01 00 00 00 FC FF FF FF 00"));
    EXPECT_EQ(bytes.mid(946 + 468, 21),
              HexBytes("4A 03 00 00 0D 00 00 00 00 00 00 00 02 00 00 00 F5 FF FF FF 00"));
    EXPECT_EQ(bytes.right(8), HexBytes("04 00 00 00 00 00 00 00"));
    // Records of 87, 90, 91, 92, 87 bytes, then eleven of 75.
    qsizetype at = 946 + 21;
    for (int size : {87, 90, 91, 92, 87}) {
        EXPECT_EQ(DmfCursor::I32(bytes.constData() + at) + 4, size);
        at += size;
    }
    at += 21;
    for (int i = 0; i < 11; ++i, at += 75)
        EXPECT_EQ(DmfCursor::I32(bytes.constData() + at) + 4, 75);
    EXPECT_EQ(bytes, Build(FileSpec()));

    TVectorMap back;
    readOk(back, bytes);
    ASSERT_EQ(back.LayerCount(), 5);
    ASSERT_EQ(back.ParamCount(), 11);
    const char* names[] = {"ServiceLayer", "HiddenObjsLayer", "DeletedObjsLayer", "SelectedObjsLayer",
                           "DefaultLayer"};
    const int ids[] = {-3, -2, -1, 0, 0};
    const int serviceNo[] = {1, 2, 3, 4, 0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.Layers(i)->Name, names[i]);
        EXPECT_EQ(back.Layers(i)->Id, ids[i]);
        EXPECT_EQ(back.Layers(i)->ServiceNo, serviceNo[i]);
        EXPECT_EQ(back.Layers(i)->State, map.Layers(i)->State);
        EXPECT_EQ(back.Layers(i)->LineColor, map.Layers(i)->LineColor);
        EXPECT_EQ(back.Layers(i)->LineStyle, map.Layers(i)->LineStyle);
        EXPECT_EQ(back.Layers(i)->LineWidth, 1.0f);
    }
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(back.Params(i)->BuiltIn, i + 1);
        EXPECT_EQ(back.Params(i)->Id, i - 10);
        EXPECT_EQ(back.Params(i)->LineStyle, 5);
        EXPECT_EQ(back.Params(i)->FontName, "Arial");
    }
    EXPECT_EQ(back.Scale(), 10000.0f);
    EXPECT_FALSE(back.HasExtraData);
}

TEST(DmfFile, FixturesRoundTripByteForByte)
{
    for (const NamedFixture& f : roundTripFixtures()) {
        SCOPED_TRACE(f.Name);
        TVectorMap map;
        readOk(map, f.Bytes);
        EXPECT_EQ(writeBytes(map).toHex(' '), f.Bytes.toHex(' '));
    }
    EXPECT_EQ(TDmf().size(), 2505);
}

TEST(DmfFile, CompressionLevelsReadBackEqual)
{
    for (const NamedFixture& f : roundTripFixtures()) {
        SCOPED_TRACE(f.Name);
        TVectorMap map;
        readOk(map, f.Bytes);
        for (int level : {1, 2, 3}) {
            SCOPED_TRACE(level);
            const QByteArray packed = writeBytes(map, level);
            EXPECT_EQ(packed[28], 'C');
            EXPECT_EQ(packed.left(28), f.Bytes.left(28));
            TVectorMap back;
            readOk(back, packed);
            EXPECT_EQ(writeBytes(back), f.Bytes);
            if (level == 2) {
                EXPECT_EQ(writeBytes(back, 2), packed);
            }
        }
    }
    // A body compressed by zlib itself, as another program writes it.
    FileSpec compressed = labelsFile();
    compressed.Compression = 6;
    TVectorMap map;
    readOk(map, Build(compressed));
    EXPECT_EQ(writeBytes(map), Build(labelsFile()));
}

TEST(DmfFile, SaveToFileAndLoadFromFile)
{
    testsupport::ScratchDir dir;
    const QString file = dir.file(QStringLiteral("t.dmf"));
    ASSERT_TRUE(testsupport::writeBytes(file, TDmf()));
    TVectorMap map;
    map.LoadFromFile(file);
    EXPECT_TRUE(map.FileName.isEmpty()); // reading does not name the map
    ASSERT_EQ(map.ObjectCount(), 1);
    const QString out = dir.file(QStringLiteral("out.dmf"));
    map.SaveToFile(out, 0);
    EXPECT_EQ(testsupport::readBytes(out), TDmf());
    map.SaveToFile(out, 3);
    EXPECT_EQ(testsupport::readBytes(out).at(28), 'C');

    try {
        map.LoadFromFile(dir.file(QStringLiteral("missing.dmf")));
        ADD_FAILURE() << "a missing file was read";
    } catch (const EDmfError& e) {
        EXPECT_FALSE(e.Text().isEmpty());
    }
    // A file that cannot be created leaves nothing behind and says why.
    try {
        map.SaveToFile(dir.file(QStringLiteral("no/such/folder/x.dmf")), 0);
        ADD_FAILURE() << "a file was written into a missing folder";
    } catch (const EDmfError& e) {
        EXPECT_FALSE(e.Text().isEmpty());
    }
    EXPECT_EQ(testsupport::readBytes(out).at(28), 'C');
}

TEST(DmfFile, ModelOfTheStylesFixture)
{
    TVectorMap map;
    readOk(map, Build(stylesFile()));
    ASSERT_EQ(map.LayerCount(), 6);
    const TMapLayer& relief = *map.Layers(5);
    EXPECT_EQ(relief.Name, QStringLiteral("Рельєф"));
    EXPECT_FLOAT_EQ(relief.LineWidth, 2.6f);
    EXPECT_FLOAT_EQ(relief.FontSize, 10.5f);
    EXPECT_EQ(relief.Kind, 2);
    EXPECT_EQ(relief.Flag, 1);
    EXPECT_EQ(relief.ServiceNo, 0);
    EXPECT_EQ(relief.FontName, "Times New Roman");
    EXPECT_EQ(relief.Description.size(), 300);
    EXPECT_EQ(relief.Picture, tinyBitmap());
    ASSERT_EQ(relief.ParamCount(), 2);
    EXPECT_EQ(relief.Params(0), map.Params(0));
    EXPECT_EQ(relief.Params(1), map.Params(9));
    EXPECT_EQ(map.Params(9)->Layers().size(), 1u);
    ASSERT_EQ(map.SymbolCount(), 1);
    EXPECT_EQ(relief.Symbol, map.Symbols(0));
    EXPECT_EQ(map.Params(11)->Symbol, map.Symbols(0));
    EXPECT_EQ(map.Params(11)->Flags, 3);
    ASSERT_EQ(map.Symbols(0)->PrimitiveCount(), 2);
    EXPECT_EQ(map.Symbols(0)->Primitives(0)->Kind, 0);
    EXPECT_EQ(map.Symbols(0)->Primitives(1)->Kind, 3);
    EXPECT_EQ(map.Symbols(0)->Primitives(1)->V4, 65536);
    ASSERT_EQ(map.ObjectCount(), 2);
    EXPECT_EQ(map.Objects(0)->Layer(), &relief);
    EXPECT_EQ(map.Objects(0)->Picture, tinyBitmap());
    EXPECT_EQ(map.Objects(1)->OleObject.size(), 12);
    EXPECT_EQ(map.Objects(1)->Scale, 2.5f);
    EXPECT_EQ(map.Objects(1)->Value52, 52);
    EXPECT_FLOAT_EQ(map.Objects(1)->Area, 625.0f); // 100 times 2.5 squared
}

TEST(DmfFile, ModelOfTheTableAndLabelFixtures)
{
    TVectorMap map;
    readOk(map, Build(tableFile()));
    ASSERT_EQ(map.ObjectCount(), 1);
    const auto* table = dynamic_cast<const TMapTable*>(map.Objects(0));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->Columns.size(), 3u);
    EXPECT_EQ(table->Columns[0].Align, 0);
    EXPECT_EQ(table->Columns[1].Align, 1);
    EXPECT_EQ(table->Columns[1].Plain, 0);
    EXPECT_EQ(table->Columns[1].Width, 20);
    EXPECT_EQ(table->Columns[2].Align, 2);
    EXPECT_EQ(table->Columns[2].Plain, 1);
    EXPECT_EQ(table->RowHeight, 12);
    EXPECT_EQ(table->Format, "0.00");
    EXPECT_EQ(table->Rows, 2);
    EXPECT_EQ(table->HasHeader, 0);
    EXPECT_EQ(table->Cell(1, 0), "b\r\nc");
    EXPECT_EQ(table->Cell(2, 0), QStringLiteral("Площа"));
    EXPECT_EQ(table->Cell(2, 1), "3");
    ASSERT_EQ(table->LabelCount(), 1);
    EXPECT_EQ(table->Labels(0)->Text, "7");

    TVectorMap labels;
    readOk(labels, Build(labelsFile()));
    ASSERT_EQ(labels.ObjectCount(), 2);
    const TMapObject& o = *labels.Objects(0);
    ASSERT_EQ(o.LabelCount(), 3);
    const TMapLabel& l = *o.Labels(0);
    EXPECT_EQ(l.Param(), labels.Params(11));
    EXPECT_EQ(l.Text, "12.5");
    EXPECT_EQ(l.DisplayText, "12.5"); // a plain parameter: its format is not applied
    ASSERT_EQ(l.PlacementCount(), 2);
    EXPECT_TRUE(l.Visible);
    EXPECT_EQ(l.Placements[0].X.ToDouble(), 1.5);
    EXPECT_EQ(l.Placements[1].Y.ToDouble(), 3.0);
    EXPECT_EQ(l.Placements[0].O, 450);
    EXPECT_EQ(l.Placements[0].HAlign, 1);
    EXPECT_EQ(l.Placements[0].VAlign, 1);
    EXPECT_EQ(l.Placements[1].Hidden, 1);
    EXPECT_EQ(l.Placements[0].Hidden, 0);
    EXPECT_EQ(l.S, 3);
    EXPECT_EQ(l.P, 1);
    EXPECT_EQ(o.Labels(1)->DisplayText, "b"); // list item 2 of "a|b|c"
    EXPECT_EQ(labels.Params(11)->Labels().size(), 1u);
    const TMapLabel& example = *labels.Objects(1)->Labels(0);
    EXPECT_EQ(example.Param(), labels.Params(12));
    EXPECT_EQ(example.Text, "5");
    EXPECT_EQ(example.Placements[0].Y.ToDouble(), -2.0);
}

TEST(DmfFile, ReaderFailures)
{
    TVectorMap map;
    EXPECT_EQ(DmfReadError(map, QByteArray("DMF dorevudaru")), "SFileCorrupted");
    EXPECT_EQ(DmfReadError(map, QByteArray()), "SFileCorrupted");

    FileSpec badParams;
    badParams.ParamLast = 70000;
    EXPECT_EQ(DmfReadError(map, Build(badParams)), "SFileCorrupted");
    EXPECT_EQ(map.LayerCount(), 5); // what was read before the error stays

    FileSpec badLayers;
    badLayers.LayerLast = -5;
    EXPECT_EQ(DmfReadError(map, Build(badLayers)), "SFileCorrupted");

    QByteArray noDmf = TDmf();
    noDmf.replace(0, 3, "XYZ");
    EXPECT_EQ(DmfReadError(map, noDmf), "SNoDMFFile");

    QByteArray lower = TDmf();
    lower.replace(0, 3, "dmf");
    EXPECT_EQ(DmfReadError(map, lower), QString());
    EXPECT_EQ(map.ObjectCount(), 1);

    // Neither version text: no 1.15 block is read, the bytes after the symbols are objects.
    FileSpec neither = extraFile();
    neither.Version = "2.00";
    neither.HasExtra = false;
    EXPECT_EQ(DmfReadError(map, Build(neither)), QString());
    EXPECT_FALSE(map.HasExtraData);
    EXPECT_EQ(map.ObjectCount(), 1);

    // A layer record that reads past its own end.
    FileSpec shortRecord;
    shortRecord.Layers[1].Tail = false;
    QByteArray bytes = Build(shortRecord);
    const qsizetype second = 32 + 4 + 910 + 21 + 87;
    patch(bytes, second, DmfCursor::I32(bytes.constData() + second) - 20);
    EXPECT_EQ(DmfReadError(map, bytes), "SFileCorrupted");
    EXPECT_EQ(map.LayerCount(), 1);

    // A record without the three optional fields reads with no tenths.
    FileSpec noTail;
    noTail.Layers[4].Tail = false;
    noTail.Layers[4].LineWidth = 3;
    EXPECT_EQ(DmfReadError(map, Build(noTail)), QString());
    EXPECT_EQ(map.Layers(4)->LineWidth, 3.0f);
}

TEST(DmfFile, DamagedObjectsEndTheListWithANote)
{
    TVectorMap map;
    // 70000 points: the list ends at that record, the object before it stays.
    FileSpec manyPoints;
    manyPoints.Objects = {SquareObject(), SquareObject()};
    manyPoints.Objects[1].DeclaredPoints = 70000;
    EXPECT_EQ(DmfReadError(map, Build(manyPoints)), QString());
    EXPECT_EQ(map.ObjectCount(), 1);
    EXPECT_EQ(map.ReadDamage,
              QStringLiteral("Файл повреждён: запись объекта № 2 содержит 70000 точек (допустимо "
                             "от 0 до 65535). Объект № 2 не прочитан."));

    // A text length running past the end of the file stops the objects without taking memory.
    FileSpec longText;
    longText.Objects = {SquareObject(), SquareObject()};
    QByteArray bytes = Build(longText);
    patch(bytes, 2268 + 237 + 54, 0x7FFFFFFF);
    EXPECT_EQ(DmfReadError(map, bytes), QString());
    EXPECT_EQ(map.ObjectCount(), 1);
    EXPECT_FALSE(map.ReadDamage.isEmpty());

    // A record read past its declared end is kept, and the list ends there.
    FileSpec overrun;
    overrun.Objects = {SquareObject(), SquareObject(), SquareObject()};
    bytes = Build(overrun);
    patch(bytes, 2268 + 237, 100);
    EXPECT_EQ(DmfReadError(map, bytes), QString());
    EXPECT_EQ(map.ObjectCount(), 2);
    EXPECT_EQ(map.ReadDamage, QStringLiteral("Файл повреждён: запись объекта № 2 читается за пределами своей "
                                             "длины. Объект № 3 не прочитан."));

    // The header promises more objects than there are.
    FileSpec promised;
    promised.Objects = {SquareObject()};
    promised.DeclaredObjects = 1000000;
    EXPECT_EQ(DmfReadError(map, Build(promised)), QString());
    EXPECT_EQ(map.ObjectCount(), 1);
    EXPECT_EQ(map.ReadDamage,
              QStringLiteral("Файл повреждён: запись объекта № 2 отсутствует: файл кончается. "
                             "Объекты с № 2 по № 1000000 не прочитаны."));

    // A label of the parameter number -11 (or one past the section's last number) is skipped.
    FileSpec badLabels;
    Object o = SquareObject();
    o.Text = Label(-11, "x") + Label(1, "y") + Label(-10, "z") + Label(0, "w");
    badLabels.Objects = {o};
    EXPECT_EQ(DmfReadError(map, Build(badLabels)), QString());
    EXPECT_TRUE(map.ReadDamage.isEmpty());
    ASSERT_EQ(map.Objects(0)->LabelCount(), 2);
    EXPECT_EQ(map.Objects(0)->Labels(0)->Text, "z");
    EXPECT_EQ(map.Objects(0)->Labels(1)->Text, "w");
}

TEST(DmfFile, DeletedObjectsStayOnlyInTheirLayer)
{
    FileSpec f;
    f.Objects = {SquareObject(), SquareObject()};
    f.Objects[1].Flags = 2;
    f.Objects[1].Id = 2;
    f.Objects[1].Text = Label(0, "5");
    TVectorMap map;
    readOk(map, Build(f));
    ASSERT_EQ(map.ObjectCount(), 1);
    const TMapLayer& layer = *map.Layers(4);
    ASSERT_EQ(layer.ObjectCount(), 2);
    EXPECT_EQ(layer.Objects(1)->Id, 2);
    EXPECT_EQ(layer.Objects(1)->GetIndex(), -1);
    EXPECT_EQ(map.Params(10)->Labels().size(), 2u);
    // Written back without it.
    FileSpec kept;
    kept.Objects = {SquareObject()};
    EXPECT_EQ(writeBytes(map), Build(kept));
}

TEST(DmfFile, CompressedStreamsAreCappedAndTheirErrorsReported)
{
    FileSpec f = labelsFile();
    f.Compression = 9;
    const QByteArray packed = Build(f);
    {
        ValueScope cap(DmfMaxUnpackedSize, qint64(1000));
        TVectorMap map;
        EXPECT_EQ(DmfReadError(map, packed), "SFileCorrupted");
    }
    TVectorMap map;
    readOk(map, packed);

    // Damaged data: the stream's own error, never a crash.
    QByteArray broken = packed;
    broken[34] = char(0xFF); // a deflate block of the kind that does not exist
    const QString error = DmfReadError(map, broken);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_NE(error, "SNoDMFFile");

    // A stream cut short keeps what came: here the sections, and the objects that arrived whole.
    const QByteArray cut = packed.left(packed.size() - 8);
    EXPECT_EQ(DmfReadError(map, cut), QString());
    EXPECT_EQ(map.ParamCount(), 13);
}

TEST(DmfFile, PackedBodiesReadWholeHoweverFarTheyUnpack)
{
    // A layer picture of zeros packs a thousandfold, far beyond the room first given to the body;
    // a picture of varied bytes hardly packs at all.
    QByteArray varied(300000, '\0');
    for (qsizetype i = 0; i < varied.size(); ++i)
        varied[i] = char((i * 7919 + i / 251) & 0xFF);
    for (const auto& [name, picture] :
         {std::pair{"zeros", QByteArray(2000000, '\0')}, std::pair{"varied", varied}}) {
        SCOPED_TRACE(name);
        FileSpec f = labelsFile();
        f.Layers[0].Picture = picture;
        f.Compression = 9;
        const QByteArray packed = Build(f);
        TVectorMap map;
        readOk(map, packed);
        FileSpec plain = f;
        plain.Compression = 0;
        EXPECT_EQ(writeBytes(map), Build(plain));
        // The whole stream but its last check bytes: what came is kept, as from any stream cut short.
        EXPECT_EQ(DmfReadError(map, packed.left(packed.size() - 2)), QString());
        EXPECT_EQ(map.ParamCount(), 13);
    }
}

TEST(DmfFile, ReadAndWrittenTwiceGivesTheSameBytes)
{
    // Damaged or unusual content is normalised by the first write; the second gives the same bytes.
    FileSpec f;
    f.Layers[3].Id = 7; // the fourth layer, where an object with layer number 0 would land
    Object noLayer = SquareObject();
    noLayer.LayerNumber = -100; // names no layer
    noLayer.LayerId = 0;
    Object hidden = SquareObject();
    hidden.Text = Label(0, "", Key('x', "1,5|zz|2") + Key('L', "129") + Key('O', "1e20"));
    Object negativeScale = SquareObject();
    negativeScale.Scale = -3;
    negativeScale.Flags = 8;
    f.Objects = {noLayer, hidden, negativeScale};
    f.Layers[2].LineWidth = 2147483647;
    f.Layers[2].LineTenths = 2147483647;
    f.Params[3].Byte7 = 0; // ValueKind 255
    TVectorMap first;
    readOk(first, Build(f));
    EXPECT_EQ(first.Objects(0)->Layer(), nullptr);
    EXPECT_EQ(first.Objects(1)->Labels(0)->Placements[0].X.ToDouble(), 1.5);
    EXPECT_EQ(first.Objects(1)->Labels(0)->Placements[0].O, 2147483647);
    const QByteArray once = writeBytes(first);
    TVectorMap second;
    readOk(second, once);
    EXPECT_EQ(second.Objects(0)->Layer(), nullptr);
    EXPECT_EQ(writeBytes(second).toHex(' '), once.toHex(' '));
}

TEST(DmfFile, ReadWithoutObjectsGivesTheSectionsOfAWholeRead)
{
    // Read without objects, a file gives what a whole read gives with its objects cleared, and a
    // read counting them finds as many in each layer as a whole read lists there: for small files
    // read at once, large ones whose sections lie in their first bytes, packed ones, a 1.15 block
    // reaching past the bytes read first, deleted objects and objects that end the list early.
    FileSpec bigExtra = extraFile();
    bigExtra.Extra = QByteArray(300 * 1024, '\x07');
    bigExtra.Objects.push_back(SquareObject());
    FileSpec packed = labelsFile();
    packed.Compression = 6;
    FileSpec deleted;
    deleted.Objects = {SquareObject(), SquareObject(), SquareObject()};
    deleted.Objects[1].Flags = 2;
    deleted.Objects[2].LayerNumber = -100; // names no layer
    FileSpec manyPoints;
    manyPoints.Objects = {SquareObject(), SquareObject(), SquareObject()};
    manyPoints.Objects[1].DeclaredPoints = 70000;
    FileSpec overrun;
    overrun.Objects = {SquareObject(), SquareObject(), SquareObject()};
    QByteArray overrunBytes = Build(overrun);
    patch(overrunBytes, 2268 + 237, 100); // the second record read past its end: kept, then the end
    std::vector<NamedFixture> files = roundTripFixtures();
    files.push_back({"large", LargeFile(4000, 3, 20)});
    files.push_back({"large packed", LargeFile(4000, 3, 20, 6)});
    files.push_back({"1.15 block past the first bytes", Build(bigExtra)});
    files.push_back({"packed labels", Build(packed)});
    files.push_back({"deleted and without layer", Build(deleted)});
    files.push_back({"too many points", Build(manyPoints)});
    files.push_back({"record past its end", overrunBytes});
    testsupport::ScratchDir dir;
    for (const NamedFixture& f : files) {
        SCOPED_TRACE(f.Name);
        const QString file = dir.file(QStringLiteral("f.dmf"));
        ASSERT_TRUE(testsupport::writeBytes(file, f.Bytes));
        TVectorMap whole;
        whole.LoadFromFile(file);
        std::vector<int> listed;
        for (int i = 0; i < whole.LayerCount(); ++i)
            listed.push_back(whole.Layers(i)->ObjectCount());
        whole.ClearObjects();
        for (const bool count : {false, true}) {
            SCOPED_TRACE(count);
            TVectorMap sections;
            sections.LoadWithoutObjects(file, count);
            EXPECT_EQ(sections.ObjectCount(), 0);
            ASSERT_EQ(sections.LayerCount(), whole.LayerCount());
            EXPECT_EQ(sections.ParamCount(), whole.ParamCount());
            EXPECT_EQ(writeBytes(sections), writeBytes(whole));
            for (int i = 0; i < sections.LayerCount(); ++i)
                EXPECT_EQ(sections.Layers(i)->PassedObjects, count ? listed[std::size_t(i)] : 0) << i;
        }
    }
    EXPECT_GT(LargeFile(4000, 3, 20).size(), 256 * 1024);

    // A file cut inside its sections fails as a whole read does, also when what was read first
    // ends before the cut.
    const QByteArray cutBytes = Build(bigExtra).left(32 + 4 + 910 + 2000 + 290 * 1024);
    for (const QByteArray& cut : {Build(bigExtra).left(32 + 4 + 910 + 30), cutBytes}) {
        const QString file = dir.file(QStringLiteral("cut.dmf"));
        ASSERT_TRUE(testsupport::writeBytes(file, cut));
        TVectorMap whole, sections;
        QString wholeError, sectionsError;
        try {
            whole.LoadFromFile(file);
        } catch (const EDmfError& e) {
            wholeError = e.Text();
        }
        try {
            sections.LoadWithoutObjects(file);
        } catch (const EDmfError& e) {
            sectionsError = e.Text();
        }
        EXPECT_EQ(wholeError, "SFileCorrupted");
        EXPECT_EQ(sectionsError, wholeError);
        EXPECT_EQ(sections.LayerCount(), whole.LayerCount());
    }
}

// Many objects read from a file on the disk (its bytes read in several stretches at once, the
// objects made on several threads): the deleted ones stay out of the map's list with their labels'
// texts unset, every other label holds the texts an update of it gives (the file's, or computed
// from the object: its id, its layer's name), and the map writes back the file without the
// deleted objects.
TEST(DmfFile, ManyObjectsFromADiskFileGetTheirLabelTextsAndLeaveTheDeletedOut)
{
    constexpr int Count = 12000;
    constexpr int CountAt = 32 + 4 + 10; // the header's object count
    QByteArray bytes = LargeFile(0, 7, 20);
    QByteArray expected = bytes;
    int kept = 0;
    for (int k = 0; k < Count; ++k) {
        Object o;
        o.LayerNumber = 2 + k % 7;
        o.LayerId = 100 + k % 7;
        o.Id = k + 1;
        o.Flags = k % 97 == 0 ? 2 : 0;
        for (int p = 0; p < 20; ++p)
            o.Points.push_back(P(5500000 + k + p * 0.5, 300000 + p * p, 0));
        o.Text = Label(1, QByteArray::number(k % 1000) + ".5",
                       Key('X', "1.5") + Key('Y', "-2") + Key('Z', "0") + Key('O', "0") + Key('L', "257"));
        if (k % 3 == 0)
            o.Text += Label(-5, "") + Label(-6, "");
        bytes.append(ObjectBytes(o));
        if (o.Flags == 0) {
            expected.append(ObjectBytes(o));
            ++kept;
        }
    }
    patch(bytes, CountAt, Count);
    patch(expected, CountAt, kept);
    ASSERT_GT(bytes.size(), 8 << 20);

    testsupport::ScratchDir dir;
    const QString file = dir.file(QStringLiteral("many.dmf"));
    ASSERT_TRUE(testsupport::writeBytes(file, bytes));
    TVectorMap map;
    map.LoadFromFile(file);
    EXPECT_TRUE(map.ReadDamage.isEmpty());
    ASSERT_EQ(map.ObjectCount(), kept);
    EXPECT_EQ(writeBytes(map), expected);

    int listed = 0;
    int deleted = 0;
    for (int i = 0; i < map.LayerCount(); ++i)
        for (TMapObject* o : map.Layers(i)->ObjectList()) {
            ++listed;
            if (o->GetIndex() >= 0)
                continue;
            ++deleted;
            ASSERT_EQ((o->Id - 1) % 97, 0) << o->Id;
            for (int l = 0; l < o->LabelCount(); ++l)
                EXPECT_TRUE(o->Labels(l)->DisplayText.isEmpty()) << o->Id;
        }
    EXPECT_EQ(listed, Count);
    EXPECT_EQ(deleted, Count - kept);
    EXPECT_EQ(map.Params(5)->Labels().size(), std::size_t((Count + 2) / 3)); // deleted ones too

    int computed = 0;
    for (int i = 0; i < map.ObjectCount(); ++i) {
        TMapObject* o = map.Objects(i);
        ASSERT_EQ(o->LabelCount(), (o->Id - 1) % 3 == 0 ? 3 : 1) << o->Id;
        const QString height = QString::number((o->Id - 1) % 1000) + QStringLiteral(".5");
        EXPECT_EQ(o->Labels(0)->DisplayText, height);
        ASSERT_EQ(o->Labels(0)->PlacementCount(), 1);
        EXPECT_EQ(o->Labels(0)->Placements[0].Text, height);
        if (o->LabelCount() == 3) {
            EXPECT_EQ(o->Labels(1)->DisplayText, o->Layer()->Name) << o->Id;
            EXPECT_FALSE(o->Labels(2)->DisplayText.isEmpty()) << o->Id;
            ++computed;
        }
        for (int l = 0; l < o->LabelCount(); ++l) {
            TMapLabel* label = o->Labels(l);
            const QString read = label->DisplayText;
            label->Update();
            ASSERT_EQ(label->DisplayText, read) << o->Id << " " << l;
        }
    }
    EXPECT_GT(computed, 3900);
}

// A map of many objects has them made on several threads: the map, each layer's objects and each
// parameter's labels keep the file's order, and the map writes back the file's bytes. A damaged
// record late in the file ends the objects there with the same note and keeps every object before
// it, as a read of the objects one after another does.
TEST(DmfFile, ManyObjectsReadInTheFileOrderAndStopAtALateDamage)
{
    const QByteArray whole = LargeFile(20000, 7, 4);
    const QByteArray first = LargeFile(15000, 7, 4); // the same records, the header counting 15000
    TVectorMap map;
    readOk(map, whole);
    ASSERT_EQ(map.ObjectCount(), 20000);
    EXPECT_TRUE(map.ReadDamage.isEmpty());
    EXPECT_EQ(writeBytes(map), whole);
    std::vector<std::vector<TMapObject*>> byLayer(std::size_t(map.LayerCount()));
    std::vector<std::vector<TMapLabel*>> byParam(std::size_t(map.ParamCount()));
    for (int i = 0; i < map.ObjectCount(); ++i) {
        TMapObject* o = map.Objects(i);
        ASSERT_EQ(o->Id, i + 1);
        ASSERT_TRUE(o->Layer());
        byLayer[std::size_t(o->Layer()->GetIndex())].push_back(o);
        for (int l = 0; l < o->LabelCount(); ++l)
            byParam[std::size_t(o->Labels(l)->Param()->GetIndex())].push_back(o->Labels(l));
        ASSERT_EQ(o->ContourCount(), 1);
    }
    for (int i = 0; i < map.LayerCount(); ++i) {
        std::vector<TMapObject*> listed;
        for (int k = 0; k < map.Layers(i)->ObjectCount(); ++k)
            listed.push_back(map.Layers(i)->Objects(k));
        EXPECT_EQ(listed, byLayer[std::size_t(i)]) << i;
    }
    for (int i = 0; i < map.ParamCount(); ++i)
        EXPECT_EQ(map.Params(i)->Labels(), byParam[std::size_t(i)]) << i;
    EXPECT_EQ(map.Params(11)->Labels().size(), 20000u);

    QByteArray manyPoints = whole;
    patch(manyPoints, first.size() + 10, 70000);
    const struct {
        const char* Name;
        QByteArray Bytes;
        QString Damage;
    } cases[] = {
        {"cut", whole.left(first.size() + 30), QStringLiteral("обрывается: файл кончается")},
        {"too many points", manyPoints, QStringLiteral("содержит 70000 точек (допустимо от 0 до 65535)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TVectorMap damaged;
        readOk(damaged, c.Bytes);
        EXPECT_EQ(damaged.ReadDamage, QStringLiteral("Файл повреждён: запись объекта № 15001 %1. Объекты с "
                                                     "№ 15001 по № 20000 не прочитаны.")
                                          .arg(c.Damage))
            << qPrintable(damaged.ReadDamage);
        ASSERT_EQ(damaged.ObjectCount(), 15000);
        EXPECT_EQ(writeBytes(damaged), first);
        int listed = 0;
        for (int i = 0; i < damaged.LayerCount(); ++i)
            listed += damaged.Layers(i)->ObjectCount();
        EXPECT_EQ(listed, 15000);
    }
}
