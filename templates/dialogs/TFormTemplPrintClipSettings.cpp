/*
 * Shows a page as a scaled picture with its numbered tiles and keeps one flag per tile for whether
 * it is chosen. Prepare has to follow the constructor: it plays the page into FSheet, sets the
 * flags and draws the first view. After that a resize rebuilds FView and FScale from FSheet, while
 * clicks and rules change only FChosen and redraw the tiles over a copy of FView. Tiles stay in
 * millimetres in FPage; drawing and hit testing both go through TileRect, so they agree at any
 * window size. The outcome is left in CheckBoxPrint and FChosen.
 */
#include "templates/dialogs/TFormTemplPrintClipSettings.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/templates/TemplateUnits.h"
#include "engine/view/EngineDialog.h"
#include "templates/names/TemplateRects.h"
#include "templates/objects/TPagePicture.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A larger window stretches this image instead of playing the page picture again, which keeps
// resizing cheap.
constexpr int SheetBox = 600;

// Rounds to the nearest pixel: with a scale of 2.5, 101 gives 40 and 102 gives 41. Tiles that
// share an edge get the same coordinate for it, so no gap opens between them.
int roundDiv(int V, double Scale)
{
    return int(std::lround(V / Scale));
}

} // namespace

// The page description is copied, but Picture inside it is only a pointer and has to stay valid
// until Prepare has played it.
TFormTemplPrintClipSettings::TFormTemplPrintClipSettings(const TPrintTilesPage& Page, QWidget* Parent)
    : QDialog(Parent), FPage(Page)
{
    setObjectName(QStringLiteral("FormTemplPrintClipSettings"));
    setWindowTitle(QStringLiteral("Настройка печати листа шаблона по частям"));
    setMinimumSize(450, 400);
    auto* box = new QVBoxLayout(this);
    CheckBoxPrint = new QCheckBox(QStringLiteral("Печатать лист по частям"), this);
    CheckBoxPrint->setObjectName(QStringLiteral("CheckBoxPrint"));
    CheckBoxPrint->setChecked(true);
    box->addWidget(CheckBoxPrint);

    auto* body = new QHBoxLayout;
    GroupBoxPages = new QGroupBox(QStringLiteral("Разбивка по страницам"), this);
    GroupBoxPages->setObjectName(QStringLiteral("GroupBoxPages"));
    auto* pagesBox = new QVBoxLayout(GroupBoxPages);
    ImagePages = new QLabel(GroupBoxPages);
    ImagePages->setObjectName(QStringLiteral("ImagePages"));
    // With the picture in the top left corner, mouse positions in the label are picture positions
    // too, and TileAt needs no offset.
    ImagePages->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The picture follows the label's size, never the other way round.
    ImagePages->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    ImagePages->setMinimumSize(50, 50);
    // Without tracking, move events come only while a button is held, and LabelInfoSel would not
    // follow the pointer.
    ImagePages->setMouseTracking(true);
    ImagePages->installEventFilter(this);
    pagesBox->addWidget(ImagePages);
    body->addWidget(GroupBoxPages, 1);

    auto* side = new QVBoxLayout;
    GroupBoxInfo = new QGroupBox(QStringLiteral("Статистика"), this);
    GroupBoxInfo->setObjectName(QStringLiteral("GroupBoxInfo"));
    auto* infoBox = new QVBoxLayout(GroupBoxInfo);
    LabelInfoAll = new QLabel(GroupBoxInfo);
    LabelInfoAll->setObjectName(QStringLiteral("LabelInfoAll"));
    LabelInfoTo = new QLabel(GroupBoxInfo);
    LabelInfoTo->setObjectName(QStringLiteral("LabelInfoTo"));
    LabelInfoSel = new QLabel(GroupBoxInfo);
    LabelInfoSel->setObjectName(QStringLiteral("LabelInfoSel"));
    for (QLabel* l : {LabelInfoAll, LabelInfoTo, LabelInfoSel})
        infoBox->addWidget(l);
    side->addWidget(GroupBoxInfo);
    GroupBoxRules = new QGroupBox(QStringLiteral("Убрать страницы"), this);
    GroupBoxRules->setObjectName(QStringLiteral("GroupBoxRules"));
    auto* rules = new QGridLayout(GroupBoxRules);
    rules->addWidget(new QLabel(QStringLiteral("Размер менее, мм"), GroupBoxRules), 0, 0);
    ERule1 = new QLineEdit(QStringLiteral("30"), GroupBoxRules);
    ERule1->setObjectName(QStringLiteral("ERule1"));
    rules->addWidget(ERule1, 0, 1);
    BApplyRule1 = new QPushButton(QStringLiteral("Ok"), GroupBoxRules);
    BApplyRule1->setObjectName(QStringLiteral("BApplyRule1"));
    rules->addWidget(BApplyRule1, 0, 2);
    rules->addWidget(new QLabel(QStringLiteral("Убрать все страницы -"), GroupBoxRules), 1, 0, 1, 2);
    BApplyRule2 = new QPushButton(QStringLiteral("Ok"), GroupBoxRules);
    BApplyRule2->setObjectName(QStringLiteral("BApplyRule2"));
    rules->addWidget(BApplyRule2, 1, 2);
    // Push buttons in a dialog are auto-default otherwise, and Enter in ERule1 could then press
    // one of these.
    for (QPushButton* b : {BApplyRule1, BApplyRule2})
        b->setAutoDefault(false);
    side->addWidget(GroupBoxRules);
    side->addStretch(1);
    body->addLayout(side);
    box->addLayout(body, 1);

    auto* buttons = okCancelRow(this, QStringLiteral("Ок"), BSave, BCancel,
                                {.OkName = "BSave", .CancelAutoDefault = false});
    box->addLayout(buttons);
    resize(560, 440);

    connect(CheckBoxPrint, &QCheckBox::clicked, this, [this] { CheckBoxPrintClick(); });
    connect(BApplyRule1, &QPushButton::clicked, this, [this] { BApplyRule1Click(); });
    connect(BApplyRule2, &QPushButton::clicked, this, [this] { BApplyRule2Click(); });
    connect(BSave, &QPushButton::clicked, this, [this] { BSaveClick(); });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Starts the choice afresh: a second call discards the tiles switched off so far. The order
// matters at the end, because DrawTiles needs the FView and FScale that buildView makes.
void TFormTemplPrintClipSettings::Prepare()
{
    const int pageW = FPage.WidthPx, pageH = FPage.HeightPx;
    TRect fit{};
    FitRect(std::max(1, pageW), std::max(1, pageH), SheetBox, SheetBox, fit);
    // A very narrow page could be fitted to a side of zero, and an image with a zero side is null
    // and cannot be painted on.
    FSheet = QImage(std::max(1, fit.Right), std::max(1, fit.Bottom), QImage::Format_RGB32);
    FSheet.fill(Qt::white);
    {
        // The enclosing block ends the painter before FSheet is read for scaling.
        QPainter p(&FSheet);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture plays in its own page pixels and the painter shrinks it: a page 3000 wide in
        // an image 600 wide is drawn at 0.2.
        p.scale(double(FSheet.width()) / std::max(1, pageW), double(FSheet.height()) / std::max(1, pageH));
        if (FPage.Picture)
            FPage.Picture->Play(p);
    }
    // The flags are sized by TileCount while the loops walk FPage.Tiles, which is why those loops
    // check both sizes.
    FChosen = QList<bool>(FPage.TileCount, true);
    LabelInfoAll->setText(QStringLiteral("Всего страниц: %1 на %2").arg(FPage.TileCols).arg(FPage.TileRows));
    LabelInfoSel->clear();
    LabelInfoTo->clear();
    buildView();
    DrawTiles();
    ShowCount();
}

// Resize events can arrive before Prepare, when FSheet is still null; nothing is built then.
void TFormTemplPrintClipSettings::buildView()
{
    if (FSheet.isNull())
        return;
    TRect fit{};
    FitRect(FSheet.width(), FSheet.height(), std::max(2, ImagePages->width()),
            std::max(2, ImagePages->height()), fit);
    // FitRect has already settled the proportions, so the image is scaled to exactly that size.
    // The lower bound of 1 also keeps the division for FScale away from zero.
    FView = FSheet.scaled(std::max(1, fit.Right), std::max(1, fit.Bottom), Qt::IgnoreAspectRatio,
                          Qt::SmoothTransformation);
    {
        QPainter p(&FView);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, FView.width() - 1, FView.height() - 1);
    }
    // The width alone gives the scale and TileRect applies it to both axes. A page 2000 pixels
    // wide in a view of 400 gives 5, so a tile edge at 1000 lands at 200.
    FScale = double(MmToPxX(FPage.WidthMm)) / FView.width();
}

// Goes from millimetres to page pixels and then to picture pixels. value() yields a default
// rectangle for an index out of range instead of asserting.
TRect TFormTemplPrintClipSettings::TileRect(int I) const
{
    const TRect px = MmToPxRect(FPage.Tiles.value(I));
    return TRect{roundDiv(px.Left, FScale), roundDiv(px.Top, FScale), roundDiv(px.Right, FScale),
                 roundDiv(px.Bottom, FScale)};
}

int TFormTemplPrintClipSettings::TileAt(const QPoint& P) const
{
    for (int i = 0; i < FPage.Tiles.size(); ++i) {
        const TRect r = TileRect(i);
        // The right and bottom edges are excluded, so a point on a shared edge belongs to one
        // tile: with tiles 0 to 100 and 100 to 200, x = 100 is in the second.
        if (P.x() >= r.Left && P.x() < r.Right && P.y() >= r.Top && P.y() < r.Bottom)
            return i;
    }
    return -1;
}

void TFormTemplPrintClipSettings::DrawTiles()
{
    // Painting on a copy keeps FView free of marks, so the frame and number of a tile switched off
    // vanish at the next redraw.
    QImage picture = FView.copy();
    if (!picture.isNull()) {
        QPainter p(&picture);
        p.setFont(font());
        for (int i = 0; i < FPage.Tiles.size() && i < FChosen.size(); ++i) {
            if (!FChosen[i])
                continue;
            TRect r = TileRect(i);
            // The inset keeps the frames of neighbours apart: a shared edge at 100 becomes 98 for
            // one and 102 for the other.
            r.Left += 2;
            r.Top += 2;
            r.Right -= 2;
            r.Bottom -= 2;
            // A tiny tile is widened again after the inset so that it stays visible: 10 to 14
            // shrinks to 12 to 12 and becomes 11 to 13.
            if (r.Right - r.Left < 2) {
                --r.Left;
                ++r.Right;
            }
            if (r.Bottom - r.Top < 2) {
                --r.Top;
                ++r.Bottom;
            }
            const QRect q(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
            p.setPen(QPen(Qt::gray, 1));
            p.setBrush(Qt::NoBrush);
            // A one-pixel outline covers one pixel more than the rectangle's width and height,
            // hence the adjustment.
            p.drawRect(q.adjusted(0, 0, -1, -1));
            p.setPen(Qt::red);
            // TextDontClip keeps the number readable when the tile is smaller than the text.
            p.drawText(q, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, QString::number(i + 1));
        }
    }
    ImagePages->setPixmap(QPixmap::fromImage(picture));
}

void TFormTemplPrintClipSettings::ShowCount()
{
    LabelInfoTo->setText(QStringLiteral("Выбранно страниц: %1").arg(FChosen.count(true)));
}

void TFormTemplPrintClipSettings::ImagePagesClick(const QPoint& P)
{
    const int i = TileAt(P);
    if (i >= 0 && i < FChosen.size())
        FChosen[i] = !FChosen[i];
    DrawTiles();
    ShowCount();
}

// The size shown is taken from the millimetre tiles, so it does not depend on the view's scale or
// rounding.
void TFormTemplPrintClipSettings::ImagePagesMove(const QPoint& P)
{
    const int i = TileAt(P);
    if (i < 0) {
        LabelInfoSel->clear();
        return;
    }
    const TRect t = FPage.Tiles[i];
    LabelInfoSel->setText(
        QStringLiteral("Стр. %1; %2 на %3 мм").arg(i + 1).arg(t.Right - t.Left).arg(t.Bottom - t.Top));
}

// An empty field becomes "0" and so ends in the warning about positive values. The rule only
// switches tiles off: running it again with a smaller limit brings none back.
void TFormTemplPrintClipSettings::BApplyRule1Click()
{
    if (ERule1->text().isEmpty())
        ERule1->setText(QStringLiteral("0"));
    bool ok = false;
    const int limit = ERule1->text().trimmed().toInt(&ok);
    if (!ok) {
        ShowError(QString(), QStringLiteral("\"%1\" не является целым числом.").arg(ERule1->text()));
        return;
    }
    if (limit <= 0) {
        ShowWarning(QStringLiteral("Значение должно быть больше нуля."));
        return;
    }
    for (int i = 0; i < FPage.Tiles.size() && i < FChosen.size(); ++i) {
        const TRect t = FPage.Tiles[i];
        // One short side is enough, and the limit itself passes: with 30, a tile of 29 by 200 is
        // dropped and one of 30 by 200 stays.
        if (t.Right - t.Left < limit || t.Bottom - t.Top < limit)
            FChosen[i] = false;
    }
    DrawTiles();
    ShowCount();
}

// Useful for printing a few tiles: clear them all, then click the wanted ones, since BSaveClick
// refuses an empty choice.
void TFormTemplPrintClipSettings::BApplyRule2Click()
{
    for (bool& c : FChosen)
        c = false;
    DrawTiles();
    ShowCount();
}

// Only hides or shows the groups; FChosen is untouched, so switching the box off and on again
// loses no choices.
void TFormTemplPrintClipSettings::CheckBoxPrintClick()
{
    const bool on = CheckBoxPrint->isChecked();
    for (QGroupBox* g : {GroupBoxPages, GroupBoxInfo, GroupBoxRules})
        g->setVisible(on);
}

void TFormTemplPrintClipSettings::BSaveClick()
{
    if (!FChosen.contains(true)) {
        ShowWarning(QStringLiteral("Не выделена ни одна страница."));
        return;
    }
    accept();
}

void TFormTemplPrintClipSettings::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // The box reports clicks only, so a state set from code before showing has to be applied to
    // the groups here.
    CheckBoxPrintClick();
    BSave->setFocus();
}

void TFormTemplPrintClipSettings::leaveEvent(QEvent* Event)
{
    LabelInfoSel->clear();
    QDialog::leaveEvent(Event);
}

// Button releases are consumed here; moves and resizes go on to the label. At a resize event the
// label already has its new size, so buildView can read it directly.
bool TFormTemplPrintClipSettings::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ImagePages) {
        switch (Event->type()) {
        case QEvent::MouseButtonRelease:
            ImagePagesClick(static_cast<QMouseEvent*>(Event)->position().toPoint());
            return true;
        case QEvent::MouseMove:
            ImagePagesMove(static_cast<QMouseEvent*>(Event)->position().toPoint());
            break;
        case QEvent::Resize:
            buildView();
            DrawTiles();
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
