// What the workspace readers need of the window they fill: its map and layer records, the openers
// by file kind, the cosmetic layer, the catalogue, the working-set and DMF hooks, the program's
// coordinate precision and the question for a missing file. The map window gives its own
// (MapWindowWorkspace); the fuzz targets give one whose openers only record their calls.
#pragma once

#include "core/layers/MapXLayer.h"

#include <QString>
#include <memory>

namespace engine {
class Map;
}

// Asks the user for the files of one reading that are missing (the locate dialog).
class TMissingFileQuestion {
public:
    virtual ~TMissingFileQuestion() = default;
    // "Пропустить с ошибками все следующие" was ticked: skip without asking.
    virtual bool SkipAll() const = 0;
    // mrYes with the file found in Found, mrIgnore to skip this file, anything else to stop.
    virtual int Ask(const QString& Missing, QString& Found) = 0;
};

// The locate form "Рабочий набор" asking for missing files, starting in InitialDir.
std::unique_ptr<TMissingFileQuestion> NewLocateFileQuestion(const QString& InitialDir);

class TWorkspaceWindow {
public:
    virtual ~TWorkspaceWindow() = default;
    virtual engine::Map& Map() = 0;
    virtual const TMapXLayerList& Layers() const = 0;
    // Opens File with the opener of its extension Ext (lower case, with the dot); false and no
    // record when it did not open or Ext has no opener. Throws as the openers do.
    virtual bool OpenLayerFile(const QString& File, const QString& Ext, bool ReadOnly, bool AtTop,
                               TMapXLayer*& Record) = 0;
    // The query layer a "/LAYER Query=" line describes; false and no record when none was made.
    // Throws as the openers do.
    virtual bool OpenQueryLayer(const QString& QueryText, TMapXLayer*& Record) = 0;
    // The cosmetic layer made at the top and given a record.
    virtual void AddCosmeticLayer() = 0;
    // A layer named "cadastre" is in the window.
    virtual bool HasCatalogue() const = 0;
    virtual void RestoreWorkSet(const QString& Params) = 0;
    virtual QString& DmfCatalogue() = 0;
    // Loads the linked catalogue file; true when it loaded or nothing loads catalogues yet.
    virtual bool LoadLinkedDmf(const QString& File) = 0;
    // The program's catalogue coordinate precision and its caption on the main window.
    virtual void SetCoordPrecision(int Digits) = 0;
    // The question for the missing files of one reading, made at the first one.
    virtual std::unique_ptr<TMissingFileQuestion> NewMissingFileQuestion(const QString& InitialDir) = 0;
};
