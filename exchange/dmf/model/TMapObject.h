// One DMF map object: its 3D points, the contours derived from them (separator points split them),
// its labels, an optional picture or OLE object kept as bytes, and the bounds, length and area that
// Update computes.
#pragma once

#include "exchange/dmf/model/DmfTypes.h"
#include "exchange/dmf/model/TMapCommon.h"

#include <QByteArray>
#include <memory>

class TMapLabel;
class TMapLayer;
class TMapParam;
class TVectorMap;

class TMapObject : public TMapCommon {
public:
    // A new object: Id 1, Scale 1, no points, no labels.
    explicit TMapObject(TVectorMap* Map = nullptr);
    // Frees its labels and leaves its layer's list of objects.
    ~TMapObject() override;

    // Copies the layer reference, new copies of the labels, the picture, the OLE object, the points,
    // contours and bounds, Value52 and Scale (not Length and Area).
    void Assign(const TMapCommon& Source) override;
    int GetIndex() const override;
    // Contours, bounds, length and area, label bounds.
    void Update() override;
    void Changed() override;

    int PointCount() const { return int(Points.size()); }
    int LabelCount() const { return int(Labels_.size()); }
    TMapLabel* Labels(int Index) const { return Labels_.at(std::size_t(Index)).get(); }
    int ContourCount() const { return int(Contours.size()); }

    TMapLayer* Layer() const { return Layer_; }
    // Leaves the old layer's Objects and joins the new one's when that layer belongs to this
    // object's map.
    void SetLayer(TMapLayer* Layer);

    // Appends the points (nothing for none), then Update.
    void AddPoints(const T3DPointsArray& NewPoints);
    void AddPoint(const T3DPoint& Point);
    // A new label of Param with Text; when Visible it gets one placement with these values.
    TMapLabel* AddLabel(TMapParam* Param, const QString& Text, bool Visible, double X, double Y, double Z,
                        std::int32_t O, std::uint8_t HAlign, std::uint8_t VAlign);
    // Appends a label made elsewhere (the reader); the object owns it from now on.
    TMapLabel* AppendLabel(std::unique_ptr<TMapLabel> Label);
    void ClearLabels();

    bool IsSingleClosedContour() const;
    // The text of Param for this object (built-in values, formulas, the first label's text).
    QString ParamText(TMapParam* Param);

    TVectorMap* Map;
    QByteArray Picture;   // a BMP file image, empty when none
    QByteArray OleObject; // the OLE object's stream bytes, empty when none
    TPolyInfos Contours;
    std::int32_t EvalCount = 0;
    std::int32_t Value52 = 0;
    float Scale = 1.0f;
    float Length = 0;
    float Area = 0;
    T3DPointsArray Points;

    TVectorRect Bounds;
    double MaxZ = 0;
    double MinZ = 0;
    TVectorRect PointBounds;
    TVectorRect LabelBounds;
    TVectorRect TotalBounds;

    struct PlanePoint; // a point's coordinates as doubles

private:
    friend class TMapLayer;
    friend class TVectorMap;
    void buildContours(const std::vector<PlanePoint>& Plane);
    void computeBounds(const std::vector<PlanePoint>& Plane);
    void computeLabelBounds();

    TMapLayer* Layer_ = nullptr;
    bool Listed_ = false; // this object is in Layer_'s Objects
    std::vector<std::unique_ptr<TMapLabel>> Labels_;
};
