/*
 * Edits a template expression in a modal dialog with a text body, lists that insert ready pieces
 * at the caret, and a test run that shows the result. EditExpressionInBuilder is the way in: it
 * fills the dialog, runs it and copies the text back unless it was rejected. A choice in a list
 * goes through ListChosen to InsertSnippet; a database field first passes PickRows, which borrows
 * the live map view of a program window so that the user can pick rows on it. MapViewLoan does the
 * borrowing and must end before the picker dialog does. The window's last geometry is shared by
 * later dialogs of the same run.
 */
#include "templates/builder/TFormEditExpression.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/layers/MapXLayer.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/Selection.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/MapView.h"
#include "templates/builder/TFormEditMap.h"
#include "templates/evaluators/TemplateFieldEvaluators.h"
#include "templates/expressions/ExpressionEvaluator.h"
#include "templates/host/ReportsHost.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/DialogCombos.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The size and place the builder was closed with, for the rest of the run; -1: none yet.
QRect LastGeometry(-1, -1, -1, -1);

// Item is the text in the list, Snippet the text inserted. Back counts characters of the decoded
// text, not UTF-8 bytes: "[ЕСЛИ //]" has 9 characters, so Back 3 puts the caret at 6, just before
// the first slash. A Back of 0 leaves it after the snippet.
struct Function {
    const char* Item;
    const char* Snippet;
    int Back; // the caret stands this many characters before the snippet's end
};

// The items of CBEXPR in their order.
const Function Functions[] = {
    {"ЕСЛИ Выражение / Если_Правда / Если_Ложь", "[ЕСЛИ //]", 3},
    {"ПОДСТРОКА Исходная_Строка / Позиция / Кол-во_Символов", "[ПОДСТРОКА //]", 3},
    {"ВСТРОКЕ Образец_Для_Поиска / Исходная_Строка", "[ВСТРОКЕ /]", 2},
    {"ТЕКУЩАЯ_ДАТА", "[ТЕКУЩАЯ_ДАТА ФОРМАТ_ДАТЫ=\"«dd» mmmm yyyy р.\"]", 2},
    {"СТР", "[СТР]", 0},
    {"СТР_ВСЕГО", "[СТР_ВСЕГО]", 0},
    {"ЧИСЛО_В_ДЕНЕЖН Число", "[ЧИСЛО_В_ДЕНЕЖН ]", 1},
    {"НИЖНИЙ_РЕГИСТР Строка", "[НИЖНИЙ_РЕГИСТР ]", 1},
    {"ВЕРХНИЙ_РЕГИСТР Строка", "[ВЕРХНИЙ_РЕГИСТР ]", 1},
    {"ПЕРВАЯ_РЕГИСТР Строка", "[ПЕРВАЯ_РЕГИСТР ]", 1},
    {"ПЕРВАЯ_СТРОЧНАЯ Строка", "[ПЕРВАЯ_СТРОЧНАЯ ]", 1},
    {"ВЫБОР Поле / Значение1 Строка1 / Значение2 Строка2 / и тд", "[ВЫБОР /]", 2},
    {"НЕТ_СТР - убирает строку", "<НЕТ_СТР>", 0},
    {"НОВ_СТР - добавляет строку", "<НОВ_СТР>", 0},
    {"ПРОБЕЛ - добавляет пробел", "<ПРОБЕЛ>", 0},
    {"ОТСТУП - добавляет отступ", "<ОТСТУП>", 0},
    {"РАЗДЕЛИТЕЛЬ=| - использует другой разделитель в ЕСЛИ", "РАЗДЕЛИТЕЛЬ=| ", 0},
    {"И_ЕСЛИ Выражение | Правда | Ложь  - Внутреннее условие", "[И_ЕСЛИ ||]", 3},
};

// Row 0 is the title and not a choice, so real items start at index 1; ListChosen relies on this.
QComboBox* list(QWidget* Parent, const char* Name, const char* Hint, const QString& Title,
                const QStringList& Items)
{
    auto* c = new QComboBox(Parent);
    c->setObjectName(QString::fromLatin1(Name));
    c->setToolTip(QString::fromUtf8(Hint));
    c->setMaxVisibleItems(15);
    c->addItem(Title);
    c->addItems(Items);
    c->setCurrentIndex(0);
    return c;
}

// The host whose map windows the lists read: the template engine's, else the program's.
ReportsHost* programHost()
{
    // A template being worked on may have a host of its own, which then comes before the
    // program's.
    if (Template && Template->FReportsHost)
        return Template->FReportsHost;
    return ProgramReportsHost();
}

// The map view of a window lent to the picker and given back as it was: its place in the window,
// size, zoom, centre and tool, the layer's selectable switch and selection, the layers shown.
class MapViewLoan {
public:
    // Everything to be restored is read in the initialiser list, before the body changes anything.
    // Body must already have a layout, and the view, layer and form must outlive the loan.
    MapViewLoan(ReportsMapWindow& Form, TMapXLayer& Layer, engine::MapView& View, QWidget& Body)
        : Form_(Form), Layer_(Layer), View_(View), Parent_(View.parentWidget()), Size_(View.size()),
          Zoom_(View.Map().Zoom()), CenterX_(View.Map().CenterX()), CenterY_(View.Map().CenterY()),
          Tool_(View.CurrentTool()), Selectable_(Layer.Layer->Selectable()),
          Selection_(Layer.Layer->Selection().Clone())
    {
        // Row_ stays -1 when the view does not sit in a grid; the destructor then only gives it
        // back to its parent.
        if (auto* grid = Parent_ ? qobject_cast<QGridLayout*>(Parent_->layout()) : nullptr) {
            const int at = grid->indexOf(&View_);
            if (at >= 0)
                grid->getItemPosition(at, &Row_, &Column_, &RowSpan_, &ColumnSpan_);
        }
        // The old selection is already cloned into Selection_, so the picker can start with none.
        Layer_.Layer->Selection().ClearSelection();
        // Saved before ShowOnlyLayer changes it. Redrawing is held until the view has moved and
        // the layers are set, so the steps between are not painted.
        Form_.SaveLayerVisibility();
        Form_.SuspendRedraw();
        // Adding the view to this layout also moves it to a new parent. That hides a widget, hence
        // the show() after it.
        Body.layout()->addWidget(&View_);
        View_.show();
        Form_.ShowOnlyLayer(Layer_.Name);
        Form_.ResumeRedraw();
    }
    // Undoes the constructor however the block is left, by an exception too. The visibility calls
    // enclose the redraw pair in both places: saved before the suspend there, restored after the
    // resume here.
    ~MapViewLoan()
    {
        Form_.SuspendRedraw();
        // Back into the same cell with the same spans. Parent_ is a QPointer, so it reads as null
        // if the old parent has been destroyed meanwhile.
        if (auto* grid = Parent_ ? qobject_cast<QGridLayout*>(Parent_->layout()) : nullptr; grid && Row_ >= 0)
            grid->addWidget(&View_, Row_, Column_, RowSpan_, ColumnSpan_);
        else
            View_.setParent(Parent_);
        // The size comes before the zoom, so that the old zoom and centre are applied to a view of
        // the old size.
        View_.resize(Size_);
        View_.show();
        // An exception leaving a destructor would end the program, and it would also skip the
        // steps below.
        try {
            View_.Map().ZoomTo(Zoom_, CenterX_, CenterY_);
        } catch (const std::exception&) {
            // A view that cannot be put back keeps where the picker left it.
        }
        View_.SetCurrentTool(Tool_);
        Layer_.Layer->SetSelectable(Selectable_);
        Layer_.Layer->Selection().Replace(Selection_);
        Form_.ResumeRedraw();
        Form_.RestoreLayerVisibility();
    }
    // A copy would put the view back a second time.
    MapViewLoan(const MapViewLoan&) = delete;
    MapViewLoan& operator=(const MapViewLoan&) = delete;

private:
    ReportsMapWindow& Form_;
    TMapXLayer& Layer_;
    engine::MapView& View_;
    QPointer<QWidget> Parent_;
    QSize Size_;
    double Zoom_, CenterX_, CenterY_;
    int Tool_;
    bool Selectable_;
    engine::Features Selection_;
    int Row_ = -1, Column_ = 0, RowSpan_ = 1, ColumnSpan_ = 1;
};

} // namespace

// Host may be null: the list of database fields then holds only its title and PickRows finds
// nothing. The pointer is kept, not owned, so the host must outlive the dialog.
TFormEditExpression::TFormEditExpression(ReportsHost* Host, QWidget* Parent) : QDialog(Parent), FHost(Host)
{
    setObjectName(QStringLiteral("FormEditExpression"));
    setWindowTitle(QStringLiteral("Редактор выражений"));
    setMinimumSize(350, 300);
    resize(543, 565);
    auto* box = new QVBoxLayout(this);

    auto* split = new QSplitter(Qt::Vertical, this);
    GBBody = new QGroupBox(QStringLiteral("Выражение:"), split);
    GBBody->setObjectName(QStringLiteral("GBBody"));
    auto* bodyBox = new QVBoxLayout(GBBody);
    EBody = new QPlainTextEdit(GBBody);
    EBody->setObjectName(QStringLiteral("EBody"));
    EBody->setFont(QFont(QStringLiteral("Courier New")));
    EBody->setLineWrapMode(QPlainTextEdit::NoWrap);
    EBody->setTabChangesFocus(false);
    bodyBox->addWidget(EBody);
    auto* resultGroup = new QGroupBox(QStringLiteral("Готовый результат"), split);
    resultGroup->setObjectName(QStringLiteral("GroupBox1"));
    auto* resultBox = new QVBoxLayout(resultGroup);
    EResult = new QPlainTextEdit(resultGroup);
    EResult->setObjectName(QStringLiteral("EResult"));
    EResult->setReadOnly(true);
    EResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    EResult->setBackgroundRole(QPalette::Button);
    resultBox->addWidget(EResult);
    box->addWidget(split, 1);

    PanelTool = new QWidget(this);
    PanelTool->setObjectName(QStringLiteral("PanelTool"));
    // Room for the four rows that layoutLists places by hand: the last one starts at 2 + 3 * 28 =
    // 86 and ends at 110, within the 117 pixels asked for here.
    PanelTool->setMinimumHeight(4 * 28 + 5);
    CBDB = list(PanelTool, "CBDB", "Список данных из БД", QStringLiteral("Поле базы данных"), {});
    if (FHost)
        FillDbFieldCombo(*FHost, CBDB);
    CBINFO = list(PanelTool, "CBINFO", "Список данных из кадастра", QStringLiteral("База кадастра"),
                  DialogComboItems(dckInfoItems, FHost));
    CB6ZEM = list(PanelTool, "CB6ZEM", "Список кодов 6-зем", QStringLiteral("Площадь угодий по коду 6-зем"),
                  DialogComboItems(dckLandUseCodes, FHost));
    CBFEATURE = list(PanelTool, "CBFEATURE", "Список данных объекта",
                     QStringLiteral("Карта (выделенный объект)"), DialogComboItems(dckShortInfoItems, FHost));
    CBOPER = list(PanelTool, "CBOPER", "Список операций", QStringLiteral("Операция"),
                  {"*", "/", "+", "-", ">", "<", ">=", "<=", "=", "=$", "!=", "!=$"});
    CBFNUM = list(PanelTool, "CBFNUM", "Список форматов числа", QStringLiteral("Формат числа"),
                  {"#,##0.0000", "###0.0000", "#,##0.00", "###0.00", "###0.0###", "###0.0#", "###0.0000E+"});
    CBFDATE =
        list(PanelTool, "CBFDATE", "Список форматов даты/времени", QStringLiteral("Формат даты/времени"),
             {"dd.mm.yy", "dd.mm.yyyy", "dd mmmm yyyy", "hh:nn", QStringLiteral("«dd» mmmm yyyy р.")});
    QStringList functions;
    for (const Function& f : Functions)
        functions << QString::fromUtf8(f.Item);
    CBEXPR = list(PanelTool, "CBEXPR", "Список выражений и функций", QStringLiteral("Выражение или функция"),
                  functions);
    // activated comes only from a choice by the user, not from setCurrentIndex, so ListChosen can
    // reset the list without being called again.
    for (QComboBox* c : {CBDB, CBINFO, CB6ZEM, CBFEATURE, CBOPER, CBFNUM, CBFDATE, CBEXPR})
        connect(c, &QComboBox::activated, this, [this, c](int Index) { ListChosen(c, Index); });
    box->addWidget(PanelTool);

    auto* buttons = new QHBoxLayout;
    auto symbol = [&](const char* Name, const QString& Caption) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(Name));
        b->setText(Caption);
        // The caption is also the text inserted, so changing one changes the other.
        connect(b, &QToolButton::clicked, this, [this, b] { InsertSnippet(b->text()); });
        buttons->addWidget(b);
        return b;
    };
    bSymbol_RusQuotes = symbol("bSymbol_RusQuotes", QStringLiteral("«»"));
    bSymbol_MiddleLine = symbol("bSymbol_MiddleLine", QStringLiteral("–"));
    bSymbol_Apostroff = symbol("bSymbol_Apostroff", QStringLiteral("'"));
    buttons->addStretch(1);
    BOk = commandButton(this, "BOk", QStringLiteral("Ok"), QStringLiteral("Сохранить (Ctrl+S)"));
    BTest = commandButton(this, "BTest", QStringLiteral("Тестировать"),
                          QStringLiteral("Тестивать выражение / Получить результат (Ctrl+T)"));
    BHelp = commandButton(this, "BHelp", QStringLiteral("?"), QStringLiteral("Помощь"));
    BCancel = commandButton(this, "BCancel", QStringLiteral("Отменить"));
    for (QPushButton* b : {BOk, BTest, BHelp, BCancel})
        buttons->addWidget(b);
    box->addLayout(buttons);
    connect(BOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(BTest, &QPushButton::clicked, this, [this] { BTestClick(); });
    connect(BHelp, &QPushButton::clicked, this, [this] { BHelpClick(); });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The two invisible menu items that carry the keys.
    auto* test = new QAction(QStringLiteral("Test"), this);
    test->setObjectName(QStringLiteral("MENU_TEST"));
    test->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(test, &QAction::triggered, this, [this] { BTestClick(); });
    addAction(test);
    auto* save = new QAction(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("Save1"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, [this] { done(QDialog::Accepted); });
    addAction(save);

    // Comes after resize() so that the remembered geometry wins; a width of -1 means that no
    // dialog has been closed yet.
    if (LastGeometry.width() != -1)
        setGeometry(LastGeometry);
    layoutLists();
}

TFormEditExpression::~TFormEditExpression() = default;

void TFormEditExpression::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    EBody->setFocus();
}

void TFormEditExpression::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    layoutLists();
}

// The lists have no layout, so they are placed again at each resize. The 15 is three gaps of 5
// around two lists, the 20 four gaps around three. With w = 520, half is 252 and the second column
// starts at 262; third is 166 and the columns start at 5, 176 and 347. Integer division leaves a
// spare pixel or two at the right.
void TFormEditExpression::layoutLists()
{
    const int w = PanelTool->width();
    const int h = 24, gap = 4;
    const int half = (w - 15) / 2, third = (w - 20) / 3;
    CBDB->setGeometry(5, 2, half, h);
    CBINFO->setGeometry(5 + half + 5, 2, half, h);
    CB6ZEM->setGeometry(5, 2 + (h + gap), half, h);
    CBFEATURE->setGeometry(5 + half + 5, 2 + (h + gap), half, h);
    CBOPER->setGeometry(5, 2 + 2 * (h + gap), third, h);
    CBFNUM->setGeometry(5 + third + 5, 2 + 2 * (h + gap), third, h);
    CBFDATE->setGeometry(5 + 2 * (third + 5), 2 + 2 * (h + gap), third, h);
    CBEXPR->setGeometry(5, 2 + 3 * (h + gap), w - 10, h);
}

// Ok, Ctrl+S, cancel and Escape all end here, so the geometry is kept whether or not the text is.
// A maximised, minimised or full-screen size is not stored, so the next dialog opens at an
// ordinary one.
void TFormEditExpression::done(int Result)
{
    if (!isMaximized() && !isMinimized() && !isFullScreen())
        LastGeometry = geometry();
    QDialog::done(Result);
}

QStringList TFormEditExpression::Lines() const
{
    // An empty body gives a list of one empty string, not an empty list.
    return EBody->toPlainText().split(QLatin1Char('\n'));
}

void TFormEditExpression::SetLines(const QStringList& Lines)
{
    EBody->setPlainText(Lines.join(QLatin1Char('\n')));
}

// Caret counts from the start of the snippet; a negative value means after its end. Selected text
// is replaced.
void TFormEditExpression::InsertSnippet(const QString& Snippet, int Caret)
{
    QTextCursor cursor = EBody->textCursor();
    cursor.removeSelectedText();
    // Read after the removal, which leaves the cursor where the selection began: with characters 4
    // to 9 selected, start is 4.
    const int start = cursor.position();
    cursor.insertText(Snippet);
    cursor.setPosition(start + (Caret < 0 ? int(Snippet.size()) : Caret));
    // textCursor() gave a copy, so the caret moves only when it is set back.
    EBody->setTextCursor(cursor);
    EBody->setFocus();
}

// The part before "=", cut at its first point: "12.3=Name" gives "12.3" and then "12". Without
// either sign the whole line comes back.
QString TFormEditExpression::LandUseCodeHead(const QString& Line)
{
    const QString code = Line.section(QLatin1Char('='), 0, 0);
    return code.section(QLatin1Char('.'), 0, 0);
}

void TFormEditExpression::ListChosen(QComboBox* List, int Index)
{
    // The title row was chosen, or nothing at all.
    if (Index <= 0) {
        List->setCurrentIndex(0);
        return;
    }
    const QString item = List->itemText(Index);
    // The list shows its title again before any work starts, also while the row picker is open.
    // The item text had to be read first.
    List->setCurrentIndex(0);
    if (List == CBDB) {
        // Empty when the picker was cancelled or no layer was found. The field is inserted all the
        // same, only without a row filter.
        const QString rows = PickRows(item);
        InsertSnippet(QStringLiteral("[БД ") + rows + QStringLiteral(" ") + item + QStringLiteral("]"));
    } else if (List == CBINFO) {
        // "---" rows are separators. Nothing is inserted, but the focus still returns to the text,
        // as InsertSnippet does in the other cases.
        if (item != QStringLiteral("---"))
            InsertSnippet(QStringLiteral("[ИНФО ") + item + QStringLiteral("]"));
        else
            EBody->setFocus();
    } else if (List == CB6ZEM) {
        InsertSnippet(QStringLiteral("[6ЗЕМ ") + LandUseCodeHead(item) + QStringLiteral("]"));
    } else if (List == CBFEATURE) {
        InsertSnippet(QStringLiteral("[ОБЪЕКТ ") + item + QStringLiteral("]"));
    } else if (List == CBOPER) {
        InsertSnippet(QStringLiteral("[") + item + QStringLiteral("] "));
    } else if (List == CBFNUM) {
        InsertSnippet(QStringLiteral("ФОРМАТ_ЧИСЛА=") + item + QStringLiteral(" "));
    } else if (List == CBFDATE) {
        InsertSnippet(QStringLiteral("ФОРМАТ_ДАТЫ=\"") + item + QStringLiteral("\" "));
    } else if (List == CBEXPR && Index - 1 < int(std::size(Functions))) {
        // One less than the row, because of the title; the table and the list must therefore keep
        // the same order.
        const Function& f = Functions[Index - 1];
        const QString snippet = QString::fromUtf8(f.Snippet);
        // Turns Back, counted from the end, into the offset from the start that InsertSnippet
        // expects: for "[ПОДСТРОКА //]" it is 14 - 3 = 11.
        InsertSnippet(snippet, int(snippet.size()) - f.Back);
    }
}

// Lets the user pick rows of the field's table on its map and returns them behind "№=". The result
// is empty when there is no host, layer or view, when the picker is cancelled, and when nothing
// was picked.
QString TFormEditExpression::PickRows(const QString& Item)
{
    ReportsMapWindow* form = nullptr;
    TMapXLayer* layer = nullptr;
    engine::MapView* view = nullptr;
    if (!FHost || !FindDbLayer(*FHost, Item, form, layer, view) || !form || !layer || !layer->Layer || !view)
        return {};
    TFormEditMap picker(this);
    QString rows;
    {
        // Declared after picker and in a block of its own, so the view is back in its window
        // before picker destroys its child widgets.
        MapViewLoan loan(*form, *layer, *view, *picker.PanelBody);
        picker.Setup(view, layer);
        if (engine::RunDialog(picker) == QDialog::Accepted)
            rows = picker.GetSelectedRowNumbers();
    }
    return rows.isEmpty() ? QString() : QStringLiteral("№=") + rows;
}

void TFormEditExpression::BTestClick()
{
    // Cleared first, so that an evaluation that throws leaves no earlier result on show.
    EResult->clear();
    // The evaluator is given lines parted by carriage returns, while the text boxes use line
    // feeds; the result is converted back the same way.
    const QString result = EvaluateExpression(Lines().join(QLatin1Char('\r')));
    EResult->setPlainText(result.split(QLatin1Char('\r')).join(QLatin1Char('\n')));
}

QString TFormEditExpression::HelpText()
{
    return QStringLiteral(
        "Примеры выражений:\n"
        "[БД дил!х_у] - поле х_у таблицы дил, значения выделенных объектов;\n"
        "[ИНФО Участок - Площадь] - пункт сведений кадастра;\n"
        "[ИНФО Участок - Площадь ФОРМАТ_ЧИСЛА=###0.0000] - тот же пункт с четырьмя знаками после точки;\n"
        "[ТЕКУЩАЯ_ДАТА ФОРМАТ_ДАТЫ=\"dd.mm.yy\"] - сегодняшняя дата в виде 31.12.24;\n"
        "10.000 [+] [ИНФО Участок - Площадь] - сумма, записанная в формате первого числа.\n"
        "\n"
        "ВНИМАНИЕ!\n"
        "1. Результат операций + - * / берет формат первого операнда.\n"
        "2. Маски числа и даты пишутся только внутри ИНФО, ОБЪЕКТ и БД через пробел, например "
        "[БД дог!Дата_Договора ФОРМАТ_ДАТЫ=\"dd mmmm yyyy\"].\n"
        "3. Маска числа действует только на одно число.\n"
        "4. Операнды разделяются знаками ,.!?:;+-*/<>=()\\|[]; десятичный разделитель - точка.\n"
        "5. Буквы даты: d, dd - день; ddd, dddd - день недели; m, mm - месяц числом; mmm, mmmm - месяц "
        "словом; yy, yyyy - год; h, hh - часы; n, nn - минуты.\n"
        "\n"
        "Порядок выполнения:\n"
        "1. ДАТА, ДАТА2, ВРЕМЯ, СТР, СТР_ВСЕГО;\n"
        "2. поля БД, ОБЪЕКТ и ИНФО с их масками;\n"
        "3. ТЕКУЩАЯ_ДАТА;\n"
        "4. ПОДСТРОКА;\n"
        "5. ВСТРОКЕ;\n"
        "6. операции;\n"
        "7. ЕСЛИ;\n"
        "8. ЧИСЛО_В_ДЕНЕЖН.");
}

void TFormEditExpression::BHelpClick()
{
    ShowInfo(HelpText());
}

bool EditExpressionInBuilder(QStringList& Lines, QWidget* Parent)
{
    TFormEditExpression form(programHost(), Parent);
    form.SetLines(Lines);
    // Lines is untouched on rejection, so the caller keeps its own text.
    if (engine::RunDialog(form) == QDialog::Rejected)
        return false;
    Lines = form.Lines();
    return true;
}
