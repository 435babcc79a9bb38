// The item lists of the combo and list boxes of the template objects' property dialogs and of the
// editor: yes/no, pen styles, hatches, alignments, positions, corners, the map windows, the
// information items, the land-use codes and the template and library files of the Objs folder.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class ReportsHost;

enum TDialogComboKind : int {
    dckYesNo = 0,
    dckPenStyles = 1,
    dckDigits = 2, // "1" to "5"
    dckHatches = 3,
    dckAligns = 4,
    dckPositions = 5,
    dckCorners = 6,
    dckMapWindows = 7,      // "[нет]" and the map windows' captions
    dckInfoItems = 8,       // the items of the expression builder, "---" between groups
    dckLandUseCodes = 11,   // the lines of "code_6zem.txt" of the program folder
    dckShortInfoItems = 12, // the first six short items
    dckTemplateFiles = 13,  // "*.pet" of the Objs folder
    dckLibraryFiles = 14,   // "*.peo"
    dckStandardFiles = 15,  // "*.pes"
};

// The items of a kind (0-8, 11, 12); none for any other. Kind 7 lists the map windows of Host in
// the order of its main window's list (none without a host).
QStringList DialogComboItems(int Kind, ReportsHost* Host = nullptr);
// Adds the items of Kind to a combo box or list box, then selects the item equal to its text.
void FillDialogCombo(QWidget* Control, int Kind, ReportsHost* Host = nullptr);
// Kinds 13-15: the matching files of the Objs folder (names only, sorted) become the items of a combo
// box, which then selects the item equal to its text, or of a list box, which selects its first item.
void FillFileList(QWidget* Control, int Kind);
