/*
 * Serves a GDAL virtual file system whose files show disk content while changes stay in memory.
 * OverlayFolder registers a unique folder name with the single OverlayHandler, which maps full
 * paths to OverlayFile objects. GDAL's Open gets an OverlayHandle that shares the file and adds
 * only a position and flags. An OverlayFile puts its content together from a disk descriptor and a
 * map of blocks. The handler's mutex guards the folder and file maps, and each file's own mutex
 * guards its content.
 */
#include "engine/storage/OverlayFolder.h"

#include "engine/MapEngineError.h"

#include <cpl_string.h>
#include <cpl_vsi_virtual.h>

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine {

namespace {

constexpr char kPrefix[] = "/vsivmoverlay/";
// GDAL's MapInfo writer works in blocks of 512 bytes; a few of them scattered over a file cost
// one block of this size each.
constexpr quint64 kBlock = 16 * 1024;

// Fills all of `out` or fails: pread may give fewer bytes than asked, so the rest is asked for
// again, and meeting the end of the file early is a failure. The descriptor's own position is
// neither used nor moved.
bool readFully(int fd, char* out, size_t n, quint64 offset)
{
    while (n > 0) {
        const ssize_t k = ::pread(fd, out, n, off_t(offset));
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return false;
        out += k;
        n -= size_t(k);
        offset += quint64(k);
    }
    return true;
}

bool writeFully(int fd, const char* in, size_t n, quint64 offset)
{
    while (n > 0) {
        const ssize_t k = ::pwrite(fd, in, n, off_t(offset));
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return false;
        in += k;
        n -= size_t(k);
        offset += quint64(k);
    }
    return true;
}

// The first `length` bytes of `from` copied to the start of `to`: by the kernel where it can.
bool copyStart(int from, int to, quint64 length)
{
    // copy_file_range advances both offsets itself, so after a positive result the loop only has
    // to go round again.
    loff_t in = 0, out = 0;
    while (quint64(in) < length) {
        const ssize_t k = ::copy_file_range(from, &in, to, &out, size_t(length - quint64(in)), 0);
        if (k < 0 && errno == EINTR)
            continue;
        if (k > 0)
            continue;
        if (k == 0)
            return false; // the file on disk is shorter than it was
        // The plain copy below is a fallback for a first call refused as unsupported, such as
        // EXDEV between two file systems. Once some bytes have been copied, or on another error
        // such as ENOSPC, the copy fails.
        if (in != 0 || (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP))
            return false;
        std::vector<char> buffer(1 << 20);
        for (quint64 at = 0; at < length;) {
            const size_t n = size_t(std::min<quint64>(buffer.size(), length - at));
            if (!readFully(from, buffer.data(), n, at) || !writeFully(to, buffer.data(), n, at))
                return false;
            at += n;
        }
        return true;
    }
    return true;
}

// One file of a folder: the file on disk read through, and the blocks held in memory.
class OverlayFile {
public:
    // An empty file made in the folder: with no descriptor and no disk bytes, its blocks start as
    // zeros.
    OverlayFile() = default;
    // Takes over the descriptor, which the destructor closes. The two lengths start equal and part
    // when the file grows.
    OverlayFile(int fd, quint64 length) : fd_(fd), diskLength_(length), length_(length) {}
    ~OverlayFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OverlayFile(const OverlayFile&) = delete;
    OverlayFile& operator=(const OverlayFile&) = delete;

    quint64 Length()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return length_;
    }

    // Bytes read at `offset` (fewer at the end of the file; none on a failed read from disk).
    size_t Read(quint64 offset, char* out, size_t n)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (offset >= length_)
            return 0;
        n = size_t(std::min<quint64>(n, length_ - offset));
        // Goes block by block: for offset 16000 and 1000 bytes, the first turn takes 384 bytes
        // from the end of block 0 (16384 - 16000) and the second takes 616 from the start of block
        // 1.
        for (size_t done = 0; done < n;) {
            const quint64 at = offset + done;
            const size_t within = size_t(at % kBlock);
            const size_t take = std::min<size_t>(kBlock - within, n - done);
            const auto held = blocks_.find(at / kBlock);
            if (held != blocks_.end()) {
                std::memcpy(out + done, held->second.Data.get() + within, take);
            } else if (at - within >= diskLength_) {
                // The block is not held and starts past the last disk byte that shows, so zeros
                // are given without allocating it.
                std::memset(out + done, 0, take);
            } else {
                const char* b = block(at / kBlock);
                if (b == nullptr)
                    return 0;
                std::memcpy(out + done, b + within, take);
            }
            done += take;
        }
        return n;
    }

    // Changes blocks in memory only, never the disk file. A block is loaded whole before a part of
    // it is overwritten, so the bytes around the change keep their values. A write starting past
    // the end leaves a gap that reads as zeros.
    bool Write(quint64 offset, const char* in, size_t n)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t done = 0; done < n;) {
            const quint64 at = offset + done;
            const size_t within = size_t(at % kBlock);
            const size_t take = std::min<size_t>(kBlock - within, n - done);
            char* b = block(at / kBlock);
            if (b == nullptr)
                return false;
            std::memcpy(b + within, in + done, take);
            // WriteTo writes out only marked blocks; those loaded by reading alone are already
            // covered by its copy of the disk part.
            blocks_[at / kBlock].Written = true;
            done += take;
        }
        // Overwriting inside the file keeps its length; only a write that ends past it makes the
        // file longer.
        length_ = std::max(length_, offset + n);
        return true;
    }

    void Truncate(quint64 length)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (length < length_) {
            // What lies past the end reads as zeros when the file grows again.
            blocks_.erase(blocks_.lower_bound((length + kBlock - 1) / kBlock), blocks_.end());
            // The block that the cut falls in stays, with its tail zeroed. Cutting to 20000 drops
            // the blocks from index 2 on, (20000 + 16383) / 16384 = 2, and clears block 1 from
            // byte 3616.
            if (length % kBlock != 0) {
                if (char* b = block(length / kBlock)) {
                    std::memset(b + length % kBlock, 0, size_t(kBlock - length % kBlock));
                    blocks_[length / kBlock].Written = true;
                }
            }
            // This limit is never raised again, so disk bytes past the cut stay hidden even when
            // the file later grows over them.
            diskLength_ = std::min(diskLength_, length);
        }
        length_ = length;
    }

    // The file as it reads now written to the file at `path`; false on failure (errno set).
    bool WriteTo(const QString& path)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const int out =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (out < 0)
            return false;
        // The disk part has to go first: copied after the blocks, it would put the old bytes back
        // over the changes.
        bool ok = diskLength_ == 0 || copyStart(fd_, out, diskLength_);
        for (auto it = blocks_.begin(); ok && it != blocks_.end(); ++it) {
            const quint64 start = it->first * kBlock;
            // The last block is cut at the file's length: for 20000 bytes, block 1 gives 3616 of
            // its 16384.
            if (it->second.Written && start < length_)
                ok = writeFully(out, it->second.Data.get(), size_t(std::min(kBlock, length_ - start)), start);
        }
        // Sets the exact size, which also supplies the zeros of a file that grew past its last
        // written block.
        ok = ok && ::ftruncate(out, off_t(length_)) == 0;
        const int saved = errno;
        ok = ::close(out) == 0 && ok;
        if (!ok && errno == 0)
            errno = saved;
        return ok;
    }

private:
    // Data is a full kBlock bytes even for the last block of a file, with zeros past the file's
    // content.
    struct Block {
        std::unique_ptr<char[]> Data;
        bool Written = false;
    };

    // The block at `index`, taken from the file on disk (zeros past what shows of it) when not
    // held yet; nullptr when the disk cannot give it.
    char* block(quint64 index)
    {
        const auto held = blocks_.find(index);
        if (held != blocks_.end())
            return held->second.Data.get();
        std::unique_ptr<char[]> data(new char[kBlock]);
        const quint64 start = index * kBlock;
        // With diskLength_ at 20000, block 0 takes 16384 bytes from disk, block 1 takes 3616 and
        // block 2 none.
        const size_t fromDisk = start < diskLength_ ? size_t(std::min(kBlock, diskLength_ - start)) : 0;
        if (fromDisk > 0 && !readFully(fd_, data.get(), fromDisk, start))
            return nullptr;
        std::memset(data.get() + fromDisk, 0, size_t(kBlock - fromDisk));
        char* b = data.get();
        // The block enters the map only once it is filled, so a failed read leaves nothing behind.
        // The returned pointer stays good while other blocks are added, since the bytes have their
        // own allocation.
        blocks_[index].Data = std::move(data);
        return b;
    }

    // Each public method holds it from start to end; block() does not lock and relies on its
    // caller for that.
    std::mutex mutex_;
    int fd_ = -1;            // the file on disk, -1 for a file made in the folder
    quint64 diskLength_ = 0; // the bytes of the disk file that still show, from its start
    quint64 length_ = 0;
    // The order by index lets Truncate drop everything past the cut as one range.
    std::map<quint64, Block> blocks_; // by index
};

// An open file as GDAL sees it. The position and the end-of-file flag belong to the handle and the
// content to the shared OverlayFile, so two handles on one file see each other's writes, and a
// handle keeps its file alive after the path is unlinked or replaced.
class OverlayHandle final : public VSIVirtualHandle {
public:
    OverlayHandle(std::shared_ptr<OverlayFile> file, bool writable, bool append)
        : file_(std::move(file)), writable_(writable), append_(append)
    {
    }

    // The offset is unsigned, so a step back arrives as a wrapped number and the sum wraps round
    // to the right place: position 100 plus a wrapped -10 gives 90. A seek past the end is
    // accepted, and clears the end-of-file flag like any other.
    int Seek(vsi_l_offset offset, int whence) override
    {
        eof_ = false;
        if (whence == SEEK_SET)
            pos_ = offset;
        else if (whence == SEEK_CUR)
            pos_ += offset;
        else if (whence == SEEK_END)
            pos_ = file_->Length() + offset;
        else {
            errno = EINVAL;
            return -1;
        }
        return 0;
    }
    vsi_l_offset Tell() override { return pos_; }
    size_t Read(void* buffer, size_t size, size_t count) override
    {
        if (size == 0 || count == 0)
            return 0;
        const size_t wanted = size * count;
        const size_t got = file_->Read(pos_, static_cast<char*>(buffer), wanted);
        // The flag needs a read that comes up short; one that ends exactly at the last byte leaves
        // it clear, as fread does.
        if (got < wanted)
            eof_ = true;
        pos_ += got;
        // Only whole items are counted, although the position has moved over all the bytes: 10
        // bytes read as items of 4 give 2.
        return got / size;
    }
    size_t Write(const void* buffer, size_t size, size_t count) override
    {
        if (!writable_ || size == 0 || count == 0)
            return 0;
        // In append mode each write goes to the current end, wherever Seek has put the position.
        if (append_)
            pos_ = file_->Length();
        if (!file_->Write(pos_, static_cast<const char*>(buffer), size * count))
            return 0;
        pos_ += size * count;
        return count;
    }
    int Eof() override { return eof_ ? 1 : 0; }
    // There is nothing to flush: each write has already gone into the shared OverlayFile.
    int Close() override { return 0; }
    int Truncate(vsi_l_offset length) override
    {
        if (!writable_)
            return -1;
        file_->Truncate(length);
        return 0;
    }

private:
    std::shared_ptr<OverlayFile> file_;
    bool writable_;
    bool append_;
    vsi_l_offset pos_ = 0;
    bool eof_ = false;
};

// The file system of every folder, installed in GDAL once.
class OverlayHandler final : public VSIFilesystemHandler {
public:
    static OverlayHandler& Get()
    {
        // C++ runs the initialiser of a local static once even when several threads arrive
        // together, so the handler is not installed twice.
        static OverlayHandler* handler = [] {
            auto* h = new OverlayHandler;
            VSIFileManager::InstallHandler(kPrefix, h); // GDAL owns it from now on
            return h;
        }();
        return *handler;
    }

    void AddFolder(const std::string& folder)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        folders_.insert(folder);
    }
    void RemoveFolder(const std::string& folder)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        folders_.erase(folder);
        files_.erase(files_.lower_bound(folder), files_.lower_bound(folder + char(0x7f)));
    }
    void AddFile(const std::string& path, std::shared_ptr<OverlayFile> file)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A file already under this path is replaced; handles open on the old one go on using it.
        files_[path] = std::move(file);
    }
    // The files of a folder by name.
    std::vector<std::pair<std::string, std::shared_ptr<OverlayFile>>> FilesOf(const std::string& folder)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::pair<std::string, std::shared_ptr<OverlayFile>>> out;
        // The sorted map keeps the paths of a folder together, so the walk ends at the first path
        // that does not begin with it. Shared pointers are copied out, so the caller can work on
        // the files without holding the handler's mutex.
        for (auto it = files_.lower_bound(folder); it != files_.end() && it->first.rfind(folder, 0) == 0;
             ++it)
            out.emplace_back(it->first.substr(folder.size()), it->second);
        return out;
    }

    // Reads GDAL's access string: "w" puts an empty file in place, "a" makes one only when it is
    // missing, and the other modes need an existing file. Plain "r" gives a handle that refuses
    // writes. The new handle belongs to the caller.
    VSIVirtualHandle* Open(const char* name, const char* access, bool setError, CSLConstList) override
    {
        const std::string mode = access;
        const bool create = mode.find('w') != std::string::npos;
        const bool append = mode.find('a') != std::string::npos;
        const bool update = mode.find('+') != std::string::npos;
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = files_.find(name);
        if ((create || (append && it == files_.end()))) {
            // Files can be made only in a registered folder, so a path in a folder that has been
            // removed fails with ENOENT.
            if (!folders_.count(folderOf(name))) {
                errno = ENOENT;
                return nullptr;
            }
            // A fresh object replaces the old one instead of truncating it, so handles still open
            // on the old file keep its content.
            it = files_.insert_or_assign(name, std::make_shared<OverlayFile>()).first;
        }
        if (it == files_.end()) {
            errno = ENOENT;
            if (setError)
                VSIError(VSIE_FileError, "%s: %s", name, std::strerror(errno));
            return nullptr;
        }
        return new OverlayHandle(it->second, create || append || update, append);
    }

    int Stat(const char* name, VSIStatBufL* stat, int) override
    {
        std::memset(stat, 0, sizeof *stat);
        std::shared_ptr<OverlayFile> file;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The name is tried as a folder first, with a slash added where it lacks one, because
            // folders_ holds names that end in a slash.
            std::string folder = name;
            if (folder.empty() || folder.back() != '/')
                folder += '/';
            if (folders_.count(folder)) {
                stat->st_mode = S_IFDIR | 0777;
                return 0;
            }
            const auto it = files_.find(name);
            if (it == files_.end()) {
                errno = ENOENT;
                return -1;
            }
            file = it->second;
        }
        stat->st_mode = S_IFREG | 0666;
        // Length waits for the file's own mutex, so it is asked after the handler's is released;
        // otherwise a long read of one file would hold up the opening of others.
        stat->st_size = off_t(file->Length());
        // No times are kept for the files, so each one reads as modified just now.
        stat->st_mtime = std::time(nullptr);
        return 0;
    }

    // Takes only the path out of the map. The OverlayFile goes when its last handle does, and the
    // file on disk is left alone.
    int Unlink(const char* name) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (files_.erase(name) == 0) {
            errno = ENOENT;
            return -1;
        }
        return 0;
    }

    // Gives names relative to the folder, in sorted order; a limit of 0 or less means no limit.
    // StealList hands the list over to the caller, who must free it.
    char** ReadDirEx(const char* dir, int maxFiles) override
    {
        std::string folder = dir;
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        CPLStringList names;
        for (const auto& [name, file] : FilesOf(folder)) {
            if (maxFiles > 0 && names.size() >= maxFiles)
                break;
            names.AddString(name.c_str());
        }
        return names.StealList();
    }

private:
    // Keeps the trailing slash, as the names in folders_ have it: "/vsivmoverlay/x/a.tab" gives
    // "/vsivmoverlay/x/".
    static std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

    std::mutex mutex_;
    std::set<std::string> folders_;
    std::map<std::string, std::shared_ptr<OverlayFile>> files_;
};

} // namespace

OverlayFolder::OverlayFolder()
{
    // The serial keeps folder names of one process apart even if the random part were to repeat.
    static std::atomic<quint64> serial{0};
    path_ = QStringLiteral("%1%2_%3/")
                .arg(QString::fromLatin1(kPrefix))
                .arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'))
                .arg(++serial);
    OverlayHandler::Get().AddFolder(path_.toStdString());
}

OverlayFolder::~OverlayFolder()
{
    OverlayHandler::Get().RemoveFolder(path_.toStdString());
}

bool OverlayFolder::AddFile(const QString& file, const QString& name)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // A directory can be opened for reading too, so anything but a regular file is refused here,
    // and the descriptor is closed because no OverlayFile has taken it over yet.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // The size is fixed at this moment: bytes added to the disk file later do not show.
    OverlayHandler::Get().AddFile(Path(name).toStdString(),
                                  std::make_shared<OverlayFile>(fd, quint64(st.st_size)));
    return true;
}

void OverlayFolder::WriteTo(const QDir& dir) const
{
    for (const auto& [name, file] : OverlayHandler::Get().FilesOf(path_.toStdString())) {
        const QString target = dir.filePath(QString::fromStdString(name));
        // Cleared for each file, so that the message cannot report an error left by an earlier
        // call.
        errno = 0;
        if (!file->WriteTo(target))
            throw MapEngineError(QStringLiteral("Не удается записать файл \"%1\": %2")
                                     .arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    }
}

} // namespace engine
