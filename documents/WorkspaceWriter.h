// Appends one map window's part to a workspace file (the format of WorkspaceFormat.h): its layers
// from the bottom up with their keys, the labels the user changed, the view, the DMF link and the
// cadastral working set; in compact mode only layer file names and visibility.
//
// Decisions:
// - The part is built in memory first and appended in one write: a window that fails adds
//   nothing. The caller (the main window's writer) writes a temporary file and renames it, so a
//   failure never reaches the user's workspace.
// - Layers skipped: no record, the cosmetic layer, the service layers and the working-set copies;
//   compact mode also leaves query layers out.
// - A label is written when any of its change marks 15-22 is set or its visibility differs from
//   the layer's automatic labelling; a label only moved (the anchor mark alone) is not.
#pragma once

#include <QString>
#include <QStringList>

class MapWindowContext;

namespace engine {
class Layer;
}

// The lines of the window's part (compact or full by SaveGWPCompact). Throws on engine failures.
QStringList WorkspaceWindowLines(MapWindowContext& Window);
// The working-set lists L1-L5 joined with ";" (empty when the working set holds no plot).
QString WorkSetParams(MapWindowContext& Window);
// Appends the window's part to FileName, which must exist; false with LastMessage on failure.
bool WriteWorkspace(MapWindowContext& Window, const QString& FileName);

// The label lines of a labelled layer, shared with the reduced writers of other folders: its label
// keys ("/LAYER AutoLabel=" to "/LAYER LabelProperties.LabelPartialObjects=") and its edited
// labels ("!LABEL k" blocks, by the rule above).
void WorkspaceLabelKeyLines(QStringList& Out, const engine::Layer& Layer);
void WorkspaceEditedLabelLines(QStringList& Out, engine::Layer& Layer);
