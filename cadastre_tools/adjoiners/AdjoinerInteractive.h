// The interactive creation of an adjoining owner ("Создание смежника"): the drawing options and the
// owner, then the plot's boundary nodes one by one (codes 52 to 56 of the map window's adjoiner
// routine, AdjoinerCreation.h), with the strip and the leader previewed on the cosmetic layer, and
// finally the store (code 57).
//
// Decisions:
// - A plot that is not in the catalogue (obj_id "0") gets no owner: its rows would belong to no
//   plot.
// - Nodes are the plot's own vertices: a selected point object counts by its coordinates cut to four
//   decimals, equal to a vertex of the plot's part exactly.
// - Without simple mode the second node fixes the walking direction round the plot; later nodes may
//   skip vertices, which are filled in in walking order.
// - Only the adjoiner creation's own wait (operation 52) is finished by the command; another
//   operation waiting for a selection gives way to a new creation.
// - The leader search binds the node object and the plot id; nothing of a table reaches the
//   condition's text.
#pragma once

class MapWindowContext;

// "Создание смежника" on the window's selection (one plot of "dilanka_cdb" or "dilanka"); while
// nodes are being collected it offers to finish instead.
void StartAdjoinerCreation(MapWindowContext& Window);
// Installs the steps 52 to 56 into the adjoiner routine.
void InstallAdjoinerSteps();
