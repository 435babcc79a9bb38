/*
 * Builds the dialog's widgets in code, fills its grid with one row per style and reads the edited
 * captions back. SetRows puts an item in each of a row's three cells, and RowCaptions relies on
 * that, since it uses the check and caption items without a null test. BOk goes through
 * ValidateInput and accepts the dialog only when that succeeds; the entered values then stay in
 * the public widgets for the caller. LegendRowSample needs no dialog: it turns a style key into a
 * small picture.
 */
#include "documents/TFormLegendCreate.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/gui/EditFilters.h"
#include "core/settings/MapGlobal.h"
#include "core/settings/StyleText.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/StyleSamples.h"

#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// These values are the column indexes of GridStyles, so their order is the order on screen and
// their number must match the 3 columns the table is made with.
enum LegendColumn { colSample, colCheck, colCaption };

} // namespace

QImage LegendRowSample(const QString& StyleKey, const QSize& Size)
{
    QImage image(Size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The key is split at its first bar, so the style text may hold bars of its own. In
    // "Ломаная|..." the bar is at 7: the kind is the 7 characters before it and the style text
    // starts at 8.
    const qsizetype bar = StyleKey.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return image;
    const QString kind = StyleKey.left(bar);
    try {
        const engine::Style style = TextToStyle(StyleKey.mid(bar + 1), CurrentStyle);
        QPainter p(&image);
        // Leaves a margin of 2 pixels on each side: a 48 x 20 image gets its sample in a 44 x 16
        // rectangle.
        const QRectF r(2, 2, Size.width() - 4, Size.height() - 4);
        if (kind == QStringLiteral("Многоугольник"))
            engine::DrawRegionSample(style, p, r);
        else if (kind == QStringLiteral("Ломаная"))
            engine::DrawLineSample(style, p, r);
        else if (kind == QStringLiteral("Символ"))
            engine::DrawSymbolSample(style, p, r);
        else if (kind == QStringLiteral("Текст"))
            engine::DrawTextSample(style, p, r, QStringLiteral("Аа"));
    } catch (const std::exception&) {
        // The painter is local to the try block, so it is gone by now and the image may be filled
        // again; this wipes a partly drawn sample.
        image.fill(Qt::transparent);
    }
    return image;
}

TFormLegendCreate::TFormLegendCreate(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormLegendCreate"));
    setWindowTitle(QStringLiteral("Создание легенды"));
    resize(460, 420);
    auto* box = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("В таблицу:"), this), 0, 0);
    ComboBoxDstTables = listBox(this, "ComboBoxDstTables");
    grid->addWidget(ComboBoxDstTables, 0, 1);
    grid->addWidget(
        new QLabel(QStringLiteral("Желательно использовать отдельный слой. Команда: Файл - Создать таблицу"),
                   this),
        1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Заголовок:"), this), 2, 0);
    EditCaption = lineEdit(this, "EditCaption");
    grid->addWidget(EditCaption, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Размер блока:"), this), 3, 0);
    auto* sizeRow = new QHBoxLayout;
    EditWidth = lineEdit(this, "EditWidth");
    EditHeight = lineEdit(this, "EditHeight");
    sizeRow->addWidget(EditWidth);
    sizeRow->addWidget(new QLabel(QStringLiteral("x"), this));
    sizeRow->addWidget(EditHeight);
    sizeRow->addWidget(new QLabel(QStringLiteral(" (мм)"), this));
    sizeRow->addStretch();
    grid->addLayout(sizeRow, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Шрифт подписей:"), this), 4, 0);
    BFont = new QPushButton(QStringLiteral("Задать"), this);
    BFont->setObjectName(QStringLiteral("BFont"));
    grid->addWidget(BFont, 4, 1, Qt::AlignLeft);
    box->addLayout(grid);
    GridStyles = new QTableWidget(0, 3, this);
    GridStyles->setObjectName(QStringLiteral("GridStyles"));
    GridStyles->horizontalHeader()->hide();
    GridStyles->verticalHeader()->hide();
    GridStyles->setColumnWidth(colSample, 52);
    GridStyles->setColumnWidth(colCheck, 24);
    GridStyles->setIconSize(QSize(48, 20));
    box->addWidget(GridStyles);
    box->addWidget(
        new QLabel(QStringLiteral("Галочкой отметить стили, которые будут занесены в легенду"), this));
    box->addLayout(okCancelRow(this, QStringLiteral("Создать"), BOk, BCancel, {.CancelCaption = "Отмена"}));

    for (QLineEdit* e : {EditWidth, EditHeight})
        connect(e, &QLineEdit::textChanged, this, [this, e] { EBlockChange(e); });
    connect(BFont, &QPushButton::clicked, this, &TFormLegendCreate::BFontClick);
    connect(BOk, &QPushButton::clicked, this, &TFormLegendCreate::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormLegendCreate::SetRows(const QStringList& StyleKeys, const QStringList& Captions)
{
    GridStyles->setRowCount(int(StyleKeys.size()));
    for (int i = 0; i < StyleKeys.size(); ++i) {
        auto* sample = new QTableWidgetItem;
        sample->setFlags(Qt::ItemIsEnabled);
        sample->setIcon(QIcon(QPixmap::fromImage(LegendRowSample(StyleKeys.at(i), QSize(48, 20)))));
        // The whole key stays with the row, because a style cannot be read back from the icon.
        sample->setData(Qt::UserRole, StyleKeys.at(i));
        GridStyles->setItem(i, colSample, sample);
        auto* check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        check->setCheckState(Qt::Checked);
        GridStyles->setItem(i, colCheck, check);
        // Captions may be shorter than StyleKeys: value(i) gives an empty string past the end. The
        // item keeps its default flags, which is what makes this column editable.
        GridStyles->setItem(i, colCaption, new QTableWidgetItem(Captions.value(i)));
    }
}

QStringList TFormLegendCreate::RowCaptions() const
{
    QStringList captions;
    for (int i = 0; i < GridStyles->rowCount(); ++i) {
        const bool checked = GridStyles->item(i, colCheck)->checkState() == Qt::Checked;
        // The TAB holds the place of an unchecked row, so entry i still belongs to row i: three
        // rows with the middle one unchecked give caption, TAB, caption.
        captions << (checked ? GridStyles->item(i, colCaption)->text() : QStringLiteral("\t"));
    }
    return captions;
}

void TFormLegendCreate::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    // The caption column gets what the two fixed columns and 28 spare pixels leave: a grid 440
    // wide gives 336, and a very narrow one still gives 40.
    GridStyles->setColumnWidth(colCaption, qMax(40, GridStyles->width() - 52 - 24 - 28));
}

void TFormLegendCreate::EBlockChange(QLineEdit* Edit)
{
    if (!FLoading)
        FilterNumericEdit(Edit, 15, 1);
}

void TFormLegendCreate::BFontClick()
{
    // The button's own font stores the choice: the dialog starts from it, and a cancelled dialog
    // leaves it as it was.
    QFontDialog dialog(BFont->font(), this);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (engine::RunDialog(dialog) == QDialog::Accepted)
        BFont->setFont(dialog.selectedFont());
}

bool TFormLegendCreate::ValidateInput()
{
    auto refuse = [](QWidget* Control, const QString& Text) {
        Control->setFocus();
        ShowBalloonHint(QStringLiteral("Предупреждение"), Text, 2, Control);
        return false;
    };
    if (ComboBoxDstTables->currentIndex() < 0)
        return refuse(ComboBoxDstTables, QStringLiteral("Таблица не указана."));
    for (QLineEdit* e : {EditHeight, EditWidth}) {
        // An empty box becomes "0", which the range test below refuses, so it ends in the same
        // warning as a typed zero.
        if (e->text().isEmpty())
            e->setText(QStringLiteral("0"));
        double v = 0;
        // Accepts sizes above 0 up to and including 100. Height is tested before width, and the
        // first box that fails gets the focus and the hint.
        if (!ReadTypedNumber(e, v) || v <= 0 || v > 100)
            return refuse(e, QStringLiteral("Значение не может быть меньше 0, 0 или больше 100 ."));
    }
    return true;
}

void TFormLegendCreate::BOkClick()
{
    if (ValidateInput())
        accept();
}
