// The bridge between the layers of a DMF map and the MapInfo tables that keep their objects: the
// standard layer catalogue, extended by the layers of a linked DMF file, with each layer's table
// fields, object kind, style text and symbol-fill settings. Styles and fill settings are kept per
// layer name in the style library file "dmflib.dat" beside the program, shared by every library.
//
//   TDMFLibrary lib;                          // the standard catalogue, BaseStyle, FallbackStyle
//   lib.LoadLinkedDmf(Folder + ".dmf");       // false with LastMessage
//   lib.LoadStyles();
//
// Decisions:
// - Entries are found by Name without regard to case; the first one wins (six names of the standard
//   catalogue occur twice).
// - Operations that can fail answer false with the reason in LastMessage; only GetStyle shows a box.
// - "dmflib.dat" (code page 1251, CR LF, one line "Name=Style=FillFlags" per entry) is read splitting
//   each line at its last two "=" (style and fill texts hold none), so a name holding "=" keeps its
//   style; it is replaced whole (written under a temporary name and renamed), so a failed save
//   leaves the old library.
// - CreateLayerTable checks the fields before anything is made: a refused field makes no table.
#pragma once

#include "core/coords/Projections.h"
#include "engine/Style.h"
#include "exchange/dmf/library/TDMFFillFlags.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class QStandardItemModel;
class TVectorMap;

namespace engine {
class Feature;
class Layer;
class Map;
} // namespace engine

// What kind of objects the table of a catalogue layer holds (its sidecar's TablePreferObj).
enum class TDmfTableKind : int {
    NotLinked = 0,    // no DMF layer behind it: any object, no preference written
    LinesRegions = 1, // DMF layer kinds 1 and 2
    Symbols = 2,      // kind 4
    Mixed = 3,        // kind 12: texts and mixed objects
};

// The table kind of a DMF layer kind: 1 and 2 lines and regions, 4 symbols, 12 mixed; false for
// every other kind (no table).
bool DmfTableKindOf(int LayerKind, TDmfTableKind& Kind);
// The ".aaa" sidecar of a catalogue table: "[PROPERTY]" and the kind of objects it holds (nothing
// more for a table not linked). A failure to write it is ignored: it only narrows what is drawn.
void WriteDmfTableSidecar(const QString& TableFile, TDmfTableKind Kind);

struct TDMFLibItem {
    QString Code;
    QChar Group; // "*" for a group row of the standard catalogue, else QChar(0)
    QString Name;
    QString Style; // style text of all four groups, empty when none was set
    QStringList FieldNames;
    QStringList ParamNames;  // per field the DMF parameter it stands for ("" for "id")
    QList<int> ParamIndexes; // per field the parameter's index in the linked layer, -1 for "id"
    TDmfTableKind TableKind = TDmfTableKind::NotLinked;
    int LayerIndex = 0; // the linked layer's index in the linked map, -1 when not linked
    QString FillFlags;

    int FieldCount() const { return int(FieldNames.size()); }
};

class TDMFLibrary {
public:
    // The standard catalogue, the two styles, the default projection; not linked.
    TDMFLibrary();

    QString LibraryFile;         // the program folder + "/dmflib.dat" (found in any letter case)
    engine::Style BaseStyle;     // the base of GetStyle
    engine::Style FallbackStyle; // the base of GetStyleByName without a base of the caller's
    mxProjection Projection;     // its bounds bound the tables of CreateLayerTable
    bool Linked = false;
    std::vector<TDMFLibItem> Items;

    int Count() const { return int(Items.size()); }

    // Items := the standard catalogue.
    void LoadCatalogue();
    // Adds the layers of Map (not the service layers; kinds 1, 2, 4, 12) to the catalogue and records
    // their fields; Linked := true.
    bool LinkMap(const TVectorMap& Map);
    // Reads the DMF file into a map of its own and links it.
    bool LoadLinkedDmf(const QString& FileName);
    // Styles and fill settings from LibraryFile (a missing file is no error) and back.
    bool LoadStyles();
    bool SaveStyles();
    // Appends the entries of Source beyond Count (code, group and name only), then takes every
    // entry's Style and FillFlags from Source at the same index.
    void CopyStylesFrom(const std::vector<TDMFLibItem>& Source);
    // One row per entry: Code; Name, Group and the index padded to four digits.
    void FillListView(QStandardItemModel& Model) const;

    int IndexOfName(const QString& Name) const;
    // Style := Base (FallbackStyle when nullptr) with the entry's style text applied; Base alone
    // when no entry has the name or its text is broken.
    void GetStyleByName(const QString& Name, const engine::Style* Base, engine::Style& Style) const;
    // Flags := the entry's fill settings; unchanged when no entry has the name.
    void GetFillFlagsByName(const QString& Name, TDMFFillFlags& Flags) const;
    // Style := BaseStyle with the entry's style text applied; a broken text shows the error box and
    // gives BaseStyle.
    void GetStyle(int Index, engine::Style& Style) const;
    void GetFillFlags(int Index, TDMFFillFlags& Flags) const;
    void SetFillFlags(int Index, const TDMFFillFlags& Flags);
    void SetStyle(int Index, const engine::Style& Style);

    // The empty table of the layer Name in FileName: a plan table ("NON EARTH", metres) within the
    // bounds of Projection, one character field of width 100 per entry field (none for an entry not
    // linked), and the ".aaa" sidecar with the kind of objects it holds.
    bool CreateLayerTable(const QString& Name, const QString& FileName) const;

    // The symbol fill of one added feature: symbols in Style on a grid inside its area (regions, and
    // lines turned into a region), and one on each vertex (a symbol is its own vertex). Any error
    // ends the fill quietly.
    static void PlaceFillSymbols(engine::Map& Map, engine::Layer& Layer, const engine::Feature& Feature,
                                 const TDMFFillFlags& Flags, const engine::Style& Style);
    static void PlaceNodeSymbols(engine::Map& Map, engine::Layer& Layer, const engine::Feature& Feature,
                                 const TDMFFillFlags& Flags, const engine::Style& Style);
};

// Called before each entry SaveStyles writes (Entry from 0); false makes that write fail. Tests stop
// a save half-way with it.
extern bool (*DmfLibraryWriteStepHook)(int Entry);
