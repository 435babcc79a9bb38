// "Сохранить слой как": the files behind one layer copied to a new name the user picks. The layer
// in the window keeps its file; the new table is not opened.
//
// Decisions:
// - Nothing of an old target is touched before every new file exists: a table set is staged and
//   moved into place by CopyTableFiles; a raster's image and ".tab" are copied to temporary names
//   beside the target and renamed into place only when both copies succeeded.
// - The image named by a raster table's "File" line (any letter case) is copied when the line
//   names it without a folder; otherwise only the ".tab" is copied.
// - A layer kept in memory (a selection copy, a query result) is written as a new table with its
//   fields in order, its objects and their values.
#include "app/mapwindow/TFormMainMap.h"
#include "app/commands/WindowMessages.h"
#include "core/base/Files.h"
#include "core/layers/MapXLayer.h"
#include "core/base/Messages.h"
#include "core/tables/NewTableFile.h"
#include "core/tables/TableFiles.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/MapEngineError.h"
#include "engine/storage/RasterTabFile.h"
#include "engine/support/NativeFileName.h"
#include "engine/view/EngineDialog.h"
#include "platform/WaitCursor.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>

namespace {

const QString SaveOperation = QStringLiteral("Сохранить слой");

// A file copied beside its target under a temporary name, removed unless it was put in place.
class StagedCopy {
public:
    StagedCopy(const QString& From, const QString& To) : Target_(To)
    {
        const QFileInfo target(To);
        Temp_ =
            target.absolutePath() + QStringLiteral("/.") + target.fileName() +
            QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // A target this user may not replace stops the save before anything is written.
        if ((NativeExists(To) && !NativeIsWritable(To)) || !NativeCopy(From, Temp_))
            throw engine::MapEngineError(QStringLiteral("Ошибка копирования растра в файл \"") + To +
                                         QLatin1Char('"'));
    }
    ~StagedCopy()
    {
        if (!Placed_)
            NativeRemove(Temp_);
    }
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;
    void Place()
    {
        if (!NativeRename(Temp_, Target_))
            throw engine::MapEngineError(QStringLiteral("Ошибка копирования растра в файл \"") + Target_ +
                                         QLatin1Char('"'));
        Placed_ = true;
    }

private:
    QString Target_, Temp_;
    bool Placed_ = false;
};

// The ".tab" of a raster layer and, when its "File" line names the image without a folder, the image.
void SaveRasterTable(const QString& Source, const QString& Target)
{
    engine::RasterTabFile tab;
    QString error;
    if (!engine::RasterTabFile::Read(Source, tab, error))
        throw engine::MapEngineError(error);
    std::optional<StagedCopy> image;
    if (tab.HasFileLine && !tab.ImageFile.isEmpty()) {
        const QFileInfo imageFile(tab.ImageFile);
        const QString sourceDir = QFileInfo(Source).absolutePath();
        const QString targetDir = QFileInfo(Target).absolutePath();
        if (imageFile.absolutePath() == sourceDir && sourceDir != targetDir)
            image.emplace(imageFile.absoluteFilePath(), QDir(targetDir).filePath(imageFile.fileName()));
    }
    StagedCopy table(Source, Target);
    if (image)
        image->Place();
    table.Place();
}

} // namespace

bool TFormMainMap::SaveLayerAs(TMapXLayer* Layer)
{
    if (!Layer || !Layer->Layer)
        return false;
    if (!LayerFitsKind(Layer, 10)) {
        ShowWarning(QStringLiteral("Слой \"") + Layer->Name + QStringLiteral("\" нельзя пересохранить"));
        return false;
    }
    engine::Layer& layer = *Layer->Layer;
    const bool raster = Layer->LayerType == 2;
    QString source =
        raster && !Layer->FileName.isEmpty() ? DecodeFileName(Layer->FileName) : layer.FileSpec();
    const bool inMemory = !raster && source.isEmpty() && !Layer->IsServer && layer.Table();
    if (source.isEmpty() && !inMemory) {
        ShowWarning(QStringLiteral("Слой \"") + Layer->Name + QStringLiteral("\" нельзя сохранить"));
        return false;
    }

    // The dialog starts with the user's file, or with the layer's name for a temporary one.
    const QString userFile = DecodeFileName(Layer->FileName);
    QString start = inMemory || userFile.isEmpty() ? Layer->Name : userFile;
    if (!inMemory && QFileInfo(userFile).completeBaseName().startsWith(QLatin1Char('~')))
        start = QDir(QFileInfo(userFile).absolutePath()).filePath(Layer->Name);
    SaveDialogTable->selectFile(start);
    if (engine::RunDialog(*SaveDialogTable) != QDialog::Accepted ||
        SaveDialogTable->selectedFiles().isEmpty())
        return false;
    QString chosen = QFileInfo(SaveDialogTable->selectedFiles().first()).absoluteFilePath();
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".tab");
    if (!userFile.isEmpty() &&
        chosen.compare(QFileInfo(userFile).absoluteFilePath(), Qt::CaseInsensitive) == 0)
        return false;

    if (raster) {
        platform::WaitCursor cursor;
        try {
            SaveRasterTable(source, chosen);
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("Ошибка"),
                      OperationErrorText(SaveOperation, QString::fromUtf8(e.what())));
            return false;
        }
        return true;
    }

    // A table gets lower-case names in the chosen folder.
    const QFileInfo chosenInfo(chosen);
    const QString target = QDir(chosenInfo.absolutePath())
                               .filePath(chosenInfo.completeBaseName().toLower() + QStringLiteral(".tab"));
    bool result = true;
    MessageTextArg = target;
    SendToMain(WM_MAIN_WATCH_TABLES, 0);
    {
        platform::WaitCursor cursor;
        try {
            if (inMemory) {
                const QList<engine::Dataset*> datasets = layer.Datasets();
                engine::Dataset* dataset = Layer->GetDataset() ? Layer->GetDataset() : datasets.value(0);
                if (!dataset)
                    throw engine::MapEngineError(QStringLiteral("Слой \"") + Layer->Name +
                                                 QStringLiteral("\" не связан с данными"));
                WriteFeaturesTable(Map(), target, dataset->Fields(), layer.AllFeatures(), layer.CoordSys(),
                                   true);
            } else if (!CopyTableFiles(source, target, false, false, false)) {
                throw engine::MapEngineError(LastMessage);
            }
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("Ошибка"),
                      OperationErrorText(SaveOperation, QString::fromUtf8(e.what())));
            result = false;
        }
    }
    MessageTextArg = target;
    SendToMain(WM_MAIN_WATCH_TABLES, 1);
    return result;
}
