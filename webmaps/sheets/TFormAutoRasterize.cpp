/*
 * Collects the settings for registering a folder of sheet images in one run: the folder, the grid
 * table with its number field, an optional common size and the start node. The tables come in
 * through SetTables, and a change of table refills the field list from FFieldLists. BOkClick hands
 * control to ValidateInput and accepts the dialog only when that returns true. No image is
 * processed here; the accepted values stay in the public controls.
 */
#include "webmaps/sheets/TFormAutoRasterize.h"

#include "app/open/TFormOpenDir.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A sheet's corner marked 0,0 with the nodes 1 (upper left), 2 (upper right) and 3 (lower right).
QPixmap cornerPicture()
{
    QPixmap pixmap(120, 100);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::blue, 2));
    const QRect sheet(20, 20, 80, 60);
    p.drawRect(sheet);
    p.setPen(Qt::black);
    p.drawText(QRect(2, 2, 40, 16), Qt::AlignLeft, QStringLiteral("0,0"));
    const struct {
        QPoint At;
        const char* Text;
    } nodes[] = {{sheet.topLeft(), "1"}, {sheet.topRight(), "2"}, {sheet.bottomRight(), "3"}};
    for (const auto& n : nodes) {
        p.setBrush(Qt::red);
        p.drawEllipse(n.At, 4, 4);
        // QRect counts its last pixel as inside, so the nodes lie at (20,20), (99,20) and (99,79).
        // A node lower than y = 50 is labelled below: node 3 gets its text at y = 79 + 14 = 93,
        // still within the height of 100, while nodes 1 and 2 get 20 - 4 = 16.
        p.drawText(n.At + QPoint(6, n.At.y() > 50 ? 14 : -4), QLatin1String(n.Text));
    }
    return pixmap;
}

} // namespace

TFormAutoRasterize::TFormAutoRasterize(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormAutoRasterize"));
    setWindowTitle(QStringLiteral("Пакетная привязка планшетов"));
    EditDirName = new QLineEdit(this);
    EditDirName->setObjectName(QStringLiteral("EditDirName"));
    BBrowse = new QPushButton(QStringLiteral("..."), this);
    BBrowse->setObjectName(QStringLiteral("BBrowse"));
    ComboBoxTables = new QComboBox(this);
    ComboBoxTables->setObjectName(QStringLiteral("ComboBoxTables"));
    ComboBoxField = new QComboBox(this);
    ComboBoxField->setObjectName(QStringLiteral("ComboBoxField"));
    CheckBoxUseWH = new QCheckBox(QStringLiteral("Задать размер планшетов"), this);
    CheckBoxUseWH->setObjectName(QStringLiteral("CheckBoxUseWH"));
    EditWidth = digitsEdit(this, "EditWidth");
    EditHeight = digitsEdit(this, "EditHeight");
    EditNode = digitsEdit(this, "EditNode");
    Picture = new QLabel(this);
    Picture->setObjectName(QStringLiteral("Picture"));
    Picture->setPixmap(cornerPicture());
    auto* buttons = okCancelRow(this, QStringLiteral("Начать"), BOk, BCancel);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Директория с файлами планшетов:"), this), 0, 0, 1, 3);
    grid->addWidget(EditDirName, 1, 0, 1, 2);
    grid->addWidget(BBrowse, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Таблица с планшетной сеткой:"), this), 2, 0);
    grid->addWidget(ComboBoxTables, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Поле с номерами планшета:"), this), 3, 0);
    grid->addWidget(ComboBoxField, 3, 1, 1, 2);
    grid->addWidget(noteLabel(this, "Планшетная сетка представляет собой набор квадратов, каждому из которых "
                                    "сопоставлен номер планшета"),
                    4, 0, 1, 3);
    grid->addWidget(CheckBoxUseWH, 5, 0, 1, 3);
    auto* size = new QHBoxLayout;
    size->addWidget(EditWidth);
    size->addWidget(new QLabel(QStringLiteral("x"), this));
    size->addWidget(EditHeight);
    grid->addLayout(size, 6, 0, 1, 3);
    grid->addWidget(
        noteLabel(this, "Если известны размеры планшетов и они одина- ковы для всех файлов, то можно их "
                        "указать. Тогда привязка растров произойдет мгновенно."),
        7, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Номер начального узла:"), this), 8, 0);
    grid->addWidget(EditNode, 8, 1);
    grid->addWidget(Picture, 8, 2, 2, 1);
    grid->addWidget(noteLabel(this, "Направление обхода должно быть по часовой стрелке"), 9, 0, 1, 2);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addLayout(buttons);

    connect(BOk, &QPushButton::clicked, this, &TFormAutoRasterize::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BBrowse, &QPushButton::clicked, this, &TFormAutoRasterize::BBrowseClick);
    connect(ComboBoxTables, &QComboBox::currentIndexChanged, this, &TFormAutoRasterize::ComboBoxTablesChange);
}

// Names and FieldLists run in parallel: entry i of one belongs to entry i of the other. No table
// is preselected, so the user has to choose one before ValidateInput succeeds.
void TFormAutoRasterize::SetTables(const QStringList& Names, const QList<QStringList>& FieldLists)
{
    FFieldLists = FieldLists;
    // Adding items to an empty combo box makes the first one current, which would run
    // ComboBoxTablesChange in the middle of the refill. Signals stay blocked until the method
    // returns, so the field list is brought up to date by the direct call at the end.
    const QSignalBlocker block(ComboBoxTables);
    ComboBoxTables->clear();
    ComboBoxTables->addItems(Names);
    ComboBoxTables->setCurrentIndex(-1);
    ComboBoxTablesChange();
}

void TFormAutoRasterize::ComboBoxTablesChange()
{
    ComboBoxField->clear();
    const int i = ComboBoxTables->currentIndex();
    // Index -1 means that no table is chosen, and an index past FFieldLists that the table came
    // without a field list. Both leave the field box empty, which ValidateInput refuses.
    if (i < 0 || i >= FFieldLists.size())
        return;
    ComboBoxField->addItems(FFieldLists.at(i));
    ComboBoxField->setCurrentIndex(ComboBoxField->count() > 0 ? 0 : -1);
}

bool TFormAutoRasterize::ValidateInput()
{
    // A number beyond the integer range counts as not positive.
    const auto positive = [](const QLineEdit* Edit) {
        bool ok = false;
        // toInt returns 0 with ok false for empty or non-numeric text; a negative number fails the
        // comparison.
        return Edit->text().toInt(&ok) > 0 && ok;
    };
    const auto fail = [](QWidget* Control, const char* Text) {
        Control->setFocus();
        ShowBalloonHint(QStringLiteral("Предупреждение"), QString::fromUtf8(Text), 2, Control);
        return false;
    };
    if (ComboBoxTables->currentIndex() < 0)
        return fail(ComboBoxTables, "Таблица не указана.");
    if (ComboBoxField->currentIndex() < 0)
        return fail(ComboBoxField, "Поле не указано.");
    // Empty sizes become "0" even when the box is not ticked, so neither field is empty after this
    // step. With the box ticked, that "0" fails the check below.
    for (QLineEdit* e : {EditWidth, EditHeight})
        if (e->text().isEmpty())
            e->setText(QStringLiteral("0"));
    if (CheckBoxUseWH->isChecked()) {
        if (!positive(EditWidth))
            return fail(EditWidth, "Ширина должна быть положительным целым числом.");
        if (!positive(EditHeight))
            return fail(EditHeight, "Высота должна быть положительным целым числом.");
    }
    // An empty path needs its own test because QDir takes it as the current directory, which would
    // pass as existing.
    if (EditDirName->text().isEmpty() || !QDir(EditDirName->text()).exists())
        return fail(EditDirName, "Директория не существует.");
    // An empty node turns into "0" and so fails the next check just as a typed 0 does.
    if (EditNode->text().isEmpty())
        EditNode->setText(QStringLiteral("0"));
    if (!positive(EditNode))
        return fail(EditNode, "Узел не может быть равен 0");
    return true;
}

void TFormAutoRasterize::BOkClick()
{
    if (ValidateInput())
        accept();
}

void TFormAutoRasterize::BBrowseClick()
{
    QString folder = EditDirName->text();
    // The variable goes in with the present path and comes back with the chosen one; without a
    // choice the field keeps its text.
    if (SelectFolder(folder, QString()))
        EditDirName->setText(RemoveTrailingBackslash(folder));
}
