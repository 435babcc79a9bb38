// The keys of the settings file and the variables they set. Core adds the map engine's keys and those
// several folders read; a folder above adds the keys only it reads, from the file that defines their
// variables, so that every program or test that uses a variable has its key. The map engine's start
// (InitMapEngine) gives every key added its start value and reads it from the file; SaveMapSettings
// writes them all.
#pragma once

#include "core/coords/Projections.h"
#include "engine/Style.h"

#include <QList>
#include <QString>

#include <functional>
#include <variant>

enum class SettingKind { Int, Bool, Real, Style, Text, Proj };

// Start values that depend on the run: styles are made from the user's default style, projections
// from the catalogue's parser.
using SettingStyleStart = std::function<engine::Style()>;
using SettingProjStart = std::function<mxProjection()>;
using SettingStart = std::variant<int, bool, double, QString, SettingStyleStart, SettingProjStart>;

// A key's place in a new settings file: its section's base plus its position in the section, so that
// the keys of several folders keep the order the program has always written.
enum SettingPlace : int { PlaceDefaults = 1000, PlaceCadastre = 2000, PlaceModules = 3000, PlaceVars = 4000 };

struct SettingRow {
    QString Section;
    QString Key;
    SettingKind Kind;
    void* Value;
    bool Read;          // read back by LoadMapSettings; the others are only written
    SettingStart Start; // also what a missing text key reads as
    int Place;
    std::function<bool(int)> Accept = nullptr; // integers: the values that fit
};

// Builds the rows of one section in the order of the file: At moves to a position in the section
// (the positions between belong to other folders' rows).
class SettingRowsBuilder {
public:
    SettingRowsBuilder(const QString& Section, int Base);
    SettingRowsBuilder& At(int Position);
    SettingRowsBuilder& Add(const QString& Key, SettingKind Kind, void* Value, bool Read, SettingStart Start,
                            std::function<bool(int)> Accept = nullptr);
    QList<SettingRow> Rows;

private:
    QString section_;
    int base_;
    int next_ = 0;
};

// Adds rows (a row for a variable already added is left out); numbers and texts take their start
// values at once, styles and projections at the map engine's start. Returns true, so that a file can
// add its rows in the initialiser of a constant.
bool AddSettingRows(const QList<SettingRow>& Rows);
// Every row added, in the order of the settings file.
const QList<SettingRow>& SettingRows();
// The variable of the switch Section/Key, nullptr when no folder added it: a dialog below the folder
// that owns a switch edits it through its key.
bool* FindBoolSetting(const QString& Section, const QString& Key);

// A folder's start of the parameters its dialogs remember during a run: run by
// SetDefaultCadastreSettings after the start values of the keys (styles from CurrentStyle). Returns
// true, as AddSettingRows does.
bool AddRememberedStart(void (*Routine)());
