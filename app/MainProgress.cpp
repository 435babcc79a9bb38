#include "app/MainProgress.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

MainProgress::MainProgress(QWidget* MainWindow) : MainWindow_(MainWindow)
{
    // No parent: disabling the main window must not disable the window that offers "Стоп".
    Window_ = new QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                       Qt::WindowTitleHint);
    Window_->setObjectName(QStringLiteral("FormProgress"));
    Window_->setWindowTitle(QStringLiteral("Выполнение операции..."));
    auto* layout = new QVBoxLayout(Window_);
    PanelInfo_ = new QLabel(Window_);
    PanelInfo_->setObjectName(QStringLiteral("PanelInfo"));
    Gauge_ = new QProgressBar(Window_);
    Gauge_->setObjectName(QStringLiteral("Gauge"));
    Gauge_->setTextVisible(false);
    Counter_ = new QLabel(Window_);
    Counter_->setObjectName(QStringLiteral("LabelCounter"));
    Counter_->setAlignment(Qt::AlignCenter);
    BCancel_ = new QPushButton(QStringLiteral("Стоп"), Window_);
    BCancel_->setObjectName(QStringLiteral("BCancel"));
    layout->addWidget(PanelInfo_);
    layout->addWidget(Gauge_);
    layout->addWidget(Counter_);
    layout->addWidget(BCancel_, 0, Qt::AlignHCenter);
    Window_->resize(360, 140);
    QObject::connect(BCancel_, &QPushButton::clicked, Window_, [this] { PressStop(); });
}

MainProgress::~MainProgress()
{
    End();
    delete Window_;
}

void MainProgress::Begin(int Max, bool SkipSmall, const QString& Caption)
{
    if (SkipSmall && Max < 100)
        return;
    Stop_ = false;
    Max_ = std::max(0, Max);
    PanelInfo_->setText(Caption);
    BCancel_->setEnabled(true);
    Gauge_->setRange(0, std::max(1, Max_));
    Gauge_->setValue(0);
    Counter_->setText(QStringLiteral("0 из %1").arg(Max_));
    if (MainWindow_) {
        MainWindow_->setEnabled(false);
        const QPoint centre = MainWindow_->geometry().center();
        Window_->move(centre - QPoint(Window_->width() / 2, Window_->height() / 2));
    }
    Window_->show();
}

bool MainProgress::Step()
{
    if (!Window_->isVisible())
        return true;
    int next = Gauge_->value() + 1;
    if (next > Max_)
        next = 0;
    Gauge_->setValue(next);
    Counter_->setText(QStringLiteral("%1 из %2").arg(next).arg(Max_));
    QCoreApplication::processEvents();
    return !Stop_;
}

void MainProgress::End()
{
    if (!Window_ || !Window_->isVisible())
        return;
    Window_->hide();
    if (MainWindow_)
        MainWindow_->setEnabled(true);
}

bool MainProgress::IsVisible() const
{
    return Window_->isVisible();
}

int MainProgress::Position() const
{
    return Gauge_->value();
}

QString MainProgress::CounterText() const
{
    return Counter_->text();
}

QString MainProgress::InfoText() const
{
    return PanelInfo_->text();
}
