// Record and array types that the whole program passes around: text lists, key/value
// lists, map points, polylines, named boundary points and rectangles.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A list of texts. Routines that fill one also hand back a separate count.
using TDinArray = QStringList;
using TDinArrayInt = QList<int>;
using TDinArrayFloat = QList<double>;
using TDinArrayBool = QList<bool>;

struct TListItems {
    QString Key;
    QString Value;
};
// Key and value list; keys compare without regard to case, the first match wins.
using TDinListItem = QList<TListItems>;

// A map point: X easting, Y northing in the map's units (metres on plane systems).
struct TMapPoint {
    double X = 0.0;
    double Y = 0.0;
    QString Name;
};
using TDinArrayOfPoints = QList<TMapPoint>;

struct TMapPline {
    TDinArrayOfPoints Points;
    int Count = 0; // points in use
    QString Id;
};
using TDinArrayOfPlines = QList<TMapPline>;

// A numbered boundary point kept as texts; Node is two numbers joined by "_".
struct TNamedPoint {
    QString X;
    QString Y;
    QString Node;
    QString Name;
};
using TDinArrayOfNamedPoints = QList<TNamedPoint>;

// Axis-parallel rectangle as four corners in the order (X1,Y1), (X1,Y2), (X2,Y1), (X2,Y2).
struct TMapRect {
    TMapPoint P[4];
};

// Four doubles in the order given (MakeDoubleRect).
struct TDoubleRect {
    double Left = 0.0;
    double Top = 0.0;
    double Right = 0.0;
    double Bottom = 0.0;
};

// Integer rectangle with inclusive edges as the window system gives them (ScaleRect).
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TRect&) const = default;
};
