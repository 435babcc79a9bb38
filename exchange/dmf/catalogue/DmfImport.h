// The DMF import without a window: a DMF file becomes a catalogue folder of MapInfo tables, one per
// layer (objects in the layer's style, parameter values in the fields, one label per object, symbol
// fill), and a workspace that opens them. The dialogs (file, folder question, projection) belong to
// the command (DmfImportCommand); the run reports progress and asks "stop?" through a feedback object.
//
//   TDmfImport run(Work, Feedback, Options);
//   if (run.Load(File)) {                // the error box shown on failure
//       mxProjection& p = run.Projection(); // the plan proposal; the caller may change it
//       run.Run(DmfCatalogueFolderOf(File), ClearFolder, Files);
//   }
//
// Decisions:
// - DMF X is the northing and Y the easting: every table point is (DMF Y, DMF X), label offsets are
//   exchanged the same way. Z is not carried.
// - Features are made complete (rounded coordinates, field values) and stored with one write each;
//   a layer's rows reach its table files once, when the layer ends.
// - The label of an object is made for its own feature (never for another object found under the
//   centre point): anchored at the feature's centre moved by the label's first placement, angle
//   trunc(O / 10).
// - Clearing an existing folder removes only table sets and ".aaa" sidecars of this file's layers
//   and of the tables the folder's manifest ("dmfimport.lst", written by every import) names; other
//   files and every subfolder stay.
// - A layer none of whose objects converted gets the order key 0, so that the workspace opens it.
// - The work map is left without layers and datasets however the run ends.
#pragma once

#include "core/coords/Projections.h"

#include <QString>
#include <QStringList>
#include <memory>

class TDMFLibrary;
class TVectorMap;

namespace engine {
class Map;
}

// Progress, "stop?" and the closing of tables other windows hold, as a command provides them (the
// import and the export of DMF files share it).
class TDmfFeedback {
public:
    virtual ~TDmfFeedback() = default;
    virtual void Begin(const QString& /*Caption*/) {}
    virtual void SetInfo(const QString& /*Text*/) {}
    virtual void SetRange(int /*Max*/) {}
    // One object done; false when Stop was pressed.
    virtual bool Step() { return true; }
    virtual void End() {}
    // The table is about to be made anew: every window lets it go.
    virtual void CloseTable(const QString& /*TableFile*/) {}
};

struct TDmfImportOptions {
    bool NoError = false;       // DMFNoError: no questions, a failed layer is passed over
    bool LabelsNoBuild = false; // DMFLabelsNoBuild: values only, no labels placed
    // Caps for quick runs (the fuzz target): at most so many layers and objects per layer; -1 none.
    int MaxLayers = -1;
    int MaxObjects = -1;
};

// The name of the manifest of tables an import made, inside the catalogue folder.
inline constexpr const char* DmfImportManifestName = "dmfimport.lst";

class TDmfImport {
public:
    TDmfImport(engine::Map& Work, TDmfFeedback& Feedback, const TDmfImportOptions& Options);
    // Ends the progress and leaves the work map without layers and datasets.
    ~TDmfImport();
    TDmfImport(const TDmfImport&) = delete;
    TDmfImport& operator=(const TDmfImport&) = delete;

    // Reads the file, links the library, loads the styles and proposes the plan projection of the
    // objects' extent. False after the error box. A file damaged in its objects goes on with those
    // read, after a warning that names what was not (TVectorMap::ReadDamage).
    bool Load(const QString& DmfFile);
    // The same for bytes already read (the fuzz target); FileName names them in messages.
    bool LoadBytes(const QByteArray& Bytes, const QString& FileName);
    // The projection whose bounds the tables get (a plan system "0,7" of the swapped extent).
    mxProjection& Projection();
    // The tables into Folder (cleared first when ClearFolder), then the workspace beside the DMF
    // file. True when the run went to its end: Files holds the workspace, or the tables made when it
    // could not be written. False when cancelled or stopped (Files holds the tables made so far).
    bool Run(const QString& Folder, bool ClearFolder, QStringList& Files);

    // The workspace of a DMF file: its folder + "/" + its title in lower case + ".gwp".
    static QString WorkspaceOf(const QString& DmfFile);

private:
    struct Impl;
    std::unique_ptr<Impl> D;
};

// Removes from Folder the table sets and ".aaa" sidecars of Tables (names without extension) and
// of the tables listed in the folder's manifest, names compared without regard to case.
void ClearDmfCatalogueTables(const QString& Folder, const QStringList& Tables);
