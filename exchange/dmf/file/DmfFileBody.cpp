#include "exchange/dmf/file/DmfFileBody.h"

#include "engine/support/HugePages.h"
#include "exchange/dmf/file/DmfSettings.h"
#include "exchange/dmf/file/EDmfError.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <libdeflate.h>
#include <limits>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

[[noreturn]] void corrupted()
{
    throw EDmfError(EDmfError::FileCorrupted);
}

// The most a packed body may unpack to, known before it is unpacked: 64 times its packed bytes
// (maps pack about tenfold, a picture of one colour a thousandfold: hence at least 16 MB) and never
// more than DmfMaxUnpackedSize. A stream that gives more is a bomb, refused as soon as it does.
qint64 unpackLimit(qint64 PackedSize)
{
    return std::min(DmfMaxUnpackedSize, std::max(qint64(16) << 20, PackedSize * 64));
}

// A whole stream, sound, in one call of a decompressor made for whole buffers (several times faster
// than zlib's stream): true with the bytes it gave. False when it does not go so: damaged or cut
// short, or given more than the room holds.
bool unpackWhole(const char* Data, qint64 Size, const DmfRoom& Out, qint64& Produced)
{
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (!d)
        return false;
    std::size_t consumed = 0;
    std::size_t produced = 0;
    const libdeflate_result rc = libdeflate_zlib_decompress_ex(d, Data, std::size_t(Size), Out.data(),
                                                               std::size_t(Out.size()), &consumed, &produced);
    libdeflate_free_decompressor(d);
    if (rc == LIBDEFLATE_INSUFFICIENT_SPACE)
        corrupted(); // more than the room, which is the limit and a byte: how much more is no matter
    Produced = qint64(produced);
    return rc == LIBDEFLATE_SUCCESS;
}

// The stream read by zlib as far as it goes: the bytes it gave, and its error when it broke before
// its end. A stream that fills the room is refused there.
qint64 unpackStream(const char* Data, qint64 Size, const DmfRoom& Out, QString& Error)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw EDmfError(QStringLiteral("zlib: inflateInit"));
    qint64 produced = 0;
    qint64 consumed = 0;
    for (;;) {
        if (produced == Out.size()) {
            inflateEnd(&zs);
            corrupted();
        }
        const qint64 inChunk = std::min<qint64>(Size - consumed, std::numeric_limits<uInt>::max());
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data + consumed));
        zs.avail_in = uInt(inChunk);
        const qint64 outChunk = std::min<qint64>(Out.size() - produced, std::numeric_limits<uInt>::max());
        zs.next_out = reinterpret_cast<Bytef*>(Out.data() + produced);
        zs.avail_out = uInt(outChunk);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        consumed += inChunk - zs.avail_in;
        produced += outChunk - zs.avail_out;
        if (rc == Z_STREAM_END)
            break;
        if (rc == Z_OK)
            continue;
        if (rc == Z_BUF_ERROR && zs.avail_out == 0)
            continue;
        if (rc == Z_BUF_ERROR && consumed >= Size)
            break; // the file ends before the stream: what came is all there is
        Error = zs.msg ? QString::fromLatin1(zs.msg) : QStringLiteral("zlib error %1").arg(rc);
        break;
    }
    inflateEnd(&zs);
    return produced;
}

// Size bytes of the file from Offset into Out, read on up to four threads in stretches of at least
// 4 MB: the copy out of the system's cache and the first touch of fresh memory are shared. The
// bytes read from the start up to the first stretch that came short (a file cut short while it is
// read, or an error, which the caller's own read then meets).
qint64 readAtOnce(int Handle, qint64 Offset, char* Out, qint64 Size)
{
    constexpr qint64 Stretch = qint64(4) << 20;
    const qint64 parts = std::clamp<qint64>(Size / Stretch, 1, 4);
    std::vector<qint64> got(std::size_t(parts), 0);
    const auto readPart = [&](qint64 Part) {
        const qint64 from = Size * Part / parts;
        const qint64 to = Size * (Part + 1) / parts;
        qint64 done = 0;
        while (from + done < to) {
            const ssize_t n = ::pread(Handle, Out + from + done, std::size_t(to - from - done),
                                      off_t(Offset + from + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        got[std::size_t(Part)] = done;
    };
    std::vector<std::thread> readers;
    for (qint64 part = 1; part < parts; ++part) {
        try {
            readers.emplace_back(readPart, part);
        } catch (const std::system_error&) {
            readPart(part);
        }
    }
    readPart(0);
    for (std::thread& r : readers)
        r.join();
    qint64 total = 0;
    for (qint64 part = 0; part < parts; ++part) {
        total += got[std::size_t(part)];
        if (got[std::size_t(part)] < Size * (part + 1) / parts - Size * part / parts)
            break;
    }
    return total;
}

} // namespace

// The body unpacked into a room of the limit and a byte, allocated at once and touched only where
// it is written (behind huge pages where the system has them: the unpacked bytes fill fresh memory,
// whose page faults per 4 KB would cost more than the unpacking). A bomb is refused as soon as it
// fills the room, never after it unpacked whole.
void DmfUnpack(const char* Data, qint64 Size, DmfBody& Out)
{
    Out.Unpacked = std::make_unique<DmfRoom>(unpackLimit(Size) + 1);
    const DmfRoom& room = *Out.Unpacked;
    qint64 produced = 0;
    if (!unpackWhole(Data, Size, room, produced))
        produced = unpackStream(Data, Size, room, Out.StreamError);
    if (produced >= room.size())
        corrupted();
    Out.Data = room.data();
    Out.Size = produced;
}

// The rest of the file from its position. Read whole rather than mapped: a file in a shared folder
// may be cut short while it is read (what was read is all there is), or grow (it is read to its
// end). The bytes go into memory backed by huge pages where the system has them: a page fault per
// 4 KB of fresh memory costs more than the copy of the bytes.
QByteArray DmfReadWhole(QFile& File)
{
    QByteArray bytes;
    // One byte more than the size tells whether the file grew.
    bytes.resize(qsizetype(std::max<qint64>(File.size() - File.pos(), 0) + 1));
    engine::large::AdviseHugePages(bytes.data(), std::size_t(bytes.size()));
    qint64 got = 0;
    // The bytes the size promises at once where the file has a handle of the system; the byte
    // more, and whatever the file does not give so, by the reads below.
    const int handle = File.handle();
    const qint64 start = File.pos();
    if (handle >= 0 && bytes.size() > 1) {
        got = readAtOnce(handle, start, bytes.data(), bytes.size() - 1);
        if (!File.seek(start + got))
            throw EDmfError(File.errorString());
    }
    while (got < bytes.size()) {
        const qint64 n = File.read(bytes.data() + got, bytes.size() - got);
        if (n < 0)
            throw EDmfError(File.errorString());
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(qsizetype(got));
    if (got > 0 && !File.atEnd()) {
        bytes.append(File.readAll());
        if (File.error() != QFileDevice::NoError)
            throw EDmfError(File.errorString());
    }
    return bytes;
}
