/*
 * Shows and edits a text object: its anchor point, angle, caption and style. Loading splits the
 * style in two, the angle going to EditRotation and the rest to FStyle, which feeds the sample.
 * Applying puts the angle back into the feature's own style and then writes the caption and the
 * point. The memo's key presses pass through an event filter so that Escape works there too.
 */
#include "app/objects/TFormMapFeatureText.h"
#include "core/geometry/CoordRounding.h"
#include "engine/view/StyleDialogs.h"
#include "engine/view/StyleSamples.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The height of the text dialog when it was last closed in this run.
int TextHeight = 320;
} // namespace

TFormMapFeatureText::TFormMapFeatureText(QWidget* Parent)
    : TFormMapFeature(Parent, QStringLiteral("Объект- Текст"), QStringLiteral("BPickStyleText"), &TextHeight)
{
    setObjectName(QStringLiteral("TFormMapFeatureText"));
    addPointEdits(Body);
    auto* rotation = new QHBoxLayout;
    rotation->addWidget(new QLabel(QStringLiteral("Угол поворота:"), this));
    EditRotation = new QSpinBox(this);
    EditRotation->setObjectName(QStringLiteral("EditRotation"));
    // The box clamps what it is given, so a loaded angle outside this range would show as the
    // nearest limit.
    EditRotation->setRange(-360, 360);
    rotation->addWidget(EditRotation, 1);
    Body->addLayout(rotation);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Body->addWidget(Memo1, 1);
    Memo1->installEventFilter(this);
}

void TFormMapFeatureText::LoadFeature(TFormMainMap* MapWindow, const engine::Feature& Feature,
                                      const QString& CoordUnitText, const QString& /*LengthUnitText*/,
                                      const QString& /*AreaUnitText*/)
{
    FLoading = true;
    loadPoint(Feature.Point(), CoordUnitText);
    const engine::Style style = Feature.Style();
    EditRotation->setValue(style.TextRotation());
    // The sample shows the style upright; the angle is the box's.
    FStyle = style;
    FStyle.SetTextRotation(0);
    Memo1->setPlainText(Feature.Caption());
    loadLayer(MapWindow, Feature);
    FLoading = false;
}

void TFormMapFeatureText::drawSample(QPainter& Painter, const QRectF& Rect)
{
    engine::DrawTextSample(FStyle, Painter, Rect, QStringLiteral("Aa"));
}

bool TFormMapFeatureText::pickStyle(engine::Style& Style)
{
    return engine::PickText(Style, this);
}

void TFormMapFeatureText::showMode(bool Edit)
{
    showPointEdits(Edit);
    EditRotation->setReadOnly(!Edit);
    Memo1->setReadOnly(!Edit);
    for (QWidget* w : {static_cast<QWidget*>(EditRotation), static_cast<QWidget*>(Memo1)}) {
        QPalette palette = w->palette();
        // The colour comes from the dialog's palette, not the widget's own, whose Base was
        // overwritten by an earlier call; otherwise switching back to editing could not restore
        // it.
        palette.setColor(QPalette::Base, this->palette().color(Edit ? QPalette::Base : QPalette::Button));
        w->setPalette(palette);
    }
}

void TFormMapFeatureText::applyValues(engine::Feature& Feature, engine::Map& Map)
{
    // Starts from the feature's style rather than FStyle, because FStyle had its angle set to 0 on
    // loading.
    engine::Style style = Feature.Style();
    style.SetTextRotation(EditRotation->value());
    Feature.SetStyle(style);
    QString caption = Memo1->toPlainText();
    caption.remove(QLatin1Char('\r'));
    // Drops one final line break only: "A\n" becomes "A", while "A\n\n" keeps one break.
    if (caption.endsWith(QLatin1Char('\n')))
        caption.chop(1);
    Feature.SetCaption(caption);
    const engine::Point p = editedPoint();
    UseLocalCoordSys(Map, p);
    Feature.SetPoint(p);
}

bool TFormMapFeatureText::eventFilter(QObject* Watched, QEvent* Event)
{
    // The key goes to the memo while it has the focus, so it is caught here. Returning true ends
    // its handling, so that one press cancels once.
    if (Watched == Memo1 && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
        BCancelClick();
        return true;
    }
    return TFormMapFeature::eventFilter(Watched, Event);
}
