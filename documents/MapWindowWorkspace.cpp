/*
 * Gives a workspace reader its access to a real map window, handing the calls on to the
 * MapWindowContext in W_. Opening a layer file picks the window's opener by extension and evens
 * out the results, so the reader gets either a record or false. Work supplied from elsewhere goes
 * through MapWindowHooks, and a hook that is not set is passed over. Missing files are asked for
 * with a dialog wrapped as a TMissingFileQuestion.
 */
#include "documents/MapWindowWorkspace.h"

#include "app/mainwindow/MainWindowContext.h"
#include "app/mapwindow/MapWindowContext.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "core/base/Messages.h"
#include "core/remote/RemoteNames.h"
#include "core/settings/MapGlobal.h"
#include "documents/TFormWorkspaceLocateFile.h"
#include "engine/Map.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>

namespace {

// One dialog serves every question put to this object, so the skip-all box keeps its state from
// one missing file to the next.
class LocateDialogQuestion : public TMissingFileQuestion {
public:
    explicit LocateDialogQuestion(const QString& InitialDir) : Dialog_(QApplication::activeWindow())
    {
        Dialog_.InitialDir = InitialDir;
    }
    bool SkipAll() const override { return Dialog_.CheckBoxSkipAll->isChecked(); }
    int Ask(const QString& Missing, QString& Found) override
    {
        Dialog_.FFileNameIn = Missing;
        QApplication::beep();
        const int answer = Dialog_.Execute();
        Found = Dialog_.FFileNameOut;
        // An answer other than mrYes and mrIgnore becomes mrCancel, which ReadMapInfoTables takes
        // as a stop.
        return answer == mrYes || answer == mrIgnore ? answer : int(mrCancel);
    }

private:
    TFormWorkspaceLocateFile Dialog_;
};

} // namespace

engine::Map& MapWindowWorkspace::Map()
{
    return W_.Map();
}

const TMapXLayerList& MapWindowWorkspace::Layers() const
{
    return W_.LayerRecords();
}

bool MapWindowWorkspace::OpenLayerFile(const QString& File, const QString& Ext, bool ReadOnly, bool AtTop,
                                       TMapXLayer*& Record)
{
    Record = nullptr;
    bool ok = false;
    // Ext is compared exactly and the ending of File itself plays no part; an unknown Ext opens
    // nothing. Only ".tab" passes AtTop on.
    if (Ext == QStringLiteral(".tab"))
        ok = W_.OpenTableLayer(File, ReadOnly, Record, AtTop);
    else if (Ext == QStringLiteral(".shp"))
        ok = W_.OpenShapeLayer(File, ReadOnly, Record);
    else if (Ext == QStringLiteral(".geo"))
        ok = W_.OpenArchivedTable(File, ReadOnly, Record);
    else if (Ext == QStringLiteral(".tif") || Ext == QStringLiteral(".tiff") || Ext == QStringLiteral(".sid"))
        ok = W_.OpenWorldFileRaster(File, Record);
    else if (Ext == QStringLiteral(".xml"))
        ok = W_.OpenCadastralXmlFile(File, Record);
    else if (Ext == QStringLiteral(".json"))
        ok = W_.OpenJsonFile(File, Record);
    else if (Ext == RemoteFileExt)
        ok = W_.OpenRemoteLayer(File, ReadOnly, Record);
    if (!ok)
        Record = nullptr;
    return ok && Record;
}

bool MapWindowWorkspace::OpenQueryLayer(const QString& QueryText, TMapXLayer*& Record)
{
    const bool ok = W_.OpenQueryLayer(QueryText, Record);
    if (!ok)
        Record = nullptr;
    return ok && Record;
}

void MapWindowWorkspace::AddCosmeticLayer()
{
    engine::Map& map = W_.Map();
    // The new layer goes in at position 1, so ItemPtr(1) is that layer; nothing may be inserted
    // between the two calls.
    map.Layers().CreateLayer(CosmeticLayerName, QString(), 1);
    W_.AddLayerRecord(map.Layers().ItemPtr(1));
}

bool MapWindowWorkspace::HasCatalogue() const
{
    return W_.HasCatalogue();
}

void MapWindowWorkspace::RestoreWorkSet(const QString& Params)
{
    if (const auto& restore = MapWindowHooks().RestoreWorkSet)
        restore(W_, Params);
}

QString& MapWindowWorkspace::DmfCatalogue()
{
    return W_.DmfCatalogue();
}

bool MapWindowWorkspace::LoadLinkedDmf(const QString& File)
{
    if (const auto& load = MapWindowHooks().LoadLinkedDmf)
        return load(W_, File);
    // Without a hook this counts as success, so the caller goes on.
    return true;
}

void MapWindowWorkspace::SetCoordPrecision(int Digits)
{
    CoordPrecision = Digits;
    MainWindowContext* main = W_.MainContext();
    // The precision is already stored at this point; without a main window only the action's text
    // is left alone.
    if (!main)
        return;
    if (auto* action = main->DialogParent()->findChild<QAction*>(QStringLiteral("ACT_CAD_COORDPRE_VIEW")))
        action->setText(QStringLiteral("Точность коор-т: %1").arg(Digits));
}

std::unique_ptr<TMissingFileQuestion> NewLocateFileQuestion(const QString& InitialDir)
{
    return std::make_unique<LocateDialogQuestion>(InitialDir);
}

std::unique_ptr<TMissingFileQuestion> MapWindowWorkspace::NewMissingFileQuestion(const QString& InitialDir)
{
    return NewLocateFileQuestion(InitialDir);
}
