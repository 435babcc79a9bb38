// Showing and hiding the numbers of numbered points ("tohki_cdb", or "tohki" of the working set):
// each row's map object kept in step with its pt_vis flag (a text captioned pt_name when shown, an
// invisible point when hidden), the command "Показать\скрыть нумерацию" with its dialog, the
// numbering information of one object, and the numbers put back where a workspace left them.
//
// Decisions:
// - A row is hidden when pt_vis reads "0" (CatalogueLogicalText), shown for any other value; hiding
//   or showing a number never deletes a row, it only replaces the row's object.
// - A text made for a shown row stands on the point itself (text position 5) in NumericFontStyle
//   scaled to the map; a hidden row's point stands on the text's anchor. Both cut to four decimals.
// - Ids and coordinate texts reach the searches only as bound values; a plot id of a workspace that
//   is not an integer text finds nothing and is skipped.
#pragma once

#include <QString>
#include <QStringList>

class MapLayersHost;
class MapWindowContext;
class TMapXFeaturesList;
namespace engine {
class Dataset;
class Feature;
class Features;
} // namespace engine

// Makes the object of every row of Rows (rows of the numbering layer read through Dataset) match
// its flag. With Recompute, while "tohki_cdb" is open, the flags of a working set are first worked
// out again: a hidden row of a working-set quarter or plot whose point two or more catalogue rows
// share is shown, then every later row at the point of a shown row is hidden. False after the
// error box; rows changed before stay changed.
bool ApplyNumberingVisibility(MapLayersHost& Window, const engine::Features& Rows,
                              const engine::Dataset& Dataset, bool Recompute);
// The dialog "Видимость нумерации" for the objects Objects (their obj_id texts in Ids, all from the
// catalogue or all from the working set) and the change of the flags it asks for.
bool SetNumberingVisibility(MapLayersHost& Window, const QStringList& Ids, const TMapXFeaturesList& Objects);
// "Показать\скрыть нумерацию": the selected catalogue objects to SetNumberingVisibility.
void SetNumberingVisibilityForSelection(MapWindowContext& Window);
// "Информация о нумерации": the numbered points of Feature, or of the object PickFeature picks, in
// TFormCadEditNum; what is saved there is written and shown.
void ShowNumberingInfo(MapWindowContext& Window, const engine::Feature* Feature, bool AtCursor,
                       bool FromSelection);
// The numbers of the working-set plots PlotIds put back from their saved states (parallel to
// PlotIds, see LabelStates.h): the first rows of each plot, as many as its state has items, are
// shown and take the item's point and font size. False only when the layer "tohki" is not open.
bool RestoreNumberingLabels(MapLayersHost& Window, const QStringList& PlotIds, const QStringList& States);
