// The constructions on a whole object or on one side of it: the parallel shift (or copy) of an
// object, one side moved in parallel after it was picked near a click, and a perpendicular dropped
// from a clicked point onto the sides near a second click.
#pragma once

struct TOperationRun;

void ParallelShift(TOperationRun& Run);            // 37
void ParallelShiftApply(TOperationRun& Run);       // 38
void ParallelSide(TOperationRun& Run);             // 39
void ParallelSideClick(TOperationRun& Run);        // 40
void ParallelSideApply(TOperationRun& Run);        // 41
void PerpendicularToSide(TOperationRun& Run);      // 74
void PerpendicularToSideApply(TOperationRun& Run); // 75

void RegisterSideConstructions();
