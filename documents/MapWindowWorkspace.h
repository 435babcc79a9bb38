// The map window as the workspace readers fill it: its openers, records, hooks and the locate
// dialog "Рабочий набор" for missing files.
#pragma once

#include "documents/WorkspaceWindow.h"

class MapWindowContext;

class MapWindowWorkspace : public TWorkspaceWindow {
public:
    explicit MapWindowWorkspace(MapWindowContext& Window) : W_(Window) {}

    engine::Map& Map() override;
    const TMapXLayerList& Layers() const override;
    bool OpenLayerFile(const QString& File, const QString& Ext, bool ReadOnly, bool AtTop,
                       TMapXLayer*& Record) override;
    bool OpenQueryLayer(const QString& QueryText, TMapXLayer*& Record) override;
    void AddCosmeticLayer() override;
    bool HasCatalogue() const override;
    void RestoreWorkSet(const QString& Params) override;
    QString& DmfCatalogue() override;
    bool LoadLinkedDmf(const QString& File) override;
    void SetCoordPrecision(int Digits) override;
    std::unique_ptr<TMissingFileQuestion> NewMissingFileQuestion(const QString& InitialDir) override;

private:
    MapWindowContext& W_;
};
