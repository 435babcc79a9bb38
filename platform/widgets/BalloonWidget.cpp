/*
 * Shows a hint balloon as a translucent top-level window whose rounded body and arrow are painted
 * as one outline. The constructor builds the labels once; each Popup refills them, reserves room
 * for the arrow, places the window so that the arrow's tip meets the anchor, and starts the hide
 * timer. Popup and paintEvent share the arrow's side, height and inset, so placement and drawing
 * must change together.
 */
#include "platform/widgets/BalloonWidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

namespace platform {

namespace {
// Horizontal distance of the arrow's tip from the balloon's right edge.
constexpr int ArrowInset = 18;
// Half of the arrow's base. With the tip 18 pixels from the right edge the base ends 10 pixels
// from it, clear of the 6-pixel rounded corner.
constexpr int ArrowHalfWidth = 8;
} // namespace

BalloonWidget::BalloonWidget(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("BalloonHint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without this the areas beside the arrow and outside the rounded corners would show as a
    // filled rectangle.
    setAttribute(Qt::WA_TranslucentBackground);

    Icon_ = new QLabel(this);
    Title_ = new QLabel(this);
    Title_->setObjectName(QStringLiteral("BalloonTitle"));
    QFont bold = Title_->font();
    bold.setBold(true);
    Title_->setFont(bold);
    Text_ = new QLabel(this);
    Text_->setObjectName(QStringLiteral("BalloonText"));
    // Text that looks like markup is shown literally.
    Text_->setTextFormat(Qt::PlainText);
    Text_->setWordWrap(true);
    Text_->setMaximumWidth(360);

    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(Icon_);
    head->addWidget(Title_, 1);
    auto* box = new QVBoxLayout(this);
    box->setSpacing(4);
    box->addLayout(head);
    box->addWidget(Text_);

    HideTimer_.setSingleShot(true);
    connect(&HideTimer_, &QTimer::timeout, this, &QWidget::hide);
}

QString BalloonWidget::Title() const
{
    return Title_->text();
}

QString BalloonWidget::Text() const
{
    return Text_->text();
}

void BalloonWidget::Popup(const BalloonRequest& Request)
{
    // Hidden first, so that a balloon still on screen is not seen changing its text, size and
    // place.
    hide();
    Arrow_ = Request.Arrow;
    Anchor_ = Request.Anchor;
    Title_->setText(Request.Title);
    Text_->setText(Request.Text);
    const auto icon = Request.Icon == BalloonIcon::Warning ? QStyle::SP_MessageBoxWarning
                                                           : QStyle::SP_MessageBoxInformation;
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize);
    Icon_->setPixmap(style()->standardIcon(icon).pixmap(side, side));

    // The arrow takes room above or below the body.
    if (Arrow_ == BalloonArrow::TopRight)
        layout()->setContentsMargins(10, 8 + ArrowHeight, 10, 8);
    else
        layout()->setContentsMargins(10, 8, 10, 8 + ArrowHeight);
    // Must follow the texts, icon and margins, because the placement below uses the resulting
    // size.
    adjustSize();

    const QSize sz = size();
    // For a width of 200 and an anchor at x 500, left is 500 - 182 = 318, which puts the tip, 182
    // pixels into the window, at 500.
    const int left = Anchor_.x() - (sz.width() - ArrowInset);
    const int top = Arrow_ == BalloonArrow::TopRight ? Anchor_.y() : Anchor_.y() - sz.height();
    move(left, top);

    // A duration of zero or less counts as one second.
    DurationMs_ = qMax(1, Request.DurationSeconds) * 1000;
    show();
    raise();
    HideTimer_.start(DurationMs_);
}

void BalloonWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel outline inside the widget.
    const QRectF all = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QRectF body = all;
    // The half pixel taken off above is added back: for a width of 200 this is 199.5 - 18 + 0.5 =
    // 182, the offset Popup places at the anchor.
    const qreal tipX = all.right() - ArrowInset + 0.5;
    QPainterPath path;
    if (Arrow_ == BalloonArrow::TopRight) {
        body.setTop(all.top() + ArrowHeight);
        path.addRoundedRect(body, 6, 6);
        QPainterPath arrow;
        // The base reaches one pixel into the body, so that united() merges the two shapes without
        // a line between them.
        arrow.moveTo(tipX - ArrowHalfWidth, body.top() + 1);
        arrow.lineTo(tipX, all.top());
        arrow.lineTo(tipX + ArrowHalfWidth, body.top() + 1);
        arrow.closeSubpath();
        path = path.united(arrow);
    } else {
        body.setBottom(all.bottom() - ArrowHeight);
        path.addRoundedRect(body, 6, 6);
        QPainterPath arrow;
        arrow.moveTo(tipX - ArrowHalfWidth, body.bottom() - 1);
        arrow.lineTo(tipX, all.bottom());
        arrow.lineTo(tipX + ArrowHalfWidth, body.bottom() - 1);
        arrow.closeSubpath();
        path = path.united(arrow);
    }
    p.setPen(palette().color(QPalette::ToolTipText));
    p.setBrush(palette().color(QPalette::ToolTipBase));
    p.drawPath(path);
}

void BalloonWidget::mousePressEvent(QMouseEvent*)
{
    HideTimer_.stop();
    hide();
}

} // namespace platform
