/*
 * Shows a frameless box that paints its own landscape picture, with labels laid over it. The
 * constructor draws the picture once, builds the labels and the copy menu, and lets readContacts
 * fill them from the settings file. ShowAboutBox creates the box, sets the program line and runs
 * it modally. With no title bar to close it, the box ends through a click on LabelClose, caught by
 * the event filter, or through reject.
 */
#include "app/dialogs/TFormAbout.h"

#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "engine/view/EngineDialog.h"

#include <QAction>
#include <QBoxLayout>
#include <QClipboard>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// These sizes serve both the pixmap and the fixed window, so paintEvent fills the window without
// distorting the picture. The coordinates of the survey line are written for this size as well.
constexpr int kWidth = 480;
constexpr int kHeight = 300;

// Our picture: a field of land parcels under a pale sky, with a survey line and its stations.
QPixmap aboutPicture()
{
    QPixmap pixmap(kWidth, kHeight);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    sky.setColorAt(1, QColor(0xE4, 0xEE, 0xF6));
    p.fillRect(pixmap.rect(), sky);

    const QColor fills[] = {QColor(0xDD, 0xEB, 0xC9), QColor(0xF2, 0xE6, 0xC4), QColor(0xD3, 0xE4, 0xD8),
                            QColor(0xEC, 0xDD, 0xCB)};
    p.setPen(QPen(QColor(0x8A, 0x9A, 0x7A), 1.2));
    const int top = kHeight / 2 + 10;
    int i = 0;
    // Six columns start at x = -40, 50, 140, 230, 320 and 410; the first begins outside the
    // picture so that its edge is cut off. The three rows start at y = 160, 205 and 250, each
    // shifted 18 to the right of the one above, which gives the field its slant.
    for (int x = -40; x < kWidth; x += 90) {
        for (int row = 0; row < 3; ++row) {
            const int y0 = top + row * 45;
            QPolygonF parcel;
            parcel << QPointF(x + row * 18, y0) << QPointF(x + 90 + row * 18, y0 + 6)
                   << QPointF(x + 84 + (row + 1) * 18, y0 + 51) << QPointF(x - 4 + (row + 1) * 18, y0 + 45);
            // The index runs down the columns, three parcels in each, while there are four
            // colours. Parcels next to each other in a row are therefore three steps apart and
            // differ in colour, as do those above one another.
            p.setBrush(fills[i++ % 4]);
            p.drawPolygon(parcel);
        }
    }
    QPainterPath line;
    line.moveTo(30, kHeight - 30);
    line.lineTo(190, top + 20);
    line.lineTo(330, top + 60);
    line.lineTo(450, top - 5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xB0, 0x30, 0x30), 2, Qt::DashLine));
    p.drawPath(line);
    p.setPen(QPen(QColor(0xB0, 0x30, 0x30), 2));
    p.setBrush(Qt::white);
    // The stations repeat the corner points of the line, so both lists must change together. They
    // are drawn after it with a white fill, which hides the dashes inside the circles.
    for (const QPointF& station :
         {QPointF(30, kHeight - 30), QPointF(190, top + 20), QPointF(330, top + 60), QPointF(450, top - 5)})
        p.drawEllipse(station, 4, 4);
    return pixmap;
}

} // namespace

TFormAbout::TFormAbout(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(kWidth, kHeight);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    Picture_ = aboutPicture();

    LabelProgInfo = new QLabel(this);
    LabelProgInfo->setObjectName(QStringLiteral("LabelProgInfo"));
    QFont big(QStringLiteral("Tahoma"));
    big.setPointSize(20);
    big.setBold(true);
    LabelProgInfo->setFont(big);
    LabelProgInfo->setStyleSheet(QStringLiteral("color: #1F3F6F"));
    // The raised look: a light shadow just below and to the right of the letters.
    auto* shadow = new QGraphicsDropShadowEffect(LabelProgInfo);
    shadow->setOffset(2, 2);
    shadow->setBlurRadius(2);
    shadow->setColor(QColor(0x90, 0x90, 0x90));
    LabelProgInfo->setGraphicsEffect(shadow);

    LabelContacts = new QLabel(this);
    LabelContacts->setObjectName(QStringLiteral("LabelContacts"));
    LabelContacts->setContextMenuPolicy(Qt::CustomContextMenu);
    LabelClose = new QLabel(QStringLiteral("Закрыть"), this);
    LabelClose->setObjectName(QStringLiteral("LabelClose"));
    LabelClose->setCursor(Qt::PointingHandCursor);
    LabelClose->setStyleSheet(QStringLiteral("color: #1F3F6F; text-decoration: underline"));
    // QLabel has no clicked signal, so the label acts as a button through this event filter.
    LabelClose->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MenuCopyEmail = PopupMenu1->addAction(QStringLiteral("Копировать адрес электронной почты"));
    MenuCopyEmail->setObjectName(QStringLiteral("MenuCopyEmail"));
    MenuCopyPhone1 = PopupMenu1->addAction(QStringLiteral("Копировать первый телефон"));
    MenuCopyPhone1->setObjectName(QStringLiteral("MenuCopyPhone1"));
    MenuCopyPhone2 = PopupMenu1->addAction(QStringLiteral("Копировать второй телефон"));
    MenuCopyPhone2->setObjectName(QStringLiteral("MenuCopyPhone2"));
    // The three handlers capture this and read the strings when triggered, so they copy what
    // readContacts stores later, not the values at connection time.
    connect(MenuCopyEmail, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(Email); });
    connect(MenuCopyPhone1, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(Phone1); });
    connect(MenuCopyPhone2, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(Phone2); });
    // The signal gives the position in the label's coordinates, while popup expects global ones.
    connect(LabelContacts, &QLabel::customContextMenuRequested, this,
            [this](const QPoint& At) { PopupMenu1->popup(LabelContacts->mapToGlobal(At)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 24, 16, 10);
    layout->addWidget(LabelProgInfo, 0, Qt::AlignHCenter);
    // The stretch takes up the spare height, keeping the program line at the top and the other two
    // labels at the bottom.
    layout->addStretch(1);
    layout->addWidget(LabelContacts, 0, Qt::AlignLeft);
    layout->addWidget(LabelClose, 0, Qt::AlignRight);
    // Must come last, because it sets the text and visibility of labels and menu items created
    // above.
    readContacts();
}

// Trimming makes a value of mere spaces count as missing. The pieces are collected in lists and
// then joined, so no separator is left over: with only Phone2 set, the line is "тел.: " and that
// number, without a comma.
void TFormAbout::readContacts()
{
    const QString file = GlobalVar.Settings.AppDir + QStringLiteral("/settings.dat");
    const QString section = QStringLiteral("ABOUT");
    Email = IniReadString(file, section, QStringLiteral("Email"), QString()).trimmed();
    Phone1 = IniReadString(file, section, QStringLiteral("Phone1"), QString()).trimmed();
    Phone2 = IniReadString(file, section, QStringLiteral("Phone2"), QString()).trimmed();
    QStringList parts;
    if (!Email.isEmpty())
        parts << QStringLiteral("e-mail: ") + Email;
    QStringList phones;
    for (const QString& phone : {Phone1, Phone2})
        if (!phone.isEmpty())
            phones << phone;
    if (!phones.isEmpty())
        parts << QStringLiteral("тел.: ") + phones.join(QStringLiteral(", "));
    LabelContacts->setText(parts.join(QStringLiteral("   ")));
    LabelContacts->setVisible(!parts.isEmpty());
    // Items without a value have nothing to copy.
    MenuCopyEmail->setVisible(!Email.isEmpty());
    MenuCopyPhone1->setVisible(!Phone1.isEmpty());
    MenuCopyPhone2->setVisible(!Phone2.isEmpty());
    LabelContacts->setContextMenuPolicy(parts.isEmpty() ? Qt::NoContextMenu : Qt::CustomContextMenu);
}

bool TFormAbout::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == LabelClose && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        done(mrOk);
        // The release has been used up; returning true keeps it from the label.
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TFormAbout::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(rect(), Picture_);
}

// QDialog's own reject would finish with Rejected instead of mrOk.
void TFormAbout::reject()
{
    // Esc closes the box as "Закрыть" does.
    done(mrOk);
}

bool ShowAboutBox(const QString& Text, QWidget* Parent)
{
    // The form lives on the stack, so the modal run has to end before this function returns. Both
    // ways of closing handled in the class give mrOk, and so the answer true.
    TFormAbout form(Parent);
    form.LabelProgInfo->setText(Text);
    return engine::RunDialog(form) != mrCancel;
}
