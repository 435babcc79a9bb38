// Builds DMF files byte by byte from the layout of the format, independently of the program's
// reader and writer, so that tests (and the DMF benchmarks) compare the program against bytes it did
// not make: the signature, the 910-byte header, the layer, parameter and symbol sections, the
// version-1.15 block and object records with their texts and points.
//
//   dmffixture::FileSpec f;                 // the default content: five layers, eleven parameters
//   f.Objects.push_back(dmffixture::SquareObject());
//   QByteArray bytes = dmffixture::Build(f); // "t.dmf": 2505 bytes
#pragma once

#include <QByteArray>
#include <QString>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace dmffixture {

// ---- Field writers ----

inline void i32(QByteArray& b, std::int32_t v)
{
    char bytes[4];
    std::memcpy(bytes, &v, 4);
    b.append(bytes, 4);
}
inline void u8(QByteArray& b, int v)
{
    b.append(char(std::uint8_t(v)));
}
inline void f32(QByteArray& b, float v)
{
    char bytes[4];
    std::memcpy(bytes, &v, 4);
    b.append(bytes, 4);
}
inline void patch(QByteArray& b, qsizetype at, std::int32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

// The extended real of an ordinary double (zero or a normal value), as ten bytes: a small encoder
// of its own, apart from the program's.
inline QByteArray Ext(double v)
{
    QByteArray out(10, '\0');
    if (v == 0)
        return out;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    const std::uint64_t mantissa = (std::uint64_t(1) << 63) | ((bits & ((std::uint64_t(1) << 52) - 1)) << 11);
    const int exponent = int((bits >> 52) & 0x7FF) - 1023 + 16383;
    for (int i = 0; i < 8; ++i)
        out[i] = char(mantissa >> (8 * i));
    out[8] = char(exponent & 0xFF);
    out[9] = char(((exponent >> 8) & 0x7F) | ((bits >> 63) ? 0x80 : 0));
    return out;
}

inline QByteArray HexBytes(const char* Hex)
{
    return QByteArray::fromHex(QByteArray(Hex).replace(' ', ""));
}

// ---- Style sections ----

struct Record {             // a layer or parameter record
    std::uint8_t Byte4 = 0; // layer Flag; 0 for parameters
    std::uint8_t Byte6 = 0; // layer State, parameter Flags
    std::uint8_t Byte7 = 1; // layer Kind, parameter ValueKind + 1
    std::int32_t Id = 0;
    std::int32_t Value1 = 0;
    std::int32_t Value2 = 1000000;
    std::uint32_t LineColor = 0;
    std::int32_t LineWidth = 1;
    std::uint32_t FillColor = 0xFFFFFF;
    std::uint32_t FontColor = 0;
    std::int32_t FontSize = 8;
    std::uint8_t LineStyle = 0;
    std::uint8_t FillPattern = 1;
    std::uint8_t FontStyle = 0;
    QByteArray Name; // code-page bytes
    QByteArray FontName = "Arial";
    QByteArray Picture;
    QByteArray ParamBits; // layers only
    std::int32_t Symbol = 0;
    QByteArray Description; // layer Description, parameter Format
    bool Tail = true;       // the three optional int32 fields
    std::int32_t LineTenths = 0;
    std::int32_t FontTenths = 0;
};

inline QByteArray RecordBytes(const Record& r)
{
    QByteArray b;
    i32(b, 0);
    u8(b, r.Byte4);
    u8(b, 0);
    u8(b, r.Byte6);
    u8(b, r.Byte7);
    for (std::int32_t v : {r.Id, r.Value1, r.Value2, std::int32_t(r.LineColor), r.LineWidth,
                           std::int32_t(r.FillColor), std::int32_t(r.FontColor), r.FontSize})
        i32(b, v);
    u8(b, r.LineStyle);
    u8(b, r.FillPattern);
    u8(b, r.FontStyle);
    u8(b, int(r.Name.size()));
    b.append(r.Name);
    u8(b, int(r.FontName.size()));
    b.append(r.FontName);
    i32(b, std::int32_t(r.Picture.size()));
    b.append(r.Picture);
    i32(b, std::int32_t(r.ParamBits.size()));
    b.append(r.ParamBits);
    i32(b, r.Symbol);
    if (r.Description.size() < 255) {
        u8(b, int(r.Description.size()));
    } else {
        u8(b, 255);
        i32(b, std::int32_t(r.Description.size()));
    }
    b.append(r.Description);
    if (r.Tail) {
        i32(b, 0);
        i32(b, r.LineTenths);
        i32(b, r.FontTenths);
    }
    patch(b, 0, std::int32_t(b.size() - 4));
    return b;
}

// The five layers of the default content.
inline std::vector<Record> DefaultLayers()
{
    std::vector<Record> layers(5);
    const char* names[] = {"ServiceLayer", "HiddenObjsLayer", "DeletedObjsLayer", "SelectedObjsLayer",
                           "DefaultLayer"};
    const std::int32_t ids[] = {-3, -2, -1, 0, 0};
    const std::uint8_t states[] = {2, 3, 3, 0, 0};
    const std::uint8_t styles[] = {0, 5, 5, 0, 0};
    const std::uint32_t colors[] = {0x808080, 0, 0, 0x0000FF, 0};
    for (int i = 0; i < 5; ++i) {
        layers[std::size_t(i)].Name = names[i];
        layers[std::size_t(i)].Id = ids[i];
        layers[std::size_t(i)].Byte6 = states[i];
        layers[std::size_t(i)].LineStyle = styles[i];
        layers[std::size_t(i)].LineColor = colors[i];
    }
    return layers;
}

// The eleven parameters of the default content (ids -10 to 0, no names).
inline std::vector<Record> DefaultParams()
{
    std::vector<Record> params(11);
    for (int i = 0; i < 11; ++i) {
        params[std::size_t(i)].Id = i - 10;
        params[std::size_t(i)].Byte7 = 5; // ValueKind 4
        params[std::size_t(i)].LineStyle = 5;
    }
    return params;
}

inline QByteArray SectionBytes(const std::vector<Record>& records, std::int32_t lastNumber, std::int32_t kind,
                               std::uint8_t mark)
{
    QByteArray b;
    i32(b, 0);
    i32(b, 13);
    i32(b, lastNumber);
    i32(b, kind);
    u8(b, mark);
    i32(b, 0x00FFFFFF);
    for (const Record& r : records)
        b.append(RecordBytes(r));
    patch(b, 0, std::int32_t(b.size() - 4));
    return b;
}

struct Primitive {
    char Letter = 'P';
    std::uint8_t B1 = 0, B2 = 0, B3 = 0;
    std::int32_t V[7] = {};
};
struct Symbol {
    std::int32_t Id = 0;
    std::int32_t Value1 = 0;
    std::uint8_t Flag = 0;
    std::int32_t Value2 = 0;
    std::vector<Primitive> Primitives;
};

inline QByteArray SymbolSectionBytes(const std::vector<Symbol>& symbols)
{
    QByteArray b;
    i32(b, 0);
    i32(b, std::int32_t(symbols.size()));
    for (const Symbol& s : symbols) {
        const qsizetype start = b.size();
        i32(b, 0);
        i32(b, 24);
        i32(b, s.Id);
        i32(b, std::int32_t(s.Primitives.size()));
        i32(b, s.Value1);
        i32(b, s.Flag);
        i32(b, s.Value2);
        for (const Primitive& p : s.Primitives) {
            u8(b, p.Letter);
            u8(b, p.B1);
            u8(b, p.B2);
            u8(b, p.B3);
            for (std::int32_t v : p.V)
                i32(b, v);
        }
        patch(b, start, std::int32_t(b.size() - start - 4));
    }
    patch(b, 0, std::int32_t(b.size() - 4));
    return b;
}

// ---- Objects ----

struct Point {
    std::uint8_t Kind = 0;
    QByteArray X, Y, Z; // ten bytes each
};
inline Point P(double x, double y, double z = 0, std::uint8_t kind = 0)
{
    return {kind, Ext(x), Ext(y), Ext(z)};
}

struct Object {
    std::int32_t LayerId = 0;
    std::int32_t LayerNumber = 1;
    std::int32_t Id = 1;
    std::int32_t Flags = 0;
    float Scale = 0;
    std::int32_t Value52 = 0;
    QByteArray Text;
    std::vector<Point> Points;
    bool HasBlock = false;
    std::int32_t BlockKind = 0;
    QByteArray Block;
    std::int32_t DeclaredPoints = -1; // the point count written when not -1
};

inline QByteArray ObjectBytes(const Object& o)
{
    QByteArray b;
    i32(b, 0);
    b.append(2, '\0');
    i32(b, 44);
    i32(b, o.DeclaredPoints >= 0 ? o.DeclaredPoints : std::int32_t(o.Points.size()));
    i32(b, o.LayerId);
    i32(b, 0);
    i32(b, o.LayerNumber);
    i32(b, o.Id);
    i32(b, o.Flags);
    i32(b, 0);
    f32(b, o.Scale);
    b.append(8, '\0');
    i32(b, o.Value52);
    i32(b, std::int32_t(o.Text.size()));
    b.append(o.Text);
    for (const Point& p : o.Points) {
        i32(b, p.Kind);
        b.append(p.X);
        b.append(p.Y);
        b.append(p.Z);
    }
    if (o.HasBlock) {
        i32(b, o.BlockKind);
        i32(b, std::int32_t(o.Block.size()));
        b.append(o.Block);
    }
    patch(b, 0, std::int32_t(b.size() - 4));
    return b;
}

// The object of "t.dmf": a 10 x 10 square on layer 1 with empty labels of the parameters 0 (area)
// and -1 (length); 237 bytes.
inline Object SquareObject()
{
    Object o;
    o.Text = HexBytes("01 30 03 02 01 2D 31 03 02");
    for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})
        o.Points.push_back(P(x, y));
    return o;
}

// A label text piece: $01 number $03 text, the keys, $02.
inline QByteArray Label(int number, const QByteArray& text, const QByteArray& keys = QByteArray())
{
    return "\x01" + QByteArray::number(number) + "\x03" + text + keys + "\x02";
}
inline QByteArray Key(char letter, const QByteArray& values)
{
    return "\x05" + QByteArray(1, letter) + values;
}

// ---- Files ----

struct FileSpec {
    QByteArray Version = "1.10";
    int Compression = 0; // 0 plain, else the zlib level (the signature gets "C")
    QByteArray ScaleExt = Ext(10000);
    QByteArray Corners = QByteArray(120, '\0'); // four points of X, Y, Z
    std::int32_t DeclaredObjects = -1;          // the header's object count when not -1
    std::vector<Record> Layers = DefaultLayers();
    std::int32_t LayerLast = -1000; // the section's last number when not -1000
    std::vector<Record> Params = DefaultParams();
    std::int32_t ParamLast = -1000;
    std::vector<Symbol> Symbols;
    bool HasExtra = false;
    QByteArray Extra;
    std::vector<Object> Objects;
    QByteArray Tail; // raw bytes after the objects
};

inline QByteArray Signature(const QByteArray& version, bool compressed)
{
    QByteArray s = "DMF dorevudaru Version " + version + (compressed ? " C  " : "    ") + "\x1A";
    return s;
}

inline QByteArray Body(const FileSpec& f)
{
    QByteArray b;
    i32(b, 910);
    QByteArray header(910, '\0');
    header.replace(0, 10, f.ScaleExt);
    const std::int32_t count = f.DeclaredObjects >= 0 ? f.DeclaredObjects : std::int32_t(f.Objects.size());
    std::memcpy(header.data() + 10, &count, 4);
    header.replace(22, 120, f.Corners);
    b.append(header);
    b.append(SectionBytes(f.Layers, f.LayerLast != -1000 ? f.LayerLast : std::int32_t(f.Layers.size()) - 4, 1,
                          0xFC));
    b.append(SectionBytes(f.Params, f.ParamLast != -1000 ? f.ParamLast : std::int32_t(f.Params.size()) - 11,
                          2, 0xF5));
    b.append(SymbolSectionBytes(f.Symbols));
    if (f.HasExtra) {
        i32(b, std::int32_t(f.Extra.size()));
        b.append(f.Extra);
    }
    for (const Object& o : f.Objects)
        b.append(ObjectBytes(o));
    b.append(f.Tail);
    return b;
}

inline QByteArray Compress(const QByteArray& body, int level)
{
    uLongf size = compressBound(uLong(body.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(body.constData()),
              uLong(body.size()), level);
    out.resize(qsizetype(size));
    return out;
}

inline QByteArray Build(const FileSpec& f)
{
    const QByteArray body = Body(f);
    return Signature(f.Version, f.Compression != 0) + (f.Compression ? Compress(body, f.Compression) : body);
}

// File packed, with Zeros zero bytes after its body: a decompression bomb made without ever holding
// its zeros. A megabyte of zeros packed after a full flush (its blocks refer to nothing before
// them) is repeated as often as needed; then an empty last block and the stream's check.
inline QByteArray PackedWithZeros(const QByteArray& File, qint64 Zeros)
{
    constexpr qint64 Chunk = qint64(1) << 20;
    z_stream zs{};
    deflateInit(&zs, 9);
    const auto pack = [&zs](const QByteArray& In) {
        QByteArray out;
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(In.constData()));
        zs.avail_in = uInt(In.size());
        char buffer[65536];
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buffer);
            zs.avail_out = sizeof buffer;
            deflate(&zs, Z_FULL_FLUSH);
            out.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
        } while (zs.avail_out == 0);
        return out;
    };
    const QByteArray body = File.mid(32);
    const QByteArray zeros(Chunk, '\0');
    QByteArray out = File.left(32);
    out[28] = 'C';
    out += pack(body);
    const QByteArray packedZeros = pack(zeros);
    deflateEnd(&zs);
    uLong check =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
    const uLong zerosCheck =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(zeros.constData()), uInt(Chunk));
    out.reserve(out.size() + packedZeros.size() * (Zeros / Chunk) + 6);
    for (qint64 i = 0; i < Zeros / Chunk; ++i) {
        out += packedZeros;
        check = adler32_combine(check, zerosCheck, Chunk);
    }
    out += HexBytes("03 00"); // the last block: fixed codes, nothing but its end
    for (int shift = 24; shift >= 0; shift -= 8)
        u8(out, int((check >> shift) & 0xFF));
    return out;
}

// "t.dmf": the default content and the square object; 2505 bytes.
inline QByteArray TDmf()
{
    FileSpec f;
    f.Objects.push_back(SquareObject());
    return Build(f);
}

// The benchmarks' map: Layers layers after the five default ones (ids 100.., named "Layer <n>"),
// the parameters "Висота" (number 1, used by every layer) and "Name" (number 2), and Objects objects of
// PointsPer points each, one label each with one placement, spread over the layers in turn.
inline QByteArray LargeFile(int Objects, int Layers, int PointsPer, int Compression = 0)
{
    FileSpec f;
    f.Compression = Compression;
    for (int i = 0; i < Layers; ++i) {
        Record r;
        r.Name = "Layer " + QByteArray::number(i + 1);
        r.Id = 100 + i;
        r.Byte7 = std::uint8_t(i % 3 == 0 ? 1 : i % 3 == 1 ? 2 : 4);
        r.ParamBits = HexBytes("00 08"); // the parameter with list index 11
        f.Layers.push_back(r);
    }
    Record height;
    height.Id = 1;
    height.Name = "\xC2\xE8\xF1\xEE\xF2\xE0"; // "Висота" in the code page
    height.Byte7 = 5;
    f.Params.push_back(height);
    f.Params.push_back(height);
    f.Params.back().Id = 2;
    f.Params.back().Name = "Name";
    f.DeclaredObjects = Objects;
    FileSpec header = f;
    QByteArray body = Body(header);
    for (int k = 0; k < Objects; ++k) {
        Object o;
        const int layer = 5 + k % std::max(1, Layers);
        o.LayerNumber = layer - 3;
        o.LayerId = 100 + (layer - 5);
        o.Id = k + 1;
        const double x0 = 5500000 + (k / 300) * 50.0;
        const double y0 = 300000 + (k % 300) * 50.0;
        for (int p = 0; p < PointsPer; ++p) {
            const double a = 6.283185307179586 * p / std::max(1, PointsPer - 1);
            o.Points.push_back(P(x0 + 20 * std::cos(a), y0 + 20 * std::sin(a), 100 + p));
        }
        o.Text = Label(1, QByteArray::number(k % 1000) + ".5",
                       Key('X', "1.5") + Key('Y', "-2") + Key('Z', "0") + Key('O', "0") + Key('L', "257"));
        body.append(ObjectBytes(o));
    }
    return Signature(f.Version, Compression != 0) + (Compression ? Compress(body, Compression) : body);
}

} // namespace dmffixture
