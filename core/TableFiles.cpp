#include "core/TableFiles.h"

#include "core/Files.h"
#include "core/Messages.h"
#include "core/PackArchive.h"
#include "core/Projections.h"
#include "core/Strings.h"
#include "engine/Fields.h"
#include "engine/MapEngineError.h"
#include "engine/coords/CoordSys.h"
#include "engine/storage/MapInfoTable.h"
#include "engine/storage/SharedTable.h"
#include "engine/support/FileNoCase.h"
#include "platform/NativeFileName.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    const qsizetype dot = Name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? Name : Name.left(dot);
}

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

bool SameTable(const QString& A, const QString& B)
{
    const QFileInfo a(A), b(B);
    return a.absolutePath() == b.absolutePath() &&
           a.fileName().compare(b.fileName(), Qt::CaseInsensitive) == 0;
}

// ---- Staged saves ----
//
// A save makes the new files in a staging folder beside the table and renames them over the old
// ones. Before the first rename the folder gets a journal naming the table, the new files and the
// old ones (kept as links in ".old"), so that a save cut short at any moment can be rolled back, or
// completed when every new file is already in place. Its writer holds a lock on StageLockName for
// as long as it works: a staging folder nobody holds that lock on is left by a writer that is gone.

const QString StagePrefix = QStringLiteral(".vmcopy-");
const QString DonePrefix = QStringLiteral(".vmdone-");
const QString StageLockName = QStringLiteral("writer.lock");
const QString JournalName = QStringLiteral("journal");

void SaveStep(int Step)
{
    if (TableSaveStepHook)
        TableSaveStepHook(Step);
}

// Flushes a file or folder to the disk; false when the system reports a failure.
bool SyncPath(const QString& Path, bool Folder)
{
    const int fd =
        ::open(NativeFileName(Path).constData(), (Folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL; // some file systems cannot sync a folder
    ::close(fd);
    return ok;
}

// Takes the lock of a staging folder (making the lock file when it is missing); -1 when its writer
// (or another recovery) holds it. A writer that finds its new folder taken by a recovery leaves it.
int LockStage(const QString& Stage, bool Writer)
{
    const QString lockPath = QDir(Stage).filePath(StageLockName);
    const QByteArray path = NativeFileName(lockPath);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool kept = errno == EWOULDBLOCK;
        // Without locks only age tells that a writer is gone (no save takes that long).
        if (kept || (!Writer && QDateTime::currentMSecsSinceEpoch() - NativeModifiedMs(Stage) <
                                    qint64(WaitFileMaxAgeSeconds) * 1000)) {
            ::close(fd);
            return -1;
        }
    }
    struct stat mine {
    }, onDisk{};
    if (::fstat(fd, &mine) != 0 || ::stat(path.constData(), &onDisk) != 0 || mine.st_ino != onDisk.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QString EncodeName(const QString& Name)
{
    return QString::fromLatin1(NativeFileName(Name).toPercentEncoding());
}

QString DecodeName(const QByteArray& Text)
{
    return FileNameFromNative(QByteArray::fromPercentEncoding(Text));
}

struct Journal {
    QString table;
    QStringList made;
    QStringList old;
};

bool WriteJournal(const QString& Stage, const Journal& J)
{
    QByteArray text = "table\t" + EncodeName(J.table).toLatin1() + '\n';
    for (const QString& f : J.made)
        text += "new\t" + EncodeName(f).toLatin1() + '\n';
    for (const QString& f : J.old)
        text += "old\t" + EncodeName(f).toLatin1() + '\n';
    text += "end\n";
    const QString tmp = QDir(Stage).filePath(JournalName + QStringLiteral(".tmp"));
    QFile f;
    if (!NativeOpen(f, tmp, QIODevice::WriteOnly) || f.write(text) != text.size() || !f.flush() ||
        ::fsync(f.handle()) != 0)
        return false;
    f.close();
    return NativeRename(tmp, QDir(Stage).filePath(JournalName)) && SyncPath(Stage, true);
}

// False when there is no complete journal (the save had not begun to replace anything).
bool ReadJournal(const QString& Stage, Journal& J)
{
    QFile f;
    if (!NativeOpen(f, QDir(Stage).filePath(JournalName), QIODevice::ReadOnly))
        return false;
    bool ended = false;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        const QByteArray kind = tab < 0 ? line : line.left(tab);
        const QString name = DecodeName(line.mid(tab + 1));
        if (kind == "table")
            J.table = name;
        else if (kind == "new")
            J.made << name;
        else if (kind == "old")
            J.old << name;
        else if (kind == "end")
            ended = true;
    }
    return ended && !J.table.isEmpty();
}

bool JournalOf(const QString& Stage, const QString& TableFile)
{
    Journal j;
    return !ReadJournal(Stage, j) ||
           BaseOf(j.table).compare(BaseOf(QFileInfo(TableFile).fileName()), Qt::CaseInsensitive) == 0;
}

// Deletes what is left of a staging folder whose journal is gone.
void RemoveLeftovers(const QString& Folder)
{
    const QString oldDir = QDir(Folder).filePath(QStringLiteral(".old"));
    for (const QString& f : NativeFileList(oldDir))
        NativeRemove(QDir(oldDir).filePath(f));
    ::rmdir(NativeFileName(oldDir).constData());
    for (const QString& f : NativeFileList(Folder))
        NativeRemove(QDir(Folder).filePath(f));
    ::rmdir(NativeFileName(Folder).constData());
}

void RemoveStage(const QString& Stage, int LockFd)
{
    // The journal goes first: from then on the rest is leftovers. Renamed out of the staging
    // folders' names before it is emptied, so that no one takes it for a save cut short meanwhile.
    NativeRemove(QDir(Stage).filePath(JournalName));
    const QString name = QFileInfo(Stage).fileName();
    const QString done = QDir(FolderOf(Stage)).filePath(DonePrefix + name.mid(StagePrefix.size()));
    RemoveLeftovers(NativeRename(Stage, done) ? done : Stage);
    if (LockFd >= 0)
        ::close(LockFd);
}

// Rolls back, or completes, the save the locked staging folder records, then removes the folder.
void RecoverStage(const QString& Stage, int LockFd)
{
    const QString folder = FolderOf(Stage);
    Journal j;
    if (ReadJournal(Stage, j)) {
        const QDir stage(Stage), oldDir(stage.filePath(QStringLiteral(".old"))), target(folder);
        const QStringList waiting = NativeFileList(Stage);
        const bool allPlaced =
            std::none_of(j.made.begin(), j.made.end(), [&](const QString& f) { return waiting.contains(f); });
        if (allPlaced) {
            for (const QString& f : j.old)
                if (!j.made.contains(f))
                    NativeRemove(target.filePath(f));
        } else {
            for (const QString& f : j.made) {
                if (waiting.contains(f))
                    continue; // never renamed: the old file is still in place
                if (j.old.contains(f)) {
                    if (NativeExists(oldDir.filePath(f)))
                        NativeRename(oldDir.filePath(f), target.filePath(f));
                } else {
                    NativeRemove(target.filePath(f));
                }
            }
        }
        SyncPath(folder, true);
    }
    RemoveStage(Stage, LockFd);
}

} // namespace

QStringList StaleStagedSaves(const QString& TableFile)
{
    const QString folder = FolderOf(NormalPath(TableFile));
    QStringList stale;
    const QStringList stages =
        QDir(folder).entryList({StagePrefix + QLatin1Char('*'), DonePrefix + QLatin1Char('*')},
                               QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& f : stages) {
        const QString stage = QDir(folder).filePath(f);
        if (f.startsWith(DonePrefix)) {
            stale << stage;
            continue;
        }
        if (!JournalOf(stage, TableFile))
            continue;
        const int fd = LockStage(stage, false);
        if (fd < 0)
            continue;
        ::close(fd);
        stale << stage;
    }
    return stale;
}

void RecoverTableFiles(const QString& TableFile)
{
    for (const QString& stage : StaleStagedSaves(TableFile)) {
        if (QFileInfo(stage).fileName().startsWith(DonePrefix)) {
            RemoveLeftovers(stage);
            continue;
        }
        const int fd = LockStage(stage, false);
        if (fd >= 0)
            RecoverStage(stage, fd);
    }
}

void (*TableSaveStepHook)(int Step) = nullptr;

namespace {
} // namespace

QString FindTableFile(const QString& TableFile, const QString& Ext)
{
    const QString path = NormalPath(TableFile);
    const QFileInfo fi(path);
    const QString base = BaseOf(fi.fileName());
    const QString wanted = base + Ext;
    const QString found = engine::FileNameNoCase(NativeFileList(fi.absolutePath()), wanted);
    return QDir(fi.absolutePath()).filePath(found.isEmpty() ? wanted : found);
}

QStringList TableSetFiles(const QString& TableFile)
{
    const QString path = NormalPath(TableFile);
    const QFileInfo fi(path);
    QStringList files = FilesNamed(fi.absolutePath(), BaseOf(fi.fileName()));
    FilterTableFiles(files);
    return files;
}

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
        LastMessage = DeleteErrorText(path);
        if (StopOnError) {
            ShowError(QStringLiteral("Ошибка"),
                      OperationErrorText(QStringLiteral("Удаление таблицы"), LastMessage));
            return false;
        }
    }
    return true;
}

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
    const QStringList srcSet = TableSetFiles(src);

    if (SameTable(src, dst))
        return true; // a table copied onto itself is already in place

    // Nothing is touched when the source is not there: its set must hold the named file itself.
    const QString srcName = QFileInfo(src).fileName();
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
    const bool dstPresent = std::any_of(dstSet.begin(), dstSet.end(), [&](const QString& f) {
        return f.compare(dstName, Qt::CaseInsensitive) == 0;
    });
    if (dstPresent) {
        LastMessage = QStringLiteral("Файл существует: ") + Quoted(dst);
        if (FailIfExists) {
            ReportCopyError(ShowErrors);
            return false;
        }
        if (ShowErrors &&
            AskConfirmation(LastMessage + QStringLiteral("\rПерезаписать его?"), mbYesNoCancel) != mrYes)
            return false;
        LastMessage.clear();
    }

    // A save of this table that was cut short is put right before anything else.
    RecoverTableFiles(dst);

    // The new files are made in a staging folder of their own beside the target first; it is ours
    // once we hold its lock (a recovery that got there first takes it away: make another).
    std::optional<QTemporaryDir> stage;
    int stageLock = -1;
    for (int attempt = 0; attempt < 10 && stageLock < 0; ++attempt) {
        stage.emplace(QDir(dstDir).filePath(StagePrefix + QStringLiteral("XXXXXX")));
        if (!stage->isValid())
            break;
        stageLock = LockStage(stage->path(), true);
        if (stageLock < 0)
            stage->setAutoRemove(false); // a recovery owns it now
    }
    if (stageLock < 0) {
        LastMessage = CopyErrorText(src, dst);
        ReportCopyError(ShowErrors);
        return false;
    }
    struct StageLock {
        int& fd;
        ~StageLock()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } stageLockHolder{stageLock};
    const QDir stageDir(stage->path());
    const auto fail = [&](const QString& Message) {
        LastMessage = Message;
        ReportCopyError(ShowErrors);
        return false;
    };
    if (srcExt == u".geo" && dstExt == u".tab") {
        if (!UnpackFiles(src, stage->path(), dstBase))
            return fail(CopyErrorText(src, dst) + QStringLiteral("\rПодробно: ") + LastMessage);
    } else if (srcExt == u".tab" && dstExt == u".geo") {
        if (!PackFiles(srcDir, srcSet, stageDir.filePath(QFileInfo(dst).fileName())))
            return fail(CopyErrorText(src, dst) + QStringLiteral("\rПодробно: ") + LastMessage);
    } else {
        for (const QString& f : srcSet) {
            const QString from = QDir(srcDir).filePath(f);
            const QString target = dstBase + ExtOf(f);
            if (!NativeCopy(from, stageDir.filePath(target)))
                return fail(CopyErrorText(from, QDir(dstDir).filePath(target)));
        }
    }
    QStringList made = NativeFileList(stage->path());
    made.removeAll(StageLockName);
    SaveStep(0);

    // On the disk before any of them replaces an old file (a power loss must not leave a renamed
    // file without its contents).
    for (const QString& f : made)
        if (!SyncPath(stageDir.filePath(f), false))
            return fail(CopyErrorText(src, QDir(dstDir).filePath(f)));
    SaveStep(1);

    // The old files stay linked aside until every new one is in, and go back on any failure.
    if (!stageDir.mkdir(QStringLiteral(".old")))
        return fail(CopyErrorText(src, dst));
    const QDir oldDir(stageDir.filePath(QStringLiteral(".old")));
    const QStringList oldSet = TableSetFiles(dst);
    for (const QString& f : oldSet) {
        const QString from = QDir(dstDir).filePath(f);
        const QString to = oldDir.filePath(f);
        if (!NativeLink(from, to) && !NativeCopy(from, to))
            return fail(DeleteErrorText(from));
    }
    SyncPath(oldDir.path(), true);
    SaveStep(2);
    if (!WriteJournal(stage->path(), Journal{QFileInfo(dst).fileName(), made, oldSet}))
        return fail(CopyErrorText(src, dst));
    SaveStep(3);

    // Each new file replaces its namesake in one step, so no name of the table ever vanishes
    // (another instance reading the table sees old or new files, never none).
    int step = 4;
    for (const QString& f : made) {
        const QString from = stageDir.filePath(f);
        const QString to = QDir(dstDir).filePath(f);
        if (!NativeRename(from, to)) {
            const QString message = CopyErrorText(src, to);
            RecoverStage(stage->path(), -1);
            return fail(message);
        }
        SaveStep(step++);
    }
    // Old files the new set has no namesake for (other extensions, other letter case).
    for (const QString& f : oldSet)
        if (!made.contains(f))
            NativeRemove(QDir(dstDir).filePath(f));
    SyncPath(dstDir, true);
    SaveStep(step++);
    RemoveStage(stage->path(), -1);
    SaveStep(step);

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

QString WaitFileName(const QString& FileName)
{
    return RemoveFileExt(NormalPath(FileName)) + QStringLiteral(".wait");
}

bool WaitFileLocksOff = false;

namespace {

// Markers this process made through CreateWaitFile, each with the descriptor holding its lock.
QHash<QString, int>& HeldMarkers()
{
    static QHash<QString, int> held;
    return held;
}

enum class MarkerLock { Taken, HeldElsewhere, NotKept };

MarkerLock LockMarker(int Fd, int How)
{
    if (WaitFileLocksOff)
        return MarkerLock::NotKept;
    for (;;) {
        if (::flock(Fd, How | LOCK_NB) == 0)
            return MarkerLock::Taken;
        if (errno == EINTR)
            continue;
        return errno == EWOULDBLOCK ? MarkerLock::HeldElsewhere : MarkerLock::NotKept;
    }
}

// Opens (making it when needed) the marker and takes its lock for writing; -1 when another
// process holds it. Without locks on the file system the marker is only renewed.
int TakeMarker(const QString& Marker, bool& Locked)
{
    const QByteArray path = NativeFileName(Marker);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return -1;
        const MarkerLock lock = LockMarker(fd, LOCK_EX);
        if (lock == MarkerLock::HeldElsewhere) {
            ::close(fd);
            return -1;
        }
        Locked = lock == MarkerLock::Taken;
        // A writer that ended just now removed the file this descriptor locks: lock the one on disk.
        struct stat mine {
        }, onDisk{};
        if (::fstat(fd, &mine) == 0 && ::stat(path.constData(), &onDisk) == 0 &&
            mine.st_ino == onDisk.st_ino && mine.st_dev == onDisk.st_dev) {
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
    if (HeldMarkers().contains(marker))
        return;
    bool locked = false;
    const int fd = TakeMarker(marker, locked);
    if (fd >= 0)
        HeldMarkers().insert(marker, fd);
}

void DeleteWaitFile(const QString& FileName)
{
    const QString marker = WaitFileName(FileName);
    if (NativeExists(marker))
        NativeRemove(marker);
    if (HeldMarkers().contains(marker))
        ::close(HeldMarkers().take(marker));
}

bool WaitFileActive(const QString& FileName)
{
    const QString marker = WaitFileName(FileName);
    const qint64 written = NativeModifiedMs(marker);
    if (written < 0)
        return false;
    const int fd = ::open(NativeFileName(marker).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        const MarkerLock lock = LockMarker(fd, LOCK_SH);
        ::close(fd);
        if (lock == MarkerLock::Taken)
            return false; // nobody writes under it: its writer is gone
        if (lock == MarkerLock::HeldElsewhere)
            return true;
    } else if (errno == ENOENT) {
        return false;
    }
    return QDateTime::currentMSecsSinceEpoch() - written < qint64(WaitFileMaxAgeSeconds) * 1000;
}

WaitFileWriter::WaitFileWriter(const QString& TableFile) : Table_(TableFile), Marker_(WaitFileName(TableFile))
{
}

WaitFileWriter::~WaitFileWriter()
{
    Release();
}

bool WaitFileWriter::Take(int Milliseconds)
{
    const QDateTime deadline = QDateTime::currentDateTimeUtc().addMSecs(Milliseconds);
    for (;;) {
        // A fresh marker nobody can vouch for by a lock blocks as long as it is fresh.
        if (!WaitFileActive(Table_)) {
            bool locked = false;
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
    if (::stat(NativeFileName(Path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const quint64 parts[] = {quint64(st.st_mtim.tv_sec), quint64(st.st_mtim.tv_nsec),
                             quint64(st.st_ctim.tv_sec), quint64(st.st_ctim.tv_nsec),
                             quint64(st.st_ino),         quint64(st.st_size)};
    // FNV-1a over the parts, cut to the 52 bits a double holds exactly.
    quint64 h = 1469598103934665603ULL;
    for (quint64 part : parts) {
        for (int i = 0; i < 8; ++i) {
            h ^= (part >> (8 * i)) & 0xFF;
            h *= 1099511628211ULL;
        }
    }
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
    QByteArray out;
    out.reserve(text.size());
    bool removed = false;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf('\n', pos);
        end = end < 0 ? text.size() : end + 1;
        const QByteArray line = text.mid(pos, end - pos);
        if (!removed && line.startsWith("  Description"))
            removed = true;
        else
            out += line;
        pos = end;
    }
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
    if (name.isEmpty() || name.size() > 31 || name.at(0).isDigit() ||
        !std::all_of(name.begin(), name.end(), [](QChar c) { return IsIdentifierChar(c); }))
        return QStringLiteral("недопустимое имя поля ") + Quoted(name);
    if (Seen.contains(name, Qt::CaseInsensitive))
        return QStringLiteral("поле ") + Quoted(name) + QStringLiteral(" задано дважды");
    if (F.TypeCode() == 0 && (F.Width() < 1 || F.Width() > 254))
        return QStringLiteral("недопустимая ширина поля ") + Quoted(name) + QStringLiteral(": ") +
               QString::number(F.Width());
    if (F.TypeCode() == 1) {
        const int precision = F.Precision();
        const int decimals = F.Decimals();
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
        if (b.Defined && b.XMin.isValid() && b.YMin.isValid() && b.XMax.isValid() && b.YMax.isValid())
            cs.SetBounds(engine::Rectangle(b.XMin.toDouble(), b.YMin.toDouble(), b.XMax.toDouble(),
                                           b.YMax.toDouble()));
        if (engine::SharedTable::IsOpen(path))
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
    default:
        break;
    }
}
