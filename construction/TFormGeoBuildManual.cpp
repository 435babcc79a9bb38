/*
 * Collects coordinates as text in one of three group boxes and turns them into map points. The
 * index of ComboBoxAction decides which box is visible, which texts BOkClick checks and which ones
 * MapPoints reads. The list of the third box is filled by typing, by its buttons or by an import,
 * which goes through SetListPoints. MapPoints parses the texts again without looking at the
 * outcome, so it is meant to be called after BOkClick has accepted them.
 */
#include "construction/TFormGeoBuildManual.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/gui/EditFilters.h"
#include "core/gui/TFormDialog.h"
#include "engine/view/EngineDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>

namespace {

constexpr int RowHeight = 21;
// The order of the two entries counts: BImportClick takes the second one as the KOR format and
// anything else as "name, X, Y".
const QString ImportFilter = QStringLiteral("Текстовой файл (Имя, Х, У)|*.*|KOR|*.kor");

bool ReadNumber(const QString& Text, double& Value)
{
    return ReadTypedNumber(Text, Value);
}

// Only moves the focus and shows the balloon; the caller has to return by itself to keep the
// dialog open.
void Refuse(QWidget* Control, const QString& Text)
{
    Control->setFocus();
    ShowBalloonHint(QStringLiteral("Предупреждение"), Text, 2, Control);
}

} // namespace

TFormGeoBuildManual::TFormGeoBuildManual(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormGeoBuildManual"));
    setWindowTitle(QStringLiteral("Построение по координатам"));
    setFixedSize(330, 400);

    ComboBoxAction = Named(new QComboBox(this), "ComboBoxAction");
    ComboBoxAction->setGeometry(8, 8, 314, RowHeight);
    // The item order is the kind code, 0 to 3, that ComboBoxActionChange, BOkClick and MapPoints
    // test, so a new kind must be added to all of them.
    ComboBoxAction->addItems({QStringLiteral("Точечный объект"), QStringLiteral("Линия"),
                              QStringLiteral("Ломаная"), QStringLiteral("Многоугольник")});

    GroupBox1 = Named(new QGroupBox(this), "GroupBox1");
    // The three boxes have the same geometry and lie on top of each other, so no more than one may
    // be visible at a time.
    GroupBox1->setGeometry(8, 36, 314, 260);
    EditSymbolX = addEdit(GroupBox1, "EditSymbolX", QStringLiteral("X:"), 8, 16);
    EditSymbolY = addEdit(GroupBox1, "EditSymbolY", QStringLiteral("Y:"), 160, 16);

    GroupBox2 = Named(new QGroupBox(this), "GroupBox2");
    GroupBox2->setGeometry(8, 36, 314, 260);
    EditLineX1 = addEdit(GroupBox2, "EditLineX1", QStringLiteral("X1:"), 8, 16);
    EditLineY1 = addEdit(GroupBox2, "EditLineY1", QStringLiteral("Y1:"), 160, 16);
    EditLineX2 = addEdit(GroupBox2, "EditLineX2", QStringLiteral("X2:"), 8, 44);
    EditLineY2 = addEdit(GroupBox2, "EditLineY2", QStringLiteral("Y2:"), 160, 44);

    GroupBox3 = Named(new QGroupBox(this), "GroupBox3");
    GroupBox3->setGeometry(8, 36, 314, 260);
    auto* heading =
        Named(new QLabel(QStringLiteral("X:                             Y:"), GroupBox3), "Label7");
    heading->setGeometry(8, 10, 220, 16);
    ListPolygonXY = Named(new QTableWidget(1, 2, GroupBox3), "ListPolygonXY");
    ListPolygonXY->setGeometry(8, 28, 240, 224);
    ListPolygonXY->horizontalHeader()->hide();
    ListPolygonXY->verticalHeader()->hide();
    ListPolygonXY->verticalHeader()->setDefaultSectionSize(17);
    ListPolygonXY->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListPolygonXY->setEditTriggers(QAbstractItemView::AllEditTriggers);
    ListPolygonXY->setTabKeyNavigation(true);
    // Each column gets 240 / 2 - 10 = 110 pixels; the 20 left over make room for the vertical
    // scroll bar, which is always on.
    for (int c = 0; c < 2; ++c)
        ListPolygonXY->setColumnWidth(c, ListPolygonXY->width() / 2 - 10);
    // Button is a reference to the member pointer, so the loop below fills BAdd, BDel and the
    // others through this table.
    const struct {
        QPushButton*& Button;
        const char* Name;
        const char* Text;
        const char* Hint;
        void (TFormGeoBuildManual::*Click)();
    } buttons[] = {
        {BAdd, "BAdd", "+", "Добавить узел", &TFormGeoBuildManual::BAddClick},
        {BDel, "BDel", "-", "Удалить узел", &TFormGeoBuildManual::BDelClick},
        {BMoveUp, "BMoveUp", "↑", "Переместить вверх", &TFormGeoBuildManual::BMoveUpClick},
        {BMoveDown, "BMoveDown", "↓", "Переместить вниз", &TFormGeoBuildManual::BMoveDownClick},
        {BImport, "BImport", "...", "Импортировать из текстового файла", &TFormGeoBuildManual::BImportClick},
    };
    // The buttons are 25 high at a step of 31, so their tops are 28, 59, 90, 121 and 152.
    int top = 28;
    for (const auto& b : buttons) {
        b.Button = Named(new QPushButton(QString::fromUtf8(b.Text), GroupBox3), b.Name);
        b.Button->setGeometry(256, top, 50, 25);
        b.Button->setToolTip(QString::fromUtf8(b.Hint));
        // A push button in a dialog is auto-default unless told otherwise, and Enter could then
        // add or delete a row.
        b.Button->setAutoDefault(false);
        connect(b.Button, &QPushButton::clicked, this, b.Click);
        top += 31;
    }

    auto* typeLabel = new QLabel(QStringLiteral("Координаты:"), this);
    typeLabel->setGeometry(8, 304, 80, RowHeight);
    ComboBoxCoordType = Named(new QComboBox(this), "ComboBoxCoordType");
    ComboBoxCoordType->setGeometry(90, 304, 232, RowHeight);
    // MapPoints takes index 1 as geodetic, so the order of the items matters.
    ComboBoxCoordType->addItems({QStringLiteral("Математические"), QStringLiteral("Геодезические")});
    auto* note = new QLabel(QStringLiteral("При геодез. коор-тах, Х/У обменивается"), this);
    note->setGeometry(90, 328, 232, 16);
    note->setStyleSheet(QStringLiteral("color: grey"));

    okCancelButtons(this, QStringLiteral("Ок"), BOk, BCancel);
    BOk->setGeometry(160, 364, 75, 25);
    BCancel->setGeometry(247, 364, 75, 25);
    BCancel->setAutoDefault(false);
    connect(BOk, &QPushButton::clicked, this, &TFormGeoBuildManual::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the boxes exist: filling the combo changes its index from -1 to 0 and emits
    // this signal, and the slot would then use null boxes. The first state is set by the direct
    // call at the end.
    connect(ComboBoxAction, &QComboBox::currentIndexChanged, this, [this] { ComboBoxActionChange(); });

    OpenDialog1 = new QFileDialog(this, QStringLiteral("Импортировать координаты из файла"));
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setNameFilters(FileDialogNameFilters(ImportFilter));
    ComboBoxActionChange();
}

// Makes a caption and its field side by side and returns the field, owned by Box. With Left = 160
// the caption takes 160 to 184 and the field 186 to 302, inside the 314 of the box.
QLineEdit* TFormGeoBuildManual::addEdit(QGroupBox* Box, const char* Name, const QString& Caption, int Left,
                                        int Top)
{
    auto* label = new QLabel(Caption, Box);
    label->setGeometry(Left, Top, 24, RowHeight);
    auto* edit = Named(new QLineEdit(QStringLiteral("0.0000"), Box), Name);
    edit->setGeometry(Left + 26, Top, 116, RowHeight);
    // The starting text is set before the connection and so does not pass the filter; while
    // FLoading is true, later changes skip it too.
    connect(edit, &QLineEdit::textChanged, this, [this, edit] {
        if (!FLoading)
            FilterNumericEdit(edit, 15, 4);
    });
    return edit;
}

// A cell nobody has written to has no item, as in a row fresh from insertRow; it reads as an empty
// string.
QString TFormGeoBuildManual::cell(int Row, int Column) const
{
    const QTableWidgetItem* item = ListPolygonXY->item(Row, Column);
    return item ? item->text() : QString();
}

void TFormGeoBuildManual::showEvent(QShowEvent* Event)
{
    ComboBoxActionChange();
    QDialog::showEvent(Event);
}

// Polyline and polygon share the list box. With no current item the index is -1 and all three
// boxes are hidden.
void TFormGeoBuildManual::ComboBoxActionChange()
{
    const int kind = ComboBoxAction->currentIndex();
    GroupBox1->setVisible(kind == 0);
    GroupBox2->setVisible(kind == 1);
    GroupBox3->setVisible(kind == 2 || kind == 3);
}

// Stops at the first text or count that fails, with a balloon on the control concerned, and calls
// accept only when everything has passed.
void TFormGeoBuildManual::BOkClick()
{
    const int kind = ComboBoxAction->currentIndex();
    double value = 0;
    if (kind == 0 || kind == 1) {
        // Only the fields of the chosen kind are looked at, so a bad text in a hidden box does not
        // hold up the dialog.
        const QList<QLineEdit*> edits =
            kind == 0 ? QList<QLineEdit*>{EditSymbolX, EditSymbolY}
                      : QList<QLineEdit*>{EditLineX1, EditLineY1, EditLineX2, EditLineY2};
        for (QLineEdit* edit : edits) {
            // Tested before the parse so that an empty field gets a message of its own.
            if (edit->text().isEmpty()) {
                Refuse(edit, QStringLiteral("Не введено значение."));
                return;
            }
            if (!ReadNumber(edit->text(), value)) {
                Refuse(edit, QStringLiteral("Значение должно быть вещественным числом."));
                return;
            }
        }
        accept();
        return;
    }
    for (int r = 0; r < ListPolygonXY->rowCount(); ++r) {
        for (int c = 0; c < 2; ++c) {
            // A decimal comma is turned into a point and written back, "1,5" to "1.5", so
            // MapPoints later reads the same text that was checked here.
            QString text = cell(r, c);
            text.replace(QLatin1Char(','), QLatin1Char('.'));
            // An untouched cell has no item yet, and setText below needs one.
            if (!ListPolygonXY->item(r, c))
                ListPolygonXY->setItem(r, c, new QTableWidgetItem);
            ListPolygonXY->item(r, c)->setText(text);
            if (!ReadNumber(text, value)) {
                // Makes the failing cell current, so the user sees which one the balloon over the
                // whole list is about.
                ListPolygonXY->setCurrentCell(r, c);
                ListPolygonXY->setFocus();
                ShowBalloonHint(QStringLiteral("Предупреждение"),
                                QStringLiteral("Значение должно быть вещественным числом."), 2,
                                ListPolygonXY);
                return;
            }
        }
    }
    // The row counts come after the cell check, so a bad cell is reported before a missing point.
    // Two rows are enough for a polyline, while a polygon needs a third.
    if (kind == 2 && ListPolygonXY->rowCount() < 2) {
        Refuse(ListPolygonXY, QStringLiteral("Для построения ломаной необходимо не менее двух точек."));
        return;
    }
    if (kind == 3 && ListPolygonXY->rowCount() < 3) {
        Refuse(ListPolygonXY,
               QStringLiteral("Для построения многоугольника необходимо не менее трех точек."));
        return;
    }
    accept();
}

// Gathers the texts of the chosen kind as X, Y pairs first, then converts them in one loop, so the
// exchange of axes is written once. The points keep the order of the fields or rows.
QList<engine::Point> TFormGeoBuildManual::MapPoints() const
{
    QList<std::pair<QString, QString>> typed;
    switch (ComboBoxAction->currentIndex()) {
    case 0:
        typed = {{EditSymbolX->text(), EditSymbolY->text()}};
        break;
    case 1:
        typed = {{EditLineX1->text(), EditLineY1->text()}, {EditLineX2->text(), EditLineY2->text()}};
        break;
    // Kinds 2 and 3 both take the whole list; closing the polygon is not done here.
    default:
        for (int r = 0; r < ListPolygonXY->rowCount(); ++r)
            typed.append({cell(r, 0), cell(r, 1)});
        break;
    }
    const bool geodetic = ComboBoxCoordType->currentIndex() == 1;
    QList<engine::Point> points;
    for (const auto& [xText, yText] : typed) {
        double x = 0, y = 0;
        ReadNumber(xText, x);
        ReadNumber(yText, y);
        // Typed X 100 and Y 200 give Point(200, 100) when geodetic and Point(100, 200) otherwise.
        points.append(geodetic ? engine::Point(y, x) : engine::Point(x, y));
    }
    return points;
}

void TFormGeoBuildManual::SetListPoints(const QList<TCoordText>& Points)
{
    // setRowCount keeps the items of the rows that remain, so without this an empty Points would
    // leave the old texts in the first row.
    ListPolygonXY->clearContents();
    ListPolygonXY->setRowCount(std::max<int>(1, int(Points.size())));
    for (int r = 0; r < Points.size(); ++r) {
        ListPolygonXY->setItem(r, 0, new QTableWidgetItem(Points.at(r).X));
        ListPolygonXY->setItem(r, 1, new QTableWidgetItem(Points.at(r).Y));
    }
    ListPolygonXY->setCurrentCell(0, 0);
}

// The new row goes to the end, wherever the current cell is, and becomes current. Its cells have
// no items until something is typed or BOkClick creates them.
void TFormGeoBuildManual::BAddClick()
{
    const int row = ListPolygonXY->rowCount();
    ListPolygonXY->insertRow(row);
    ListPolygonXY->setCurrentCell(row, 0);
}

void TFormGeoBuildManual::BDelClick()
{
    if (AskConfirmation(QStringLiteral("Удалить строку?"), mbOKCancel) != mrOk)
        return;
    // The only row is not removed but handed to ClearGridRows, so the list keeps a row to type
    // into.
    if (ListPolygonXY->rowCount() <= 1) {
        ClearGridRows(ListPolygonXY, 1);
        return;
    }
    const int row = ListPolygonXY->currentRow();
    ListPolygonXY->closePersistentEditor(ListPolygonXY->currentItem());
    // With no current row, when currentRow gives -1, the last one goes: index 3 of 4 rows.
    ListPolygonXY->removeRow(row >= 0 ? row : ListPolygonXY->rowCount() - 1);
}

// takeItem hands the item over to the caller and setItem gives it back to the table; an item still
// owned by the table cannot be set elsewhere, so both are taken before either is put back. A
// missing item is replaced by an empty one. A and B must be existing rows.
void TFormGeoBuildManual::exchangeRows(int A, int B)
{
    for (int c = 0; c < 2; ++c) {
        QTableWidgetItem* a = ListPolygonXY->takeItem(A, c);
        QTableWidgetItem* b = ListPolygonXY->takeItem(B, c);
        ListPolygonXY->setItem(A, c, b ? b : new QTableWidgetItem);
        ListPolygonXY->setItem(B, c, a ? a : new QTableWidgetItem);
    }
}

void TFormGeoBuildManual::BMoveUpClick()
{
    const int row = ListPolygonXY->currentRow();
    // Covers both the first row and no current row (-1).
    if (row <= 0)
        return;
    exchangeRows(row, row - 1);
    // The current cell follows the moved row, so repeated clicks carry it further: row 2 becomes
    // row 1, then row 0. The column is raised to 0 if there is none.
    ListPolygonXY->setCurrentCell(row - 1, std::max(0, ListPolygonXY->currentColumn()));
}

void TFormGeoBuildManual::BMoveDownClick()
{
    const int row = ListPolygonXY->currentRow();
    // The last row has nothing below to change places with: of 3 rows, row 2 stays.
    if (row < 0 || row >= ListPolygonXY->rowCount() - 1)
        return;
    exchangeRows(row, row + 1);
    ListPolygonXY->setCurrentCell(row + 1, std::max(0, ListPolygonXY->currentColumn()));
}

// Replaces the list with the points of a file. Cancelling or a failed read leaves the list as it
// was, since the points are read into a local list first.
void TFormGeoBuildManual::BImportClick()
{
    if (engine::RunDialog(*OpenDialog1) != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return;
    const QString path = OpenDialog1->selectedFiles().first();
    // The format follows the filter chosen in the dialog, not the file's extension: position 1 is
    // KOR, any other result is "name, X, Y".
    const TCoordFileFormat format = OpenDialog1->nameFilters().indexOf(OpenDialog1->selectedNameFilter()) == 1
                                        ? TCoordFileFormat::Kor
                                        : TCoordFileFormat::NamedXY;
    QList<TCoordText> points;
    if (!ReadCoordFile(path, format, points)) {
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Ошибка открытия файла \"") + path + QStringLiteral("\"."));
        return;
    }
    // The imported texts are not checked here; BOkClick does that as for typed ones.
    SetListPoints(points);
}
