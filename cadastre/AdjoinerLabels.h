// The labels of adjoining owners ("smezhiniki_cdb", or "smezhiniki" of the working set): the letters
// ("le1", "le2"), name ("nam"), border strip ("brd") and leader lines ("lin") of an owner shown or
// hidden without deleting a row, and the letters and the plots' length labels ("dliny") put back
// where a workspace left them.
//
// Decisions:
// - A hidden letter or name is an invisible point at its place, a hidden border has region pattern
//   and border style 0, a hidden leader line line style 0. Shown again, they take the adjoiner style
//   (AdjoinBorderStyle, scaled to the map for texts) and the row's own L_1, L_2 or name.
// - Choices: 0 leave ("Не изменять"), 1 hide ("Нет"), 2 show ("Показывать").
// - Ids of a workspace reach the searches only as bound values; an id that is not an integer text
//   is skipped like an owner or plot that fails.
#pragma once

#include <QString>
#include <QStringList>

class MapLayersHost;
class TMapXFeaturesList;
class TMapXLayer;

// The dialog "Подписи смежника(ов)" for the owners OwnerIds (selected as Features, all on the
// catalogue table or all on the working set), then the change for each owner in order. False on a
// missing layer, Cancel or an owner that failed.
bool EditAdjoinerLabelsVisibility(MapLayersHost& Window, const QStringList& OwnerIds,
                                  const TMapXFeaturesList& Features);
// The five choices as the owner's rows are now (1 hidden, 2 shown; a kind the owner lacks stays as
// it was). False after the error box.
bool QueryAdjoinerLabels(MapLayersHost& Window, TMapXLayer& Layer, const QString& OwnerId, int& First,
                         int& Second, int& Name, int& Border, int& Leader);
// Applies the five choices to the owner's rows. False after the error box; parts changed before stay.
bool ApplyAdjoinerLabels(MapLayersHost& Window, TMapXLayer& Layer, const QString& OwnerId, int First,
                         int Second, int Name, int Border, int Leader);
// The shown letters of the working-set owners OwnerIds take the saved states Params (parallel,
// "X*Y*N/X*Y*N" for "le1" and "le2"). False only when "smezhiniki" is not open.
bool RestoreAdjoinerLetterLabels(MapLayersHost& Window, const QStringList& OwnerIds,
                                 const QStringList& Params);
// The length labels of the working-set plots PlotIds take the saved states Params (parallel, entry j
// "X*Y*N*M" for the plot's j-th label). False only when "dliny" is not open.
bool RestoreLengthLabels(MapLayersHost& Window, const QStringList& PlotIds, const QStringList& Params);
