/*
 * Collects one server's settings and keeps them in its own edits; accepting closes the dialog
 * without saving anything, and the caller reads the widgets afterwards. ResetForm gives the
 * starting state and has to run before a caller fills in values, since it wipes the texts and
 * ticks. Typing goes through ChangeServerParam, which decides what can be pressed, and the two
 * boxes switch their groups of number edits. BTestClick and BGetClick share fetch, which turns the
 * URL into a capabilities file and reports failures itself.
 */
#include "webmaps/wms/TFormWMSServerInfo.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "platform/WaitCursor.h"
#include "webmaps/wms/TFormOpenWMS.h"
#include "webmaps/wms/TWMSEngine.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// A number edit on (window colour) or off (menu-bar colour).
void setNumberEdit(QLineEdit* Edit, bool On)
{
    Edit->setEnabled(On);
    Edit->setBackgroundRole(On ? QPalette::Base : QPalette::Button);
}

} // namespace

// Null until the dialog is made, which is why the server list tests it before use.
std::unique_ptr<TFormWMSServerInfo> FormWMSServerInfo;

TFormWMSServerInfo::TFormWMSServerInfo(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormWMSServerInfo"));
    setWindowTitle(QStringLiteral("Информация о WMS-сервере"));
    Label1 = captionLabel(this, "Label1", "URL сервера:");
    EUrl = lineEdit(this, "EUrl");
    BTest = pushButton(this, "BTest", "Проверка URL");
    Label2 = captionLabel(this, "Label2", "Наименование:");
    EName = lineEdit(this, "EName");
    BGet = pushButton(this, "BGet", "Взять с сервера");
    auto* top = new QGridLayout;
    top->addWidget(Label1, 0, 0);
    top->addWidget(EUrl, 0, 1);
    top->addWidget(BTest, 0, 2);
    top->addWidget(Label2, 1, 0);
    top->addWidget(EName, 1, 1);
    top->addWidget(BGet, 1, 2);

    GroupBox1 = new QGroupBox(QStringLiteral("Изменить значения задержки"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    CheckBox1 = new QCheckBox(QStringLiteral("Переписать значения по умолчанию"), GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Label4 = captionLabel(GroupBox1, "Label4", "Задержка соединения");
    EDelayCon = lineEdit(GroupBox1, "EDelayCon");
    Label3 = captionLabel(GroupBox1, "Label3", "Задержка отправки");
    EDelaySend = lineEdit(GroupBox1, "EDelaySend");
    Label5 = captionLabel(GroupBox1, "Label5", "Задержка приёма");
    EDelayRec = lineEdit(GroupBox1, "EDelayRec");
    auto* delays = new QGridLayout(GroupBox1);
    delays->addWidget(CheckBox1, 0, 0, 1, 3);
    int row = 1;
    // row is read twice and raised in the third addWidget, so the caption, edit and unit of a pair
    // share a grid row: 1, 2 and 3, below the box in row 0.
    for (auto [l, e] :
         {std::pair{Label4, EDelayCon}, std::pair{Label3, EDelaySend}, std::pair{Label5, EDelayRec}}) {
        delays->addWidget(l, row, 0);
        delays->addWidget(e, row, 1);
        delays->addWidget(new QLabel(QStringLiteral("секунд"), GroupBox1), row++, 2);
    }

    GroupBox2 = new QGroupBox(QStringLiteral("Изменить ограничения GetMap Pixel"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    CheckBox2 = new QCheckBox(QStringLiteral("Переписать значения по умолчанию"), GroupBox2);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Label9 = captionLabel(GroupBox2, "Label9", "Макс. ширина");
    EMaxW = lineEdit(GroupBox2, "EMaxW");
    Label10 = captionLabel(GroupBox2, "Label10", "Макс. высота");
    EMaxH = lineEdit(GroupBox2, "EMaxH");
    auto* limits = new QGridLayout(GroupBox2);
    limits->addWidget(CheckBox2, 0, 0, 1, 3);
    row = 1;
    for (auto [l, e] : {std::pair{Label9, EMaxW}, std::pair{Label10, EMaxH}}) {
        limits->addWidget(l, row, 0);
        limits->addWidget(e, row, 1);
        limits->addWidget(new QLabel(QStringLiteral("пиксел"), GroupBox2), row++, 2);
    }

    QHBoxLayout* buttons = okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(GroupBox1);
    box->addWidget(GroupBox2);
    box->addLayout(buttons);

    // textChanged also fires for setText, so texts filled in by code refresh the buttons. The
    // boxes use clicked, which setChecked does not emit, so code that ticks a box must call its
    // handler too.
    connect(EUrl, &QLineEdit::textChanged, this, &TFormWMSServerInfo::ChangeServerParam);
    connect(EName, &QLineEdit::textChanged, this, &TFormWMSServerInfo::ChangeServerParam);
    connect(CheckBox1, &QCheckBox::clicked, this, &TFormWMSServerInfo::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TFormWMSServerInfo::CheckBox2Click);
    connect(BOk, &QPushButton::clicked, this, &TFormWMSServerInfo::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BTest, &QPushButton::clicked, this, &TFormWMSServerInfo::BTestClick);
    connect(BGet, &QPushButton::clicked, this, &TFormWMSServerInfo::BGetClick);
    ResetForm();
}

void TFormWMSServerInfo::ResetForm()
{
    EUrl->setEnabled(true);
    EUrl->setBackgroundRole(QPalette::Base);
    EUrl->clear();
    EName->clear();
    // Switched off by hand because clear() on an edit that is already empty emits no textChanged,
    // as on the call from the constructor.
    BTest->setEnabled(false);
    BGet->setEnabled(false);
    BOk->setEnabled(false);
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    // Without an engine, a local one built with the Unstarted tag supplies the default numbers.
    const TWMSEngine defaults{TWMSEngine::Unstarted{}};
    const TWMSEngine& e = WmsEngine ? *WmsEngine : defaults;
    EDelayCon->setText(QString::number(e.FDefConnect));
    EDelaySend->setText(QString::number(e.FDefSend));
    EDelayRec->setText(QString::number(e.FDefReceive));
    EMaxW->setText(QString::number(e.FDefMaxWidth));
    EMaxH->setText(QString::number(e.FDefMaxHeight));
    // Runs after the ticks are cleared, so both groups of number edits end up off.
    CheckBox1Click();
    CheckBox2Click();
}

// Both server buttons need a URL; saving needs a name as well. The texts are tested for emptiness,
// not for form: a single space counts as filled.
void TFormWMSServerInfo::ChangeServerParam()
{
    const bool url = !EUrl->text().isEmpty();
    BTest->setEnabled(url);
    BGet->setEnabled(url);
    BOk->setEnabled(url && !EName->text().isEmpty());
}

// The numbers stay in the edits when the box is unticked, so a caller must look at the tick to
// know whether they count.
void TFormWMSServerInfo::CheckBox1Click()
{
    const bool on = CheckBox1->isChecked();
    for (QLabel* l : {Label3, Label4, Label5})
        l->setEnabled(on);
    for (QLineEdit* e : {EDelayCon, EDelaySend, EDelayRec})
        setNumberEdit(e, on);
}

void TFormWMSServerInfo::CheckBox2Click()
{
    const bool on = CheckBox2->isChecked();
    for (QLabel* l : {Label9, Label10})
        l->setEnabled(on);
    for (QLineEdit* e : {EMaxW, EMaxH})
        setNumberEdit(e, on);
}

// Repeats the condition of ChangeServerParam, so an empty field is not accepted even if the slot
// is called without the button.
void TFormWMSServerInfo::BOkClick()
{
    if (EUrl->text().isEmpty() || EName->text().isEmpty())
        return;
    accept();
}

QString TFormWMSServerInfo::fetch()
{
    if (!WmsEngine)
        return {};
    platform::WaitCursor wait;
    QString file;
    bool storeFailed = false;
    if (WmsEngine->FetchCapabilities(EUrl->text(), file, &storeFailed))
        return file;
    // Ends the wait state before the message box, which would otherwise wait for the user under a
    // busy cursor.
    wait.Done();
    ShowError(storeFailed ? QStringLiteral("Ошибка сохранения")
                          : QStringLiteral("Ошибка получения информации о сервере"),
              LastMessage);
    return {};
}

void TFormWMSServerInfo::BTestClick()
{
    const QString file = fetch();
    if (file.isEmpty())
        return;
    // FormOpenWMS is dereferenced right after, so it is created on demand here; BGetClick instead
    // leaves the name alone when it is null.
    if (!FormOpenWMS)
        CreateWmsDialogs();
    FormOpenWMS->ShowServerDescription(EUrl->text(), file);
}

void TFormWMSServerInfo::BGetClick()
{
    const QString file = fetch();
    // Writing the name fires textChanged, so BOk becomes available if the title is not empty.
    if (!file.isEmpty() && FormOpenWMS)
        EName->setText(FormOpenWMS->GetServiceTitle(file));
}
