/*
 * Specialises the vertex table dialog for polylines by adding a smoothing check box, a line style
 * and a length line. The base class drives the work: its load calls measureLines for the
 * statistics, and its mode switch and write-back are extended here by the check box. The dialog's
 * height lives in a file-level variable, so it carries over from one dialog to the next within a
 * run.
 */
#include "app/objects/TFormMapFeaturePLine.h"
#include "core/base/Strings.h"
#include "engine/view/StyleDialogs.h"
#include "engine/view/StyleSamples.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {
// The height of the polyline dialog when it was last closed in this run.
int PLineHeight = 500;
} // namespace

TFormMapFeaturePLine::TFormMapFeaturePLine(QWidget* Parent)
    : TFormMapFeatureParts(Parent, QStringLiteral("Объект - Полилиния"), QStringLiteral("BPickStyleLine"),
                           &PLineHeight)
{
    setObjectName(QStringLiteral("TFormMapFeaturePLine"));
    CheckBoxSmooth = new QCheckBox(QStringLiteral("Сглаживание"), GroupBoxStyle);
    CheckBoxSmooth->setObjectName(QStringLiteral("CheckBoxSmooth"));
    GroupBoxStyle->layout()->addWidget(CheckBoxSmooth);
    // Menu order is the order of these calls. The number in an item's name does not give its
    // position; the handler decides the layout.
    addCopyItem(QStringLiteral("Координаты в буфер обмена (№,X,Y)"), "POPUP_COPY_TO_CLIPBOARD2",
                &TFormMapFeatureParts::POPUP_COPY_TO_CLIPBOARD2Click);
    addCopyItem(QStringLiteral("Координаты в буфер обмена (X,Y)"), "POPUP_COPY_TO_CLIPBOARD",
                &TFormMapFeatureParts::POPUP_COPY_TO_CLIPBOARDClick);
    addCopyItem(QStringLiteral("Координаты в буфер обмена (Y,X) как в ХМЛ"), "POPUP_COPY_TO_CLIPBOARD3",
                &TFormMapFeatureParts::POPUP_COPY_TO_CLIPBOARD3Click);
}

void TFormMapFeaturePLine::LoadFeature(TFormMainMap* MapWindow, const engine::Feature& Feature,
                                       const QString& CoordUnitText, const QString& LengthUnitText,
                                       const QString& AreaUnitText)
{
    TFormMapFeatureParts::LoadFeature(MapWindow, Feature, CoordUnitText, LengthUnitText, AreaUnitText);
    CheckBoxSmooth->setChecked(Feature.Smooth());
}

// The length is printed as the feature returns it, without conversion, so LengthUnitText must name
// the unit the feature measures in. The area unit is ignored.
QStringList TFormMapFeaturePLine::measureLines(const engine::Feature& Feature, const QString& LengthUnitText,
                                               const QString& /*AreaUnitText*/) const
{
    return {QStringLiteral("Периметр: ") + FloatToStrGeneral(Feature.Length()) + QStringLiteral(" (") +
            LengthUnitText + QLatin1Char(')')};
}

void TFormMapFeaturePLine::drawSample(QPainter& Painter, const QRectF& Rect)
{
    engine::DrawLineSample(FStyle, Painter, Rect);
}

bool TFormMapFeaturePLine::pickStyle(engine::Style& Style)
{
    return engine::PickLine(Style, this);
}

void TFormMapFeaturePLine::showMode(bool Edit)
{
    TFormMapFeatureParts::showMode(Edit);
    CheckBoxSmooth->setEnabled(Edit);
}

// The base call may throw on a coordinate after smoothing has been set; ApplyToFeature passes its
// working copy here, so the half-changed feature is not written.
void TFormMapFeaturePLine::applyValues(engine::Feature& Feature, engine::Map& Map)
{
    Feature.SetSmooth(CheckBoxSmooth->isChecked());
    TFormMapFeatureParts::applyValues(Feature, Map);
}
