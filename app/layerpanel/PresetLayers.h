// Preset layers and preset sets: the tables and workspaces a surveyor opens every day, kept as
// lists in the settings file (sections PreLayers and PreSets) and shown as tool-bar buttons.
//
// An item is one value "Item" + N (N = 0 to 99) whose fields are joined by " ** ":
//   preset set:   Name ** FileName ** Description ** OnToolbar ("1"/"0") ** IconIndex
//   preset layer: the same, then ReadOnly ** Labelled ** label-property text or "-" ** style text
// Decisions:
// - A value with fewer than five fields is dropped; a missing or empty key ends the list.
// - A label-property or style text that does not parse keeps the defaults (a copy of
//   DefaultLabelProperties, CurrentStyle): one bad item never stops the loading.
// - A remote table's pseudo name is written without its password, whatever the item holds.
// - A file name written on Windows is read with "/" for its "\" separators (not a remote pseudo name).
// - The section is replaced whole in one write of the file.
#pragma once

#include "engine/LabelProperties.h"

#include <QList>
#include <QString>
#include <optional>

// At most this many items in each list and buttons on each bar.
inline constexpr int PresetMaxCount = 100;
// The names of the buttons: prefix + index of the item in its list.
inline const QString PreLayerButtonPrefix = QStringLiteral("TOOL_PRELAYERS_ITEM");
inline const QString PreSetButtonPrefix = QStringLiteral("TOOL_PRESETS_ITEM");
// Appended to the hint of a read-only preset layer's button.
inline const QString PreLayerReadOnlyHint = QStringLiteral(" (чтение)");

// A preset set: a workspace file with its button.
struct TPreSetInfo {
    QString Name;        // file name without folder and extension; the text of the list
    QString FileName;    // the file; also the caption of the button
    QString Description; // the hint of the button
    bool OnToolbar = true;
    int IconIndex = 0;

    virtual ~TPreSetInfo() = default;
};

// A preset layer: a table (or a remote table's pseudo name) with its open mode and labels.
struct TPreLayerInfo : TPreSetInfo {
    QString ReadOnly = QStringLiteral("0"); // "1" open read-only
    QString Labelled = QStringLiteral("0"); // "1" switch automatic labels on after loading
    engine::LabelProperties LabelProperties;
};

// Name of an item from its file: without folder and extension.
QString PresetNameOf(const QString& FileName);

// New items as the settings dialogs add them: on the tool bar, icon 0, not labelled, the
// default label properties.
TPreLayerInfo NewPreLayer(const QString& FileName, bool ReadOnly);
TPreSetInfo NewPreSet(const QString& FileName);

// One settings value into an item; none when it has fewer than five fields.
std::optional<TPreLayerInfo> PreLayerFromText(const QString& Value);
std::optional<TPreSetInfo> PreSetFromText(const QString& Value);
// The settings value of an item.
QString PreLayerToText(const TPreLayerInfo& Item);
QString PreSetToText(const TPreSetInfo& Item);

// The lists of the settings file (empty for a missing file or section).
QList<TPreLayerInfo> ReadPreLayers(const QString& IniFile);
QList<TPreSetInfo> ReadPreSets(const QString& IniFile);
// The lists written back, each as a whole section; false with LastMessage when the file cannot be
// written. Only the first PresetMaxCount items are kept.
bool WritePreLayers(const QString& IniFile, const QList<TPreLayerInfo>& Items);
bool WritePreSets(const QString& IniFile, const QList<TPreSetInfo>& Items);
