/*
 * Turns a map in memory into the bytes of a DMF file and hands them on in pieces. writeAll passes
 * the signature straight to the output; BodyWriter then builds the body section by section and
 * gives it to BodySink, which passes it on as it is or through zlib. The output is a callback, so
 * one path serves both a file and a byte array. Records refer to layers, parameters and symbols by
 * list position, found by address. Lengths stand in front of their data: a zero is written first
 * and patched once the end is known.
 */
#include "exchange/dmf/file/DmfWriter.h"

#include "exchange/dmf/file/DmfBytes.h"
#include "exchange/dmf/file/DmfObjectText.h"
#include "exchange/dmf/file/EDmfError.h"
#include "exchange/dmf/model/TMapLabel.h"
#include "exchange/dmf/model/TMapLayer.h"
#include "exchange/dmf/model/TMapParam.h"
#include "exchange/dmf/model/TMapSymbol.h"
#include "exchange/dmf/model/TMapTable.h"
#include "exchange/dmf/model/TSymbPrimitive.h"
#include "exchange/dmf/model/TVectorMap.h"

#include <QSaveFile>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unordered_map>
#include <zlib.h>

namespace {

constexpr int HeaderSize = 910;
constexpr qsizetype FlushSize = 65536;
constexpr qsizetype PointSize = 34;
// The file's pages are handed to the disk every this many bytes while the rest is still being made,
// so that the sync before the file takes the old one's place has little left to wait for.
constexpr qint64 WritebackStep = qint64(4) << 20;

// Where the body goes: straight on, or through one zlib stream.
class BodySink {
public:
    // A level of 0 or less leaves Deflating_ false, and Write then passes the bytes on unchanged.
    BodySink(std::function<void(const char*, qsizetype)> Out, int Level) : Out_(std::move(Out))
    {
        if (Level <= 0)
            return;
        const int zlevel = Level == 1 ? 1 : Level == 2 ? Z_DEFAULT_COMPRESSION : 9;
        if (deflateInit(&Zs_, zlevel) != Z_OK)
            throw EDmfError(QStringLiteral("zlib: deflateInit"));
        Deflating_ = true;
    }
    ~BodySink()
    {
        if (Deflating_)
            deflateEnd(&Zs_);
    }
    void Write(const QByteArray& Bytes)
    {
        if (!Deflating_) {
            Out_(Bytes.constData(), Bytes.size());
            return;
        }
        Zs_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Bytes.constData()));
        Zs_.avail_in = uInt(Bytes.size());
        pump(Z_NO_FLUSH);
    }
    // Needed after the last Write: until then zlib may hold back output, and the destructor frees
    // the stream without writing its end.
    void Finish()
    {
        if (!Deflating_)
            return;
        Zs_.next_in = nullptr;
        Zs_.avail_in = 0;
        pump(Z_FINISH);
    }

private:
    void pump(int Flush)
    {
        char chunk[65536];
        for (;;) {
            Zs_.next_out = reinterpret_cast<Bytef*>(chunk);
            Zs_.avail_out = sizeof chunk;
            const int rc = deflate(&Zs_, Flush);
            // Z_BUF_ERROR is no failure here: it means that nothing was left to do, as for an
            // empty Write, where the chunk stays unused and the loop ends.
            if (rc == Z_STREAM_ERROR)
                throw EDmfError(QStringLiteral("zlib: deflate"));
            const qsizetype produced = qsizetype(sizeof chunk - Zs_.avail_out);
            if (produced > 0)
                Out_(chunk, produced);
            // A chunk filled to the last byte may mean that more output waits inside zlib, so the
            // loop goes on even when the input is used up. With Z_FINISH, Z_STREAM_END marks the
            // end.
            if (Flush == Z_FINISH ? rc == Z_STREAM_END : (Zs_.avail_in == 0 && Zs_.avail_out != 0))
                return;
        }
    }

    std::function<void(const char*, qsizetype)> Out_;
    z_stream Zs_{};
    bool Deflating_ = false;
};

// Builds the body from the map. The index tables are filled once at construction, so the map's
// lists must not change until Write is done.
class BodyWriter {
public:
    explicit BodyWriter(const TVectorMap& Map) : Map_(Map)
    {
        for (int i = 0; i < Map.LayerCount(); ++i)
            LayerIndex_[Map.Layers(i)] = i;
        for (int i = 0; i < Map.ParamCount(); ++i)
            ParamIndex_[Map.Params(i)] = i;
        for (int i = 0; i < Map.SymbolCount(); ++i)
            SymbolIndex_[Map.Symbols(i)] = i;
    }

    // The order of the calls is the order in the file. The buffer is emptied before writeLayers
    // and writeParams because both patch their length at offset 0.
    void Write(BodySink& Sink)
    {
        QByteArray b;
        writeHeader(b);
        Sink.Write(b);
        b.clear();
        writeLayers(b);
        Sink.Write(b);
        b.clear();
        writeParams(b);
        Sink.Write(b);
        b.clear();
        writeSymbols(b);
        // The same flag picks version 1.15 in the signature, so the block and the version must go
        // together.
        if (Map_.HasExtraData) {
            dmfout::I32(b, std::int32_t(Map_.ExtraData.size()));
            b.append(Map_.ExtraData);
        }
        Sink.Write(b);
        b.clear();
        b.reserve(2 * FlushSize);
        for (int i = 0; i < Map_.ObjectCount(); ++i) {
            writeObject(b, *Map_.Objects(i));
            if (b.size() > FlushSize) {
                Sink.Write(b);
                b.clear();
            }
        }
        Sink.Write(b);
    }

private:
    // Counts from one: the first symbol of the list gives 1, while a null pointer or a symbol
    // outside the list gives 0.
    int symbolNumber(const TMapSymbol* Symbol) const
    {
        const auto it = SymbolIndex_.find(Symbol);
        return it == SymbolIndex_.end() ? 0 : it->second + 1;
    }
    int paramIndex(const TMapParam* Param) const
    {
        const auto it = ParamIndex_.find(Param);
        return it == ParamIndex_.end() ? -1 : it->second;
    }

    // The length field is not part of the 910 bytes. With ten-byte extended numbers the filled
    // part takes 10 + 4 + 8 + 4 * 30 = 142 bytes, and 768 zeros make up the rest.
    void writeHeader(QByteArray& B) const
    {
        dmfout::I32(B, HeaderSize);
        const qsizetype start = B.size();
        dmfout::Ext(B, Map_.ScaleBytes());
        dmfout::I32(B, Map_.ObjectCount());
        dmfout::Zeros(B, 8);
        for (int c = 0; c < 4; ++c) {
            const T3DPoint p =
                std::size_t(c) < Map_.Corners.size() ? Map_.Corners[std::size_t(c)] : T3DPoint();
            dmfout::Ext(B, p.X);
            dmfout::Ext(B, p.Y);
            dmfout::Ext(B, p.Z);
        }
        dmfout::Zeros(B, int(HeaderSize - (B.size() - start)));
    }

    // Begins a layer or parameter section. The first zero is the section's length, patched by the
    // caller; 13 equals the bytes that follow it here, 4 + 4 + 1 + 4.
    static void sectionHeader(QByteArray& B, int ItemCount, int Base, int Kind, std::uint8_t Mark)
    {
        dmfout::I32(B, 0);
        dmfout::I32(B, 13);
        // The number of the last item, not the count: 10 layers give 10 - 4 = 6, the same number
        // writeObject gives to the last of them. Only the top is bounded, so an empty layer list
        // gives -4.
        dmfout::I32(B, std::min(ItemCount - Base, 65535));
        dmfout::I32(B, Kind);
        dmfout::U8(B, Mark);
        dmfout::I32(B, 0x00FFFFFF);
    }

    static void picture(QByteArray& B, const QByteArray& Picture)
    {
        dmfout::I32(B, std::int32_t(Picture.size()));
        B.append(Picture);
    }

    // What a layer and a parameter record hold beyond the shared style.
    struct StyledFields {
        // The digits in Byte4, Byte6 and Byte7 are offsets from the start of the record, its
        // length field included.
        std::uint8_t Byte4;
        std::uint8_t Byte6;
        std::uint8_t Byte7;
        std::int32_t Id;
        const QString& Name;
        const QByteArray& Bits;
        const TMapSymbol* Symbol;
        const QString& Text;
    };

    // A layer or parameter record: the 43-byte fixed part, the variable fields, and last a zero and
    // the tenths of the width and of the font size.
    void styledRecord(QByteArray& B, const TMapStyled& S, const StyledFields& F) const
    {
        const qsizetype start = B.size();
        dmfout::I32(B, 0);
        dmfout::U8(B, F.Byte4);
        dmfout::U8(B, 0);
        dmfout::U8(B, F.Byte6);
        dmfout::U8(B, F.Byte7);
        dmfout::I32(B, F.Id);
        dmfout::I32(B, S.Value1);
        dmfout::I32(B, S.Value2);
        dmfout::I32(B, std::int32_t(S.LineColor));
        dmfout::I32(B, dmfout::RoundToInt(S.LineWidth));
        dmfout::I32(B, std::int32_t(S.FillColor));
        dmfout::I32(B, std::int32_t(S.FontColor));
        dmfout::I32(B, dmfout::RoundToInt(S.FontSize));
        dmfout::U8(B, S.LineStyle);
        dmfout::U8(B, S.FillPattern);
        dmfout::U8(B, S.FontStyle);
        dmfout::ShortText(B, F.Name);
        dmfout::ShortText(B, S.FontName);
        picture(B, S.Picture);
        dmfout::I32(B, std::int32_t(F.Bits.size()));
        B.append(F.Bits);
        dmfout::I32(B, symbolNumber(F.Symbol));
        dmfout::LongText(B, F.Text);
        // What the rounding left over, in tenths, and so below zero when the value was rounded up:
        // 2.3 is stored as 2 and 3, 2.7 as 3 and -3.
        const auto tenths = [](float V) {
            return dmfout::RoundToInt((double(V) - double(dmfout::RoundToInt(V))) * 10);
        };
        dmfout::I32(B, 0);
        dmfout::I32(B, tenths(S.LineWidth));
        dmfout::I32(B, tenths(S.FontSize));
        // The length leaves out its own four bytes, here and in the other patched records.
        dmfout::PatchI32(B, start, std::int32_t(B.size() - start - 4));
    }

    // The parameter bit set of a layer: bit b of byte j for the parameter with list index 8j + b.
    QByteArray paramBits(const TMapLayer& L) const
    {
        // Stays empty for a layer without parameters and otherwise grows only as far as the
        // highest index needs: index 10 alone gives two bytes, the second with bit 2 set (value
        // 4).
        QByteArray bits;
        for (int k = 0; k < L.ParamCount(); ++k) {
            const int index = paramIndex(L.Params(k));
            // A parameter outside the map's list has no position to mark and is left out.
            if (index < 0)
                continue;
            if (bits.size() <= index / 8)
                bits.append(index / 8 + 1 - bits.size(), '\0');
            bits[index / 8] = char(uchar(bits[index / 8]) | (1u << (index % 8)));
        }
        return bits;
    }

    void writeLayers(QByteArray& B) const
    {
        sectionHeader(B, Map_.LayerCount(), 4, 1, 0xFC);
        for (int i = 0; i < Map_.LayerCount(); ++i) {
            const TMapLayer& l = *Map_.Layers(i);
            // The braces fill StyledFields by position: Flag goes to byte 4, State to byte 6 and
            // Kind to byte 7.
            styledRecord(B, l,
                         {l.Flag, l.State, l.Kind, l.Id, l.Name, paramBits(l), l.Symbol, l.Description});
        }
        dmfout::PatchI32(B, 0, std::int32_t(B.size() - 4));
    }

    void writeParams(QByteArray& B) const
    {
        sectionHeader(B, Map_.ParamCount(), 11, 2, 0xF5);
        const QByteArray noBits;
        for (int i = 0; i < Map_.ParamCount(); ++i) {
            const TMapParam& p = *Map_.Params(i);
            styledRecord(
                B, p, {0, p.Flags, std::uint8_t(p.ValueKind + 1), p.Id, p.Name, noBits, p.Symbol, p.Format});
        }
        dmfout::PatchI32(B, 0, std::int32_t(B.size() - 4));
    }

    void writeSymbols(QByteArray& B) const
    {
        const qsizetype section = B.size();
        dmfout::I32(B, 0);
        dmfout::I32(B, Map_.SymbolCount());
        for (int i = 0; i < Map_.SymbolCount(); ++i) {
            const TMapSymbol& s = *Map_.Symbols(i);
            const qsizetype start = B.size();
            dmfout::I32(B, 0);
            dmfout::I32(B, 24);
            dmfout::I32(B, s.Id);
            dmfout::I32(B, s.PrimitiveCount());
            dmfout::I32(B, s.Value1);
            dmfout::I32(B, s.Flag);
            dmfout::I32(B, s.Value2);
            for (int k = 0; k < s.PrimitiveCount(); ++k) {
                const TSymbPrimitive& p = *s.Primitives(k);
                static const char letters[] = "PCRM";
                // Kinds 0 to 3 are written as the letters P, C, R and M, a higher one as a zero
                // byte.
                dmfout::U8(B, std::uint8_t(p.Kind < 4 ? letters[p.Kind] : 0));
                dmfout::U8(B, p.B1);
                dmfout::U8(B, p.B2);
                dmfout::U8(B, p.B3);
                for (std::int32_t v : {p.V1, p.V2, p.V3, p.V4, p.V5, p.V6, p.V7})
                    dmfout::I32(B, v);
            }
            dmfout::PatchI32(B, start, std::int32_t(B.size() - start - 4));
        }
        dmfout::PatchI32(B, section, std::int32_t(B.size() - section - 4));
    }

    void writeObject(QByteArray& B, const TMapObject& O) const
    {
        const qsizetype start = B.size();
        const TMapLayer* layer = O.Layer();
        const auto layerIt = layer ? LayerIndex_.find(layer) : LayerIndex_.end();
        // A layer that is not in the map's list counts as no layer: its Id is written as 0 and its
        // number as that of index -1.
        const bool known = layerIt != LayerIndex_.end();
        dmfout::I32(B, 0);
        B.append(2, '\0');
        dmfout::I32(B, 44);
        dmfout::I32(B, O.PointCount());
        dmfout::I32(B, known ? layer->Id : 0);
        dmfout::I32(B, 0);
        dmfout::I32(B, known ? layerIt->second + TVectorMap::FirstLayerId : -1 + TVectorMap::FirstLayerId);
        dmfout::I32(B, O.Id);
        dmfout::I32(B, 0);
        dmfout::I32(B, 0);
        dmfout::F32(B, O.Scale != 1.0f ? O.Scale : 0.0f);
        dmfout::Zeros(B, 8);
        dmfout::I32(B, O.Value52);
        const qsizetype textAt = B.size();
        dmfout::I32(B, 0);
        DmfObjectText::Write(B, O,
                             [this](const TMapParam* P) { return paramIndex(P) + TVectorMap::FirstParamId; });
        dmfout::PatchI32(B, textAt, std::int32_t(B.size() - textAt - 4));
        // The points: a kind and three extended numbers each, 34 bytes, put in place at once.
        const qsizetype pointsAt = B.size();
        B.resize(pointsAt + PointSize * qsizetype(O.Points.size()));
        // Taken after the resize, which may move the buffer.
        char* out = B.data() + pointsAt;
        for (const T3DPoint& p : O.Points) {
            const std::int32_t kind = p.Kind;
            // Copied with memcpy, since steps of 34 bytes leave the numbers unaligned. The ten
            // bytes of a coordinate go over as they are, without rounding.
            std::memcpy(out, &kind, 4);
            std::memcpy(out + 4, p.X.Bytes.data(), 10);
            std::memcpy(out + 14, p.Y.Bytes.data(), 10);
            std::memcpy(out + 24, p.Z.Bytes.data(), 10);
            out += PointSize;
        }
        // When both are present the picture is written and the OLE object is not. With neither,
        // nothing is added, and only the record's length shows it.
        if (!O.Picture.isEmpty() || !O.OleObject.isEmpty()) {
            const bool bitmap = !O.Picture.isEmpty();
            dmfout::I32(B, bitmap ? 0 : 1);
            picture(B, bitmap ? O.Picture : O.OleObject);
        }
        dmfout::PatchI32(B, start, std::int32_t(B.size() - start - 4));
    }

    const TVectorMap& Map_;
    std::unordered_map<const TMapLayer*, int> LayerIndex_;
    std::unordered_map<const TMapParam*, int> ParamIndex_;
    std::unordered_map<const TMapSymbol*, int> SymbolIndex_;
};

// Both versions and both forms give 32 bytes: 23 of text, 4 of version, 4 with or without the C,
// and the closing 0x1A.
QByteArray signature(bool Version115, bool Compressed)
{
    QByteArray s = "DMF dorevudaru Version ";
    s += Version115 ? "1.15" : "1.10";
    s += Compressed ? " C  " : "    ";
    s += '\x1A';
    return s;
}

void writeAll(const TVectorMap& Map, int Level, const std::function<void(const char*, qsizetype)>& Out)
{
    // Levels outside the range go to the nearer end: -1 writes plain, 9 counts as 3. The signature
    // and the sink must get this same value, or the C would not match the body.
    const int level = std::clamp(Level, 0, 3);
    const QByteArray sig = signature(Map.HasExtraData, level > 0);
    // Goes around the sink, so that the signature stays uncompressed in either form.
    Out(sig.constData(), sig.size());
    BodySink sink(Out, level);
    BodyWriter(Map).Write(sink);
    sink.Finish();
}

} // namespace

void DmfWriter::Write(const QString& FileName, int CompressionLevel) const
{
    // An exception from the callback leaves this function before commit, and QSaveFile then drops
    // its temporary file.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EDmfError(file.errorString());
    qint64 written = 0, handedOver = 0;
    writeAll(Map_, CompressionLevel, [&](const char* Data, qsizetype Size) {
        if (file.write(Data, Size) != Size)
            throw EDmfError(file.errorString());
        written += Size;
        // The flush first moves Qt's own buffer to the system, as the call below can only start
        // what the system already holds. If it fails, handedOver stays and the next piece tries
        // again.
        if (written - handedOver >= WritebackStep && file.flush()) {
            // Only a start: the sync of the commit still waits for every page.
            ::sync_file_range(file.handle(), handedOver, written - handedOver, SYNC_FILE_RANGE_WRITE);
            handedOver = written;
        }
    });
    if (!file.commit())
        throw EDmfError(file.errorString());
}

QByteArray DmfWriter::Bytes(int CompressionLevel) const
{
    QByteArray result;
    writeAll(Map_, CompressionLevel,
             [&result](const char* Data, qsizetype Size) { result.append(Data, Size); });
    return result;
}
