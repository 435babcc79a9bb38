#include "engine/storage/TableReplacement.h"

#include "engine/support/FileNoCase.h"
#include "engine/support/NativeFileName.h"
#include "engine/support/SharedFolderAccess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

void (*TableReplaceStepHook)(int Step) = nullptr;

namespace {

const QString StagePrefix = QStringLiteral(".vmcopy-");
const QString DonePrefix = QStringLiteral(".vmdone-");
const QString StageLockName = QStringLiteral("writer.lock");
const QString JournalName = QStringLiteral("journal");
const QString OldFolderName = QStringLiteral(".old");

void passStep(int Step)
{
    if (TableReplaceStepHook)
        TableReplaceStepHook(Step);
}

QString folderOf(const QString& Path)
{
    return QFileInfo(Path).absolutePath();
}

// The name of a file without its last extension, as it stands.
QString baseOf(const QString& Name)
{
    const qsizetype dot = Name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? Name : Name.left(dot);
}

// Flushes a file or folder to the disk; false when the system reports a failure.
bool syncPath(const QString& Path, bool Folder)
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
// The lock file of another user's folder is locked through a read-only open.
int lockStage(const QString& Stage, bool Writer)
{
    const QByteArray path = NativeFileName(QDir(Stage).filePath(StageLockName));
    const int fd = OpenLockFile(FileNameFromNative(path));
    if (fd < 0)
        return -1;
    const FileLock lock = TryLockFile(fd);
    // Without locks only age tells that a writer is gone.
    if (lock == FileLock::Held || (lock == FileLock::NotKept && !Writer &&
                                   QDateTime::currentMSecsSinceEpoch() - NativeModifiedMs(Stage) <
                                       qint64(StagedReplacementMaxAgeSeconds) * 1000)) {
        ::close(fd);
        return -1;
    }
    struct stat mine {
    }, onDisk{};
    if (::fstat(fd, &mine) != 0 || ::stat(path.constData(), &onDisk) != 0 || mine.st_ino != onDisk.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray encodeName(const QString& Name)
{
    return NativeFileName(Name).toPercentEncoding();
}

QString decodeName(const QByteArray& Text)
{
    return FileNameFromNative(QByteArray::fromPercentEncoding(Text));
}

struct Journal {
    QStringList tables;
    QStringList made;
    QStringList old;
};

bool writeJournal(const QString& Stage, const Journal& J)
{
    QByteArray text;
    for (const QString& t : J.tables)
        text += "table\t" + encodeName(t) + '\n';
    for (const QString& f : J.made)
        text += "new\t" + encodeName(f) + '\n';
    for (const QString& f : J.old)
        text += "old\t" + encodeName(f) + '\n';
    text += "end\n";
    const QString tmp = QDir(Stage).filePath(JournalName + QStringLiteral(".tmp"));
    QFile f;
    if (!NativeOpen(f, tmp, QIODevice::WriteOnly) || f.write(text) != text.size() || !f.flush() ||
        ::fsync(f.handle()) != 0)
        return false;
    f.close();
    return NativeRename(tmp, QDir(Stage).filePath(JournalName)) && syncPath(Stage, true);
}

// False when there is no complete journal (the replacement had not begun to replace anything).
bool readJournal(const QString& Stage, Journal& J)
{
    QFile f;
    if (!NativeOpen(f, QDir(Stage).filePath(JournalName), QIODevice::ReadOnly))
        return false;
    bool ended = false;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        const QByteArray kind = tab < 0 ? line : line.left(tab);
        const QString name = decodeName(line.mid(tab + 1));
        if (kind == "table")
            J.tables << name;
        else if (kind == "new")
            J.made << name;
        else if (kind == "old")
            J.old << name;
        else if (kind == "end")
            ended = true;
    }
    return ended && !J.tables.isEmpty();
}

// A staging folder without a journal may belong to any table of the folder.
bool journalOf(const QString& Stage, const QString& TableFile)
{
    Journal j;
    if (!readJournal(Stage, j))
        return true;
    const QString base = baseOf(QFileInfo(TableFile).fileName());
    return std::any_of(j.tables.begin(), j.tables.end(),
                       [&](const QString& t) { return baseOf(t).compare(base, Qt::CaseInsensitive) == 0; });
}

// The staging folders (and finished ones not yet removed) among the folder's entries, if any: one
// read of the folder, which is all an open of a table pays when nothing was cut short.
QStringList stagingFolders(const QString& Folder)
{
    return QDir(Folder).entryList({StagePrefix + QLatin1Char('*'), DonePrefix + QLatin1Char('*')},
                                  QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Deletes what is left of a staging folder whose journal is gone, with the staging folders of
// tables built inside it.
void removeLeftovers(const QString& Folder)
{
    for (const QString& f : stagingFolders(Folder))
        removeLeftovers(QDir(Folder).filePath(f));
    const QString oldDir = QDir(Folder).filePath(OldFolderName);
    for (const QString& f : NativeFileList(oldDir))
        NativeRemove(QDir(oldDir).filePath(f));
    ::rmdir(NativeFileName(oldDir).constData());
    for (const QString& f : NativeFileList(Folder))
        NativeRemove(QDir(Folder).filePath(f));
    ::rmdir(NativeFileName(Folder).constData());
}

void removeStage(const QString& Stage, int LockFd)
{
    // The journal goes first: from then on the rest is leftovers. Renamed out of the staging
    // folders' names before it is emptied, so that no one takes it for a replacement cut short.
    NativeRemove(QDir(Stage).filePath(JournalName));
    const QString name = QFileInfo(Stage).fileName();
    const QString done = QDir(folderOf(Stage)).filePath(DonePrefix + name.mid(StagePrefix.size()));
    removeLeftovers(NativeRename(Stage, done) ? done : Stage);
    if (LockFd >= 0)
        ::close(LockFd);
}

// Rolls back, or completes, the replacement the locked staging folder records, then removes it.
void recoverStage(const QString& Stage, int LockFd)
{
    const QString folder = folderOf(Stage);
    Journal j;
    if (readJournal(Stage, j)) {
        const QDir stage(Stage), oldDir(stage.filePath(OldFolderName)), target(folder);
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
        syncPath(folder, true);
    }
    removeStage(Stage, LockFd);
}

} // namespace

QStringList StaleTableReplacements(const QString& TableFile)
{
    const QString folder = folderOf(TableFile);
    QStringList stale;
    for (const QString& f : stagingFolders(folder)) {
        const QString stage = QDir(folder).filePath(f);
        if (f.startsWith(DonePrefix)) {
            stale << stage;
            continue;
        }
        if (!journalOf(stage, TableFile))
            continue;
        const int fd = lockStage(stage, false);
        if (fd < 0)
            continue;
        ::close(fd);
        stale << stage;
    }
    return stale;
}

QString UnreadableTableReplacement(const QString& TableFile)
{
    const QString folder = folderOf(TableFile);
    for (const QString& f : stagingFolders(folder)) {
        if (!f.startsWith(StagePrefix))
            continue; // a finished one holds no journal any more
        // Its lock file is opened as a recovery opens it: refused for want of rights, the folder
        // can be neither judged nor put right by this user.
        const QByteArray lock = NativeFileName(QDir(QDir(folder).filePath(f)).filePath(StageLockName));
        const int fd = ::open(lock.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        else if (errno == EACCES || errno == EPERM)
            return QDir(folder).filePath(f);
    }
    return {};
}

QString UnreadableReplacementText(const QString& TableFile, const QString& Stage)
{
    return QStringLiteral("Не удается открыть таблицу \"%1\": папка прерванной записи \"%2\" недоступна для "
                          "чтения. Удалить ее может владелец папки или администратор.")
        .arg(TableFile, Stage);
}

void RecoverTableReplacements(const QString& TableFile)
{
    for (const QString& stage : StaleTableReplacements(TableFile)) {
        if (QFileInfo(stage).fileName().startsWith(DonePrefix)) {
            removeLeftovers(stage);
            continue;
        }
        const int fd = lockStage(stage, false);
        if (fd >= 0)
            recoverStage(stage, fd);
    }
}

TableReplacement::TableReplacement(const QString& TableFile) : TableReplacement(QStringList{TableFile})
{
}

TableReplacement::TableReplacement(const QStringList& TableFiles)
{
    for (const QString& f : TableFiles)
        tables_ << QFileInfo(f).absoluteFilePath();
    if (tables_.isEmpty())
        return;
    table_ = tables_.first();
    for (const QString& t : std::as_const(tables_))
        RecoverTableReplacements(t);
    // The folder is ours once we hold its lock (a recovery that got there first takes it away:
    // make another).
    const QString pattern = QDir(folderOf(table_)).filePath(StagePrefix + QStringLiteral("XXXXXX"));
    for (int attempt = 0; attempt < 10 && lock_ < 0; ++attempt) {
        stage_ = std::make_unique<QTemporaryDir>(pattern);
        if (!stage_->isValid()) {
            stagingError_ = stage_->errorString();
            break;
        }
        // Whoever may write the table's folder may put right what is left of the replacement.
        GiveFolderAccessOf(stage_->path(), folderOf(table_));
        lock_ = lockStage(stage_->path(), true);
        if (lock_ < 0)
            stage_->setAutoRemove(false); // a recovery owns it now
    }
    if (lock_ < 0)
        stage_.reset();
}

TableReplacement::~TableReplacement()
{
    // A commit left by an exception between its journal and its end is rolled back (or completed)
    // as a recovery would; a folder that was never committed goes with what it holds, while still
    // locked.
    if (stage_ && journaled_ && !finished_)
        recoverStage(stage_->path(), -1);
    stage_.reset();
    if (lock_ >= 0)
        ::close(lock_);
}

bool TableReplacement::Valid() const
{
    return stage_ != nullptr;
}

QString TableReplacement::Folder() const
{
    return stage_ ? stage_->path() : QString();
}

QString TableReplacement::FilePath(const QString& Name) const
{
    return QDir(Folder()).filePath(Name);
}

QStringList TableReplacement::StagedFiles() const
{
    if (!stage_)
        return {};
    QStringList files = NativeFileList(stage_->path());
    files.removeAll(StageLockName);
    return files;
}

bool TableReplacement::fail(Failure Step, const QString& Path)
{
    failure_ = Step;
    failedPath_ = Path;
    return false;
}

bool TableReplacement::Commit(const QStringList& NewFiles, const QStringList& OldFiles)
{
    const QString tableDir = folderOf(table_);
    if (!stage_)
        return fail(Failure::Staging, table_);
    const QString stage = stage_->path();
    const QDir stageDir(stage), target(tableDir);
    passStep(0);

    // On the disk before any of them replaces an old file (a power loss must not leave a renamed
    // file without its contents).
    for (const QString& f : NewFiles)
        if (!syncPath(stageDir.filePath(f), false))
            return fail(Failure::NewFile, target.filePath(f));
    passStep(1);

    // The old files stay linked aside until every new one is in, and go back on any failure.
    if (!stageDir.mkdir(OldFolderName))
        return fail(Failure::Staging, table_);
    const QDir oldDir(stageDir.filePath(OldFolderName));
    GiveFolderAccessOf(oldDir.path(), tableDir);
    for (const QString& f : OldFiles) {
        const QString from = target.filePath(f);
        const QString to = oldDir.filePath(f);
        if (!NativeLink(from, to) && !NativeCopy(from, to))
            return fail(Failure::OldFile, from);
    }
    syncPath(oldDir.path(), true);
    passStep(2);
    QStringList tables;
    for (const QString& t : std::as_const(tables_))
        tables << QFileInfo(t).fileName();
    if (!writeJournal(stage, Journal{tables, NewFiles, OldFiles}))
        return fail(Failure::Staging, table_);
    journaled_ = true;
    passStep(3);

    // Each new file replaces its namesake in one step, so no name of the table ever vanishes
    // (another instance reading the table sees old or new files, never none).
    int step = 4;
    for (const QString& f : NewFiles) {
        const QString to = target.filePath(f);
        if (!NativeRename(stageDir.filePath(f), to)) {
            recoverStage(stage, -1);
            finished_ = true;
            return fail(Failure::NewFile, to);
        }
        passStep(step++);
    }
    // Old files the new set has no namesake for (other extensions, other letter case).
    for (const QString& f : OldFiles)
        if (!NewFiles.contains(f))
            NativeRemove(target.filePath(f));
    syncPath(tableDir, true);
    passStep(step++);
    removeStage(stage, -1);
    finished_ = true;
    passStep(step);
    return true;
}

bool TableReplacement::CommitSet(const QString& Built, const QStringList& Extensions,
                                 const std::function<QString(const QString& Ext)>& TargetPath)
{
    if (!stage_)
        return fail(Failure::Staging, table_);
    const QString builtBase = baseOf(QFileInfo(Built).fileName());
    const QStringList staged = StagedFiles();
    QStringList made, old;
    for (const QString& ext : Extensions) {
        const QString target = TargetPath(ext);
        const QString name = QFileInfo(target).fileName();
        if (NativeIsFile(target))
            old << name;
        const QString builtName = FileNameNoCase(staged, builtBase + QLatin1Char('.') + ext);
        if (builtName.isEmpty())
            continue;
        if (name != builtName && !NativeRename(FilePath(builtName), FilePath(name)))
            return fail(Failure::NewFile, target);
        made << name;
    }
    return Commit(made, old);
}

} // namespace engine
