// The main window's "Анализировать икк по участкам" (the main window's ACT_CAD_INDEKSNA_ANALYSEExecute)
// and the window routine AnalyseIndexMap behind it: the plots selected on one layer of the active
// map window copied into a new analysis table, coloured by zone or quarter.
//
// Decisions:
// - a selection on no layer or on several: "Выделены объекты должны быть только на одном слое.".
// - the analysis table may not be the plots' own file (compared as absolute paths without regard
//   to case): "Слой, где выделены участки, и слой икк должны отличаться." before anything is made.
// - the run is one editing run of the window (update bracket, both layers' access brackets when
//   CanBlock is on, a long operation with "Стоп" stepped per plot, the map's numeric system put
//   back); "Всего найдено: " + the number of distinct zones or quarters at the end, the table left
//   open even when nothing was found.
#pragma once

class MainWindowContext;
class MapLayersHost;
class TMapXLayer;

void ACT_CAD_INDEKSNA_ANALYSEExecute(MainWindowContext& Main);

// The selection of Plots (a layer of Window) analysed into Analysis with the run's options; false
// (shown) on an engine failure.
bool AnalyseIndexMap(MapLayersHost& Layers, TMapXLayer& Plots, TMapXLayer& Analysis);
