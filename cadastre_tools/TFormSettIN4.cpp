/*
 * Edits a text table of named identifiers that is held in memory as raw lines. LoadFieldList
 * decodes the file into Lines_, and fillRow derives the two visible cells from a line, so Lines_
 * is the data and the table widget only a picture of it. The buttons, the popup, the double click
 * and the check-box press end in setLine, which rewrites one line and redraws its row. Accepting
 * the dialog does not write anything: the caller loads before showing it and calls SaveFieldList
 * afterwards.
 */
#include "cadastre_tools/TFormSettIN4.h"

#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/gui/TFormDialog.h"
#include "engine/support/Cp1251.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The name part of a line (everything before the first "=") and the identifier (after it).
QString NamePart(const QString& Line)
{
    // Only the first "=" separates: "+A=1=2" gives the name "+A" here and the identifier "1=2" in
    // IdPart.
    const qsizetype eq = Line.indexOf(QLatin1Char('='));
    return eq < 0 ? Line : Line.left(eq);
}
QString IdPart(const QString& Line)
{
    // A line without "=" and one that ends in it both give an empty identifier; setLine tells them
    // apart by looking for the "=" itself.
    const qsizetype eq = Line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : Line.mid(eq + 1);
}
bool Signed(const QString& Name)
{
    return Name.startsWith(QLatin1Char('+')) || Name.startsWith(QLatin1Char('-'));
}

} // namespace

TFormSettIN4::TFormSettIN4(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormSettIN4"));
    setWindowTitle(QStringLiteral("Настройка полей файла *.in4"));
    auto* layout = new QVBoxLayout(this);
    ValueList = Named(new QTableWidget(0, 2, this), "ValueListEditor1");
    ValueList->setHorizontalHeaderLabels({QStringLiteral("Название поля"), QStringLiteral("ID")});
    ValueList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ValueList->setSelectionMode(QAbstractItemView::SingleSelection);
    ValueList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ValueList->verticalHeader()->hide();
    ValueList->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ValueList->setColumnWidth(1, 60);
    ValueList->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Mouse events of an item view arrive at its viewport, so this filter is the one that sees
    // presses on the drawn check boxes.
    ValueList->viewport()->installEventFilter(this);
    ValueList->installEventFilter(this);
    resize(460, 520);
    layout->addWidget(ValueList);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* use = PopupMenu->addAction(QStringLiteral("Использование"));
    use->setObjectName(QStringLiteral("N1"));
    QAction* edit = PopupMenu->addAction(QStringLiteral("Редактировать"));
    edit->setObjectName(QStringLiteral("N2"));
    connect(use, &QAction::triggered, this, [this] { BUseClick(); });
    connect(edit, &QAction::triggered, this, [this] { BEditClick(); });

    auto* buttons = new QHBoxLayout;
    BUse = Named(new QPushButton(QStringLiteral("Использовать"), this), "BUse");
    BEdit = Named(new QPushButton(QStringLiteral("Редактировать"), this), "BEdit");
    buttons->addWidget(BUse);
    buttons->addWidget(BEdit);
    buttons->addStretch();
    okCancelButtons(this, QStringLiteral("Сохранить"), BOk, BCancel);
    buttons->addWidget(BOk);
    buttons->addWidget(BCancel);
    layout->addLayout(buttons);
    connect(BUse, &QPushButton::clicked, this, [this] { BUseClick(); });
    connect(BEdit, &QPushButton::clicked, this, [this] { BEditClick(); });
    // A double click on the check box counts as two toggles and must not open the editor. The
    // event filter sees the second press before the table does, so checkPress_ is already up to
    // date when this signal comes.
    connect(ValueList, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
        if (!checkPress_)
            BEditClick();
    });
    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFormSettIN4::FieldListFile()
{
    return QDir(GlobalVar.Settings.AppDir).filePath(QStringLiteral("in4fields.dat"));
}

bool TFormSettIN4::LoadFieldList()
{
    LastMessage.clear();
    Lines_.clear();
    ValueList->setRowCount(0);
    const QString path = FieldListFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LastMessage = QStringLiteral("Ошибка чтения файла: \"%1\". %2").arg(path, file.errorString());
        return false;
    }
    QString text = engine::Cp1251Decode(file.readAll());
    // readAll returns whatever it got, so a failure shows only in error(). Lines_ is still empty
    // here, and a partial read never reaches the list.
    if (file.error() != QFileDevice::NoError) {
        LastMessage = QStringLiteral("Ошибка чтения файла: \"%1\". %2").arg(path, file.errorString());
        return false;
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Lines_ = text.split(QLatin1Char('\n'));
    // An empty file splits into one empty piece, which goes here and leaves no rows. Only one
    // piece is dropped, so a blank line before the end stays as a row.
    if (!Lines_.isEmpty() && Lines_.last().isEmpty())
        Lines_.removeLast(); // the line break of the last line
    // The rows must exist before fillRow runs, because setItem does not accept a row outside the
    // table.
    ValueList->setRowCount(int(Lines_.size()));
    for (int row = 0; row < Lines_.size(); ++row)
        fillRow(row);
    if (!Lines_.isEmpty())
        ValueList->selectRow(0);
    return true;
}

bool TFormSettIN4::SaveFieldList()
{
    LastMessage.clear();
    QString text;
    // The last line gets a break as well; it is the empty piece that LoadFieldList drops again.
    for (const QString& line : std::as_const(Lines_))
        text += line + QStringLiteral("\r\n");
    const QString path = FieldListFile();
    // Tested before the file is touched, since an identifier typed in the dialog can hold
    // characters the code page lacks.
    if (!engine::Cp1251CanEncode(text)) {
        LastMessage =
            QStringLiteral("Ошибка записи файла: \"%1\". Текст содержит знаки вне кодовой страницы 1251.")
                .arg(path);
        return false;
    }
    if (!WriteWholeFile(path, engine::Cp1251Encode(text))) {
        LastMessage = QStringLiteral("Ошибка записи файла: \"%1\".").arg(path);
        return false;
    }
    return true;
}

QString TFormSettIN4::FieldName(int Row) const
{
    // value() gives an empty string for a row out of range, so a bad row yields an empty name
    // instead of a failed access.
    const QString name = NamePart(Lines_.value(Row));
    return Signed(name) ? name.mid(1) : name;
}

QString TFormSettIN4::FieldId(int Row) const
{
    return IdPart(Lines_.value(Row));
}

bool TFormSettIN4::FieldUsed(int Row) const
{
    // A line without a sign counts as used, and so does a row out of range.
    return !Lines_.value(Row).startsWith(QLatin1Char('-'));
}

void TFormSettIN4::fillRow(int Row)
{
    auto* name = new QTableWidgetItem(FieldName(Row));
    // Without Qt::ItemIsUserCheckable the box is drawn but Qt does not switch it; eventFilter does
    // that through ToggleUsed.
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    name->setData(Qt::CheckStateRole, FieldUsed(Row) ? Qt::Checked : Qt::Unchecked);
    // The table owns its items and deletes the one replaced, so a row can be filled again after
    // each change.
    ValueList->setItem(Row, 0, name);
    auto* id = new QTableWidgetItem(FieldId(Row));
    id->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    ValueList->setItem(Row, 1, id);
}

void TFormSettIN4::setLine(int Row, bool Used, const QString& Id)
{
    // BUseClick passes currentRow() unchecked, and that is -1 when no cell is current; this test
    // turns such a call into nothing.
    if (Row < 0 || Row >= Lines_.size())
        return;
    const QString line = Lines_[Row];
    QString name = NamePart(line);
    if (Signed(name))
        name = name.mid(1);
    // Keeps the shape of a line that has no identifier: "-A" switched on becomes "+A", while "-A="
    // becomes "+A=". An identifier added to "-A" brings the "=" with it.
    const bool hadValue = line.contains(QLatin1Char('='));
    const QString sign = Used ? QStringLiteral("+") : QStringLiteral("-");
    Lines_[Row] = sign + name + (hadValue || !Id.isEmpty() ? QStringLiteral("=") + Id : QString());
    fillRow(Row);
}

void TFormSettIN4::ToggleUsed(int Row)
{
    // The identifier is passed back unchanged, so "+A=5" becomes "-A=5" and the next call gives
    // "+A=5" again.
    setLine(Row, !FieldUsed(Row), FieldId(Row));
}

void TFormSettIN4::BUseClick()
{
    ToggleUsed(ValueList->currentRow());
}

void TFormSettIN4::BEditClick()
{
    const int row = ValueList->currentRow();
    if (row < 0 || row >= Lines_.size() || !FormDialog)
        return;
    FormDialog->Clear();
    FormDialog->SetCaption(QStringLiteral("Редактирование идентификатора поля"));
    FormDialog->AddField(dfEdit, QStringLiteral("Название поля"), QStringLiteral("B0"), FieldName(row), false,
                         true, 250);
    // The name is shown for orientation only: B0 is not read back, and setLine takes the name from
    // the stored line.
    if (auto* edit = qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B0"))))
        edit->setReadOnly(true);
    FormDialog->AddField(dfEdit, QStringLiteral("Идентификатор поля"), QStringLiteral("B1"), FieldId(row),
                         true, true, 50);
    FormDialog->AddField(dfCheck, QStringLiteral("Индентификатор используется"), QStringLiteral("B2"),
                         FieldUsed(row) ? QStringLiteral("1") : QStringLiteral("0"), false, true, 150);
    FormDialog->AlignFields();
    if (FormDialog->ShowModal() != mrOk)
        return;
    QString id;
    FormDialog->GetFieldText(QStringLiteral("B1"), id);
    setLine(row, FormDialog->FieldChecked(QStringLiteral("B2")), id);
    ValueList->selectRow(row);
}

bool TFormSettIN4::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ValueList->viewport()) {
        // Qt sends MouseButtonDblClick in place of the second press. Handling both lets the second
        // release toggle as well, so a quick double click on the box ends where it began.
        if (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick) {
            // A press on the check box (the row-high square at the left of the name) marks a check-box
            // click; the release that follows on the same row toggles the sign.
            auto* mouse = static_cast<QMouseEvent*>(Event);
            const QPoint at = mouse->position().toPoint();
            const int row = ValueList->rowAt(at.y());
            // The box is taken to be as wide as the row is high: with a row height of 24 and no
            // scrolling, x from 0 to 23 hits it and 24 does not. columnViewportPosition allows for
            // horizontal scrolling.
            checkPress_ = row >= 0 && mouse->button() == Qt::LeftButton &&
                          at.x() - ValueList->columnViewportPosition(0) < ValueList->rowHeight(row);
            checkRow_ = checkPress_ ? row : -1;
        } else if (Event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(Event);
            const int row = ValueList->rowAt(mouse->position().toPoint().y());
            // Releasing on another row cancels the click. Mouse events are only watched here and
            // still go on to the table, which does its normal selecting.
            if (checkPress_ && row == checkRow_)
                ToggleUsed(row);
            checkRow_ = -1;
        } else if (Event->type() == QEvent::ContextMenu) {
            auto* menu = static_cast<QContextMenuEvent*>(Event);
            const int row = ValueList->rowAt(menu->pos().y());
            // The popup's actions work on the current row, so the row under the pointer has to
            // become current before the menu opens.
            if (row >= 0)
                ValueList->selectRow(row);
            PopupMenu->popup(menu->globalPos());
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
