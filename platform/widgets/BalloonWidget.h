// A small frameless balloon with an icon, a bold title and one text, drawn with an arrow that
// points at a screen position; it hides itself after its duration.
#pragma once

#include <QTimer>
#include <QWidget>

#include "platform/MessageService.h"

class QLabel;

namespace platform {

class BalloonWidget : public QWidget {
    Q_OBJECT
public:
    explicit BalloonWidget(QWidget* parent = nullptr);

    // Fills, places and shows the balloon; restarts the hide timer.
    void Popup(const BalloonRequest& Request);

    QString Title() const;
    QString Text() const;
    BalloonArrow Arrow() const { return Arrow_; }
    QPoint Anchor() const { return Anchor_; }
    int DurationMs() const { return DurationMs_; }

    static constexpr int ArrowHeight = 10;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* Icon_ = nullptr;
    QLabel* Title_ = nullptr;
    QLabel* Text_ = nullptr;
    QTimer HideTimer_;
    BalloonArrow Arrow_ = BalloonArrow::TopRight;
    QPoint Anchor_;
    int DurationMs_ = 0;
};

} // namespace platform
