// The entry through which the copies with recalculated coordinates (code 68) ask their parameters:
// the recalculation dialog lives in a folder above this one and is installed here at start. While
// nothing is installed the operation says so and changes nothing.
#pragma once

#include "core/coords/Projections.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// What the dialog shows and, after "Ок", what was chosen.
struct TCoordSysChangeRequest {
    double OffsetX = 0, OffsetY = 0, Angle = 0, CenterX = 0, CenterY = 0;
    int Mode = 2;       // 0 every copy into one table, 1 into a new table, 2 each into its source's table
    QString TableName;  // mode 0 (the list's text)
    QStringList Tables; // the tables offered for mode 0
    QStringList TableProjections; // the projection caption of each offered table
    QString NewFile;              // mode 1
    mxProjection NewProjection;   // mode 1
    QString StartFolder;          // where the file dialog of the new table starts
};

// Shows the dialog for Request; false when it was cancelled.
using TCoordSysChangeDialogFn = std::function<bool(QWidget* Parent, TCoordSysChangeRequest& Request)>;
TCoordSysChangeDialogFn& CoordSysChangeDialog();
