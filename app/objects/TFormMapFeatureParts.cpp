/*
 * Shows the vertices of a feature made of several parts as one flat table, with a read-only
 * statistics text above it, and writes the table back. LoadFeature appends one row per vertex,
 * part after part, and applyValues walks the parts in the same order, so the row position alone
 * ties a cell to its vertex. Nothing here adds or removes rows after loading. In between, the
 * cells are the working data: validation and the clipboard texts read them, not the feature.
 */
#include "app/objects/TFormMapFeatureParts.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/base/Messages.h"
#include "core/settings/StyleText.h"
#include "core/gui/EditFilters.h"
#include "engine/Parts.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString DirectionText(TTurnSide Side)
{
    switch (static_cast<int>(Side)) {
    case 3:
        return QStringLiteral("По часовой");
    case 4:
        return QStringLiteral("Против часовой");
    default:
        return QStringLiteral("Неизвестно");
    }
}

} // namespace

TFormMapFeatureParts::TFormMapFeatureParts(QWidget* Parent, const QString& Caption,
                                           const QString& StyleButtonName, int* Height)
    : TFormMapFeature(Parent, Caption, StyleButtonName, Height)
{
    GroupBoxStat = new QGroupBox(this);
    GroupBoxStat->setObjectName(QStringLiteral("GroupBoxStat"));
    auto* statBox = new QVBoxLayout(GroupBoxStat);
    MemoStat = new QPlainTextEdit(GroupBoxStat);
    MemoStat->setObjectName(QStringLiteral("MemoStat"));
    MemoStat->setReadOnly(true);
    MemoStat->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoStat->setFont(QFont(QStringLiteral("Courier New"), 8));
    MemoStat->setFixedHeight(140);
    statBox->addWidget(MemoStat);
    GroupBoxStat->setFixedWidth(340);
    Body->addWidget(GroupBoxStat);

    GroupBoxXY = new QGroupBox(this);
    GroupBoxXY->setObjectName(QStringLiteral("GroupBoxXY"));
    auto* xyBox = new QVBoxLayout(GroupBoxXY);
    ListXY = new QTableWidget(0, 3, GroupBoxXY);
    ListXY->setObjectName(QStringLiteral("ListXY"));
    ListXY->setHorizontalHeaderLabels({QString(), QStringLiteral("X:"), QStringLiteral("Y:")});
    ListXY->verticalHeader()->setVisible(false);
    ListXY->verticalHeader()->setDefaultSectionSize(17);
    ListXY->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListXY->setTabKeyNavigation(true);
    ListXY->setColumnWidth(0, 50);
    // With the box fixed at 340 above, this gives (340 - 20) / 2 - 25 - 5 = 130. The three columns
    // take 50 + 130 + 130 = 310, leaving 30 for the scroll bar and margins. The fixed width must
    // therefore be set before this line.
    const int half = (GroupBoxStat->width() - 20) / 2 - 50 / 2 - 5;
    ListXY->setColumnWidth(1, half);
    ListXY->setColumnWidth(2, half);
    xyBox->addWidget(ListXY, 1);
    BMenuXY = new QPushButton(QStringLiteral("..."), GroupBoxXY);
    BMenuXY->setObjectName(QStringLiteral("BMenuXY"));
    BMenuXY->setFixedSize(24, 20);
    xyBox->addWidget(BMenuXY, 0, Qt::AlignLeft);
    Body->addWidget(GroupBoxXY, 1);

    PopupMenuXY = new QMenu(this);
    PopupMenuXY->setObjectName(QStringLiteral("PopupMenuXY"));
    connect(BMenuXY, &QPushButton::clicked, this, &TFormMapFeatureParts::BMenuXYClick);

    // eventFilter handles Escape for these two widgets.
    ListXY->installEventFilter(this);
    MemoStat->installEventFilter(this);
    // The width becomes 340 + 30 = 370, while height() keeps the remembered height that the base
    // constructor has just restored.
    resize(GroupBoxStat->width() + 30, height());
}

// Handler is a member of this class, so a derived dialog can offer the shared copy handlers in its
// own order. The menu owns the returned action.
QAction* TFormMapFeatureParts::addCopyItem(const QString& Caption, const char* Name,
                                           void (TFormMapFeatureParts::*Handler)())
{
    QAction* item = PopupMenuXY->addAction(Caption);
    item->setObjectName(QString::fromLatin1(Name));
    connect(item, &QAction::triggered, this, Handler);
    return item;
}

void TFormMapFeatureParts::LoadFeature(TFormMainMap* MapWindow, const engine::Feature& Feature,
                                       const QString& CoordUnitText, const QString& LengthUnitText,
                                       const QString& AreaUnitText)
{
    FLoading = true;
    int vertices = 0;
    const engine::Parts& parts = Feature.Parts();
    const int partCount = parts.Count();
    // Dropping the old rows first lets the same dialog be loaded again.
    ListXY->setRowCount(0);
    for (int i = 1; i <= partCount; ++i) {
        const engine::Points& part = parts.Item(i);
        for (int j = 1; j <= part.Count(); ++j) {
            const engine::Point p = part.Item(j);
            const int row = ListXY->rowCount();
            ListXY->insertRow(row);
            // Vertex 3 of part 2 is labelled "2-3"; when there is a single part the label is just
            // "3".
            const QString label = partCount >= 2 ? QStringLiteral("%1-%2").arg(i).arg(j) : QString::number(j);
            auto* labelItem = new QTableWidgetItem(label);
            // Leaving out the editable and selectable flags keeps the label fixed even in edit
            // mode, where the edit triggers apply to the whole table.
            labelItem->setFlags(Qt::ItemIsEnabled);
            ListXY->setItem(row, 0, labelItem);
            ListXY->setItem(row, 1, new QTableWidgetItem(CoordText(p.X)));
            ListXY->setItem(row, 2, new QTableWidgetItem(CoordText(p.Y)));
            ++vertices;
        }
    }
    FStyle = Feature.Style();

    const engine::Rectangle box = Feature.Bounds();
    const engine::Point centre = Feature.Center();
    const QString unit = QStringLiteral(" (") + CoordUnitText + QLatin1Char(')');
    // The statistics describe the feature as it was loaded; editing a cell does not recalculate
    // them.
    QStringList lines{QStringLiteral("Границы объекта:"),
                      QStringLiteral("  Минимум:  ") + CoordText(box.XMin) + QStringLiteral(", ") +
                          CoordText(box.YMin) + unit,
                      QStringLiteral("  Максимум: ") + CoordText(box.XMax) + QStringLiteral(", ") +
                          CoordText(box.YMax) + unit,
                      QStringLiteral("Центр: ") + CoordText(centre.X) + QStringLiteral(", ") +
                          CoordText(centre.Y) + unit};
    lines << measureLines(Feature, LengthUnitText, AreaUnitText);
    lines << QStringLiteral("Кол-во узлов: ") + QString::number(vertices)
          << QStringLiteral("Кол-во полигонов: ") + QString::number(partCount)
          << QStringLiteral("Направление обхода: ") + DirectionText(PartOrientation(Feature, 1));
    MemoStat->setPlainText(lines.join(QLatin1Char('\n')));

    loadLayer(MapWindow, Feature);
    FLoading = false;
}

// Stops at the first bad cell, row by row and X before Y, and makes it current so the user lands
// on it. A cell without an item counts as bad. The parsed value is thrown away: applyValues
// converts the text again through CoordFromText, which uses the same ReadTypedNumber, so text
// accepted here converts there too.
bool TFormMapFeatureParts::ValidateCoordinates()
{
    for (int row = 0; row < ListXY->rowCount(); ++row)
        for (int column = 1; column <= 2; ++column) {
            const QTableWidgetItem* item = ListXY->item(row, column);
            double value = 0;
            if (item && ReadTypedNumber(item->text(), value))
                continue;
            ListXY->setCurrentCell(row, column);
            ListXY->setFocus();
            ShowBalloonHint(QStringLiteral("Предупреждение"),
                            QStringLiteral("Значение должно быть вещественным числом."), 2, ListXY);
            return false;
        }
    return true;
}

QString TFormMapFeatureParts::CoordinatesText(TCopyLayout Layout) const
{
    QStringList lines;
    for (int row = 0; row < ListXY->rowCount(); ++row) {
        const QString n = QString::number(row + 1);
        const QString x = ListXY->item(row, 1) ? ListXY->item(row, 1)->text() : QString();
        const QString y = ListXY->item(row, 2) ? ListXY->item(row, 2)->text() : QString();
        switch (Layout) {
        case TCopyLayout::NumberXY:
            lines << n + QLatin1Char(',') + x + QLatin1Char(',') + y;
            break;
        case TCopyLayout::XY:
            lines << x + QStringLiteral("; ") + y;
            break;
        case TCopyLayout::YX:
            lines << y + QStringLiteral("; ") + x;
            break;
        case TCopyLayout::ZNumberYX:
            lines << QLatin1Char('z') + n + QLatin1Char(' ') + y + QLatin1Char(' ') + x +
                         QStringLiteral(" 0");
            break;
        }
    }
    return lines.join(QStringLiteral("\r\n"));
}

void TFormMapFeatureParts::copyToClipboard(TCopyLayout Layout) const
{
    QApplication::clipboard()->setText(CoordinatesText(Layout));
}

void TFormMapFeatureParts::POPUP_COPY_TO_CLIPBOARDClick()
{
    copyToClipboard(TCopyLayout::XY);
}

void TFormMapFeatureParts::POPUP_COPY_TO_CLIPBOARD2Click()
{
    copyToClipboard(TCopyLayout::NumberXY);
}

void TFormMapFeatureParts::POPUP_COPY_TO_CLIPBOARD3Click()
{
    copyToClipboard(TCopyLayout::YX);
}

void TFormMapFeatureParts::BMenuXYClick()
{
    // The button's lower left corner, turned into screen coordinates, is where the menu opens.
    PopupMenuXY->popup(BMenuXY->mapToGlobal(QPoint(0, BMenuXY->height())));
}

void TFormMapFeatureParts::showMode(bool Edit)
{
    // AllEditTriggers includes the change of the current cell, so in edit mode moving to a cell
    // opens it for typing.
    ListXY->setEditTriggers(Edit ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    QPalette palette = ListXY->palette();
    // Taken from the dialog's palette, as the table's own Base may still hold the colour of the
    // other mode.
    palette.setColor(QPalette::Base, this->palette().color(Edit ? QPalette::Base : QPalette::Button));
    ListXY->setPalette(palette);
    // An empty table has no cell to select; otherwise the first X becomes current, skipping the
    // label column.
    if (ListXY->rowCount() > 0)
        ListXY->setCurrentCell(0, 1);
}

// The feature must have the same parts and vertex counts as the one loaded, because rows are
// matched by position. A value that does not convert throws midway, with the earlier vertices
// already set.
void TFormMapFeatureParts::applyValues(engine::Feature& Feature, engine::Map& Map)
{
    engine::Parts& parts = Feature.Parts();
    int row = 0;
    for (int i = 1; i <= parts.Count(); ++i) {
        engine::Points& part = parts.Item(i);
        // row is not reset between parts: with parts of 3 and 2 vertices, the first vertex of part
        // 2 is read from row 3.
        for (int j = 1; j <= part.Count(); ++j, ++row) {
            const QTableWidgetItem* x = ListXY->item(row, 1);
            const QTableWidgetItem* y = ListXY->item(row, 2);
            // A missing cell is read as empty text rather than dereferenced.
            const engine::Point p(CoordFromText(x ? x->text() : QString()),
                                  CoordFromText(y ? y->text() : QString()));
            // Runs for every vertex with its new coordinates, before that vertex is stored, not
            // once for the whole object.
            UseLocalCoordSys(Map, p);
            part.Set(j, p);
        }
    }
}

// Escape pressed in the table or the statistics closes the dialog as a cancel, and returning true
// keeps the widget from handling the key as well. An open cell editor is a widget of its own, so
// there Escape just ends the cell edit.
bool TFormMapFeatureParts::eventFilter(QObject* Watched, QEvent* Event)
{
    if ((Watched == ListXY || Watched == MemoStat) && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
        BCancelClick();
        return true;
    }
    return TFormMapFeature::eventFilter(Watched, Event);
}
