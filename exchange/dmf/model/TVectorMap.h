// A DMF vector map in memory: layers, parameters, symbols and objects, the map scale, the
// four corners of the header and the version-1.15 extra block; read from and written to DMF files
// (DmfReader, DmfWriter) exactly to the byte.
//
// Objects refer to their layer and labels to their parameter by file number: the layer with list
// index i is numbered i - 3 (FirstLayerId), the parameter with list index i is numbered i - 10
// (FirstParamId).
//
// Decisions:
// - The lists own their items. A deleted object read from a file is not in Objects (it is neither
//   written back nor counted in extents) but stays in its layer's Objects with its labels in their
//   parameters' Labels, as the format's readers keep it; the map owns it beside the list.
// - Scale and the corners keep the header's extended bytes until the model changes them.
#pragma once

#include "exchange/dmf/model/DmfTypes.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TMapLabel;
class TMapLayer;
class TMapObject;
class TMapParam;
class TMapSymbol;

class TVectorMap {
public:
    static constexpr int FirstLayerId = -3;
    static constexpr int FirstParamId = -10;

    // The default content (Reset).
    TVectorMap();
    ~TVectorMap();
    TVectorMap(const TVectorMap&) = delete;
    TVectorMap& operator=(const TVectorMap&) = delete;

    int LayerCount() const { return int(Layers_.size()); }
    TMapLayer* Layers(int Index) const { return Layers_.at(std::size_t(Index)).get(); }
    int ParamCount() const { return int(Params_.size()); }
    TMapParam* Params(int Index) const { return Params_.at(std::size_t(Index)).get(); }
    int SymbolCount() const { return int(Symbols_.size()); }
    TMapSymbol* Symbols(int Index) const { return Symbols_.at(std::size_t(Index)).get(); }
    int ObjectCount() const { return int(Objects_.size()); }
    TMapObject* Objects(int Index) const { return Objects_.at(std::size_t(Index)).get(); }

    // The layer of a file number (nullptr outside the list), and the parameter.
    TMapLayer* LayerByNumber(int Number) const;
    TMapParam* ParamByNumber(int Number) const;

    TMapLayer* AddLayer(std::int32_t Id, const QString& Name, std::uint8_t State, std::uint32_t LineColor,
                        int LineWidth, std::uint8_t LineStyle, std::uint32_t FillColor,
                        std::uint8_t FillPattern, TMapSymbol* Symbol);
    TMapParam* AddParam(std::int32_t Id, const QString& Name, const QString& Format, std::uint8_t Flags,
                        std::uint32_t LineColor, int LineWidth, std::uint8_t LineStyle,
                        std::uint32_t FillColor, std::uint8_t FillPattern, const QString& FontName,
                        int FontSize, std::uint32_t FontColor, std::uint8_t FontStyle, TMapSymbol* Symbol);
    // Appends an item made elsewhere (the reader); the map owns it from now on.
    TMapLayer* AppendLayer(std::unique_ptr<TMapLayer> Layer);
    TMapParam* AppendParam(std::unique_ptr<TMapParam> Param);
    TMapSymbol* AppendSymbol(std::unique_ptr<TMapSymbol> Symbol);
    // InsertObject at the end; the index.
    int AddObject(std::unique_ptr<TMapObject> Object);
    // Sets the object's map, inserts it at min(Index, count) and lists it in its layer's Objects.
    int InsertObject(int Index, std::unique_ptr<TMapObject> Object);
    // Keeps a deleted object: owned by the map, listed in its layer only.
    TMapObject* KeepDeletedObject(std::unique_ptr<TMapObject> Object);
    // Objects made without a map (read on several threads, their labels holding their parameters
    // unlisted) are taken in by two steps. PrepareAdoption, on the thread that made the object,
    // sets its map and Layer and notes in Notes where it (in Layer's Objects; none for nullptr)
    // and its labels (in their parameters' Labels) are to be listed, as an object made on this map
    // would be: it touches the object only, so several threads prepare at once, each with notes of
    // its own. FinishAdoption, on the map's thread, lists what the notes name in their order. Then
    // TakeObject for each object in the same order. An object prepared but never finished goes
    // through DropPrepared.
    struct TAdoptionNotes {
        std::vector<std::pair<TMapLayer*, TMapObject*>> Objects;
        std::vector<std::pair<TMapParam*, TMapLabel*>> Labels;
    };
    void PrepareAdoption(TMapObject& Object, TMapLayer* Layer, TAdoptionNotes& Notes);
    void FinishAdoption(const TAdoptionNotes& Notes);
    // An adopted object at the end of Objects, or kept as deleted: its listing is left as it is.
    void TakeObject(std::unique_ptr<TMapObject> Object, bool Deleted);
    // Frees a prepared object whose notes are not finished, unlisted first.
    static void DropPrepared(std::unique_ptr<TMapObject> Object);
    // Room in Objects for Count more.
    void ReserveObjects(int Count);

    void ClearObjects();
    void ClearLayers();
    void ClearParams();
    void ClearSymbols();
    void ClearExtra();
    // OnClear, then objects, layers, parameters, symbols, the extra block and ReadDamage.
    void Clear();
    // Clear, then five layers, eleven parameters, zero bounds and corners, Scale 10000.
    void Reset();

    float Scale() const;
    void SetScale(float Value);
    // The header's scale as its ten bytes (kept from the file unless SetScale changed it).
    const TExtended& ScaleBytes() const { return Scale_; }
    void SetScaleBytes(const TExtended& Value) { Scale_ = Value; }

    const TVectorRect& Bounds() const { return Bounds_; }
    // Stores the bounds and calls OnBoundsChanged.
    void SetBounds(const TVectorRect& Rect);
    // The extent of the objects: the first with bounds, then every other with bounds whose layer is
    // not of State 3. All zero when there is none.
    TVectorRect GetObjectsExtent() const;
    void UpdateLabels();
    void NotifyChange(const TVectorRect& Rect);
    void NotifyChangeAll();

    // The formula Formula ("=P[3]") of Object: each reference replaced by the text of that parameter.
    // Failed is always left set (the result is plain text, no arithmetic is done); an empty result
    // when a reference cannot be resolved.
    void EvaluateFormula(TMapObject* Object, const QString& Formula, QString& Result, bool& Failed);
    // Value formatted with the picture Format when it is a number, else Value unchanged.
    static void FormatNumber(const QString& Value, const QString& Format, QString& Result);
    static QString FormatNumber(const QString& Value, const QString& Format);

    // The three file members are defined beside the reader and writer (file/TVectorMapFiles.cpp).
    // Reads a DMF file (DmfReader); throws EDmfError. The map holds what was read up to an error.
    void LoadFromFile(const QString& FileName);
    // The same without the file's objects: its header, layers, parameters, symbols and extra block
    // (a linked map whose styles and sections are wanted, not its objects); CountObjects: each
    // layer's PassedObjects tells how many of the file's objects it would list.
    void LoadWithoutObjects(const QString& FileName, bool CountObjects = false);
    // Writes a DMF file (DmfWriter): level 0 plain, 1 to 3 zlib at level 1, default, 9; throws
    // EDmfError. The file is replaced only when the whole map was written.
    void SaveToFile(const QString& FileName, int CompressionLevel) const;

    // What the last read of a damaged file left out, in the program's words ("" when the file was
    // read whole): the object record where the objects end and the objects not read.
    QString ReadDamage;
    T3DPointsArray Corners;
    // The version-1.15 block (present when HasExtraData).
    QByteArray ExtraData;
    bool HasExtraData = false;
    QString FileName;

    std::function<void(TVectorMap& Map, const TVectorRect& Rect)> OnChange;
    std::function<void(TVectorMap& Map)> OnBoundsChanged;
    std::function<void(TVectorMap& Map)> OnClear;

private:
    // Empties the lists between layers and parameters both ways, before either side is freed.
    void unlinkLayersFromParams();
    std::vector<std::unique_ptr<TMapLayer>> Layers_;
    std::vector<std::unique_ptr<TMapParam>> Params_;
    std::vector<std::unique_ptr<TMapSymbol>> Symbols_;
    std::vector<std::unique_ptr<TMapObject>> Objects_;
    std::vector<std::unique_ptr<TMapObject>> DeletedObjects_;
    TExtended Scale_;
    TVectorRect Bounds_;
};
