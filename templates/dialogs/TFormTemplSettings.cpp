/*
 * Edits a template's description, language, page size, margins and protection state in one form.
 * The width and height fields hold the page size, and the two lists above them follow:
 * ShowPageSize sets the lists from the fields at each show, and a choice in a list is written back
 * to the fields. The fields should therefore be filled before the form is shown. BSaveClick checks
 * the numbers and accepts without storing anything, so the results are read from the widgets.
 */
#include "templates/dialogs/TFormTemplSettings.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "templates/password/TFormAuthorizeAccess.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These texts are both the items of cbPageOrient and what the change handlers compare with.
// Portrait must stay the first item, as ShowPageSize selects by index.
const QString Portrait = QStringLiteral("Книжная");
const QString Landscape = QStringLiteral("Альбомная");
// The list items are built with these two separators and taken apart again with them, so both
// directions have to use the same constants.
const QString SizeSep = QStringLiteral(" - ");
const QString By = QStringLiteral(" x ");

// Sides in millimetres, the shorter first; cbStandartPagesChange takes the first number as the
// portrait width.
struct StandardSize {
    const char* Name;
    int Short, Long;
};
constexpr StandardSize Sizes[] = {{"A0", 841, 1189}, {"A1", 594, 841}, {"A2", 420, 594}, {"A3", 297, 420},
                                  {"A4", 210, 297},  {"A5", 148, 210}, {"A6", 105, 148}};

QString sizeText(int A, int B)
{
    return QString::number(A) + By + QString::number(B);
}

} // namespace

// Gives items such as "A4 - 210 x 297". ShowPageSize and cbStandartPagesChange parse this form, so
// a change here has to be carried into both.
QStringList TFormTemplSettings::StandardSizes()
{
    QStringList items;
    for (const StandardSize& s : Sizes)
        items << QString::fromLatin1(s.Name) + SizeSep + sizeText(s.Short, s.Long);
    return items;
}

TFormTemplSettings::TFormTemplSettings(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormTemplSettings"));
    setWindowTitle(QStringLiteral("Настройка свойств шаблона"));
    setFixedWidth(450);
    setMinimumHeight(353);
    auto* box = new QVBoxLayout(this);

    auto* general = new QGroupBox(QStringLiteral("Общие параметры"), this);
    auto* generalForm = new QFormLayout(general);
    EDesc = new QLineEdit(general);
    EDesc->setObjectName(QStringLiteral("EDesc"));
    generalForm->addRow(QStringLiteral("Название шаблона, описание"), EDesc);
    cbLang = new QComboBox(general);
    cbLang->setObjectName(QStringLiteral("cbLang"));
    cbLang->addItems({QStringLiteral("Русский"), QStringLiteral("Українська")});
    generalForm->addRow(QStringLiteral("Язык документа"), cbLang);
    box->addWidget(general);

    auto* page = new QGroupBox(QStringLiteral("Свойства страницы"), this);
    auto* pageRow = new QHBoxLayout(page);
    auto* sizes = new QGroupBox(QStringLiteral("Размеры, мм"), page);
    auto* sizeForm = new QFormLayout(sizes);
    cbStandartPages = new QComboBox(sizes);
    cbStandartPages->setObjectName(QStringLiteral("cbStandartPages"));
    cbStandartPages->addItems(StandardSizes());
    sizeForm->addRow(QStringLiteral("Стандартные"), cbStandartPages);
    cbPageOrient = new QComboBox(sizes);
    cbPageOrient->setObjectName(QStringLiteral("cbPageOrient"));
    cbPageOrient->addItems({Portrait, Landscape});
    sizeForm->addRow(QStringLiteral("Ориентация"), cbPageOrient);
    EPageWidth = digitsEdit(sizes, "EPageWidth");
    EPageHeight = digitsEdit(sizes, "EPageHeight");
    sizeForm->addRow(QStringLiteral("Ширина"), EPageWidth);
    sizeForm->addRow(QStringLiteral("Высота"), EPageHeight);
    pageRow->addWidget(sizes);
    auto* margins = new QGroupBox(QStringLiteral("Поля, мм"), page);
    auto* marginForm = new QFormLayout(margins);
    EMarginLeft = digitsEdit(margins, "EMarginLeft");
    EMarginTop = digitsEdit(margins, "EMarginTop");
    EMarginRight = digitsEdit(margins, "EMarginRight");
    EMarginBottom = digitsEdit(margins, "EMarginBottom");
    marginForm->addRow(QStringLiteral("Левый"), EMarginLeft);
    marginForm->addRow(QStringLiteral("Верхний"), EMarginTop);
    marginForm->addRow(QStringLiteral("Правый"), EMarginRight);
    marginForm->addRow(QStringLiteral("Нижний"), EMarginBottom);
    pageRow->addWidget(margins);
    box->addWidget(page);

    auto* safety = new QGroupBox(QStringLiteral("Безопасность"), this);
    auto* safetyBox = new QVBoxLayout(safety);
    CBShowCopyrights =
        new QCheckBox(QStringLiteral("Рисовать на каждой странице \"Отчет сгенерирован...\""), safety);
    CBShowCopyrights->setObjectName(QStringLiteral("CBShowCopyrights"));
    safetyBox->addWidget(CBShowCopyrights);
    auto* protection = new QHBoxLayout;
    BProtectionSet = new QPushButton(QStringLiteral("Установить защиту от изменения"), safety);
    BProtectionSet->setObjectName(QStringLiteral("BProtectionSet"));
    BProtectionRemove = new QPushButton(QStringLiteral("Снять защиту от изменения"), safety);
    BProtectionRemove->setObjectName(QStringLiteral("BProtectionRemove"));
    // Keeps Enter in one of the fields from pressing a protection button and bringing up the
    // authorization.
    for (QPushButton* b : {BProtectionSet, BProtectionRemove}) {
        b->setAutoDefault(false);
        protection->addWidget(b);
    }
    safetyBox->addLayout(protection);
    box->addWidget(safety);

    // The categories are not chosen here: the engine keeps the group disabled and the form short.
    GroupThems = new QGroupBox(QStringLiteral("Принадлежность к тематикам"), this);
    auto* themsBox = new QVBoxLayout(GroupThems);
    clThems = new QListWidget(GroupThems);
    clThems->setObjectName(QStringLiteral("clThems"));
    themsBox->addWidget(clThems);
    GroupThems->setVisible(false);
    clThems->setEnabled(false);
    box->addWidget(GroupThems);
    box->addStretch(1);

    auto* buttons = okCancelRow(this, QStringLiteral("Ок"), BSave, BCancel,
                                {.OkName = "BSave", .CancelAutoDefault = false});
    box->addLayout(buttons);

    // activated is emitted for the user's choices only, so when ShowPageSize sets the lists from
    // code the fields are not written back.
    connect(cbPageOrient, &QComboBox::activated, this, [this] { cbPageOrientChange(); });
    connect(cbStandartPages, &QComboBox::activated, this, [this] { cbStandartPagesChange(); });
    connect(BProtectionSet, &QPushButton::clicked, this, [this] { BProtectionSetClick(); });
    connect(BProtectionRemove, &QPushButton::clicked, this, [this] { BProtectionRemoveClick(); });
    connect(BSave, &QPushButton::clicked, this, [this] { BSaveClick(); });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The fields that BSaveClick fills with "0" when empty; a new number field belongs in this list
// too.
QList<QLineEdit*> TFormTemplSettings::numberFields() const
{
    return {EPageWidth, EPageHeight, EMarginLeft, EMarginTop, EMarginRight, EMarginBottom};
}

// Empty text, text that is no number and a number too large for int, such as 3000000000, all read
// as 0.
int TFormTemplSettings::FieldValue(const QLineEdit* Edit)
{
    bool ok = false;
    const int v = Edit->text().toInt(&ok);
    return ok ? v : 0;
}

void TFormTemplSettings::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    ShowPageSize();
    EDesc->setFocus();
}

// Brings both lists in line with the width and height fields. A square page counts as portrait,
// because only a height below the width selects landscape.
void TFormTemplSettings::ShowPageSize()
{
    const int w = FieldValue(EPageWidth), h = FieldValue(EPageHeight);
    cbPageOrient->setCurrentIndex(h < w ? 1 : 0);
    // Both orders are compared, so a page of 297 by 210 still finds the item "A4 - 210 x 297".
    const QString s = sizeText(std::min(w, h), std::max(w, h));
    const QString t = sizeText(std::max(w, h), std::min(w, h));
    for (int i = 0; i < cbStandartPages->count(); ++i) {
        const QString item = cbStandartPages->itemText(i);
        const QString size = item.mid(item.indexOf(SizeSep) + SizeSep.size());
        if (size == s || size == t) {
            cbStandartPages->setCurrentIndex(i);
            return;
        }
    }
    // An unlisted size gets an item of its own in the same form, for example "** - 200 x 300", so
    // choosing it later parses like a standard one. The next show with that size finds this item
    // and adds no second one.
    cbStandartPages->addItem(QStringLiteral("**") + SizeSep + s);
    cbStandartPages->setCurrentIndex(cbStandartPages->count() - 1);
}

// Swaps the sides only when they contradict the chosen orientation: 210 by 297 becomes 297 by 210
// for landscape, and choosing landscape again changes nothing. The margins stay as they are.
void TFormTemplSettings::cbPageOrientChange()
{
    int w = FieldValue(EPageWidth), h = FieldValue(EPageHeight);
    const bool landscape = cbPageOrient->currentText() == Landscape;
    if ((!landscape && h < w) || (landscape && w < h))
        std::swap(w, h);
    EPageWidth->setText(QString::number(w));
    EPageHeight->setText(QString::number(h));
}

// Writes the chosen size into the fields in the current orientation: "A4 - 210 x 297" gives width
// 210 in portrait and 297 in landscape. An item that does not split into two sides leaves the
// fields alone.
void TFormTemplSettings::cbStandartPagesChange()
{
    const QString item = cbStandartPages->currentText();
    const int at = item.indexOf(SizeSep);
    if (at < 0)
        return;
    const QStringList sides = item.mid(at + SizeSep.size()).split(By);
    if (sides.size() != 2)
        return;
    const QString a = sides[0].trimmed(), b = sides[1].trimmed();
    const bool landscape = cbPageOrient->currentText() == Landscape;
    EPageWidth->setText(landscape ? b : a);
    EPageHeight->setText(landscape ? a : b);
}

// Setting and removing both go through the authorization dialog, and a refusal leaves the buttons
// as they were. Nothing is stored here: the new state shows only in which button is enabled, with
// BProtectionRemove enabled when protection is on.
void TFormTemplSettings::switchProtection(bool On)
{
    if (!ShowAuthorizeAccess(QStringLiteral("Авторизация доступа"), TemplatePasswordPath(), true, this))
        return;
    BProtectionSet->setEnabled(!On);
    BProtectionRemove->setEnabled(On);
}

void TFormTemplSettings::BProtectionSetClick()
{
    switchProtection(true);
}

void TFormTemplSettings::BProtectionRemoveClick()
{
    switchProtection(false);
}

void TFormTemplSettings::BSaveClick()
{
    // Done before the check, so an accepted form has no empty number field and a missing margin
    // counts as 0.
    for (QLineEdit* edit : numberFields())
        if (edit->text().isEmpty())
            edit->setText(QStringLiteral("0"));
    const int w = FieldValue(EPageWidth), h = FieldValue(EPageHeight);
    // The margins are added as qint64 because two values near the int limit would overflow. The
    // strict comparison leaves some room between them: on a width of 210, margins of 105 and 105
    // are refused, while 105 and 104 pass this test.
    const bool sizeOk = w >= MinPageMm && h >= MinPageMm &&
                        qint64(FieldValue(EMarginLeft)) + FieldValue(EMarginRight) < w &&
                        qint64(FieldValue(EMarginTop)) + FieldValue(EMarginBottom) < h;
    if (!sizeOk) {
        ShowWarning(QStringLiteral("Недопустимые размеры страницы."));
        // One message covers the sides and the margins alike, so the focus goes to the first of
        // the size fields and the form stays open with the entries kept.
        EPageWidth->setFocus();
        return;
    }
    accept();
}
