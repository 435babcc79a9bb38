/*
 * Draws a frameless white window of fixed size with a coloured border, a title block and a status
 * line, centred on the primary screen. The title is composed once from GlobalVar in the
 * constructor, so GlobalVar must be filled before the window is created. SetStatus then changes
 * the status line and paints it without waiting for an event loop.
 */
#include "app/dialogs/TFormSplash.h"

#include "core/base/GlobalVar.h"

#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

TFormSplash::TFormSplash(QWidget* Parent) : QWidget(Parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormSplash"));
    setFixedSize(513, 205);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    // The thin frame: three 2-pixel panels in the colour 14408138 (blue-grey).
    const QColor frame(0xCA, 0xD9, 0xDB);
    // The far edges start at 205 - 2 = 203 and 513 - 2 = 511, so these rectangles must change
    // together with the fixed size.
    const QRect edges[] = {QRect(0, 0, 513, 2), QRect(0, 203, 513, 2), QRect(0, 0, 2, 205),
                           QRect(511, 0, 2, 205)};
    for (const QRect& r : edges) {
        auto* panel = new QWidget(this);
        panel->setGeometry(r);
        // A child widget does not paint its palette's window colour by itself; without this the
        // frame would stay invisible.
        panel->setAutoFillBackground(true);
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, frame);
        panel->setPalette(p);
    }

    ProgramName_ = new QLabel(this);
    ProgramName_->setObjectName(QStringLiteral("ProgramName"));
    QFont nameFont = font();
    nameFont.setPixelSize(20);
    nameFont.setBold(true);
    ProgramName_->setFont(nameFont);
    ProgramName_->setAlignment(Qt::AlignCenter);
    ProgramName_->setGeometry(0, 40, 513, 100);
    ProgramName_->setStyleSheet(QStringLiteral("color: #1b3a6b;"));
    auto* raised = new QGraphicsDropShadowEffect(ProgramName_);
    raised->setColor(QColor(0, 0, 255));
    // With no blur and an offset of one pixel the shadow is a sharp blue copy of the text, which
    // gives the raised look.
    raised->setBlurRadius(0);
    raised->setOffset(1, 1);
    ProgramName_->setGraphicsEffect(raised);
    ProgramName_->setText(GlobalVar.Title + QLatin1Char('\n') + QStringLiteral(" v") + GlobalVar.Version);

    Status_ = new QLabel(this);
    Status_->setObjectName(QStringLiteral("Status"));
    QFont statusFont = font();
    statusFont.setPixelSize(11);
    statusFont.setBold(true);
    Status_->setFont(statusFont);
    Status_->setGeometry(10, 180, 493, 18);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TFormSplash::SetStatus(const QString& Text)
{
    Status_->setText(Text);
    repaint();
    // Pending window events are handled here, while clicks and keys stay queued so that they
    // cannot start anything in the middle of startup.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString TFormSplash::StatusText() const
{
    return Status_->text();
}

QString TFormSplash::ProgramNameText() const
{
    return ProgramName_->text();
}
