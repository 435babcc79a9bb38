/*
 * Runs a single reusable dialog that collects the text attributes of a restriction zone and edits
 * the style and border width of the current zone kind. Each show reloads style and width from the
 * live arrays for the kind of the active map tool; the pickers then change only the form's copy,
 * and BOkClick writes both back once the width passes its check. The text fields are not reloaded,
 * so they carry over from one show to the next. Other code reaches the form through ZoneDialog and
 * reads the texts with CurrentZoneAttributes, which also works before the form exists.
 */
#include "cadastre_tools/TFormCadUserOgranichenie.h"

#include "cadastre/TFormDlgEditCode.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/gui/DialogControls.h"
#include "core/gui/EditFilters.h"
#include "core/layers/MapTools.h"
#include "core/settings/MapGlobal.h"
#include "engine/view/StyleDialogs.h"
#include "engine/view/StyleSamples.h"

#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

// QPointer turns null by itself when the dialog is deleted, which is what the checks in ZoneDialog
// and CurrentZoneAttributes rely on.
QPointer<TFormCadUserOgranichenie> FormCadUserOgranichenie;

namespace {

constexpr int GlyphSize = 20;
// Shared by the constructor and CurrentZoneAttributes, so the attributes are the same whether or
// not the dialog has been created yet. Change the starting values here, not in either of those
// places.
const QString StartCodePI = QStringLiteral("01");
const QString StartTerminPI = QStringLiteral("Постійно");

// The edit is created without a parent; adding it to a layout installed on a widget gives it an
// owner.
QLineEdit* Edit(const char* Name, int MaxLength, const QString& Text = QString())
{
    auto* e = new QLineEdit(Text);
    e->setObjectName(QString::fromLatin1(Name));
    e->setMaxLength(MaxLength);
    return e;
}

// Required captions are bold, optional ones gray; the gray is what LabelNote explains to the user.
QLabel* Label(const QString& Text, bool Required)
{
    auto* l = new QLabel(Text);
    QFont font = l->font();
    font.setBold(Required);
    l->setFont(font);
    if (!Required) {
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, Qt::gray);
        l->setPalette(palette);
    }
    return l;
}

} // namespace

TFormCadUserOgranichenie::TFormCadUserOgranichenie(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormCadUserOgranichenie"));
    setWindowTitle(QStringLiteral(":: Ограничение"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);

    auto* documents = new QGroupBox;
    auto* grid = new QGridLayout(documents);
    EditCode = Edit("EditCode", 10);
    BBrowseCode = commandButton(nullptr, "BBrowseCode", QStringLiteral("..."));
    EditCodePI = Edit("EditCodePI", 100, StartCodePI);
    BBrowseCodePI = commandButton(nullptr, "BBrowseCodePI", QStringLiteral("..."));
    EditTerminPI = Edit("EditTerminPI", 100, StartTerminPI);
    EditDatePI = Edit("EditDatePI", 100);
    EditNomerPI = Edit("EditNomerPI", 100);
    EditINNPI = Edit("EditINNPI", 100);
    // One entry per grid row; a null Browse leaves the third column empty. Required affects only
    // the look of the caption: BOkClick does not check these fields.
    const struct {
        const char* Caption;
        QLineEdit* Edit;
        QPushButton* Browse;
        bool Required;
    } rows[] = {
        {"Код:", EditCode, BBrowseCode, true},           {"Документ:", EditCodePI, BBrowseCodePI, true},
        {"Срок:", EditTerminPI, nullptr, true},          {"Дата регист.:", EditDatePI, nullptr, false},
        {"Номер регист.:", EditNomerPI, nullptr, false}, {"Инн:", EditINNPI, nullptr, false}};
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(Label(QString::fromUtf8(r.Caption), r.Required), row, 0);
        grid->addWidget(r.Edit, row, 1);
        if (r.Browse)
            grid->addWidget(r.Browse, row, 2);
        ++row;
    }
    LabelNote = Label(QStringLiteral("Серым цветом обозначены необязательные поля, которые будут удалены из "
                                     "ХМЛ. если отсутствует значение"),
                      false);
    LabelNote->setObjectName(QStringLiteral("LabelNote"));
    LabelNote->setWordWrap(true);
    QFont small = LabelNote->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    LabelNote->setFont(small);
    // After six rows the counter stands at 6, so the note goes below them and spans all three
    // columns.
    grid->addWidget(LabelNote, row, 0, 1, 3);
    layout->addWidget(documents);

    auto* styles = new QGroupBox;
    auto* styleRow = new QHBoxLayout(styles);
    BPickStyleRegion = commandButton(nullptr, "BPickStyleRegion", QString());
    BPickStyleLine = commandButton(nullptr, "BPickStyleLine", QString());
    for (QPushButton* b : {BPickStyleRegion, BPickStyleLine})
        b->setIconSize(QSize(GlyphSize, GlyphSize));
    // 32767 is QLineEdit's own default limit, so the length is in effect left to
    // FilterNumericEdit.
    EditBorderHeight = Edit("EditBorderHeight", 32767);
    styleRow->addWidget(new QLabel(QStringLiteral("штрифовка")));
    styleRow->addWidget(BPickStyleRegion);
    styleRow->addWidget(new QLabel(QStringLiteral("линия")));
    styleRow->addWidget(BPickStyleLine);
    styleRow->addWidget(new QLabel(QStringLiteral("ширина")));
    styleRow->addWidget(EditBorderHeight);
    styleRow->addWidget(new QLabel(QStringLiteral("м")));
    layout->addWidget(styles);

    layout->addLayout(okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel,
                                  {.CancelCaption = "Закрыть", .CancelAutoDefault = false}));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Lets eventFilter see the Insert key before the edit handles it.
    EditCode->installEventFilter(this);
    connect(BBrowseCode, &QPushButton::clicked, this, &TFormCadUserOgranichenie::BBrowseCodeClick);
    connect(BBrowseCodePI, &QPushButton::clicked, this, &TFormCadUserOgranichenie::BBrowseCodePIClick);
    connect(BPickStyleRegion, &QPushButton::clicked, this, &TFormCadUserOgranichenie::BPickStyleRegionClick);
    connect(BPickStyleLine, &QPushButton::clicked, this, &TFormCadUserOgranichenie::BPickStyleLineClick);
    // textEdited fires for typing but not for setText, so the width loaded in showEvent does not
    // pass through this filter.
    connect(EditBorderHeight, &QLineEdit::textEdited, this,
            [this] { FilterNumericEdit(EditBorderHeight, 15, 4); });
    // The button does not close the dialog by itself; BOkClick calls done only when the width is
    // accepted.
    connect(BOk, &QPushButton::clicked, this, &TFormCadUserOgranichenie::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    setTabOrder(EditCode, BBrowseCode);
}

// Returns the texts exactly as they stand, neither trimmed nor checked, so optional fields may be
// empty.
TZoneAttributes TFormCadUserOgranichenie::Attributes() const
{
    TZoneAttributes a;
    a.Code = EditCode->text();
    a.CodePI = EditCodePI->text();
    a.TerminPI = EditTerminPI->text();
    a.DatePI = EditDatePI->text();
    a.NomerPI = EditNomerPI->text();
    a.INNPI = EditINNPI->text();
    return a;
}

void TFormCadUserOgranichenie::showEvent(QShowEvent* Event)
{
    // Another tool (none of the zones) leaves the kind shown last.
    if (const int kind = ZoneKindOfTool(CurrentMapTool); kind >= 0)
        FKind = kind;
    // Loading a fresh copy on each show drops style and width changes left over from a cancelled
    // session. FKind must be settled first, as it indexes both arrays here and again in BOkClick.
    FStyle = OgranichenieStyles[FKind];
    EditBorderHeight->setText(FloatToStrGeneral(OgranichenieBorderHeights[FKind]));
    drawSamples();
    QDialog::showEvent(Event);
    EditCode->setFocus(Qt::OtherFocusReason);
}

// Insert in the code edit opens the code list, as its browse button does. Returning true consumes
// the key so that the edit does not process it as well; everything else goes to the base class.
bool TFormCadUserOgranichenie::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == EditCode && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Insert) {
        BBrowseCodeClick();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

// Paints both icons from the one FStyle, which holds the region and the line settings together.
// The rectangle starts at 1 and is 17 wide, ending at 18, which leaves a margin inside the
// 20-pixel image.
void TFormCadUserOgranichenie::drawSamples()
{
    const auto draw = [this](bool Region) {
        QImage glyph(GlyphSize, GlyphSize, QImage::Format_RGB888);
        glyph.fill(palette().color(QPalette::Button));
        {
            QPainter p(&glyph);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF r(1, 1, 17, 17);
            if (Region)
                engine::DrawRegionSample(FStyle, p, r);
            else
                engine::DrawLineSample(FStyle, p, r);
        }
        return glyph;
    };
    FRegionGlyph = draw(true);
    FLineGlyph = draw(false);
    BPickStyleRegion->setIcon(QIcon(QPixmap::fromImage(FRegionGlyph)));
    BPickStyleLine->setIcon(QIcon(QPixmap::fromImage(FLineGlyph)));
}

void TFormCadUserOgranichenie::BBrowseCodeClick()
{
    // The picker gets a local copy, so the edit changes only on a confirmed choice. setText obeys
    // the edit's maximum length: a code of 12 characters would be cut to 10.
    QString code = EditCode->text();
    if (PickCodeFromList(QStringLiteral("code_ogranichenie.txt"), QStringLiteral("Код ограничения:"), false,
                         code, this))
        EditCode->setText(code);
}

void TFormCadUserOgranichenie::BBrowseCodePIClick()
{
    QString code = EditCodePI->text();
    if (PickCodeFromList(QStringLiteral("code_ogranichenie_pi.txt"), QStringLiteral("Код документа:"), false,
                         code, this))
        EditCodePI->setText(code);
}

void TFormCadUserOgranichenie::BPickStyleRegionClick()
{
    // Changes only the form's copy; the live style of the zone kind stays as it is until BOkClick
    // succeeds.
    if (engine::PickRegion(FStyle, this))
        drawSamples();
}

void TFormCadUserOgranichenie::BPickStyleLineClick()
{
    if (engine::PickLine(FStyle, this))
        drawSamples();
}

// Puts the focus on the width and shows the warning there. The result is always false, and
// BOkClick ignores it and returns on its own.
bool TFormCadUserOgranichenie::refuse()
{
    EditBorderHeight->setFocus(Qt::OtherFocusReason);
    ShowBalloonHint(QStringLiteral("Предупреждение"),
                    QStringLiteral("Значение не может быть меньше или равным 0."), 2, EditBorderHeight);
    return false;
}

void TFormCadUserOgranichenie::BOkClick()
{
    // An empty width becomes a visible 0, which then fails the check below, so the user sees the
    // value the warning refers to.
    if (EditBorderHeight->text().trimmed().isEmpty())
        EditBorderHeight->setText(QStringLiteral("0"));
    double width = 0;
    // The number is compared only if it could be read; failed reading, zero and negative values
    // all end in the same warning with the dialog still open.
    if (!ReadTypedNumber(EditBorderHeight, width) || width <= 0) {
        refuse();
        return;
    }
    // Style and width are stored together after the check, so a refused width leaves both live
    // values untouched. They are written under the kind chosen in showEvent, even if the current
    // tool has changed since.
    OgranichenieStyles[FKind] = FStyle;
    OgranichenieBorderHeights[FKind] = width;
    done(mrYes);
}

TFormCadUserOgranichenie* ZoneDialog()
{
    // Remembers the registration across dialogs: if the form is destroyed and created again, the
    // cleanup routine is not added a second time.
    static bool postRoutine = false;
    if (!FormCadUserOgranichenie) {
        FormCadUserOgranichenie = new TFormCadUserOgranichenie();
        // Widgets must go before the application does.
        if (!postRoutine)
            qAddPostRoutine(DestroyZoneDialog);
        postRoutine = true;
    }
    return FormCadUserOgranichenie.data();
}

// Reads the existing dialog even when it is hidden, and does not create one just to get the
// defaults. Cancelling does not restore the texts, so the result reflects whatever was typed last.
TZoneAttributes CurrentZoneAttributes()
{
    if (FormCadUserOgranichenie)
        return FormCadUserOgranichenie->Attributes();
    TZoneAttributes start;
    start.CodePI = StartCodePI;
    start.TerminPI = StartTerminPI;
    return start;
}

void DestroyZoneDialog()
{
    // Deleting a null pointer does nothing, so this may be called when no dialog exists or more
    // than once. Afterwards ZoneDialog creates a new form with the starting texts.
    delete FormCadUserOgranichenie.data();
}
