// The bytes of a DMF file as the reader takes them: the file read whole, and a packed body
// unpacked within the limit a packed body of its size may unpack to.
#pragma once

#include "engine/support/LargeAllocator.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QFile;

// Room for an unpacked body: a block mapped on its own (from a megabyte on), so that the part never
// written takes no memory and no work of the allocator.
class DmfRoom {
public:
    explicit DmfRoom(qint64 Bytes)
        : Size_(Bytes), Data_(static_cast<char*>(engine::large::Allocate(std::size_t(Bytes), 1)))
    {
    }
    ~DmfRoom() { engine::large::Free(Data_, std::size_t(Size_), 1); }
    DmfRoom(const DmfRoom&) = delete;
    DmfRoom& operator=(const DmfRoom&) = delete;
    char* data() const { return Data_; }
    qint64 size() const { return Size_; }

private:
    qint64 Size_;
    char* Data_;
};

// The body behind the signature, unpacked when the file is compressed. A stream that breaks keeps
// what came before the break and its error; one that would exceed the limit is a damaged file.
struct DmfBody {
    std::unique_ptr<DmfRoom> Unpacked;
    const char* Data = nullptr;
    qint64 Size = 0;
    QString StreamError;
};

// The body of Size bytes at Data unpacked into Out; a stream that would unpack beyond the limit
// is a damaged file (EDmfError), refused as soon as it fills the room.
void DmfUnpack(const char* Data, qint64 Size, DmfBody& Out);
// The rest of File from its position (see DmfReader::Read); throws EDmfError when it cannot be read.
QByteArray DmfReadWhole(QFile& File);
