// The layer operations of one map window that the routines of the upper folders call: opening a
// table as a layer, temporary tables and records, removing and closing layers, the service
// layers kept on top, and the visibility of single layers.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace engine {
class Layer;
}
class TMapXLayer;

class MapLayerOperations {
public:
    virtual ~MapLayerOperations() = default;

    // Opens one ".tab" as a layer (see TFormMainMap::OpenTableLayer); AtTop puts a raster on top.
    virtual bool OpenTableLayer(const QString& FileName, bool ReadOnly, TMapXLayer*& Layer, bool AtTop) = 0;
    // Opens Files as layers as the open command does (a file that fails is shown, the others
    // still open); false when the window closed for holding no layer.
    virtual bool OpenLayers(const QStringList& Files, bool ReadOnly) = 0;
    // The other kinds of file a workspace names, each opened as a layer as the window opens it
    // (see the TFormMainMap routines of these names): a ".geo" archive, a shapefile, a server
    // table, an image with a world file, a cadastral XML or JSON exchange file, a query layer.
    virtual bool OpenArchivedTable(const QString& FileName, bool ReadOnly, TMapXLayer*& Layer) = 0;
    virtual bool OpenShapeLayer(const QString& FileName, bool ReadOnly, TMapXLayer*& Layer) = 0;
    virtual bool OpenRemoteLayer(const QString& FileName, bool ReadOnly, TMapXLayer*& Layer) = 0;
    virtual bool OpenWorldFileRaster(const QString& FileName, TMapXLayer*& Layer) = 0;
    virtual bool OpenCadastralXmlFile(const QString& FileName, TMapXLayer*& Layer) = 0;
    virtual bool OpenJsonFile(const QString& FileName, TMapXLayer*& Layer) = 0;
    virtual bool OpenQueryLayer(const QString& QueryText, TMapXLayer*& Layer) = 0;
    // The table TabFile under every other layer as layer Name, with a record marked temporary.
    virtual TMapXLayer* AddTemporaryTableAtBottom(const QString& Name, const QString& TabFile) = 0;
    // A record for an engine layer of this window (the window owns it).
    virtual TMapXLayer* AddLayerRecord(const std::shared_ptr<engine::Layer>& Layer) = 0;
    // A new empty table with one character field "nnn" of NnnWidth, opened at Position as an
    // editable layer; false when it was not made.
    virtual bool CreateBlankLayer(const QString& FileName, int NnnWidth, int Position,
                                  bool ReplaceConfirmed = false) = 0;
    // Takes a layer out at once, without a question; false with LastMessage.
    virtual bool RemoveLayer(const QString& Name) = 0;
    // Closes the layers Names (with the save question unless Silent).
    virtual void CloseLayers(QStringList Names, bool Silent) = 0;
    // A new window's set-up after its first layers, the service layers back on top, and the
    // notice that layers came or went.
    virtual void InitAfterOpen() = 0;
    virtual void RaiseServiceLayers() = 0;
    virtual void LayersChanged() = 0;
    // Shows or hides a layer; a hidden layer stops being editable.
    virtual bool SetLayerVisible(TMapXLayer* Layer, bool Visible) = 0;
    // Makes a visible layer the window's one editable layer, or stops it being editable.
    virtual bool SetLayerEditable(TMapXLayer* Layer, bool Editable) = 0;
    // Only Name shown, and every layer's visibility as it was before.
    virtual void SaveLayerVisibility() = 0;
    virtual void ShowOnlyLayer(const QString& Name) = 0;
    virtual void RestoreLayerVisibility() = 0;
    // The layers with a record other than the cosmetic and the service layers.
    virtual int CountDataLayers() const = 0;
    // The closing question for every layer of any window that shows the table Path (absolute) with
    // unsaved edits; false when the user cancelled or the save failed.
    virtual bool CloseUnsavedTable(const QString& Path) = 0;
    // A layer named "cadastre" is in the window.
    virtual bool HasCatalogue() const = 0;
};
