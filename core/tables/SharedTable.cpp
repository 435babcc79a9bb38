#include "core/tables/SharedTable.h"

#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/base/PackArchive.h"
#include "core/base/Strings.h"
#include "core/tables/TableFiles.h"
#include "engine/storage/TableReplacement.h"
#include "engine/support/NativeFileName.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>

namespace {

// How long a copy in waits for writers, and a save for another save.
constexpr int CopyInPatienceMs = 20000;
constexpr int SavePatienceMs = 5000;

bool IsArchive(const QString& Path)
{
    return FileExtLower(Path) == QStringLiteral(".geo");
}

// The private copies lie in folders of their own inside the run's cache folder: that is the
// folder to name when one cannot be written.
QString WriteCopyError(const QString& CopyFolder)
{
    return QStringLiteral("Ошибка записи рабочей копии в папку \"") + QFileInfo(CopyFolder).absolutePath() +
           QStringLiteral("\". Проверьте права за запись в указанную директорию.");
}

QString BusyMessage(const QString& TableFile, const QString& Retry)
{
    return QStringLiteral("Таблица \"") + TableFile +
           QStringLiteral("\" сейчас записывается другим пользователем. ") + Retry;
}

} // namespace

SharedTable::SharedTable(const QString& TableFile) : File_(TableFile)
{
}

// ---- Working copies ----

bool SharedTable::MakeWorkingCopy(const QString& CacheDir, QString& WorkFile, double& MapFingerprint) const
{
    LastMessage.clear();
    // The private copy has a name the map engine can take, also for a name that is not UTF-8.
    QString name = ReadableFileName(QFileInfo(File_).fileName());
    if (IsArchive(File_))
        name = ReadableFileName(QFileInfo(File_).completeBaseName()) + QStringLiteral(".tab");
    QString folder;
    for (int attempt = 0; attempt < 100; ++attempt) {
        folder = RemoveTrailingBackslash(CacheDir) + QLatin1Char('/') + RandomDigits(10);
        if (!QFileInfo::exists(folder))
            break;
    }
    WorkFile = folder + QLatin1Char('/') + name;
    if (CacheDir.isEmpty() || !QDir().mkpath(folder)) {
        LastMessage = WriteCopyError(folder);
        return false;
    }
    if (!CopyInto(WorkFile, MapFingerprint)) {
        DeleteFolderTree(folder);
        return false;
    }
    if (!FileExistsQuiet(WorkFile)) {
        LastMessage = WriteCopyError(folder);
        DeleteFolderTree(folder);
        return false;
    }
    return true;
}

bool SharedTable::CopyInto(const QString& WorkFile, double& MapFingerprint) const
{
    LastMessage.clear();
    if (!FileExistsQuiet(File_)) {
        LastMessage = QStringLiteral("Файл не найден: \"") + File_ + QLatin1Char('"');
        return false;
    }
    const QString targetFolder = QFileInfo(WorkFile).absolutePath();
    const QString name = QFileInfo(WorkFile).completeBaseName();
    const QString mapName = QFileInfo(FindTableFile(File_, QStringLiteral(".map"))).fileName().toLower();
    RecoverCutSaves();
    if (const QString stage = UnreadableStagedSave(File_); !stage.isEmpty()) {
        LastMessage = engine::UnreadableReplacementText(File_, stage);
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (clock.elapsed() > CopyInPatienceMs || !WaitForWriters(CopyInPatienceMs)) {
            LastMessage = BusyMessage(File_, QStringLiteral("Повторите позже."));
            return false;
        }
        QTemporaryDir aside(QDir::cleanPath(targetFolder + QStringLiteral("/../copy-XXXXXX")));
        if (!aside.isValid()) {
            LastMessage = QStringLiteral("Не удается создать временную папку: ") + aside.errorString();
            return false;
        }
        const auto before = SetFingerprints();
        const bool copied = ReadFiles(aside.path(), name);
        const bool undisturbed = !WriterActive() && SetFingerprints() == before;
        if (copied && undisturbed) {
            MapFingerprint = -1;
            for (const auto& entry : before)
                if (entry.first == mapName)
                    MapFingerprint = entry.second;
            const QString copy = aside.path() + QLatin1Char('/') + QFileInfo(WorkFile).fileName();
            if (CopyTableFiles(copy, WorkFile, false, false, false))
                return true;
            LastMessage = WriteCopyError(targetFolder);
            return false;
        }
        if (!copied && (undisturbed || !FileExistsQuiet(File_)))
            return false;
        QThread::msleep(10);
    }
}

bool SharedTable::ReplaceFrom(const QString& WorkFile, double* MapFingerprint) const
{
    LastMessage.clear();
    // Another instance writing this table right now: its files are half replaced. A marker whose
    // writer is gone is taken over and removed at the end like one's own.
    WaitFileWriter marker(File_);
    if (!marker.Take(SavePatienceMs)) {
        LastMessage = BusyMessage(File_, QStringLiteral("Повторите сохранение позже."));
        return false;
    }
    const bool ok = CopyTableFiles(WorkFile, File_, false, false, false);
    const QString reason = LastMessage;
    // The fingerprint of what this save wrote, taken while the marker still keeps other writers off.
    if (ok && MapFingerprint)
        *MapFingerprint = this->MapFingerprint();
    marker.Release();
    LastMessage = reason;
    return ok;
}

QString SharedTable::NameUserFiles(QString Text, const QString& WorkFile) const
{
    const QFileInfo work(WorkFile);
    const QFileInfo shared(File_);
    const bool archive = IsArchive(File_);
    const QString sharedStem = shared.absolutePath() + QLatin1Char('/') + shared.completeBaseName();
    QStringList names = QDir(work.absolutePath()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& ext : TableSetExtensions)
        names << work.completeBaseName() + ext;
    // Longer names first, so that no name is cut inside a longer one.
    std::sort(names.begin(), names.end(),
              [](const QString& A, const QString& B) { return A.size() > B.size(); });
    QStringList folders{work.absolutePath()};
    const QString canonical = QFileInfo(work.absolutePath()).canonicalFilePath();
    if (!canonical.isEmpty() && canonical != folders.first())
        folders << canonical;
    for (const QString& folder : folders) {
        for (const QString& name : names) {
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            const QString user = archive ? File_ : sharedStem + (dot < 0 ? QString() : name.mid(dot));
            Text.replace(folder + QLatin1Char('/') + name, user, Qt::CaseInsensitive);
        }
        Text.replace(folder, shared.absolutePath());
    }
    return Text;
}

// ---- The wait marker ----

bool SharedTable::WriterActive() const
{
    return WaitFileActive(File_);
}

bool SharedTable::WaitForWriters(int Milliseconds) const
{
    QElapsedTimer clock;
    clock.start();
    while (WriterActive()) {
        if (clock.elapsed() > Milliseconds)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// ---- The watch ----

double SharedTable::MapFingerprint() const
{
    return TableFileFingerprint(FindTableFile(File_, QStringLiteral(".map")));
}

bool SharedTable::IsGone(const QString& WorkFile, bool Raster, const std::function<bool()>& HasObjects) const
{
    if (!FileExistsQuiet(File_))
        return true;
    const QString ext = FileExtLower(File_);
    if (Raster || ext == QStringLiteral(".shp") || ext == QStringLiteral(".geo"))
        return false;
    // The ".id" and ".map" count only for a table that has them: a table without objects has
    // neither and is not gone for that.
    for (const QString& part : {QStringLiteral(".id"), QStringLiteral(".map")}) {
        if (FileExistsQuiet(FindTableFile(File_, part)))
            continue;
        const bool had = WorkFile.isEmpty() ? (HasObjects && HasObjects())
                                            : FileExistsQuiet(FindTableFile(WorkFile, part));
        if (had)
            return true;
    }
    return false;
}

SharedTable::SharedState SharedTable::CheckShared(double SeenMapFingerprint, const QString& WorkFile,
                                                  double& MapFingerprint) const
{
    RecoverCutSaves();
    MapFingerprint = this->MapFingerprint();
    if (MapFingerprint == SeenMapFingerprint)
        return SharedState::Unchanged;
    // A table that is gone is the question of whether to close it; there is nothing to copy in.
    if (WriterActive() || IsGone(WorkFile, false, nullptr))
        return SharedState::Busy;
    return SharedState::Rewritten;
}

SharedTable::WorkCopyFingerprints SharedTable::WorkCopyFingerprintsOf(const QString& WorkFile)
{
    WorkCopyFingerprints f;
    f.Map = TableFileFingerprint(FindTableFile(WorkFile, QStringLiteral(".map")));
    f.Dat = TableFileFingerprint(FindTableFile(WorkFile, QStringLiteral(".dat")));
    return f;
}

// ---- Private ----

// A save cut short by a crash is rolled back (or completed) under the table's marker, so that no
// instance reads the table half put right.
void SharedTable::RecoverCutSaves() const
{
    // A save killed before or after its staging folder's time leaves its marker alone.
    if (StaleStagedSaves(File_).isEmpty()) {
        RemoveDeadWaitFile(File_);
        return;
    }
    WaitFileWriter marker(File_);
    if (marker.Take(CopyInPatienceMs))
        RecoverTableFiles(File_);
}

// The fingerprints of every file of the set (an archive: the archive alone), in name order.
QList<QPair<QString, double>> SharedTable::SetFingerprints() const
{
    QList<QPair<QString, double>> prints;
    if (IsArchive(File_)) {
        prints.append({QFileInfo(File_).fileName(), TableFileFingerprint(File_)});
        return prints;
    }
    const QString folder = QFileInfo(File_).absolutePath();
    for (const QString& name : TableSetFiles(File_))
        prints.append({name.toLower(), TableFileFingerprint(folder + QLatin1Char('/') + name)});
    return prints;
}

// Reads the files of the shared table (an archive: unpacks it) into Folder, named Name + their
// extensions. Failures to read name the shared files, never the private folder: false with
// LastMessage.
bool SharedTable::ReadFiles(const QString& Folder, const QString& Name) const
{
    if (IsArchive(File_)) {
        const bool unpacked = UnpackFiles(File_, Folder, Name);
        // Archives made on Windows hold the names MapInfo gives (".TAB", ".DAT"): the private copy
        // takes the extensions in lower case, as the copy's own name has it.
        if (unpacked) {
            for (const QString& f : QDir(Folder).entryList(QDir::Files | QDir::Hidden)) {
                const QString lower = RemoveFileExt(f) + FileExtLower(f);
                if (lower != f)
                    QFile::rename(Folder + QLatin1Char('/') + f, Folder + QLatin1Char('/') + lower);
            }
        }
        if (unpacked && FileExistsQuiet(Folder + QLatin1Char('/') + Name + QStringLiteral(".tab")))
            return true;
        if (unpacked) // an archive without a table in it
            LastMessage = QStringLiteral("Ошибка в формате архива: \"") + File_ + QStringLiteral("\".");
        else if (LastMessage.startsWith(QStringLiteral("Ошибка записи файла")))
            LastMessage = WriteCopyError(Folder);
        else if (LastMessage.contains(Folder)) // a read error naming the entry's private target
            LastMessage = QStringLiteral("Ошибка чтения архива: \"") + File_ + QStringLiteral("\".");
        return false;
    }
    const QString from = QFileInfo(File_).absolutePath();
    for (const QString& f : TableSetFiles(File_)) {
        const QString path = from + QLatin1Char('/') + f;
        const qsizetype dot = f.lastIndexOf(QLatin1Char('.'));
        const QString target = Folder + QLatin1Char('/') + Name + (dot < 0 ? QString() : f.mid(dot));
        QFile in;
        if (!NativeOpen(in, path, QIODevice::ReadOnly)) {
            LastMessage = QStringLiteral("Ошибка чтения файла: \"") + path + QStringLiteral("\".");
            return false;
        }
        if (!NativeCopy(path, target)) {
            LastMessage = WriteCopyError(Folder);
            return false;
        }
    }
    return true;
}
