#include "exchange/dmf/file/DmfReader.h"

#include "engine/support/Cp1251.h"
#include "exchange/dmf/file/DmfBytes.h"
#include "exchange/dmf/file/DmfFileBody.h"
#include "exchange/dmf/file/DmfObjectText.h"
#include "exchange/dmf/file/DmfSettings.h"
#include "exchange/dmf/file/EDmfError.h"
#include "exchange/dmf/model/TMapLabel.h"
#include "exchange/dmf/model/TMapLayer.h"
#include "exchange/dmf/model/TMapParam.h"
#include "exchange/dmf/model/TMapSymbol.h"
#include "exchange/dmf/model/TMapTable.h"
#include "exchange/dmf/model/TSymbPrimitive.h"
#include "exchange/dmf/model/TVectorMap.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int SignatureSize = 32;
constexpr int HeaderSize = 910;
constexpr int SectionHeaderSize = 21;
constexpr int FixedPartSize = 43;
constexpr int SymbolRecordHeader = 28;
constexpr int PrimitiveSize = 32;
constexpr int ObjectHeaderSize = 54;
constexpr int PointSize = 34;
constexpr int MaxPoints = 65535;
// The bytes of a file read first when its objects are passed over.
constexpr qint64 HeadBytes = 256 * 1024;

[[noreturn]] void corrupted()
{
    throw EDmfError(EDmfError::FileCorrupted);
}

// The links noted while reading, resolved when reading ends.
struct PendingLinks {
    std::vector<QByteArray> LayerParamBits;
    std::vector<std::int32_t> LayerSymbols;
    std::vector<std::int32_t> ParamSymbols;
};

class BodyReader {
public:
    BodyReader(TVectorMap& Map, DmfCursor& In, bool Version115, DmfObjects Objects)
        : Map_(Map), In_(In), Version115_(Version115), Objects_(Objects)
    {
        std::memset(Header_, 0, sizeof Header_);
    }

    void Read()
    {
        readHeader();
        readLayers();
        readParams();
        readSymbols();
        if (Version115_)
            readExtra();
        if (Objects_ != DmfObjects::Passed)
            readObjects();
    }

    void ResolveLinks()
    {
        for (int i = 0; i < Map_.LayerCount(); ++i) {
            TMapLayer* layer = Map_.Layers(i);
            layer->Symbol = symbolOf(Links_.LayerSymbols[std::size_t(i)]);
            const QByteArray& bits = Links_.LayerParamBits[std::size_t(i)];
            for (qsizetype byte = 0; byte < bits.size(); ++byte)
                for (int bit = 0; bit < 8; ++bit)
                    if ((uchar(bits[byte]) >> bit) & 1) {
                        const qint64 index = byte * 8 + bit;
                        if (index < Map_.ParamCount())
                            layer->AddParam(Map_.Params(int(index)));
                    }
        }
        for (int i = 0; i < Map_.ParamCount(); ++i)
            Map_.Params(i)->Symbol = symbolOf(Links_.ParamSymbols[std::size_t(i)]);
        Map_.Corners.assign(4, T3DPoint());
        for (int c = 0; c < 4; ++c) {
            const char* p = Header_ + 22 + 30 * c;
            Map_.Corners[std::size_t(c)].X = TExtended::FromBytes(p);
            Map_.Corners[std::size_t(c)].Y = TExtended::FromBytes(p + 10);
            Map_.Corners[std::size_t(c)].Z = TExtended::FromBytes(p + 20);
        }
        TVectorRect r;
        r.MinY = Map_.Corners[0].Y.ToDouble();
        r.MaxX = Map_.Corners[2].X.ToDouble();
        r.MinX = Map_.Corners[0].X.ToDouble();
        r.MaxY = Map_.Corners[2].Y.ToDouble();
        Map_.SetBounds(r);
        if (!LabelsMade_) {
            Map_.UpdateLabels();
            return;
        }
        for (TMapObject* object : Computed_)
            for (int l = 0; l < object->LabelCount(); ++l)
                if (object->Labels(l)->IsComputed())
                    object->Labels(l)->Update();
    }

private:
    TMapSymbol* symbolOf(std::int32_t Number) const
    {
        return Number >= 1 && Number <= Map_.SymbolCount() ? Map_.Symbols(Number - 1) : nullptr;
    }

    // ---- Header ----

    void readHeader()
    {
        if (!In_.Has(4))
            corrupted();
        const qint64 size = DmfCursor::I32(In_.At(In_.Pos));
        In_.Pos += 4;
        const qint64 start = In_.Pos;
        // 910 bytes are taken whatever the size says; a shorter header is not noticed (a broken
        // stream reports its error here).
        (void)In_.Has(HeaderSize);
        const qint64 available = std::min<qint64>(HeaderSize, In_.Remaining());
        std::memcpy(Header_, In_.At(In_.Pos), std::size_t(available));
        In_.Pos = start + std::max<qint64>(HeaderSize, size);
        Map_.SetScaleBytes(TExtended::FromBytes(Header_));
        ObjectCount_ = DmfCursor::I32(Header_ + 10);
    }

    // ---- Layer and parameter sections ----

    // The section's end; its last-number field in LastNumber.
    qint64 readSectionHeader(int LowestLastNumber, int& LastNumber)
    {
        if (!In_.Has(SectionHeaderSize))
            corrupted();
        const char* h = In_.At(In_.Pos);
        const std::int32_t length = DmfCursor::I32(h);
        LastNumber = DmfCursor::I32(h + 8);
        if (length < 0 || LastNumber < LowestLastNumber || LastNumber > 65535)
            corrupted();
        const qint64 end = In_.Pos + 4 + length;
        In_.Pos += SectionHeaderSize;
        return end;
    }

    // Reads Count bytes at the position (past the record's end counts as damage later).
    const char* take(qint64 Count)
    {
        if (Count < 0 || !In_.Has(Count))
            corrupted();
        const char* p = In_.At(In_.Pos);
        In_.Pos += Count;
        return p;
    }
    std::int32_t takeI32() { return DmfCursor::I32(take(4)); }
    std::uint8_t takeU8() { return DmfCursor::U8(take(1)); }
    QString takeShortText()
    {
        const std::uint8_t n = takeU8();
        const char* p = take(n);
        return engine::Cp1251Decode(p, n);
    }
    QString takeLongText()
    {
        qint64 n = takeU8();
        if (n == 255)
            n = takeI32();
        const char* p = take(n);
        return engine::Cp1251Decode(p, n);
    }
    QByteArray takePicture()
    {
        const std::int32_t size = takeI32();
        if (size == 0)
            return QByteArray();
        return QByteArray(take(size), size);
    }
    void finishRecord(qint64 RecordEnd)
    {
        if (In_.Pos > RecordEnd)
            corrupted();
        In_.Pos = RecordEnd;
    }

    // Widths and font sizes: the integer of the fixed part plus the tenths of the last fields.
    static float withTenths(std::int32_t Whole, std::int32_t Tenths)
    {
        return float(double(Whole) + 0.1 * double(Tenths));
    }

    static QString fontNameOf(const QString& Text)
    {
        const qsizetype colon = Text.indexOf(QChar(':'));
        return colon < 0 ? Text : Text.left(colon);
    }

    // A layer or parameter record: the 43-byte fixed part (its bytes 4 to 11 in Fixed) and the
    // variable fields; the style goes into Item. Bits are the layer's parameter bit set (a
    // parameter's byte list is passed over), Text its description or format.
    struct StyledRecord {
        const char* Fixed = nullptr;
        QString Name;
        QByteArray Bits;
        std::int32_t Symbol = 0;
        QString Text;
    };
    StyledRecord takeStyledRecord(TMapStyled& Item, bool KeepBits)
    {
        StyledRecord r;
        const qint64 start = In_.Pos;
        const char* f = take(FixedPartSize);
        const qint64 recordEnd = start + 4 + qint64(DmfCursor::I32(f));
        r.Fixed = f;
        Item.Value1 = DmfCursor::I32(f + 12);
        Item.Value2 = DmfCursor::I32(f + 16);
        Item.LineColor = std::uint32_t(DmfCursor::I32(f + 20));
        Item.FillColor = std::uint32_t(DmfCursor::I32(f + 28));
        Item.FontColor = std::uint32_t(DmfCursor::I32(f + 32));
        Item.LineStyle = DmfCursor::U8(f + 40);
        Item.FillPattern = DmfCursor::U8(f + 41);
        Item.FontStyle = DmfCursor::U8(f + 42);
        r.Name = takeShortText();
        Item.FontName = fontNameOf(takeShortText());
        Item.Picture = takePicture();
        const std::int32_t bitBytes = takeI32();
        if (bitBytes > 0) {
            const char* bits = take(bitBytes);
            if (KeepBits)
                r.Bits = QByteArray(bits, bitBytes);
        }
        r.Symbol = takeI32();
        r.Text = takeLongText();
        // The last three fields (a zero and the tenths) are there only when the record goes on.
        std::int32_t lineTenths = 0;
        std::int32_t fontTenths = 0;
        if (In_.Pos < recordEnd) {
            takeI32();
            lineTenths = takeI32();
            fontTenths = takeI32();
        }
        Item.LineWidth = withTenths(DmfCursor::I32(f + 24), lineTenths);
        Item.FontSize = withTenths(DmfCursor::I32(f + 36), fontTenths);
        finishRecord(recordEnd);
        return r;
    }

    void readLayers()
    {
        int last = 0;
        const qint64 end = readSectionHeader(-4, last);
        while (In_.Pos < end) {
            auto layer = std::make_unique<TMapLayer>(&Map_);
            StyledRecord r = takeStyledRecord(*layer, true);
            layer->Flag = DmfCursor::U8(r.Fixed + 4) & 1;
            layer->State = DmfCursor::U8(r.Fixed + 6);
            layer->Kind = DmfCursor::U8(r.Fixed + 7);
            layer->Id = DmfCursor::I32(r.Fixed + 8);
            layer->Name = r.Name;
            layer->Description = r.Text;
            const int ordinal = Map_.LayerCount() + 1;
            layer->ServiceNo = std::uint8_t(ordinal <= 4 ? ordinal : 0);
            Map_.AppendLayer(std::move(layer));
            Links_.LayerParamBits.push_back(std::move(r.Bits));
            Links_.LayerSymbols.push_back(r.Symbol);
        }
    }

    void readParams()
    {
        const qint64 end = readSectionHeader(-11, LastParamNumber_);
        while (In_.Pos < end) {
            auto param = std::make_unique<TMapParam>(&Map_);
            const StyledRecord r = takeStyledRecord(*param, false);
            param->Flags = DmfCursor::U8(r.Fixed + 6);
            param->ValueKind = std::uint8_t(DmfCursor::U8(r.Fixed + 7) - 1);
            param->Id = DmfCursor::I32(r.Fixed + 8);
            param->Name = r.Name;
            param->Format = r.Text;
            const int ordinal = Map_.ParamCount() + 1;
            param->BuiltIn = std::uint8_t(ordinal <= 11 ? ordinal : 0);
            Map_.AppendParam(std::move(param));
            Links_.ParamSymbols.push_back(r.Symbol);
        }
    }

    // ---- Symbols ----

    void readSymbols()
    {
        if (!In_.Has(8))
            corrupted();
        const std::int32_t length = DmfCursor::I32(In_.At(In_.Pos));
        const std::int32_t count = DmfCursor::I32(In_.At(In_.Pos + 4));
        if (length < 0 || count < 0 || count > 65535)
            corrupted();
        const qint64 end = In_.Pos + 4 + length;
        In_.Pos += 8;
        for (int i = 0; i < count && In_.Pos < end; ++i) {
            const qint64 start = In_.Pos;
            const char* h = take(SymbolRecordHeader);
            const qint64 recordEnd = start + 4 + qint64(DmfCursor::I32(h));
            auto symbol = std::make_unique<TMapSymbol>(&Map_);
            symbol->Id = DmfCursor::I32(h + 8);
            const std::int32_t primitives = DmfCursor::I32(h + 12);
            symbol->Value1 = DmfCursor::I32(h + 16);
            symbol->Flag = DmfCursor::U8(h + 20);
            symbol->Value2 = DmfCursor::I32(h + 24);
            if (primitives > 0 && !In_.Has(qint64(primitives) * PrimitiveSize))
                corrupted();
            for (int k = 0; k < primitives; ++k) {
                const char* p = take(PrimitiveSize);
                TSymbPrimitive* prim = symbol->AddPrimitive();
                static const char letters[] = "PCRM";
                const char letter = char(std::toupper(static_cast<unsigned char>(p[0])));
                const char* found = letter ? std::strchr(letters, letter) : nullptr;
                prim->Kind = std::uint8_t(found ? found - letters : 4);
                prim->B1 = DmfCursor::U8(p + 1);
                prim->B2 = DmfCursor::U8(p + 2);
                prim->B3 = DmfCursor::U8(p + 3);
                prim->V1 = DmfCursor::I32(p + 4);
                prim->V2 = DmfCursor::I32(p + 8);
                prim->V3 = DmfCursor::I32(p + 12);
                prim->V4 = DmfCursor::I32(p + 16);
                prim->V5 = DmfCursor::I32(p + 20);
                prim->V6 = DmfCursor::I32(p + 24);
                prim->V7 = DmfCursor::I32(p + 28);
            }
            finishRecord(recordEnd);
            Map_.AppendSymbol(std::move(symbol));
        }
        In_.Pos = std::max(In_.Pos, end);
    }

    void readExtra()
    {
        const std::int32_t n = takeI32();
        if (n > 0) {
            Map_.ExtraData = QByteArray(take(n), n);
            Map_.HasExtraData = true;
        }
    }

    // ---- Objects ----

    // An object record found whole enough to give its object: where its parts lie.
    struct ObjectRecord {
        const char* Header = nullptr;
        const char* Text = nullptr;
        std::int32_t TextLength = 0;
        const char* Points = nullptr;
        std::int32_t PointCount = 0;
        const char* Block = nullptr; // the picture (kind 0) or OLE object (kind 1) taken, if any
        std::int32_t BlockKind = 0;
        std::int32_t BlockSize = 0;
        TMapLayer* Layer = nullptr;
        bool Deleted = false;
    };

    // The records are first walked one after another (each one's place depends on the one before,
    // and the walk decides where the objects end); the objects of the records found are then made
    // on several threads and taken into the map in the file's order. A read error (a broken
    // stream) still leaves the objects walked before it in the map.
    void readObjects()
    {
        std::vector<ObjectRecord> records;
        records.reserve(
            std::size_t(std::clamp<qint64>(ObjectCount_, 0, In_.Remaining() / (ObjectHeaderSize + 4) + 1)));
        // The objects are made while the records are walked, of the records walked so far; the
        // room reserved holds every record the walk can find, so that the records never move.
        std::unique_ptr<ObjectMaking> making;
        if (Objects_ == DmfObjects::Read)
            making = std::make_unique<ObjectMaking>(*this, records.data(), records.capacity());
        QString note;
        std::exception_ptr error;
        try {
            for (qint64 k = 0; k < ObjectCount_; ++k) {
                bool taken = false;
                ObjectRecord record;
                const QString damage = walkObject(record, taken);
                if (taken) {
                    records.push_back(record);
                    if (making)
                        making->Walked(records.size());
                }
                if (damage.isEmpty())
                    continue;
                // Ordinals from 1: the damaged record, and the first object not read.
                const qint64 first = k + (taken ? 2 : 1);
                note = QStringLiteral("Файл повреждён: запись объекта № %1 %2.").arg(k + 1).arg(damage);
                if (first < ObjectCount_)
                    note +=
                        QStringLiteral(" Объекты с № %1 по № %2 не прочитаны.").arg(first).arg(ObjectCount_);
                else if (first == ObjectCount_)
                    note += QStringLiteral(" Объект № %1 не прочитан.").arg(first);
                break;
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (making) {
            making->Finish(records.size());
        } else {
            for (const ObjectRecord& r : records)
                if (r.Layer)
                    ++r.Layer->PassedObjects; // listed there by a whole read, deleted or not
        }
        if (error)
            std::rethrow_exception(error);
        Map_.ReadDamage = note;
    }

    // One object record walked; "" when it is whole, else what is wrong with it (and the objects
    // end there). Taken: its object is made nonetheless (its record read past its end).
    QString walkObject(ObjectRecord& Record, bool& Taken)
    {
        static const QString cut = QStringLiteral("обрывается: файл кончается");
        const qint64 start = In_.Pos;
        if (!In_.Has(ObjectHeaderSize + 4))
            return In_.Remaining() == 0 ? QStringLiteral("отсутствует: файл кончается") : cut;
        const char* h = In_.At(start);
        const std::int32_t textLength = DmfCursor::I32(h + ObjectHeaderSize);
        In_.Pos += ObjectHeaderSize + 4;
        if (textLength < 0)
            return QStringLiteral("содержит текст отрицательной длины");
        if (!In_.Has(textLength))
            return QStringLiteral("содержит текст длиной %1 байт за концом файла").arg(textLength);
        Record.Header = h;
        Record.Text = In_.At(In_.Pos);
        Record.TextLength = textLength;
        In_.Pos += textLength;
        Record.Layer = Map_.LayerByNumber(DmfCursor::I32(h + 22));

        const std::int32_t n = DmfCursor::I32(h + 10);
        if (n < 0 || n > MaxPoints)
            return QStringLiteral("содержит %1 точек (допустимо от 0 до %2)").arg(n).arg(MaxPoints);
        if (!In_.Has(qint64(n) * PointSize))
            return cut;
        Record.Points = In_.At(In_.Pos);
        Record.PointCount = n;
        In_.Pos += qint64(n) * PointSize;

        const qint64 recordEnd = start + 4 + qint64(DmfCursor::I32(h));
        bool overrun = false;
        if (recordEnd - In_.Pos >= 9) {
            if (!In_.Has(8))
                return cut;
            const std::int32_t kind = DmfCursor::I32(In_.At(In_.Pos));
            const std::int32_t size = DmfCursor::I32(In_.At(In_.Pos + 4));
            In_.Pos += 8;
            if (size > 0 && (kind == 0 || kind == 1)) {
                if (size > recordEnd - In_.Pos) {
                    overrun = true; // a block past the record's end is not taken
                } else {
                    if (!In_.Has(size))
                        return cut;
                    Record.Block = In_.At(In_.Pos);
                    Record.BlockKind = kind;
                    Record.BlockSize = size;
                    In_.Pos += size;
                }
            }
        }

        Record.Deleted = DmfCursor::I32(h + 30) & 2;
        Taken = true;
        if (overrun || In_.Pos > recordEnd)
            return QStringLiteral("читается за пределами своей длины");
        if (recordEnd > In_.Size())
            return QStringLiteral("выходит за конец файла");
        In_.Pos = recordEnd;
        return QString();
    }

    // The object of a record, made without a map: it touches nothing shared, so that several are
    // made at once; the map takes it in (PrepareAdoption, FinishAdoption) in the file's order. The
    // texts of its labels that come from the file alone are set here (those computed from the
    // map wait for ResolveLinks); Computed tells whether it has such a label.
    std::unique_ptr<TMapObject> makeObject(const ObjectRecord& R, bool& Computed) const
    {
        const bool table = R.TextLength >= 4 && std::memcmp(R.Text, "COLS", 4) == 0;
        std::unique_ptr<TMapObject> object =
            table ? std::make_unique<TMapTable>(nullptr) : std::make_unique<TMapObject>(nullptr);
        object->Id = DmfCursor::I32(R.Header + 26);
        object->Value52 = DmfCursor::I32(R.Header + 50);
        const float scale = DmfCursor::F32(R.Header + 38);
        object->Scale = scale > 0 ? scale : 1.0f;
        DmfObjectText::Read(Map_, *object, R.Text, R.TextLength, LastParamNumber_);
        object->Points.reserve(std::size_t(R.PointCount));
        for (std::int32_t i = 0; i < R.PointCount; ++i) {
            const char* q = R.Points + qint64(i) * PointSize;
            object->Points.push_back({DmfCursor::U8(q), TExtended::FromBytes(q + 4),
                                      TExtended::FromBytes(q + 14), TExtended::FromBytes(q + 24)});
        }
        if (R.Block)
            (R.BlockKind == 0 ? object->Picture : object->OleObject) = QByteArray(R.Block, R.BlockSize);
        Computed = false;
        if (!R.Deleted) {
            object->Update();
            // A deleted object's labels keep no texts (the map updates the labels of its list).
            for (int l = 0; l < object->LabelCount(); ++l) {
                TMapLabel* label = object->Labels(l);
                if (label->IsComputed())
                    Computed = true;
                else
                    label->Update();
            }
        }
        return object;
    }

    // The objects of the records, made on up to eight threads while the records are walked: the
    // records are taken in blocks in the file's order by whichever thread is free, each block's
    // objects noting where they and their labels are listed; when the walk has ended, the blocks
    // are taken into the map in that order. An error making an object (no memory) leaves the
    // objects before it in the map and is raised.
    class ObjectMaking {
    public:
        ObjectMaking(BodyReader& Reader, const ObjectRecord* Records, std::size_t Room)
            : Reader_(Reader), Records_(Records), Made_(Room), Blocks_((Room + BlockSize - 1) / BlockSize)
        {
            constexpr std::size_t RecordsPerThread = 2048;
            const std::size_t threads = std::clamp<std::size_t>(
                std::min<std::size_t>(std::thread::hardware_concurrency(), Room / RecordsPerThread), 1, 8);
            // The walking thread makes objects once the walk has ended; the others from the start.
            for (std::size_t t = 1; t < threads; ++t) {
                try {
                    Workers_.emplace_back([this] { make(); });
                } catch (const std::system_error&) {
                    break; // fewer threads: the walking thread makes the rest
                }
            }
        }
        ~ObjectMaking()
        {
            // Only when the making itself failed before Finish: the threads are let go.
            if (!Workers_.empty())
                end(0);
            for (std::thread& w : Workers_)
                if (w.joinable())
                    w.join();
        }
        ObjectMaking(const ObjectMaking&) = delete;
        ObjectMaking& operator=(const ObjectMaking&) = delete;

        // Count records are walked.
        void Walked(std::size_t Count)
        {
            if (Count % BlockSize != 0)
                return;
            Walked_.store(Count, std::memory_order_release);
            Walked_.notify_all();
        }

        // The walk ended with Count records: the rest is made, and everything taken into the map.
        void Finish(std::size_t Count)
        {
            end(Count);
            make();
            for (std::thread& w : Workers_)
                w.join();
            Workers_.clear();
            TVectorMap& map = Reader_.Map_;
            map.ReserveObjects(int(Count));
            for (std::size_t b = 0; b * BlockSize < Count; ++b) {
                Block& block = Blocks_[b];
                const std::size_t from = b * BlockSize;
                std::size_t to = std::min(Count, from + BlockSize);
                if (block.Error) {
                    to = block.Failed; // the objects of this block before the failure are taken
                    for (std::size_t i = to; i < Count; ++i)
                        TVectorMap::DropPrepared(std::move(Made_[i]));
                }
                map.FinishAdoption(block.Notes);
                for (std::size_t i = from; i < to; ++i)
                    map.TakeObject(std::move(Made_[i]), Records_[i].Deleted);
                Reader_.Computed_.insert(Reader_.Computed_.end(), block.Computed.begin(),
                                         block.Computed.end());
                if (block.Error)
                    std::rethrow_exception(block.Error);
            }
            Reader_.LabelsMade_ = true;
        }

    private:
        static constexpr std::size_t BlockSize = 1024;
        static constexpr std::size_t WalkEnded = std::numeric_limits<std::size_t>::max();
        static constexpr std::size_t NoFailure = std::numeric_limits<std::size_t>::max();

        struct Block {
            TVectorMap::TAdoptionNotes Notes;
            std::vector<TMapObject*> Computed; // objects listed in the map with computed labels
            std::size_t Failed = NoFailure;
            std::exception_ptr Error;
        };

        void end(std::size_t Count)
        {
            Count_ = Count;
            Walked_.store(WalkEnded, std::memory_order_release);
            Walked_.notify_all();
        }

        // Blocks taken one after another until the records walked are all taken, or a block
        // before them failed.
        void make()
        {
            for (;;) {
                const std::size_t from = Next_.fetch_add(1) * BlockSize;
                if (from >= Made_.size() || from > FirstFailure_.load(std::memory_order_acquire))
                    return;
                std::size_t walked = Walked_.load(std::memory_order_acquire);
                while (walked != WalkEnded && walked < from + BlockSize) {
                    Walked_.wait(walked, std::memory_order_acquire);
                    walked = Walked_.load(std::memory_order_acquire);
                }
                const std::size_t to = std::min(from + BlockSize, walked == WalkEnded ? Count_ : walked);
                if (from >= to)
                    return;
                makeBlock(Blocks_[from / BlockSize], from, to);
            }
        }

        void makeBlock(Block& B, std::size_t From, std::size_t To)
        {
            for (std::size_t i = From; i < To; ++i) {
                const std::size_t objects = B.Notes.Objects.size();
                const std::size_t labels = B.Notes.Labels.size();
                const std::size_t computed = B.Computed.size();
                try {
                    bool hasComputed = false;
                    Made_[i] = Reader_.makeObject(Records_[i], hasComputed);
                    if (hasComputed)
                        B.Computed.push_back(Made_[i].get());
                    Reader_.Map_.PrepareAdoption(*Made_[i], Records_[i].Layer, B.Notes);
                } catch (...) {
                    B.Failed = i;
                    B.Error = std::current_exception();
                    // Nothing of the failed object stays noted.
                    B.Notes.Objects.resize(objects);
                    B.Notes.Labels.resize(labels);
                    B.Computed.resize(computed);
                    TVectorMap::DropPrepared(std::move(Made_[i]));
                    std::size_t first = FirstFailure_.load();
                    while (i < first && !FirstFailure_.compare_exchange_weak(first, i)) {
                    }
                    return;
                }
            }
        }

        BodyReader& Reader_;
        const ObjectRecord* Records_;
        std::vector<std::unique_ptr<TMapObject>> Made_;
        std::vector<Block> Blocks_;
        std::vector<std::thread> Workers_;
        std::atomic<std::size_t> Walked_{0};
        std::size_t Count_ = 0; // the records walked, once Walked_ says the walk ended
        std::atomic<std::size_t> Next_{0};
        std::atomic<std::size_t> FirstFailure_{NoFailure};
    };

    TVectorMap& Map_;
    DmfCursor& In_;
    bool Version115_;
    DmfObjects Objects_;
    char Header_[HeaderSize];
    qint64 ObjectCount_ = 0;
    int LastParamNumber_ = -11;
    PendingLinks Links_;
    // The objects were made with their labels' file texts set: ResolveLinks computes the others,
    // those of the objects in Computed_.
    bool LabelsMade_ = false;
    std::vector<TMapObject*> Computed_;
};

} // namespace

void DmfReader::Read(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDmfError(file.errorString());
    if (Objects_ == DmfObjects::Passed) {
        // The sections of a plain file lie at its start: its first bytes are tried first, and the
        // file is read whole only when they do not hold the sections (or the body is packed).
        const QByteArray start = file.read(HeadBytes);
        if (file.error() != QFileDevice::NoError)
            throw EDmfError(file.errorString());
        if (file.atEnd()) {
            readFile(start.constData(), start.size());
            return;
        }
        if (start.size() >= SignatureSize &&
            QByteArray(start.constData(), SignatureSize).toUpper()[28] != 'C') {
            try {
                readFile(start.constData(), start.size());
                return;
            } catch (const EDmfError&) {
                // the sections reach past the bytes read: the whole file decides
            }
        }
        if (!file.seek(0))
            throw EDmfError(file.errorString());
    }
    const QByteArray bytes = DmfReadWhole(file);
    readFile(bytes.constData(), bytes.size());
}

void DmfReader::ReadBytes(const QByteArray& File)
{
    readFile(File.constData(), File.size());
}

void DmfReader::readFile(const char* Data, qint64 Size)
{
    Map_.Clear();
    if (Size < SignatureSize)
        corrupted();
    const QByteArray signature = QByteArray(Data, SignatureSize).toUpper();
    if (!signature.contains("DMF"))
        throw EDmfError(EDmfError::NoDmfFile);
    const bool version115 = !signature.contains("1.10") && signature.contains("1.15");
    const bool compressed = signature[28] == 'C';

    DmfBody body;
    if (compressed) {
        DmfUnpack(Data + SignatureSize, Size - SignatureSize, body);
    } else {
        body.Data = Data + SignatureSize;
        body.Size = Size - SignatureSize;
    }
    DmfCursor in(body.Data, body.Size);
    in.StreamError = body.StreamError;
    BodyReader reader(Map_, in, version115, Objects_);
    try {
        reader.Read();
    } catch (...) {
        reader.ResolveLinks();
        throw;
    }
    reader.ResolveLinks();
}
