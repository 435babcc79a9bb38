/*
 * Carries file names between the system's bytes and QString without loss and runs POSIX calls on
 * them. On the way in, validSequence decides which bytes are text and the others become lone low
 * surrogates; on the way out, isRaw and a look at the unit before tell such a byte from half of a
 * surrogate pair. Paths pass through native() just before a system call, and names read from a
 * folder come back through FileNameFromNative. Failures show in the return values alone.
 */
#include "engine/support/NativeFileName.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t RawBase = 0xDC00;

// Bytes below 0x80 are valid UTF-8 by themselves and never need keeping raw, so the range starts
// at 0x80.
bool isRaw(char16_t Unit)
{
    return Unit >= RawBase + 0x80 && Unit <= RawBase + 0xFF;
}

// Length of the valid UTF-8 sequence at Data[i], 0 when none starts there (overlong forms,
// surrogates and code points above U+10FFFF are not valid).
int validSequence(const unsigned char* Data, qsizetype Size, qsizetype i)
{
    const unsigned char b = Data[i];
    if (b < 0x80)
        return 1;
    int length;
    char32_t min;
    // 0xC0 and 0xC1 could start only overlong forms, 0xF5 and above only code points past
    // U+10FFFF, and 0x80..0xBF only continue a sequence: they all end in the 0 below.
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is not valid; this also keeps the loop below
    // inside the data.
    if (i + length > Size)
        return 0;
    // The mask keeps the lead byte's payload: for length 2 it is 0x1F, so D0 90 gives 0x10, then
    // (0x10 << 6) | 0x10 = U+0410.
    char32_t cp = b & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const unsigned char c = Data[i + k];
        if ((c & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Refusing surrogates keeps the raw form unambiguous: the bytes ED B2 80 would otherwise read
    // as U+DC80, the same text as the stray byte 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

// The bytes for a system call; none for a name holding a 0 byte, which would end the name early
// and name another file (every call then fails, as Qt's own do).
QByteArray native(const QString& Path)
{
    if (Path.contains(QChar(0)))
        return QByteArray();
    return NativeFileName(Path);
}

} // namespace

QString FileNameFromNative(const QByteArray& Bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(Bytes.constData());
    const qsizetype size = Bytes.size();
    // Runs of valid sequences are decoded whole: a name is one run but for its stray bytes.
    qsizetype i = 0;
    while (i < size) {
        const int length = validSequence(data, size, i);
        if (length == 0)
            break;
        i += length;
    }
    if (i == size)
        return QString::fromUtf8(Bytes);
    QString out;
    out.reserve(size);
    // The scan goes on from the first stray byte, but start is 0, so the valid run already passed
    // is still copied. The bytes 61 FF 62 become "a", U+DCFF, "b".
    qsizetype start = 0;
    while (i < size) {
        const int length = validSequence(data, size, i);
        if (length != 0) {
            i += length;
            continue;
        }
        out.append(QString::fromUtf8(Bytes.constData() + start, i - start));
        out.append(QChar(char16_t(RawBase + data[i])));
        // The next run starts after the stray byte, and only that one byte is skipped: a valid
        // sequence may begin right behind it.
        start = ++i;
    }
    out.append(QString::fromUtf8(Bytes.constData() + start, size - start));
    return out;
}

QByteArray NativeFileName(const QString& Name)
{
    if (!HoldsRawBytes(Name))
        return Name.toUtf8();
    QByteArray out;
    out.reserve(Name.size() * 2);
    qsizetype start = 0;
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const char16_t unit = Name.at(i).unicode();
        // A raw byte is a lone low surrogate: never the second half of a pair.
        if (!isRaw(unit) || (i > 0 && Name.at(i - 1).isHighSurrogate()))
            continue;
        // The text before the raw byte goes out as UTF-8 first; the byte itself follows as it was,
        // U+DCFF as 0xFF.
        out += QStringView(Name).mid(start, i - start).toUtf8();
        out += char(unit - RawBase);
        start = i + 1;
    }
    out += QStringView(Name).mid(start).toUtf8();
    return out;
}

bool HoldsRawBytes(const QString& Name)
{
    // This test must stay the same as the one in NativeFileName, which takes its short way through
    // toUtf8 on this answer.
    for (qsizetype i = 0; i < Name.size(); ++i)
        if (isRaw(Name.at(i).unicode()) && !(i > 0 && Name.at(i - 1).isHighSurrogate()))
            return true;
    return false;
}

QStringList NativeArguments(int Argc, const char* const* Argv)
{
    QStringList out;
    for (int i = 1; i < Argc; ++i)
        out << FileNameFromNative(QByteArray(Argv[i]));
    return out;
}

bool NativeIsFile(const QString& Path)
{
    struct stat st {};
    return !Path.isEmpty() && ::stat(native(Path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool NativeIsDir(const QString& Path)
{
    struct stat st {};
    return !Path.isEmpty() && ::stat(native(Path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool NativeExists(const QString& Path)
{
    struct stat st {};
    return !Path.isEmpty() && ::stat(native(Path).constData(), &st) == 0;
}

bool NativeIsWritable(const QString& Path)
{
    struct stat st {};
    const QByteArray name = native(Path);
    // Both tests are needed: access() alone lets the superuser write a file that has no write bit,
    // and the bits alone do not say whether this process may use them.
    return !Path.isEmpty() && ::stat(name.constData(), &st) == 0 && (st.st_mode & 0222) != 0 &&
           ::access(name.constData(), W_OK) == 0;
}

qint64 NativeModifiedMs(const QString& Path)
{
    struct stat st {};
    if (Path.isEmpty() || ::stat(native(Path).constData(), &st) != 0)
        return -1;
    // Parts of a millisecond are dropped: 5 s and 123456789 ns give 5123.
    return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

QStringList NativeFileList(const QString& Folder)
{
    QStringList out;
    for (const NativeFileEntry& entry : NativeFileEntries(Folder, false))
        out << entry.Name;
    out.sort();
    return out;
}

QList<NativeFileEntry> NativeFileEntries(const QString& Folder, bool Times)
{
    QList<NativeFileEntry> out;
    // An empty folder name stands for the current folder.
    DIR* dir = ::opendir(native(Folder.isEmpty() ? QStringLiteral(".") : Folder).constData());
    if (!dir)
        return out;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // Some file systems give no entry type; such entries pass here and are told apart by
        // fstatat below.
        if (name == "." || name == ".." || entry->d_type == DT_DIR)
            continue;
        // Anything but a folder or a link to one: a broken link is listed, and fails when read.
        if (!Times && entry->d_type == DT_REG) {
            out.append({FileNameFromNative(name), -1});
            continue;
        }
        struct stat st {};
        // Looked up relative to the open folder and, with flags 0, through links: a link to a
        // folder is left out, while a broken one fails here and stays with the time -1.
        const bool known = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0;
        if (known && S_ISDIR(st.st_mode))
            continue;
        out.append({FileNameFromNative(name),
                    known ? qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000 : qint64(-1)});
    }
    ::closedir(dir);
    return out;
}

bool NativeOpen(QFile& File, const QString& Path, QIODevice::OpenMode Mode)
{
    // Of Mode only the write bit counts; flags such as Text have no effect.
    const bool write = Mode & QIODevice::WriteOnly;
    const int flags = O_CLOEXEC | (write ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY);
    const int fd = Path.isEmpty() ? -1 : ::open(native(Path).constData(), flags, 0666);
    if (fd < 0)
        return false;
    struct stat st {};
    // The system opens a folder for reading without complaint, so folders are refused here. Once
    // File is open it owns the descriptor and closes it; until then that is done here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) ||
        !File.open(fd, write ? QIODevice::WriteOnly : QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool NativeRename(const QString& From, const QString& To)
{
    // An existing To is replaced in one step; a To on another file system fails, as nothing is
    // copied.
    return ::rename(native(From).constData(), native(To).constData()) == 0;
}

bool NativeRemove(const QString& Path)
{
    return ::unlink(native(Path).constData()) == 0;
}

bool NativeLink(const QString& From, const QString& To)
{
    // Unlike a rename, this fails when To exists.
    return ::link(native(From).constData(), native(To).constData()) == 0;
}

bool NativeCopy(const QString& From, const QString& To)
{
    QFile in;
    // The source is opened first, so that a missing one leaves an existing To untouched.
    if (!NativeOpen(in, From, QIODevice::ReadOnly))
        return false;
    struct stat st {};
    if (::fstat(in.handle(), &st) != 0)
        return false;
    bool ok;
    {
        // The block closes the copy before a failed one is removed below.
        QFile out;
        // The copy keeps the permissions of the file, as QFile::copy does.
        ok = NativeOpen(out, To, QIODevice::WriteOnly) && ::fchmod(out.handle(), st.st_mode & 07777) == 0;
        char buffer[1 << 16];
        while (ok) {
            const qint64 got = in.read(buffer, sizeof buffer);
            if (got <= 0) {
                // 0 is the end of the file, a negative count a read error.
                ok = got == 0;
                break;
            }
            ok = out.write(buffer, got) == got;
        }
        // Written data may still wait in QFile's buffer; without the flush a full disk could go
        // unnoticed.
        ok = ok && out.flush();
        // A To that could not be opened, such as an existing file without write permission, must
        // not reach the removal below.
        if (!out.isOpen())
            return false; // nothing was made
    }
    if (!ok)
        NativeRemove(To);
    return ok;
}
