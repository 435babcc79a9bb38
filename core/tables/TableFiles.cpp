/*
 * Works on a table as the files of one folder that share a base name: lists, deletes and copies
 * them, makes empty tables, and keeps a marker beside a shared table while it is written. The set
 * functions go through TableSetFiles, which reads the folder anew at each call. A copy is built in
 * a staging folder and swapped in by engine::TableReplacement. CreateWaitFile and WaitFileWriter
 * both get their marker from TakeMarker, and the open descriptor carries its lock, so closing it
 * gives the lock up. DeleteTableFiles, CopyTableFiles and CreateTabFile clear the shared
 * LastMessage at their start and leave the text of a failure in it.
 */
#include "core/tables/TableFiles.h"

#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/base/PackArchive.h"
#include "core/base/Strings.h"
#include "core/coords/Projections.h"
#include "engine/Fields.h"
#include "engine/MapEngineError.h"
#include "engine/coords/CoordSys.h"
#include "engine/storage/MapInfoTable.h"
#include "engine/storage/OpenTable.h"
#include "engine/storage/TableReplacement.h"
#include "engine/support/FileNoCase.h"
#include "engine/support/NativeFileName.h"
#include "engine/support/SharedFolderAccess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// IsSetExtension looks a lower-cased extension up here by exact match, so an entry with a capital
// letter would never be found. ".wait" is not listed, which keeps the marker out of copies and
// deletions of a set.
const QStringList TableSetExtensions = {
    QStringLiteral(".dat"), QStringLiteral(".id"),        QStringLiteral(".ind"),
    QStringLiteral(".map"), QStringLiteral(".tab"),       QStringLiteral(".geo"),
    QStringLiteral(".aaa"), QStringLiteral(".lockvmark"), QStringLiteral(".lockombrel"),
    QStringLiteral(".vmg"),
};

namespace {

const QString CopyOperation = QStringLiteral("Копирование таблиц");

QString Quoted(const QString& S)
{
    return QLatin1Char('"') + S + QLatin1Char('"');
}

// Folder and name of a (decoded) path; "\" separators of names written on Windows read as "/".
QString NormalPath(const QString& FileName)
{
    QString p = DecodeFileName(FileName);
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QString FolderOf(const QString& Path)
{
    const QFileInfo fi(Path);
    return fi.absolutePath();
}

// The name of a file without its last extension, as it stands.
QString BaseOf(const QString& Name)
{
    // The last dot decides: "roads.v2.tab" gives "roads.v2", so that file does not belong to the
    // set of "roads.tab".
    const qsizetype dot = Name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? Name : Name.left(dot);
}

// Keeps the dot and the letter case ("Roads.TAB" gives ".TAB"), so a copied file keeps its
// extension as it was written; a name without a dot gives an empty string.
QString ExtOf(const QString& Name)
{
    const qsizetype dot = Name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : Name.mid(dot);
}

bool IsSetExtension(const QString& Name)
{
    return TableSetExtensions.contains(FileExtLower(Name));
}

// Every file of Folder whose name without extension equals Base (any case); names that are not
// UTF-8 too.
QStringList FilesNamed(const QString& Folder, const QString& Base)
{
    QStringList out;
    for (const QString& f : NativeFileList(Folder))
        if (BaseOf(f).compare(Base, Qt::CaseInsensitive) == 0 && !ExtOf(f).isEmpty())
            out << f;
    return out;
}

// Shows what LastMessage holds at that moment, so the caller must set it first.
void ReportCopyError(bool ShowErrors)
{
    if (ShowErrors)
        ShowError(QStringLiteral("Ошибка"), OperationErrorText(CopyOperation, LastMessage));
}

QString CopyErrorText(const QString& From, const QString& To)
{
    return QStringLiteral("Ошибка копирования файла: ") + Quoted(From) + QStringLiteral(" в: ") + Quoted(To);
}

QString DeleteErrorText(const QString& Path)
{
    return QStringLiteral("Ошибка удаления файла: ") + Quoted(Path);
}

// Folders are compared exactly and as written, without following links; the file name is compared
// in any case. The extension counts, so "a.tab" and "a.geo" are different here.
bool SameTable(const QString& A, const QString& B)
{
    const QFileInfo a(A), b(B);
    return a.absolutePath() == b.absolutePath() &&
           a.fileName().compare(b.fileName(), Qt::CaseInsensitive) == 0;
}

// Earlier versions made a new table in a folder ".newtable-" and six random characters beside it,
// without a lock: one that nothing has touched for as long as no run takes was left by a run that
// is gone. One this user may not empty stays (it never holds a table's files).
const QString EarlierNewTablePrefix = QStringLiteral(".newtable-");

qint64 NewestChangeMs(const QString& Path)
{
    // A folder's own time moves when entries come or go, not when a file in it is written, so the
    // times of the files directly inside are taken into account too.
    qint64 newest = NativeModifiedMs(Path);
    if (NativeIsFile(Path))
        return newest;
    for (const QString& f : NativeFileList(Path))
        newest = std::max(newest, NativeModifiedMs(QDir(Path).filePath(f)));
    return newest;
}

QStringList EarlierNewTableLeftovers(const QString& TableFile)
{
    const QString folder = FolderOf(TableFile);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QStringList left;
    // The prefix begins with a dot, so without QDir::Hidden these entries would not be listed.
    for (const QString& f :
         QDir(folder).entryList({EarlierNewTablePrefix + QLatin1Char('*')},
                                QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString path = QDir(folder).filePath(f);
        const QByteArray native = NativeFileName(path);
        // Emptying a folder takes the right to list it, enter it and change it. A plain file skips
        // this test, since removing it depends on the rights of the folder around it.
        if (!NativeIsFile(path) && ::access(native.constData(), R_OK | W_OK | X_OK) != 0)
            continue;
        // The limit is in seconds and the times in milliseconds; the cast comes before the product
        // so that it is computed in 64 bits.
        if (now - NewestChangeMs(path) >= qint64(engine::StagedReplacementMaxAgeSeconds) * 1000)
            left << path;
    }
    return left;
}

} // namespace

QStringList StaleStagedSaves(const QString& TableFile)
{
    return engine::StaleTableReplacements(NormalPath(TableFile)) +
           EarlierNewTableLeftovers(NormalPath(TableFile));
}

void RecoverTableFiles(const QString& TableFile)
{
    // Cut-short saves are put right first; the older folders hold no files of the table, so they
    // can simply be thrown away afterwards.
    engine::RecoverTableReplacements(NormalPath(TableFile));
    for (const QString& left : EarlierNewTableLeftovers(NormalPath(TableFile))) {
        // The listing lets plain files with the prefix through as well, and these need a different
        // call than a folder tree. A removal that fails is not reported.
        if (NativeIsFile(left))
            NativeRemove(left);
        else
            DeleteFolderTree(left);
    }
}

QString UnreadableStagedSave(const QString& TableFile)
{
    return engine::UnreadableTableReplacement(NormalPath(TableFile));
}

// A reference to the engine's pointer and not a copy of it: assigning a function here sets the
// engine's hook itself.
void (*&TableSaveStepHook)(int Step) = engine::TableReplaceStepHook;

QString FindTableFile(const QString& TableFile, const QString& Ext)
{
    const QString path = NormalPath(TableFile);
    const QFileInfo fi(path);
    const QString base = BaseOf(fi.fileName());
    const QString wanted = base + Ext;
    // With "Roads.tab" and ".map", a file "ROADS.MAP" on disk is found and returned under its real
    // name. The result is a path either way, so a caller that needs the file must still check that
    // it exists.
    const QString found = engine::FileNameNoCase(NativeFileList(fi.absolutePath()), wanted);
    return QDir(fi.absolutePath()).filePath(found.isEmpty() ? wanted : found);
}

// Only the folder and the base name of TableFile matter: "roads.tab" and "roads.map" give the same
// list, and the named file itself may be absent from it.
QStringList TableSetFiles(const QString& TableFile)
{
    const QString path = NormalPath(TableFile);
    const QFileInfo fi(path);
    QStringList files = FilesNamed(fi.absolutePath(), BaseOf(fi.fileName()));
    FilterTableFiles(files);
    return files;
}

// Works in place and keeps the remaining names in their order.
void FilterTableFiles(QStringList& Files)
{
    Files.erase(
        std::remove_if(Files.begin(), Files.end(), [](const QString& f) { return !IsSetExtension(f); }),
        Files.end());
}

bool DeleteTableFiles(const QString& FileName, bool StopOnError)
{
    LastMessage.clear();
    const QString folder = FolderOf(NormalPath(FileName));
    for (const QString& f : TableSetFiles(FileName)) {
        const QString path = QDir(folder).filePath(f);
        if (NativeRemove(path))
            continue;
        // Without StopOnError a later failure overwrites the message of an earlier one and the
        // result is still true, so LastMessage is the caller's sign that something stayed behind.
        LastMessage = DeleteErrorText(path);
        if (StopOnError) {
            ShowError(QStringLiteral("Ошибка"),
                      OperationErrorText(QStringLiteral("Удаление таблицы"), LastMessage));
            return false;
        }
    }
    return true;
}

// Runs in fixed stages: check source and target, fill the staging folder, commit, and only then
// delete the source. Up to the commit a failure leaves through the local "fail", which sets and
// shows the message.
bool CopyTableFiles(const QString& Src, const QString& Dst, bool DeleteSource, bool FailIfExists,
                    bool ShowErrors)
{
    LastMessage.clear();
    const QString src = QFileInfo(NormalPath(Src)).absoluteFilePath();
    const QString dst = QFileInfo(NormalPath(Dst)).absoluteFilePath();
    const QString srcDir = FolderOf(src);
    const QString dstDir = FolderOf(dst);
    const QString dstBase = BaseOf(QFileInfo(dst).fileName());
    const QString srcExt = FileExtLower(src);
    const QString dstExt = FileExtLower(dst);
    // Listed once, before anything is made: the same names are copied or packed and, with
    // DeleteSource, deleted at the end.
    const QStringList srcSet = TableSetFiles(src);

    // Must come before the deletion stage: with DeleteSource a table moved onto itself would
    // otherwise lose its files. FailIfExists does not apply to this case either.
    if (SameTable(src, dst))
        return true; // a table copied onto itself is already in place

    // Nothing is touched when the source is not there: its set must hold the named file itself.
    const QString srcName = QFileInfo(src).fileName();
    // A set that is not empty proves little, as it ignores the extension: "roads.dat" alone would
    // be found for a missing "roads.tab".
    const bool srcPresent = std::any_of(srcSet.begin(), srcSet.end(), [&](const QString& f) {
        return f.compare(srcName, Qt::CaseInsensitive) == 0;
    });
    if (!srcPresent) {
        LastMessage = CopyErrorText(src, dst);
        ReportCopyError(ShowErrors);
        return false;
    }

    const QString dstName = QFileInfo(dst).fileName();
    const QStringList dstSet = TableSetFiles(dst);
    // The target counts as existing by its named file alone. A stray "roads.dat" without
    // "roads.tab" raises no question, but it is still in the old set handed to Commit.
    const bool dstPresent = std::any_of(dstSet.begin(), dstSet.end(), [&](const QString& f) {
        return f.compare(dstName, Qt::CaseInsensitive) == 0;
    });
    if (dstPresent) {
        LastMessage = QStringLiteral("Файл существует: ") + Quoted(dst);
        if (FailIfExists) {
            ReportCopyError(ShowErrors);
            return false;
        }
        // With ShowErrors off an existing target is replaced without a question. When the user
        // does not agree, no error box follows, and LastMessage keeps the text that the file
        // exists.
        if (ShowErrors &&
            AskConfirmation(LastMessage + QStringLiteral("\rПерезаписать его?"), mbYesNoCancel) != mrYes)
            return false;
        LastMessage.clear();
    }

    // The new files are made in a staging folder beside the target, which first puts right a save
    // of this table that was cut short, and then replace the old set as a whole.
    engine::TableReplacement stage(dst);
    // Returns false each time so that a failing step can be written as one return statement. The
    // argument is built before the call, so a message may include the old LastMessage, as the
    // archive steps do.
    const auto fail = [&](const QString& Message) {
        LastMessage = Message;
        ReportCopyError(ShowErrors);
        return false;
    };
    if (!stage.Valid())
        return fail(CopyErrorText(src, dst));
    const QDir stageDir(stage.Folder());
    // An archive holds a whole set in one file, so these two pairs unpack or pack; other pairs,
    // such as ".tab" to ".tab", are copied file by file.
    if (srcExt == u".geo" && dstExt == u".tab") {
        if (!UnpackFiles(src, stage.Folder(), dstBase))
            return fail(CopyErrorText(src, dst) + QStringLiteral("\rПодробно: ") + LastMessage);
    } else if (srcExt == u".tab" && dstExt == u".geo") {
        if (!PackFiles(srcDir, srcSet, stageDir.filePath(QFileInfo(dst).fileName())))
            return fail(CopyErrorText(src, dst) + QStringLiteral("\rПодробно: ") + LastMessage);
    } else {
        for (const QString& f : srcSet) {
            const QString from = QDir(srcDir).filePath(f);
            // The base name changes and the extension stays: copying "Roads.DAT" to "streets.tab"
            // stages "streets.DAT".
            const QString target = dstBase + ExtOf(f);
            if (!NativeCopy(from, stageDir.filePath(target)))
                return fail(CopyErrorText(from, QDir(dstDir).filePath(target)));
        }
    }
    // The old set is listed again instead of using dstSet, because making the stage may have put
    // right an earlier save and so changed which files are there.
    if (!stage.Commit(stage.StagedFiles(), TableSetFiles(dst))) {
        // Tells which file stood in the way, an old one that could not go or a new one that could
        // not come; other failures name the table as a whole.
        switch (stage.FailedStep()) {
        case engine::TableReplacement::Failure::OldFile:
            return fail(DeleteErrorText(stage.FailedPath()));
        case engine::TableReplacement::Failure::NewFile:
            return fail(CopyErrorText(src, stage.FailedPath()));
        default:
            return fail(CopyErrorText(src, dst));
        }
    }

    // Comes after the commit, so a failed copy never costs the source. A failed delete here
    // returns false although the new table is already in place, and the rest of the source set
    // stays.
    if (DeleteSource) {
        for (const QString& f : srcSet) {
            const QString path = QDir(srcDir).filePath(f);
            if (!NativeRemove(path)) {
                LastMessage = DeleteErrorText(path);
                ReportCopyError(ShowErrors);
                return false;
            }
        }
    }
    LastMessage.clear();
    return true;
}

// Files of one set share a marker: "roads.tab" and "roads.map" both give "roads.wait".
QString WaitFileName(const QString& FileName)
{
    return RemoveFileExt(NormalPath(FileName)) + QStringLiteral(".wait");
}

bool WaitFileLocksOff = false;

namespace {

// Markers this process made through CreateWaitFile, each with the descriptor holding its lock.
QHash<QString, int>& HeldMarkers()
{
    // Keyed by the path WaitFileName gives, compared letter for letter, so create and delete must
    // name the table in the same spelling.
    static QHash<QString, int> held;
    return held;
}

// The marker's lock as the file system keeps it, or as if it kept none (tests judge by age).
engine::FileLock LockMarker(int Fd, bool Shared)
{
    // Taken means that no one else holds the marker, Held that someone does, and NotKept that the
    // caller has to judge by age.
    return WaitFileLocksOff ? engine::FileLock::NotKept : engine::TryLockFile(Fd, Shared);
}

// Compares inode and device. The descriptor keeps its inode in use even after the file is
// unlinked, so a new file at the path cannot have the same number.
bool SameFile(int Fd, const QByteArray& Path)
{
    struct stat mine {
    }, onDisk{};
    return ::fstat(Fd, &mine) == 0 && ::stat(Path.constData(), &onDisk) == 0 &&
           mine.st_ino == onDisk.st_ino && mine.st_dev == onDisk.st_dev;
}

// At the limit of 600 seconds a marker 599 seconds old is fresh and one 600 seconds old is not. A
// missing file is not fresh; a time ahead of this clock is.
bool Fresh(const QString& Marker)
{
    const qint64 written = NativeModifiedMs(Marker);
    return written >= 0 &&
           QDateTime::currentMSecsSinceEpoch() - written < qint64(WaitFileMaxAgeSeconds) * 1000;
}

// Removes a marker that another user's instance left and this user may not open for writing,
// when nobody writes under it; true when it is gone (and a marker of one's own may be made).
bool RemoveDeadMarker(const QString& Marker)
{
    const QByteArray path = NativeFileName(Marker);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // A marker that vanished in the meantime is as good as removed; any other failure to open
    // leaves its state unknown and counts as not removed.
    if (fd < 0)
        return errno == ENOENT;
    const engine::FileLock lock = LockMarker(fd, false);
    // A lock that could be taken proves the writer gone whatever the marker's age; age decides
    // only where locks are not kept.
    const bool dead =
        lock == engine::FileLock::Taken || (lock == engine::FileLock::NotKept && !Fresh(Marker));
    // Removed while locked, and only the file locked: a marker just made in its place stays.
    const bool removed = dead && SameFile(fd, path) && ::unlink(path.constData()) == 0;
    ::close(fd);
    return removed;
}

// Opens (making it when needed) the marker and takes its lock for writing; -1 when another
// process holds it. Without locks on the file system the marker is only renewed.
int TakeMarker(const QString& Marker, bool& Locked)
{
    const QByteArray path = NativeFileName(Marker);
    // A round is repeated when a dead marker was cleared away or the locked file is no longer the
    // one on disk. The bound keeps a run of such races from looping forever.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Without O_EXCL an existing marker is opened and taken over. O_CLOEXEC keeps a program
        // started meanwhile from inheriting the descriptor, which would hold the lock after this
        // process closed it.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            // The marker belongs to someone whose file may not be written here. Once the dead one
            // is gone, the next round makes a new one.
            if ((errno == EACCES || errno == EPERM) && RemoveDeadMarker(Marker))
                continue;
            return -1;
        }
        const engine::FileLock lock = LockMarker(fd, false);
        if (lock == engine::FileLock::Held) {
            ::close(fd);
            return -1;
        }
        Locked = lock == engine::FileLock::Taken;
        // A writer that ended just now removed the file this descriptor locks: lock the one on disk.
        if (SameFile(fd, path)) {
            // Empty, and fresh for those who can only judge by its age.
            if (::ftruncate(fd, 0) != 0 || ::futimens(fd, nullptr) != 0) {
                ::close(fd);
                return -1;
            }
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

} // namespace

void CreateWaitFile(const QString& FileName)
{
    if (!FileExistsQuiet(NormalPath(FileName)))
        return;
    const QString marker = WaitFileName(FileName);
    // A second call would open the file again, and either be refused by this process's own lock
    // or, where locks are not kept, replace the stored descriptor without closing it.
    if (HeldMarkers().contains(marker))
        return;
    bool locked = false;
    const int fd = TakeMarker(marker, locked);
    // A marker that could not be taken is not reported; the caller goes on without one.
    if (fd >= 0)
        HeldMarkers().insert(marker, fd);
}

void RemoveDeadWaitFile(const QString& FileName)
{
    const QString marker = WaitFileName(FileName);
    // The process's own marker is left out explicitly: where locks are not kept, it would look
    // dead once it is older than the limit, though the writing still goes on.
    if (NativeExists(marker) && !HeldMarkers().contains(marker))
        RemoveDeadMarker(marker);
}

void DeleteWaitFile(const QString& FileName)
{
    const QString marker = WaitFileName(FileName);
    // The file goes before the descriptor is closed, for the same reason as in
    // WaitFileWriter::Release.
    if (NativeExists(marker))
        NativeRemove(marker);
    if (HeldMarkers().contains(marker))
        ::close(HeldMarkers().take(marker));
}

// Three tests in order: is there a marker, does someone hold its lock, and, if the lock cannot
// tell, how old is it. A marker this process holds counts as active too, since flock ties a lock
// to the opened file and not to the process.
bool WaitFileActive(const QString& FileName)
{
    const QString marker = WaitFileName(FileName);
    // A negative time stands for a missing marker. The value is read before the open because the
    // age test at the end needs it.
    const qint64 written = NativeModifiedMs(marker);
    if (written < 0)
        return false;
    // Read-only: a marker another user made need not be writable by this one.
    const int fd = ::open(NativeFileName(marker).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        // Shared, so that several processes testing at once do not take each other for a writer.
        const engine::FileLock lock = LockMarker(fd, true);
        ::close(fd);
        if (lock == engine::FileLock::Taken)
            return false; // nobody writes under it: its writer is gone
        if (lock == engine::FileLock::Held)
            return true;
    } else if (errno == ENOENT) {
        // The marker was removed between reading its time and opening it.
        return false;
    }
    // Reached when locks are not kept or the marker could not be opened, for example for lack of
    // rights: one 30 seconds old is active, one 700 seconds old is not.
    return QDateTime::currentMSecsSinceEpoch() - written < qint64(WaitFileMaxAgeSeconds) * 1000;
}

// Touches nothing on disk; the marker is made in Take.
WaitFileWriter::WaitFileWriter(const QString& TableFile) : Table_(TableFile), Marker_(WaitFileName(TableFile))
{
}

WaitFileWriter::~WaitFileWriter()
{
    Release();
}

// Tries at least once, even with 0 milliseconds, then every 20 milliseconds until the deadline has
// passed. TakeMarker may also fail for want of rights, and that too ends as false only after the
// full wait.
bool WaitFileWriter::Take(int Milliseconds)
{
    const QDateTime deadline = QDateTime::currentDateTimeUtc().addMSecs(Milliseconds);
    for (;;) {
        // A fresh marker nobody can vouch for by a lock blocks as long as it is fresh.
        if (!WaitFileActive(Table_)) {
            bool locked = false;
            // WaitFileActive gives its test lock back before this call, so another writer can get
            // in between; TakeMarker then returns -1 and the loop goes on.
            Fd_ = TakeMarker(Marker_, locked);
            if (Fd_ >= 0)
                return true;
        }
        if (QDateTime::currentDateTimeUtc() > deadline)
            return false;
        ::usleep(20000);
    }
}

void WaitFileWriter::Release()
{
    // Makes a second call harmless, so the destructor may run after an explicit Release, and an
    // object that never got the marker does not remove another writer's.
    if (Fd_ < 0)
        return;
    // Removed while still locked, so that no one takes over a marker about to vanish.
    NativeRemove(Marker_);
    ::close(Fd_);
    Fd_ = -1;
}

double TableFileFingerprint(const QString& Path)
{
    struct stat st {};
    // A folder or a device gives -1 just like a missing file.
    if (::stat(NativeFileName(Path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    // The change time moves even when a program sets the modification time back, and the inode
    // differs when another file was renamed into place.
    const quint64 parts[] = {quint64(st.st_mtim.tv_sec), quint64(st.st_mtim.tv_nsec),
                             quint64(st.st_ctim.tv_sec), quint64(st.st_ctim.tv_nsec),
                             quint64(st.st_ino),         quint64(st.st_size)};
    // FNV-1a over the parts, cut to the 52 bits a double holds exactly.
    quint64 h = 1469598103934665603ULL;
    for (quint64 part : parts) {
        // Feeds the eight bytes from the lowest up: a size of 300 (0x012C) gives 2C, 01 and six
        // zeros. Shifting makes this independent of the machine's byte order.
        for (int i = 0; i < 8; ++i) {
            h ^= (part >> (8 * i)) & 0xFF;
            h *= 1099511628211ULL;
        }
    }
    // The mask leaves 0 to 2^52 - 1, and adding one makes it 1 to 2^52, so a real file never gives
    // 0 or the -1 of a missing one.
    return static_cast<double>((h & ((quint64(1) << 52) - 1)) + 1);
}

bool StripTabDescription(const QString& FileName)
{
    const QString path = NormalPath(FileName);
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return false;
    in.close();
    // Works on bytes without decoding them, so the text that stays keeps its encoding.
    QByteArray out;
    out.reserve(text.size());
    bool removed = false;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf('\n', pos);
        // The line includes its newline, so line endings survive as they were. For "a\nb" the
        // first line ends at 2; the second has no newline and ends at the size, 3.
        end = end < 0 ? text.size() : end + 1;
        const QByteArray line = text.mid(pos, end - pos);
        // Case and the two leading spaces must match exactly; later lines of the same kind are
        // kept.
        if (!removed && line.startsWith("  Description"))
            removed = true;
        else
            out += line;
        pos = end;
    }
    // QSaveFile writes to a temporary file and puts it in place in commit, so returning before
    // that leaves the old file. The file is saved anew even when no line was removed.
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly) || save.write(out) != out.size())
        return false;
    return save.commit();
}

namespace {

// Why a field cannot be made as given; empty when it can.
QString FieldRefusal(const engine::Field& F, const QStringList& Seen)
{
    const QString name = F.Name();
    // The empty test must come first, as at(0) needs a character. Names have 1 to 31 characters.
    if (name.isEmpty() || name.size() > 31 || name.at(0).isDigit() ||
        !std::all_of(name.begin(), name.end(), [](QChar c) { return IsIdentifierChar(c); }))
        return QStringLiteral("недопустимое имя поля ") + Quoted(name);
    // Case does not tell names apart: "ID" after "Id" is refused.
    if (Seen.contains(name, Qt::CaseInsensitive))
        return QStringLiteral("поле ") + Quoted(name) + QStringLiteral(" задано дважды");
    if (F.TypeCode() == 0 && (F.Width() < 1 || F.Width() > 254))
        return QStringLiteral("недопустимая ширина поля ") + Quoted(name) + QStringLiteral(": ") +
               QString::number(F.Width());
    if (F.TypeCode() == 1) {
        const int precision = F.Precision();
        const int decimals = F.Decimals();
        // Decimals may go up to precision less 2, but not above 16: precision 2 allows 0, 10
        // allows 8, and 20 allows 16, not 18.
        if (precision < 2 || precision > 20 || decimals < 0 || decimals > std::min(16, precision - 2))
            return QStringLiteral("недопустимая точность поля ") + Quoted(name) + QStringLiteral(": ") +
                   QString::number(precision) + QLatin1Char(',') + QString::number(decimals);
    }
    return QString();
}

} // namespace

bool CreateTabFile(const QString& FileName, const mxProjection& Projection, const engine::Fields& Fields,
                   bool SkipEmpty)
{
    LastMessage.clear();
    const QString path = NormalPath(FileName);
    const QString operation = QStringLiteral("Создание таблицы ") + Quoted(ExtractFileTitle(path, false));
    const QString createFailure = QStringLiteral("Создание файла ") + Quoted(FileName);

    QList<engine::FieldDef> defs;
    QStringList seen;
    for (const engine::Field& f : Fields) {
        // Fields left out here or by the type test below are not checked and do not enter "seen",
        // so their names cannot cause a refusal.
        if (SkipEmpty && f.IsComputed())
            continue;
        if (f.TypeCode() < 0 || f.TypeCode() > 6)
            continue;
        const QString refusal = FieldRefusal(f, seen);
        if (!refusal.isEmpty()) {
            LastMessage = OperationErrorText(operation, createFailure + QStringLiteral(": ") + refusal);
            return false;
        }
        seen << f.Name();
        engine::FieldDef d = f.Def();
        d.Indexed = f.Indexed();
        // Only strings and numerics carry a size of their own; for other types whatever the source
        // field held is dropped.
        if (d.Type != engine::FieldType::String && d.Type != engine::FieldType::Numeric) {
            d.Width = 0;
            d.Decimals = 0;
        }
        defs << d;
    }

    try {
        QString clause;
        ProjectionClause(Projection, clause);
        engine::CoordSys cs = engine::CoordSys::FromClause(clause);
        const mxCBounds& b = Projection.CoordSys.Bounds;
        // Bounds are taken over only when flagged as defined and all four values are valid;
        // otherwise the coordinate system stays as the clause gave it.
        if (b.Defined && b.XMin.isValid() && b.YMin.isValid() && b.XMax.isValid() && b.YMax.isValid())
            cs.SetBounds(engine::Rectangle(b.XMin.toDouble(), b.YMin.toDouble(), b.XMax.toDouble(),
                                           b.YMax.toDouble()));
        // Stops before the files of a table in use are replaced; thrown so that it is reported by
        // the handler below like the engine's own errors.
        if (engine::OpenTable::IsOpen(path))
            throw engine::MapEngineError(QStringLiteral("таблица открыта"));
        engine::MapInfoTable::Create(path, defs, cs); // closed again at once
    } catch (const engine::MapEngineError& e) {
        LastMessage = OperationErrorText(operation, createFailure + QStringLiteral(": ") + e.text());
        return false;
    } catch (const std::exception& e) {
        LastMessage =
            OperationErrorText(operation, createFailure + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool CreateTabFileForCoordSys(const QString& FileName, const engine::CoordSys& CoordSys,
                              const engine::Fields& Fields, bool SkipEmpty)
{
    mxProjection p;
    // CoordSys serves only to find the projection: CreateTabFile builds its own coordinate system
    // from the projection's clause and bounds.
    if (!FindProjectionOfCoordSys(CoordSys, p))
        return false;
    return CreateTabFile(FileName, p, Fields, SkipEmpty);
}

void FieldTypeBlankValue(int FieldType, QString& Text)
{
    switch (FieldType) {
    case 0:
        Text = QStringLiteral(" ");
        break;
    case 2:
        Text = QStringLiteral("00000000");
        break;
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
        Text = QStringLiteral("0");
        break;
    // Text keeps what it held, so a caller that may pass another code should set it beforehand.
    default:
        break;
    }
}
