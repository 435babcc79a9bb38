// "Конвертировать полилинию": the conventional sign of an overhead power line drawn along the selected
// polylines, whose vertices are the poles: a pole symbol at every vertex and, on every span long
// enough, a stub from each pole ending in an arrowhead pointing into the span (a second head behind
// the first above 1 kV), sized for the chosen print scale.
//
// Decisions:
// - Vertices are compared and used cut to four decimals; a segment whose two ends are then equal is
//   left out entirely, its pole at the end too.
// - A span gets its sign when it is at least twice the stub length long (two stubs may meet in the
//   middle); a shorter one only its poles.
// - The target must admit both lines and symbols (a layer for every kind of object); otherwise the
//   warning names its kind and nothing is drawn. A target opened for reading is refused too. The dialog's
//   choices are remembered as soon as it is confirmed, also when the target is then refused; a cancelled
//   dialog keeps the earlier ones.
// - A failure while drawing stops the drawing with the error box; what was drawn stays and the
//   sources are then kept. The map's numeric system and the update bracket are restored on every
//   path.
#pragma once

#include "cadastre_tools/PowerLineSettings.h"
#include "engine/Features.h"
#include "engine/geometry/Point.h"

#include <QList>
#include <QString>
#include <utility>

class MapLayersHost;

// Stub length d and arrow size a for the scale at Index of PowerLineScales (500 outside them).
void PowerLineDimensions(int ScaleIndex, double& D, double& A);

// The stubs and wings of the span A -> B in the order they are drawn (left wing before right);
// empty for a span shorter than 2 × D.
QList<std::pair<engine::Point, engine::Point>>
PowerLineSpanSign(const engine::Point& A, const engine::Point& B, double D, double Arrow, bool HighVoltage);

// The dialog "Конвертирование линий в стиль ЛЭП" on Options with the layers Tables; false when
// cancelled (Options unchanged).
bool AskPowerLineOptions(const QStringList& Tables, TPowerLineOptions& Options);

// Steps after the dialog: the sign of every polyline of Polylines (objects of the layer named
// SourceLayer) into the layer Options.TableName, then the sources deleted when asked. False when
// nothing was drawn or something failed (the user was told).
bool DrawPowerLines(MapLayersHost& Layers, const QString& SourceLayer, const engine::Features& Polylines,
                    const TPowerLineOptions& Options);

// The whole command on the layers of a map whose selection is on SelectionLayer.
void ConvertSelectionToPowerLine(MapLayersHost& Layers, const QString& SelectionLayer);

// Called after each object is added to the target with its number from 1 (tests throw from it).
extern void (*PowerLineObjectStagedHook)(int Index);

// The command of ACT_OGR_CONVERT on a map window.
void ConvertToPowerLine(MapLayersHost& Layers);
