/*
 * Runs an expression editor whose four combo boxes work as insert menus. Each box keeps a caption
 * at index 0, and a user's pick goes by its display text to QueryBuildInsertFor, which derives the
 * string to insert and a caret offset. ComboBoxCloseUp applies that result to EBody and puts the
 * box back on its caption. The item texts are parsed as well as shown, so their punctuation
 * matters. The function, operation and unit lists are built at the first call and shared by
 * reference, while the columns come from the caller through SetColumns.
 */
#include "core/gui/TFormQueryBuild.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "engine/coords/Units.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Name has to equal, case included, what an item has before its first "(", or QueryBuildInsertFor
// falls back to bare commas for that function.
struct TQueryTemplate {
    const char* Name;
    const char* Text;
};

// Functions inserted whole, with an object and a unit already in place.
constexpr TQueryTemplate QueryTemplates[] = {
    {"Area", "Area(obj, \"sq m\")"},
    {"Buffer", "Buffer(obj, 32, 1, \"m\")"},
    {"Centroid", "Centroid(obj)"},
    {"CentroidX", "CentroidX(obj)"},
    {"CentroidY", "CentroidY(obj)"},
    {"Distance", "Distance(,,,, \"m\")"},
    {"MBR", "MBR(obj)"},
    {"ObjectLen", "ObjectLen(obj, \"m\")"},
    {"ObjectType", "ObjectType(obj)"},
    {"Perimeter", "Perimeter(obj, \"m\")"},
};

// Both item lists copy this constant at their first call, so they must not be called from another
// file's static initialisation, which may run before the constant is built.
const QString NewLineItem = QStringLiteral("НОВАЯ_СТРОКА");

// Qt makes the first item added to an empty combo box current, so a new list shows its caption.
// The caption must stay at index 0, because ComboBoxCloseUp takes that index for "nothing picked".
// Parent owns the box.
QComboBox* makeList(QWidget* Parent, const QString& Name, const QString& Caption, const QStringList& Items)
{
    auto* box = new QComboBox(Parent);
    box->setObjectName(Name);
    box->addItem(Caption);
    box->addItems(Items);
    box->setMaxVisibleItems(20);
    return box;
}

} // namespace

// What stands before the first " - " is parsed by QueryBuildInsertFor: its commas set how many
// arguments the inserted call has room for. The words between the parentheses and the description
// are for the reader and are not inserted.
const QStringList& QueryFunctionItems()
{
    static const QStringList items = {
        QStringLiteral("Abs(число) - абсолютное значение"),
        QStringLiteral("Acos(число) - арккосинус"),
        QStringLiteral("Area(объект, ед.изм) - площадь"),
        QStringLiteral("Asc(строка) - значение по символу"),
        QStringLiteral("Asin(число) - арксинус"),
        QStringLiteral("Atn(число) - арктангенс"),
        QStringLiteral("Buffer(объект, разрешение, значение, ед.изм.) - буфер"),
        QStringLiteral("Centroid(объект) - центроид (точечный объект)"),
        QStringLiteral("CentroidX(объект) - центр Х"),
        QStringLiteral("CentroidY(объект) - центр У"),
        QStringLiteral("Chr$(число) - символ по значению"),
        QStringLiteral("Cos(число) - косинус"),
        QStringLiteral("CurDate() - текущая дата в формате ГГГГММДД"),
        QStringLiteral("Day(дата) - день"),
        QStringLiteral("DeformatNumber$()"),
        QStringLiteral("Distance(х1,у1, х2, у2, ед.изм.) - дистанция между точками"),
        QStringLiteral("Exp(число) - экспонента"),
        QStringLiteral("Fix(число) - округление дробного числа"),
        QStringLiteral("Format$(число, формат) - форматирование строки"),
        QStringLiteral("FormatDate$(дата) - форматирование даты в строку"),
        QStringLiteral("FormatNumber$(число) - форматирование числа в строку"),
        QStringLiteral("InStr(начало, строка, подстрока) - поиск подстроки"),
        QStringLiteral("Int(число) - округление дробного числа"),
        QStringLiteral("LCase$(строка) - строка в нижнем регистре"),
        QStringLiteral("Left$(строка, позиция) - строка с начала до позиции"),
        QStringLiteral("Log(число) - логарифм"),
        QStringLiteral("LTrim$(строка) - убрать пробелы сначала"),
        QStringLiteral("Maximum(число1, число2) - максимум чисел"),
        QStringLiteral("MBR(объект) - границы объекта"),
        QStringLiteral("Mid$(строка, начало, кол-во) - подстрока"),
        QStringLiteral("Minimum(число1, число2) - минимум чисел"),
        QStringLiteral("Month(дата) - месяц"),
        QStringLiteral("ObjectLen(объект, ед.изм.) - длина линии, полилинии"),
        QStringLiteral("ObjectType(объект) - тип объекта, как число"),
        QStringLiteral("Perimeter(объект, ед.изм.) - периметр для многоугольника"),
        QStringLiteral("Proper$(строка) - каждое слово с большой буквы"),
        QStringLiteral("Right$(строка, позиция) - строка с позиции до конца"),
        QStringLiteral("Round(число, точность) - округление дробного числа"),
        QStringLiteral("RTrim$(строка) - убрать пробелы с конца"),
        QStringLiteral("Sgn(число) - отрицательное\\нуль\\позитивное или -1\\0\\+1"),
        QStringLiteral("Sin(число) - синус"),
        QStringLiteral("Space$(кол-во) - строка из пробелов"),
        QStringLiteral("Sqr(число) - корень квадратный"),
        QStringLiteral("StringCompare(строка1, строка2) - сравнение строк, 0 - если равны"),
        QStringLiteral("StringCompareIntl(строка1, строка2) - сравнение строк для языков, 0 - если равны"),
        QStringLiteral("StringToDate(строка) - строка в дату"),
        QStringLiteral("Str$(значение) - в виде строки число, дату, объект"),
        QStringLiteral("Tan(число) - тангенс"),
        QStringLiteral("UCase$(строка) - строка в верхнем регистре"),
        QStringLiteral("Val(строка) - число по строке"),
        QStringLiteral("Weekday(дата) - день недели"),
        QStringLiteral("Year(дата) - год"),
        QStringLiteral("Selection - выделенный объект"),
        NewLineItem,
    };
    return items;
}

// The spaces in " - " matter: the bare "-" item does not match the separator and is inserted
// whole. The parenthesis in "CONTAINS - содержит (центроид)" is cut off with the description, so
// that item goes in as a plain word, while "()" gets the caret between its parentheses.
const QStringList& QueryOperationItems()
{
    static const QStringList items = {
        QStringLiteral("="),
        QStringLiteral("<>"),
        QStringLiteral("<"),
        QStringLiteral("<="),
        QStringLiteral(">"),
        QStringLiteral(">="),
        QStringLiteral("+"),
        QStringLiteral("-"),
        QStringLiteral("*"),
        QStringLiteral("/"),
        QStringLiteral("\\"),
        QStringLiteral("^"),
        QStringLiteral("()"),
        QStringLiteral("AND - и"),
        QStringLiteral("OR - или"),
        QStringLiteral("NOT - нет"),
        QStringLiteral("LIKE - похоже"),
        QStringLiteral("CONTAINS - содержит (центроид)"),
        QStringLiteral("CONTAINS ENTIRE - содержит полностью"),
        QStringLiteral("CONTAINS PART - содержит часть"),
        QStringLiteral("ENTIRELY WITHIN - целиком внутри"),
        QStringLiteral("INTERSECTS - пересекается"),
        QStringLiteral("PARTLY WITHIN - частично внутри"),
        QStringLiteral("WITHIN - внутри (центроид)"),
        NewLineItem,
    };
    return items;
}

const QStringList& QueryUnitItems()
{
    // The engine's units in keyword order, lengths, a blank line, then areas; the typographic units
    // (twip, point, pica, their squares) and the square nautical mile are not offered.
    static const QStringList items = [] {
        // Left holds unit codes, compared with u.Code and not with the place in the table, so
        // reordering the engine's table does not change which units are dropped.
        const auto offered = [](std::span<const engine::UnitInfo> Table, std::initializer_list<int> Left) {
            QStringList keywords;
            for (const engine::UnitInfo& u : Table)
                if (std::find(Left.begin(), Left.end(), u.Code) == Left.end())
                    keywords << QString::fromUtf8(u.Keyword);
            // Sorted before the quotes are added, so the closing quote takes no part in the
            // comparison.
            keywords.sort();
            // The quotes are inserted along with the keyword, which gives the form the unit
            // arguments have in the templates, as in Area(obj, "sq m").
            for (QString& k : keywords)
                k = QLatin1Char('"') + k + QLatin1Char('"');
            return keywords;
        };
        QStringList list = offered(engine::DistanceUnitTable(), {10, 11, 12});
        // A pick of this blank separator yields an empty insertion, so ComboBoxCloseUp just
        // returns the list to its caption.
        list << QString();
        list << offered(engine::AreaUnitTable(), {23, 24, 25, 26});
        return list;
    }();
    return items;
}

// The order of steps matters: the description is cut first, then commas are counted, then the
// argument list is rebuilt. "StringCompare(строка1, строка2) - сравнение строк, 0 - если равны" is
// cut at its first " - ", keeps one comma and becomes "StringCompare(,)" with CaretBack 2.
TQueryBuildInsert QueryBuildInsertFor(const QString& Item)
{
    TQueryBuildInsert insert;
    if (Item.isEmpty())
        return insert;
    QString text = Item;
    const int dash = text.indexOf(QStringLiteral(" - "));
    if (dash >= 0)
        text.truncate(dash);
    // Counted before the rebuild below, which needs the number, and after the cut, so commas in a
    // description do not add arguments.
    const int commas = static_cast<int>(text.count(QLatin1Char(',')));
    bool fromTemplate = false;
    const int paren = text.indexOf(QLatin1Char('('));
    if (paren >= 0) {
        const QString name = text.left(paren);
        // Everything after the "(" is replaced: "Mid$(строка, начало, кол-во)" has two commas and
        // becomes "Mid$(,,)".
        text = name + QLatin1Char('(') + QString(commas, QLatin1Char(',')) + QLatin1Char(')');
        for (const TQueryTemplate& t : QueryTemplates)
            if (name == QLatin1String(t.Name)) {
                // A template brings its own arguments, so the comma count is no longer used and
                // the caret stays at the end of the insertion.
                text = QString::fromUtf8(t.Text);
                fromTemplate = true;
                break;
            }
    }
    text.replace(NewLineItem, QStringLiteral("Chr$(13)"));
    insert.Text = text;
    // Stepping back over the ")" and the commas lands just after the "(": for "Mid$(,,)" that is 3
    // of 8 characters, leaving the caret after "Mid$(". An operator such as "=" has no parenthesis
    // and keeps 0.
    if (!fromTemplate && text.contains(QLatin1Char('(')))
        insert.CaretBack = commas + 1;
    return insert;
}

TFormQueryBuild::TFormQueryBuild(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormQueryBuild"));
    setWindowTitle(QStringLiteral("Запрос"));
    setMinimumSize(350, 300);
    resize(480, 360);
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("   Выражение:"), this);
    layout->addWidget(caption);
    EBody = new QPlainTextEdit(this);
    EBody->setObjectName(QStringLiteral("EBody"));
    EBody->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(EBody, 1);

    ComboBoxFunctions =
        makeList(this, QStringLiteral("ComboBoxFunctions"), QStringLiteral("Функции"), QueryFunctionItems());
    // Holds just its caption until the caller passes the names to SetColumns.
    ComboBoxColumns = makeList(this, QStringLiteral("ComboBoxColumns"), QStringLiteral("Колонки"), {});
    ComboBoxOperations = makeList(this, QStringLiteral("ComboBoxOperations"), QStringLiteral("Операции"),
                                  QueryOperationItems());
    ComboBoxUnits =
        makeList(this, QStringLiteral("ComboBoxUnits"), QStringLiteral("Един.изм."), QueryUnitItems());
    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(5);
    lists->addWidget(ComboBoxFunctions, 0, 0, 1, 3);
    lists->addWidget(ComboBoxColumns, 1, 0);
    lists->addWidget(ComboBoxOperations, 1, 1);
    lists->addWidget(ComboBoxUnits, 1, 2);
    layout->addLayout(lists);
    auto* example = new QLabel(
        QStringLiteral("Например: \"ФИО: \"+FIO+ \"Площадь: \" +Chr$(13) + Area(obj,\"sq m\")"), this);
    layout->addWidget(example);

    QPushButton *ok = nullptr, *cancel = nullptr;
    layout->addLayout(okCancelRow(this, QStringLiteral("OK"), ok, cancel, {.OkName = "BSave"}));
    // The dialog ends with mrYes instead of QDialog's Accepted, so callers must compare the result
    // with mrYes.
    connect(ok, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // The activated signal comes from the user's choice and not from setCurrentIndex, so resetting
    // a list to its caption does not call the handler again.
    for (QComboBox* box : {ComboBoxFunctions, ComboBoxColumns, ComboBoxOperations, ComboBoxUnits})
        connect(box, QOverload<int>::of(&QComboBox::activated), this,
                [this, box](int) { ComboBoxCloseUp(box); });
}

// Replaces the whole expression and, as setPlainText does, clears the undo history.
void TFormQueryBuild::SetLines(const QStringList& Lines)
{
    EBody->setPlainText(Lines.join(QLatin1Char('\n')));
}

// An empty editor gives a list with one empty string, not an empty list, and a trailing line break
// gives a last empty line.
QStringList TFormQueryBuild::Lines() const
{
    return EBody->toPlainText().split(QLatin1Char('\n'));
}

// clear() removes the caption too, so it is put back before the names; repeated calls replace the
// earlier columns.
void TFormQueryBuild::SetColumns(const QStringList& Columns)
{
    ComboBoxColumns->clear();
    ComboBoxColumns->addItem(QStringLiteral("Колонки"));
    ComboBoxColumns->addItems(Columns);
    ComboBoxColumns->setCurrentIndex(0);
}

void TFormQueryBuild::ComboBoxCloseUp(QComboBox* Box)
{
    const int index = Box->currentIndex();
    // Index 0 is the caption and -1 means no current item; neither inserts anything.
    if (index <= 0)
        return;
    // The text must be read before the reset below, after which currentText() would be the
    // caption.
    const TQueryBuildInsert insert = QueryBuildInsertFor(Box->currentText());
    Box->setCurrentIndex(0);
    if (insert.Text.isEmpty())
        return;
    QTextCursor cursor = EBody->textCursor();
    // Replaces the selected text, if there is a selection, and leaves the cursor at the end of the
    // insertion.
    cursor.insertText(insert.Text);
    // "Round(,)" inserted at position 10 ends at 18; with CaretBack 2 the caret goes to 16, just
    // after the "(".
    cursor.setPosition(cursor.position() - insert.CaretBack);
    // textCursor() returned a copy, so the editor's caret does not move until the copy is set
    // back.
    EBody->setTextCursor(cursor);
    EBody->setFocus();
}
