/*
 * Builds the three-page editor of a restriction and fills it from the table, from lists of values
 * used before, or from another restriction. A control made by AddBoundEdit or AddBoundCombo
 * carries its column name and joins FBound, and that list drives reading, writing and lookup by
 * field. Tooltips double as markers: UpdatePersonFields hides the marked controls when the person
 * concerned is a legal one. FLoading is raised during bulk filling to hold back the change
 * handlers, so such code must lower it and refresh the person fields afterwards.
 */
#include "cadastre/TFormCadEditOgranichenie.h"

#include "cadastre/CatalogueQueries.h"
#include "cadastre/TFormDlgEditCode.h"
#include "core/base/GlobalVar.h"
#include "core/settings/MapGlobal.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/WorkLayers.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/MapEngineError.h"
#include "engine/Style.h"
#include "engine/condition/Variables.h"
#include "engine/support/Cp1251.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryFile>
#include <algorithm>

// Shared by all instances: RememberValues writes it and PrepareNew offers it to the next new
// restriction.
QString TFormCadEditOgranichenie::RememberedInfo;

namespace {

// Separates the columns of the person who issued the basis document from those of the beneficiary:
// "pi_person_fio" against plain "fio".
const QString PersonPrefix = QStringLiteral("pi_person_");
// Has to begin with the text of Marker, because UpdatePersonFields first filters the tooltips by
// that common beginning and then tells the two markers apart by exact comparison.
const QString MarkerPi = QStringLiteral("физ_пи");
const QString Marker = QStringLiteral("физ");
// Both an item of the person kind boxes and the value UpdatePersonFields compares with, so the two
// cannot drift apart.
const QString Legal = QStringLiteral("юр");
const QString QueryCaption = QStringLiteral("MapX \"Выполнение запроса справочника\"");
const QString SubstituteCaption = QStringLiteral("MapX \"Подстановка по названию\"");
const QString ValueCaption = QStringLiteral("Значение:");
const QString BoundProperty = QStringLiteral("boundField");
// Bound names start so that no column of the restriction table can hide them.
const QString BoundValue = QStringLiteral("vm_bound_value");

// The person block after its kind and name, in the order a copy by code takes it.
const QStringList PersonDetails = {
    QStringLiteral("inn"),
    QStringLiteral("propyska_kraina"),
    QStringLiteral("propyska_index"),
    QStringLiteral("propyska_oblast"),
    QStringLiteral("propyska_raion"),
    QStringLiteral("propyska_misto"),
    QStringLiteral("propyska_vul"),
    QStringLiteral("propyska_bud"),
    QStringLiteral("propyska_korpus"),
    QStringLiteral("propyska_kv"),
    QStringLiteral("passport_tip"),
    QStringLiteral("passport_nomer"),
    QStringLiteral("passport_vydan"),
    QStringLiteral("passport_date"),
    QStringLiteral("grazhdanstvo"),
};

// Turns "inn" with the prefix "pi_person_" into "pi_person_inn". An empty prefix returns the names
// unchanged, which is how the beneficiary's columns are addressed.
QStringList Prefixed(const QString& Prefix, const QStringList& Names)
{
    QStringList result;
    for (const QString& n : Names)
        result << Prefix + n;
    return result;
}

// The configured style of each restriction type offered in the type box.
struct TRestrictionType {
    const char* Text;
    // Index into OgranichenieStyles.
    TOgranichenieKind Kind;
};
// The texts serve twice: as items of the type box and as keys in BeforeUpdate, which compares them
// exactly. Changing a text here means that records stored with the old one no longer find their
// style.
const TRestrictionType RestrictionTypes[] = {
    {"ЛЭП", okLEP},         {"Канализация", okKAN}, {"Телефонная линия", okTEL}, {"Теплотрасса", okTEPLO},
    {"Водопровод", okVODA}, {"Газопровод", okGAZ},  {"Водоохранная", okVODOOHR}, {"Другое", okOTHER},
};

void SetGrey(QLabel* Label)
{
    // A palette is a value: the changed copy has no effect until it is set back on the label.
    QPalette palette = Label->palette();
    palette.setColor(QPalette::WindowText, Qt::gray);
    Label->setPalette(palette);
}

// Lines of a list in the code list format: a temporary file of the run's cache folder, removed
// with the object.
class TListFile {
public:
    // Throws MapEngineError when the file cannot be created or written in full, so a constructed
    // object has a complete list behind it. The object must outlive the dialog that reads the file
    // by name.
    explicit TListFile(const QStringList& Lines)
    {
        // QTemporaryFile does not create missing folders, so the cache folder has to exist before
        // open.
        QDir().mkpath(GlobalVar.Settings.CacheDir);
        // Qt replaces the six X's by a unique part, so lists that exist at the same time do not
        // share a file; the extension stays.
        File_.setFileTemplate(GlobalVar.Settings.CacheDir + QStringLiteral("/XXXXXX.txt"));
        if (!File_.open())
            throw engine::MapEngineError(QStringLiteral("Не удалось создать файл \"%1\": %2")
                                             .arg(File_.fileTemplate(), File_.errorString()));
        // Every line ends with a line break, the last one too: "a" and "b" become "a\r\nb\r\n".
        // The empty list is treated apart, otherwise it would yield one blank line.
        const QByteArray bytes = engine::Cp1251Encode(
            Lines.isEmpty() ? QString() : Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        // The file stays open here while others read it by name, so buffered bytes must reach the
        // disk first. A short write counts as a failure as well.
        if (File_.write(bytes) != bytes.size() || !File_.flush())
            throw engine::MapEngineError(QStringLiteral("Не удалось записать файл \"%1\": %2")
                                             .arg(File_.fileName(), File_.errorString()));
    }
    QString FileName() const { return File_.fileName(); }

private:
    // Removes the file from disk in its destructor, which is what ties the file's life to this
    // object.
    QTemporaryFile File_;
};

} // namespace

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
// The box that offers these texts is editable and accepts others too.
const QStringList& TFormCadEditOgranichenie::DocumentTypes()
{
    static const QStringList types = {
        QStringLiteral("Документ, що посвідчує статус біженця"),
        QStringLiteral("Військовий квиток"),
        QStringLiteral("Паспорт громадянина України"),
        QStringLiteral("Паспорт громадянина України для виїзду за кордон"),
        QStringLiteral("Національний паспорт іноземної особи та його нотаріально посвідчений переклад"),
        QStringLiteral("Дипломатичний паспорт"),
        QStringLiteral("Паспорт громадянина України (СРСР)"),
        QStringLiteral("Службовий паспорт"),
        QStringLiteral("Свідоцтво про народження"),
        QStringLiteral("Посвідка на постійне або тимчасове проживання"),
        QStringLiteral("Посвідчення особи без громадянства"),
        QStringLiteral("Посвідчення особи без громадянства для виїзду за кордон"),
        QStringLiteral("Посвідчення особи моряка"),
        QStringLiteral("Посвідчення особи офіцера Міністерства оборони, УВД та ін. посвідчення особи "
                       "військовослужбовця"),
        QStringLiteral("Тимчасове посвідчення особи громадянина України терміном дії не більш як 2 місяці"),
    };
    return types;
}

// One long literal split at "|", so a name must not contain that character. The order written here
// is the order shown, as nothing sorts the list afterwards.
const QStringList& TFormCadEditOgranichenie::CountryNames()
{
    static const QStringList names =
        QStringLiteral(
            "Австралія|Австрія|Азербайджан|Аландські острови|Албанія|Алжир|Американське Самоа|"
            "Американські Віргінські острови|Ангілья|Ангола|Андорра|Антарктида|Антигуа і Барбуда|Аргентина|"
            "Аруба|Афганістан|Багамські Острови|Бангладеш|Барбадос|Бахрейн|Беліз|Бельгія|Бенін|"
            "Бермудські острови|Білорусь|Болгарія|Болівія|Боснія і Герцеговина|Ботсвана|Бразилія|"
            "Британська територія в Індійському океані|Британські Віргінські острови|Бруней|Буркіна-Фасо|"
            "Бурунді|Бутан|Вануату|Ватикан|Велика Британія|Венесуела|В'єтнам|Вірменія|Волліс і Футуна|Габон|"
            "Гаїті|Гамбія|Гана|Гаяна|Гваделупа|Гватемала|Гвінея|Гвінея-Бісау|Гернсі|Гібралтар|Гондурас|"
            "Гонконг|Гренада|Ґренландія|Греція|Грузія|Гуам|Данія|Джерсі|Джибуті|Домініка|"
            "Домініканська Республіка|ДР Конго|Дрібні віддалені острови США|Еквадор|Екваторіальна Гвінея|"
            "Еритрея|Естонія|Ефіопія|Єгипет|Ємен|Замбія|Західна Сахара|Зімбабве|Ізраїль|Індія|Індонезія|"
            "Ірак|Іран|Ірландія|Ісландія|Іспанія|Італія|Йорданія|Кабо-Верде|Казахстан|Кайманові острови|"
            "Камбоджа|Камерун|Канада|Катар|Кенія|Киргизстан|Кіпр|Кірібаті|КНДР|КНР|Кокосові острови (Кілінг)|"
            "Колумбія|Коморські Острови|Конго|Коста-Ріка|Кот-д'Івуар|Куба|Кувейт|Лаос|Латвія|Лесото|Литва|"
            "Ліберія|Ліван|Лівія|Ліхтенштейн|Люксембург|Маврикій|Мавританія|Мадагаскар|Майотта|Макао|"
            "Македонія|Малаві|Малайзія|Малі|Мальдіви|Мальта|Марокко|Мартініка|Маршаллові Острови|Мексика|"
            "Мозамбік|Молдова|Монако|Монголія|Монтсеррат|М'янма|Намібія|Науру|Непал|Нігер|Нігерія|"
            "Нідерланди|Нідерландські Антильські острови|Нікарагуа|Німеччина|Ніуе|Нова Зеландія|"
            "Нова Каледонія|Норвегія|ОАЕ|Оман|Острів Буве|Острів Мен|Острів Норфолк|Острів Різдва|"
            "Острів Святої Єлени|Острови Герд і Макдональд|Острови Кука|Острови Теркс і Кайкос|Пакистан|"
            "Палау|Палестина|Панама|Папуа-Нова Гвінея|ПАР|Парагвай|Перу|"
            "Південна Джорджія та Південні Сандвічеві острови|Південна Корея|Північні Маріанські острови|"
            "Піткерн|Польща|Португалія|Пуерто-Ріко|Республіка Китай|Реюньйон|Росія|Руанда|Румунія|"
            "Сальвадор|Самоа|Сан-Марино|Сан-Томе і Принсіпі|Саудівська Аравія|Свазіленд|"
            "Свальбард і Ян-Маєн|Сейшельські Острови|Сен-Бартельмі|Сенегал|Сен-Мартін|Сен-П'єр і Мікелон|"
            "Сент-Вінсент і Гренадини|Сент-Кітс і Невіс|Сент-Люсія|Сербія|Сингапур|Сирія|Словаччина|"
            "Словенія|Соломонові Острови|Сомалі|Судан|Суринам|Східний Тимор|США|Сьєрра-Леоне|Таджикистан|"
            "Таїланд|Танзанія|Того|Токелау|Тонга|Тринідад і Тобаго|Тувалу|Туніс|Туреччина|Туркменістан|"
            "Уганда|Угорщина|Узбекистан|Україна|Уругвай|Фарерські острови|Федеративні Штати Мікронезії|"
            "Фіджі|Філіппіни|Фінляндія|Фолклендські (Мальвінські) острови|Франція|Французька Гвіана|"
            "Французька Полінезія|Французькі Південні території|Хорватія|Центрально-Африканська Республіка|"
            "Чад|Чехія|Чилі|Чорногорія|Швейцарія|Швеція|Шрі-Ланка|Ямайка|Японія")
            .split(QLatin1Char('|'));
    return names;
}

// Builds the form from top to bottom. Rows are appended at the current end of a grid, and buttons
// and notes attach to what was added last, so the order of the calls is the layout. The change
// handlers are connected at the end, when all bound controls exist and the defaults are in.
TFormCadEditOgranichenie::TFormCadEditOgranichenie(QWidget* Owner)
    : TFormCadEditBase(QStringLiteral(":: Ограничение"), Owner)
{
    setObjectName(QStringLiteral("TFormCadEditOgranichenie"));
    EditParentID = NewEdit(QStringLiteral("EditParentID"), 0);
    BShowParentInfo = NewButton(QStringLiteral("BShowParentInfo"), QStringLiteral("?"),
                                QStringLiteral("Показать информацию"));
    BShowParentInfo->setFlat(true);
    EditInfo = new QComboBox(this);
    EditInfo->setObjectName(QStringLiteral("EditInfo"));
    EditInfo->setEditable(true);
    EditInfo->setMaxVisibleItems(15);
    // Offered as a type but absent from RestrictionTypes, so BeforeUpdate gives it the fallback
    // look rather than a configured style.
    EditInfo->addItem(QStringLiteral("Без стиля"));
    for (const TRestrictionType& t : RestrictionTypes)
        EditInfo->addItem(QString::fromUtf8(t.Text));
    // Adding the first item to an empty combo box selects it; a new form must start with no type
    // chosen.
    EditInfo->setCurrentIndex(-1);
    EditInfo->setEditText(QString());
    BSearchDb =
        NewButton(QStringLiteral("BSearchDb"), QStringLiteral("Найти в базе по коду огран. (F7)"), QString());

    AddRow(QStringLiteral("id участка:"), EditParentID, {BShowParentInfo});
    AddObjIdRow(QStringLiteral("id объекта:"));
    AddRow(QStringLiteral("Тип ограничения:"), EditInfo);
    AddNote(QStringLiteral("Необяз-на для ХМЛ. Применяется при печати"));
    AddAreaRows();
    Grid->addWidget(BSearchDb, Grid->rowCount(), 1, 1, 2);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    Grid->addWidget(PageControl1, Grid->rowCount(), 0, 1, 3);
    const QString optionalNote = QStringLiteral("Серым цветом обозначены необязательные поля, которые будут "
                                                "удалены из ХМЛ. если отсутствует значение");

    // Page 1: the restriction itself.
    auto* page1 = static_cast<QGridLayout*>(AddPage(QStringLiteral("Данные про ограничение"))->layout());
    AddBoundEdit(page1, QStringLiteral("code_ogr"), QStringLiteral("Код ограничения:"), 10);
    BBrowseCode = NewButton(QStringLiteral("BBrowseCode"), QStringLiteral("..."), QString());
    // rowCount() - 1 is the row of the field added just before: a field in row 4 makes rowCount 5,
    // and 5 - 1 leads back to row 4. Any row inserted in between would catch the button instead.
    page1->addWidget(BBrowseCode, page1->rowCount() - 1, 2);
    AddBoundEdit(page1, QStringLiteral("text_ogr"), QStringLiteral("Описание:"), 0);
    AddListButton(page1, QStringLiteral("text_ogr"));
    AddBoundEdit(page1, QStringLiteral("termin_ogr"), QStringLiteral("Срок:"), 100)
        ->setText(QStringLiteral("Постійно"));
    AddPageNote(page1, QStringLiteral("\"Постійно\" или кол-во лет числом"));
    // AddLabel reads this flag, so every label created until it is cleared comes out grey. Notes
    // do not look at it.
    FGreyLabels = true;
    AddBoundEdit(page1, QStringLiteral("date_reg"), QStringLiteral("Дата регист.:"), 100);
    AddPageNote(page1, QStringLiteral("в формате 01.01.2000"));
    AddBoundEdit(page1, QStringLiteral("nomer_reg"), QStringLiteral("Номер регист.:"), 100);
    AddBoundEdit(page1, QStringLiteral("pay_ogr"), QStringLiteral("Плата:"), 100)
        ->setText(QStringLiteral("Безоплатно"));
    AddPageNote(page1, QStringLiteral("\"Безоплатно\" или значение вида 0.00"));
    FGreyLabels = false;
    AddPageNote(page1, optionalNote);
    // The stretch goes to an empty row below the last one, which takes the spare height and keeps
    // the fields together at the top.
    page1->setRowStretch(page1->rowCount(), 1);

    // Page 2: the basis document and who issued it.
    auto* page2 = static_cast<QGridLayout*>(AddPage(QStringLiteral("Основание"))->layout());
    auto* codePi = AddBoundEdit(page2, QStringLiteral("code_pi"), QStringLiteral("Документ:"), 100);
    codePi->setText(QStringLiteral("01"));
    BBrowseCodePI = NewButton(QStringLiteral("BBrowseCodePI"), QStringLiteral("..."), QString());
    page2->addWidget(BBrowseCodePI, page2->rowCount() - 1, 2);
    // Stays on past the end of this page and through the person block of the third one; it is
    // cleared only there.
    FGreyLabels = true;
    AddBoundEdit(page2, QStringLiteral("text_pi"), QStringLiteral("Название:"), 0);
    AddListButton(page2, QStringLiteral("text_pi"));
    AddBoundEdit(page2, QStringLiteral("date_pi"), QStringLiteral("Дата:"), 100);
    AddPageNote(page2, QStringLiteral("в формате 01.01.2000"));
    // The prefix and the marker must name the same person: the prefix selects the columns, the
    // marker decides which kind box hides the controls.
    AddPersonBlock(page2, PersonPrefix, MarkerPi);
    AddPageNote(page2, optionalNote);
    page2->setRowStretch(page2->rowCount(), 1);

    // Page 3: in whose favour.
    auto* page3 = static_cast<QGridLayout*>(AddPage(QStringLiteral("В пользу кого"))->layout());
    AddPersonBlock(page3, QString(), Marker);
    FGreyLabels = false;
    AddPageNote(page3, optionalNote);
    page3->setRowStretch(page3->rowCount(), 1);

    connect(BShowParentInfo, &QPushButton::clicked, this, &TFormCadEditOgranichenie::BShowParentInfoClick);
    connect(BSearchDb, &QPushButton::clicked, this, &TFormCadEditOgranichenie::BSearchDbClick);
    connect(BBrowseCode, &QPushButton::clicked, this, &TFormCadEditOgranichenie::BBrowseCodeClick);
    connect(BBrowseCodePI, &QPushButton::clicked, this, &TFormCadEditOgranichenie::BBrowseCodePIClick);
    // Connected after the boxes received their defaults, so building the form does not trigger the
    // handler. The cast holds because AddPersonBlock creates this field as a combo box.
    connect(static_cast<QComboBox*>(BoundControl(QStringLiteral("jur_phiz"))), &QComboBox::currentTextChanged,
            this, &TFormCadEditOgranichenie::jur_phizChange);
    connect(static_cast<QComboBox*>(BoundControl(PersonPrefix + QStringLiteral("jur_phiz"))),
            &QComboBox::currentTextChanged, this, &TFormCadEditOgranichenie::pi_person_jur_phizChange);
    // Both kind boxes start as "юр" without having raised the handlers, so the controls for
    // physical persons have to be hidden by this direct call.
    UpdatePersonFields();
}

// The layout is a QGridLayout in every case; the constructor relies on that when it casts layout()
// back.
QWidget* TFormCadEditOgranichenie::AddPage(const QString& Caption)
{
    auto* page = new QWidget(PageControl1);
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    PageControl1->addTab(page, Caption);
    return page;
}

// Buddy may be null, as for the headings "Паспорт:" and "Адрес:", which have no box of their own.
// The marker is stored as the tooltip, where UpdatePersonFields finds it, so the label disappears
// together with its box.
QLabel* TFormCadEditOgranichenie::AddLabel(QGridLayout* Page, const QString& Text, QWidget* Buddy,
                                           const QString& PhysicalMarker, int Row)
{
    auto* label = new QLabel(Text, Page->parentWidget());
    if (Buddy)
        label->setBuddy(Buddy);
    if (!PhysicalMarker.isEmpty())
        label->setToolTip(PhysicalMarker);
    if (FGreyLabels)
        SetGrey(label);
    Page->addWidget(label, Row, 0, Qt::AlignRight);
    return label;
}

// Name has to be the exact column name of the restriction table: ReadFields hands it on as the
// field, and BoundControl searches by it. An empty marker means the box is shown for every kind of
// person.
QLineEdit* TFormCadEditOgranichenie::AddBoundEdit(QGridLayout* Page, const QString& Name,
                                                  const QString& Label, int MaxLength,
                                                  const QString& PhysicalMarker)
{
    QLineEdit* edit = NewEdit(Name, MaxLength);
    // Moves the box from the dialog to the page, so it is shown and hidden with its tab.
    edit->setParent(Page->parentWidget());
    edit->setProperty(BoundProperty.toLatin1().constData(), Name);
    // Taken once, before the label is added. The label itself enlarges the grid, so asking again
    // afterwards would place the box one row lower.
    const int r = Page->rowCount();
    AddLabel(Page, Label, edit, PhysicalMarker, r);
    Page->addWidget(edit, r, 1);
    if (!PhysicalMarker.isEmpty())
        edit->setToolTip(PhysicalMarker);
    FBound << edit;
    return edit;
}

// The combo counterpart of AddBoundEdit, with the same naming rule. Items are only suggestions,
// since the box is editable, and an empty Label leaves the first column of the row blank.
QComboBox* TFormCadEditOgranichenie::AddBoundCombo(QGridLayout* Page, const QString& Name,
                                                   const QString& Label, const QStringList& Items,
                                                   const QString& PhysicalMarker)
{
    auto* combo = new QComboBox(Page->parentWidget());
    combo->setObjectName(Name);
    combo->setEditable(true);
    combo->addItems(Items);
    // Undoes the automatic selection of the first item; otherwise an untouched box would store
    // that item as its value.
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
    combo->setProperty(BoundProperty.toLatin1().constData(), Name);
    const int r = Page->rowCount();
    if (!Label.isEmpty())
        AddLabel(Page, Label, combo, PhysicalMarker, r);
    Page->addWidget(combo, r, 1);
    if (!PhysicalMarker.isEmpty())
        combo->setToolTip(PhysicalMarker);
    FBound << combo;
    return combo;
}

// Must directly follow the call that added the field, because the button goes into the last row of
// the grid.
QPushButton* TFormCadEditOgranichenie::AddListButton(QGridLayout* Page, const QString& Field,
                                                     const QString& Hint)
{
    // The name is "B" plus the column, and Btext_piClick recovers the column by cutting off the
    // first character. This lets one handler serve all list buttons.
    QPushButton* button = NewButton(QStringLiteral("B") + Field, QStringLiteral("..."), Hint);
    button->setParent(Page->parentWidget());
    Page->addWidget(button, Page->rowCount() - 1, 2);
    connect(button, &QPushButton::clicked, this, [this, button] { Btext_piClick(button); });
    return button;
}

void TFormCadEditOgranichenie::AddPageNote(QGridLayout* Page, const QString& Text)
{
    auto* note = new QLabel(Text, Page->parentWidget());
    note->setWordWrap(true);
    QFont small = note->font();
    small.setItalic(true);
    note->setFont(small);
    // Starts under the boxes and spans the button column too, which gives the wrapped text more
    // width.
    Page->addWidget(note, Page->rowCount(), 1, 1, 2);
}

// Called once for the issuer and once for the beneficiary, so both blocks have the same fields.
// Controls given PhysicalMarker, citizenship and passport, are those that vanish for a legal
// person. The suffixes must agree with PersonDetails, or a copy skips the field for want of a
// control.
void TFormCadEditOgranichenie::AddPersonBlock(QGridLayout* Page, const QString& Prefix,
                                              const QString& PhysicalMarker)
{
    auto name = [&](const char* Suffix) { return Prefix + QString::fromLatin1(Suffix); };
    AddBoundCombo(Page, name("jur_phiz"), QString(), {QStringLiteral("физ"), Legal})->setEditText(Legal);
    AddBoundEdit(Page, name("fio"), QStringLiteral("ФИО/Название"), 200);
    AddListButton(Page, name("fio"), QStringLiteral("Найти в базе и подставить персональные данные"));
    AddBoundEdit(Page, name("inn"), QStringLiteral("ИНН/Код"), 10);
    AddBoundCombo(Page, name("grazhdanstvo"), QStringLiteral("Гражданство"), CountryNames(), PhysicalMarker)
        ->setEditText(QStringLiteral("Україна"));
    AddLabel(Page, QStringLiteral("Паспорт:"), nullptr, PhysicalMarker, Page->rowCount());
    AddBoundEdit(Page, name("passport_nomer"), QStringLiteral("серия №"), 50, PhysicalMarker);
    AddBoundCombo(Page, name("passport_tip"), QStringLiteral("тип"), DocumentTypes(), PhysicalMarker)
        ->setMaxVisibleItems(20);
    AddBoundEdit(Page, name("passport_vydan"), QStringLiteral("выдан"), 200, PhysicalMarker);
    // AddListButton has no marker parameter, so the marker is set here as the tooltip; without it
    // the button would stay visible beside a hidden box.
    AddListButton(Page, name("passport_vydan"))->setToolTip(PhysicalMarker);
    AddBoundEdit(Page, name("passport_date"), QStringLiteral("дата"), 100, PhysicalMarker);
    AddLabel(Page, QStringLiteral("Адрес:"), nullptr, QString(), Page->rowCount());
    AddBoundEdit(Page, name("propyska_kraina"), QStringLiteral("страна"), 3)->setText(QStringLiteral("804"));
    AddBoundEdit(Page, name("propyska_index"), QStringLiteral("индекс"), 5);
    AddBoundEdit(Page, name("propyska_oblast"), QStringLiteral("область"), 50);
    AddListButton(Page, name("propyska_oblast"));
    AddBoundEdit(Page, name("propyska_raion"), QStringLiteral("район"), 100);
    AddListButton(Page, name("propyska_raion"));
    AddBoundEdit(Page, name("propyska_misto"), QStringLiteral("нас.пункт"), 100);
    AddListButton(Page, name("propyska_misto"));
    AddBoundEdit(Page, name("propyska_vul"), QStringLiteral("улица"), 150);
    AddListButton(Page, name("propyska_vul"));
    AddBoundEdit(Page, name("propyska_bud"), QStringLiteral("дом"), 50);
    AddBoundEdit(Page, name("propyska_korpus"), QStringLiteral("корпус"), 10);
    AddBoundEdit(Page, name("propyska_kv"), QStringLiteral("квартира"), 50);
}

// Finds controls by column name and returns null for a name that was not bound. The fields outside
// FBound, such as "info" or "obj_id", are therefore not found here.
QWidget* TFormCadEditOgranichenie::BoundControl(const QString& Field) const
{
    for (QWidget* w : FBound)
        if (w->objectName() == Field)
            return w;
    return nullptr;
}

// A null control or one of another type yields an empty string, since qobject_cast gives null for
// both.
QString TFormCadEditOgranichenie::ControlText(const QWidget* Control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(Control))
        return edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(Control))
        return combo->currentText();
    return QString();
}

// Shows a value in either kind of box and raises the change signals where the text differs, which
// is why callers that fill many boxes set FLoading first.
void TFormCadEditOgranichenie::SetControlText(QWidget* Control, const QString& Text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(Control)) {
        // The limit is for typing: a longer stored value is shown whole.
        if (edit->maxLength() < Text.size())
            edit->setMaxLength(int(Text.size()));
        edit->setText(Text);
    } else if (auto* combo = qobject_cast<QComboBox*>(Control)) {
        const int index = combo->findText(Text);
        // A text outside the list gives index -1, which clears the selection and the shown text;
        // the text is then entered by hand, so unknown stored values survive.
        combo->setCurrentIndex(index);
        if (index < 0)
            combo->setEditText(Text);
    }
}

// Pairs each column with functions that read and write its control. The fixed boxes come first,
// then everything in FBound, so a control added through AddBoundEdit or AddBoundCombo needs no
// change here. The functions hold plain pointers and are usable only while the dialog exists.
QList<TEditorField> TFormCadEditOgranichenie::ReadFields()
{
    QList<TEditorField> fields = {
        BoxField(QStringLiteral("parent_id"), EditParentID),
        BoxField(QStringLiteral("obj_id"), EditObjID),
        {QStringLiteral("info"), [this] { return EditInfo->currentText(); },
         [this](const QString& Text) { SetControlText(EditInfo, Text); }},
        BoxField(QStringLiteral("obj_sq"), EditSq),
        BoxField(QStringLiteral("obj_perim"), EditPerim),
    };
    for (QWidget* control : std::as_const(FBound))
        fields.append({control->objectName(), [control] { return ControlText(control); },
                       [control](const QString& Text) { SetControlText(control, Text); },
                       [control] { control->setEnabled(false); }});
    return fields;
}

bool TFormCadEditOgranichenie::ReadFeature(const engine::Feature& Feature, const engine::Dataset& Dataset,
                                           engine::Map& Map)
{
    // The two kind boxes change while the base class fills the form; the flag replaces their
    // separate refreshes by the single one below.
    FLoading = true;
    const bool read = TFormCadEditBase::ReadFeature(Feature, Dataset, Map);
    FLoading = false;
    if (read)
        UpdatePersonFields();
    return read;
}

// The base step comes first so that the parent id and the remembered type are not touched by it
// afterwards.
void TFormCadEditOgranichenie::PrepareNew(const QString& ParentId)
{
    PrepareNewBoxes();
    EditParentID->setText(ParentId);
    EditInfo->setCurrentIndex(EditInfo->findText(RememberedInfo));
    // Needed when the remembered type was typed freely: findText then gives -1, and the index
    // alone would leave the box blank.
    EditInfo->setEditText(RememberedInfo);
    UpdatePersonFields();
}

// Reports success without touching the feature, so restrictions keep their points in the order
// they were drawn.
bool TFormCadEditOgranichenie::FixTraversalDirection(engine::Feature& /*Feature*/, engine::Map& /*Map*/)
{
    return true;
}

void TFormCadEditOgranichenie::RememberValues()
{
    RememberedInfo = EditInfo->currentText();
}

QString TFormCadEditOgranichenie::TraversalCaption() const
{
    return QStringLiteral("MapX \"Изменение объекта\"");
}

// Derives the look of the object from its type text. "Газопровод" takes the configured style
// okGAZ; "Без стиля" or a freely typed type keeps the feature's own style with pattern 0. In both
// cases the border then takes the region colour.
void TFormCadEditOgranichenie::BeforeUpdate(engine::Feature& Feature)
{
    const QString type = EditInfo->currentText();
    // Without a type the present style of the feature stays as it is.
    if (type.isEmpty())
        return;
    engine::Style style = Feature.Style();
    style.SetRegionPattern(0);
    style.SetRegionBorderStyle(4);
    style.SetRegionBorderColor(0);
    // A match replaces the whole style, including the settings made just above, so the border has
    // to be set once more after the loop.
    for (const TRestrictionType& t : RestrictionTypes)
        if (type == QString::fromUtf8(t.Text))
            style = OgranichenieStyles[t.Kind];
    style.SetRegionBorderColor(style.RegionColor());
    style.SetRegionBorderStyle(4);
    // Until this call only the local style object was changed.
    Feature.SetStyle(style);
}

// Shows or hides the controls of both persons independently. With issuer "юр" and beneficiary
// "физ", those marked "физ_пи" are hidden and those marked "физ" shown. Any text other than
// exactly "юр" counts as not legal. Hiding affects only the view: the boxes keep their texts and
// remain in ReadFields.
void TFormCadEditOgranichenie::UpdatePersonFields()
{
    const QString beneficiary = ControlText(BoundControl(QStringLiteral("jur_phiz")));
    const QString issuer = ControlText(BoundControl(PersonPrefix + QStringLiteral("jur_phiz")));
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString hint = w->toolTip();
        // Leaves controls with ordinary hints or none alone, so their visibility is not altered
        // here.
        if (!hint.startsWith(Marker))
            continue;
        const bool hidden = (hint == Marker && beneficiary == Legal) || (hint == MarkerPi && issuer == Legal);
        w->setHidden(hidden);
    }
}

void TFormCadEditOgranichenie::jur_phizChange()
{
    // During a bulk fill the other boxes are still changing; ReadFeature and CopyFields refresh
    // once at their end.
    if (!FLoading)
        UpdatePersonFields();
}

void TFormCadEditOgranichenie::pi_person_jur_phizChange()
{
    if (!FLoading)
        UpdatePersonFields();
}

void TFormCadEditOgranichenie::BShowParentInfoClick()
{
    ShowParentInfo(EditParentID->text(), FDilankaLayer, TParentKind::Dilanka);
}

void TFormCadEditOgranichenie::BBrowseCodeClick()
{
    PickCode(static_cast<QLineEdit*>(BoundControl(QStringLiteral("code_ogr"))),
             QStringLiteral("code_ogranichenie.txt"), QStringLiteral("Код ограничения:"), false);
}

void TFormCadEditOgranichenie::BBrowseCodePIClick()
{
    PickCode(static_cast<QLineEdit*>(BoundControl(QStringLiteral("code_pi"))),
             QStringLiteral("code_ogranichenie_pi.txt"), QStringLiteral("Код документа:"), false);
}

// Copies the named columns of Found, a row of this editor's own layer, into the boxes. Columns
// missing from the table and names without a control are skipped. FOwnLayer must be set, which
// both callers check. If filling throws, FLoading stays raised, so the callers lower it in their
// catch blocks.
void TFormCadEditOgranichenie::CopyFields(const engine::Feature& Found, const QStringList& Fields)
{
    const engine::Dataset* dataset = FOwnLayer->GetDataset();
    if (!dataset)
        throw engine::MapEngineError(QStringLiteral("Нет таблицы слоя \"%1\"").arg(FOwnLayer->Name));
    // Read first: a failure leaves every box as it was.
    QList<QPair<QWidget*, QString>> values;
    for (const QString& field : Fields) {
        if (!DatasetHasField(*dataset, field))
            continue;
        // The type box is not in FBound, so BoundControl would not find it.
        QWidget* control = field == QStringLiteral("info") ? EditInfo : BoundControl(field);
        if (control)
            values.append({control, dataset->Value(Found, field)});
    }
    FLoading = true;
    for (const auto& v : values)
        SetControlText(v.first, v.second);
    FLoading = false;
    // The handlers were held back during the fill, so a copied person kind takes effect on the
    // view only here.
    UpdatePersonFields();
}

// Offers the distinct values already stored in the button's column and puts the chosen one into
// its box. For a name it goes further and copies the personal details from the first record with
// that very name. The two steps fail separately: if the details cannot be copied, the chosen name
// stays in the box.
void TFormCadEditOgranichenie::Btext_piClick(QObject* Sender)
{
    // "Btext_ogr" gives "text_ogr", the reverse of the naming in AddListButton.
    const QString field = Sender->objectName().mid(1);
    QWidget* control = BoundControl(field);
    if (!control)
        return;
    QString chosen;
    try {
        QStringList values;
        if (FOwnLayer && FOwnLayer->Layer) {
            const engine::Features found = FOwnLayer->Layer->Search(field + QStringLiteral("<>\"\""));
            const engine::Dataset* dataset = FOwnLayer->GetDataset();
            QSet<QString> seen;
            // Items count from 1. A layer without a table ends the loop at once, and the list is
            // then shown empty.
            for (int i = 1; dataset && i <= found.Count(); ++i) {
                const QString value = dataset->Value(found.Item(i), field);
                // A blank is how an empty box is stored.
                if (!value.trimmed().isEmpty() && !seen.contains(value)) {
                    // Only exact repeats are dropped; two spellings that differ in case are both
                    // offered.
                    seen.insert(value);
                    values << value;
                }
            }
        }
        // Ignores case first and lets the exact text decide between equals, so "ABC" stands before
        // "abc" and the order does not depend on the order of the records.
        std::sort(values.begin(), values.end(), [](const QString& A, const QString& B) {
            const int c = A.compare(B, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : A < B;
        });
        // Named rather than temporary, because the file must exist for as long as the choice
        // dialog is open.
        const TListFile list(values);
        // Free texts are listed flat and taken whole: their dots are no levels of a code and an
        // "=" in them no separator.
        QString code = CodeOfNodeText(ControlText(control));
        if (!PickCodeFromList(list.FileName(), ValueCaption, true, code, this, &chosen))
            return;
        SetControlText(control, chosen);
    } catch (const std::exception& e) {
        ShowError(QueryCaption, EditorErrorText(e));
        return;
    }
    // Only the two name fields identify a person; for the other columns the work ends with the
    // chosen text.
    const bool person = field == QStringLiteral("fio") || field == PersonPrefix + QStringLiteral("fio");
    if (!person || chosen.isEmpty() || !FOwnLayer || !FOwnLayer->Layer)
        return;
    try {
        engine::Variables bound;
        // Passed as a variable instead of being pasted into the expression, so quotation marks in
        // a name cannot break the condition.
        bound.AddValue(BoundValue, chosen);
        const engine::Features found =
            FOwnLayer->Layer->Search(field + QStringLiteral("=") + BoundValue, bound);
        const engine::Dataset* dataset = FOwnLayer->GetDataset();
        // Cuts off the three letters of "fio": "pi_person_fio" has 13 characters and leaves
        // "pi_person_", while plain "fio" leaves an empty prefix. The details therefore go to the
        // person whose button was pressed.
        const QString prefix = field.left(field.size() - 3);
        for (int i = 1; dataset && i <= found.Count(); ++i)
            // The search ignores case and reads numbers as numbers; the person is the very name.
            if (dataset->Value(found.Item(i), field) == chosen) {
                // The name is not in the list, as its box is already filled. The first exact match
                // wins, even if later records of the same person hold other details.
                CopyFields(found.Item(i),
                           Prefixed(prefix, QStringList{QStringLiteral("jur_phiz")} + PersonDetails));
                break;
            }
    } catch (const std::exception& e) {
        // CopyFields may have thrown with the flag raised; left so, the kind boxes would no longer
        // switch the fields.
        FLoading = false;
        ShowError(SubstituteCaption, EditorErrorText(e));
    }
}

// Copies another restriction with the same code into this form. It lists the matching records,
// lets the user choose one, looks that record up again by its obj_id and passes it to CopyFields.
// Cancelling, or an id that is not found, leaves the form unchanged.
void TFormCadEditOgranichenie::BSearchDbClick()
{
    auto* codeBox = static_cast<QLineEdit*>(BoundControl(QStringLiteral("code_ogr")));
    const QString code = codeBox->text();
    if (code.isEmpty()) {
        ShowWarning(QStringLiteral("Вы не указали код ограничения."));
        // The code box lies on the first page, which must be the visible one before the box can
        // take the focus.
        PageControl1->setCurrentIndex(0);
        codeBox->setFocus();
        return;
    }
    if (!FOwnLayer || !FOwnLayer->Layer)
        return;
    QString id;
    try {
        engine::Variables bound;
        bound.AddValue(BoundValue, code);
        const engine::Features found =
            FOwnLayer->Layer->Search(QStringLiteral("code_ogr=") + BoundValue, bound);
        const engine::Dataset* dataset = FOwnLayer->GetDataset();
        QStringList lines;
        QStringList contents;
        // The columns that tell the records apart in the list, each cut to 100 characters to keep
        // a line readable.
        const QStringList shown = {QStringLiteral("code_ogr"), QStringLiteral("text_ogr"),
                                   QStringLiteral("text_pi"), PersonPrefix + QStringLiteral("fio"),
                                   QStringLiteral("fio")};
        for (int i = 1; dataset && i <= found.Count(); ++i) {
            const engine::Feature& f = found.Item(i);
            // The search reads "01" and "1" as the same number; a code is a text.
            if (dataset->Value(f, QStringLiteral("code_ogr"))
                    .trimmed()
                    .compare(code.trimmed(), Qt::CaseInsensitive) != 0)
                continue;
            QStringList parts;
            for (const QString& name : shown)
                parts << dataset->Value(f, name).left(100);
            const QString content = parts.join(QStringLiteral("; "));
            // Records that look the same in the list are offered once, represented by the first of
            // them, even if they differ in columns not shown.
            if (contents.contains(content))
                continue;
            contents << content;
            // Here the part before "=" matters: a line such as "57=01; ..." lets the choice return
            // 57 as the id. That is why the flag passed below is false, unlike in Btext_piClick.
            lines << dataset->Value(f, QStringLiteral("obj_id")).trimmed() + QLatin1Char('=') + content;
        }
        const TListFile list(lines);
        // An accepted choice without an id is treated like a cancelled one.
        if (!PickCodeFromList(list.FileName(), ValueCaption, false, id, this) || id.isEmpty())
            return;
    } catch (const std::exception& e) {
        ShowError(QueryCaption, EditorErrorText(e));
        return;
    }
    try {
        TIdCondition condition;
        // Only the id comes back from the list, so the record has to be fetched again.
        BuildOrCondition({id}, QStringLiteral("obj_id"), condition);
        if (condition.IsEmpty())
            return;
        const engine::Features found = SearchIdCondition(*FOwnLayer, condition);
        if (found.Count() == 0)
            return;
        // The parent id, the object's own id, area and perimeter are left out on purpose of the
        // copy: they belong to the object being edited, not to the one found.
        QStringList fields = {QStringLiteral("info"),       QStringLiteral("text_ogr"),
                              QStringLiteral("termin_ogr"), QStringLiteral("date_reg"),
                              QStringLiteral("nomer_reg"),  QStringLiteral("pay_ogr"),
                              QStringLiteral("code_ogr"),   QStringLiteral("code_pi"),
                              QStringLiteral("text_pi"),    QStringLiteral("date_pi")};
        // Unlike the copy by name, this one includes "fio". That makes 2 + 15 = 17 columns per
        // person, added once with the prefix and once without, and with the ten above 44 in all.
        const QStringList block =
            QStringList{QStringLiteral("jur_phiz"), QStringLiteral("fio")} + PersonDetails;
        fields += Prefixed(PersonPrefix, block);
        fields += block;
        CopyFields(found.Item(1), fields);
    } catch (const std::exception& e) {
        // Same reset as in Btext_piClick, for an exception thrown while CopyFields was filling the
        // boxes.
        FLoading = false;
        ShowError(SubstituteCaption, EditorErrorText(e));
    }
}

void TFormCadEditOgranichenie::showEvent(QShowEvent* Event)
{
    TFormCadEditBase::showEvent(Event);
    // After the base class has handled the event, every push button except the closing one is
    // switched off, those on the pages included. Disabling BSearchDb also blocks F7, because
    // keyPressEvent asks for its state.
    if (FViewOnly)
        for (QPushButton* button : findChildren<QPushButton*>())
            if (button != BCancel)
                button->setEnabled(false);
    // Each showing starts at the first page, whichever was open before.
    PageControl1->setCurrentIndex(0);
}

void TFormCadEditOgranichenie::keyPressEvent(QKeyEvent* Event)
{
    // The hidden "search" item: F7 runs the copy by code as its button does, and not when the button
    // is off (a view-only dialog).
    if (Event->key() == Qt::Key_F7 && Event->modifiers() == Qt::NoModifier) {
        if (BSearchDb->isEnabled())
            BSearchDbClick();
        // Accepted even when the button is off, so F7 does not travel on to the parent widget.
        Event->accept();
        return;
    }
    TFormCadEditBase::keyPressEvent(Event);
}
