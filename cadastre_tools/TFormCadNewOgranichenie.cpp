/*
 * Collects where the restriction-zone tables go, their projection and the kinds to make, and hands
 * the answer back as one TZoneTablesChoice; no table is created here. A caller fills the form with
 * SetChoice, runs it and reads Choice() afterwards. The projection itself lives in Projection_,
 * while the edit beside it shows only a caption. "Сохранить" ends in mrYes only after BOkClick has
 * passed all its checks.
 */
#include "cadastre_tools/TFormCadNewOgranichenie.h"

#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "core/gui/DialogControls.h"
#include "core/gui/TFormDialog.h"
#include "core/gui/TFormDlgMapProj.h"
#include "core/tables/TableFiles.h"
#include "engine/view/EngineDialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The captions of the kinds' check boxes ("ЛЭП (менее 1квт)", ...), in the order of ZoneLayerNames.
const QString ZoneKindCaptions[OgranichenieKindCount] = {QStringLiteral("ЛЭП (менее 1квт)"),
                                                         QStringLiteral("ЛЭП (свыше 1квт)"),
                                                         QStringLiteral("Канализация"),
                                                         QStringLiteral("Телефон"),
                                                         QStringLiteral("Теплотрасса"),
                                                         QStringLiteral("Водопровод"),
                                                         QStringLiteral("Газопровод"),
                                                         QStringLiteral("Водоохранная зона"),
                                                         QStringLiteral("Зона культурно-историч."),
                                                         QStringLiteral("Др.ограничения")};

// The callers return without done() after this, so the form stays open with the focus on the
// control to correct.
void Refuse(QWidget* Control, const QString& Text)
{
    Control->setFocus();
    ShowBalloonHint(QStringLiteral("Предупреждение"), Text, 2, Control);
}

// The folder of a table file, without trailing separators; empty for a bare file name.
QString FolderOf(const QString& FileName)
{
    // Both kinds of separator are brought to "/" so that one search finds the last of them:
    // "D:\zones\a.tab" becomes "D:/zones/a.tab" and gives "D:/zones".
    QString path = QString(FileName).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    path.truncate(slash);
    // Doubled separators leave some at the end after the cut: "D:/zones//a.tab" is cut to
    // "D:/zones/" and then to "D:/zones". BOkClick adds its own "/" after the folder.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

TFormCadNewOgranichenie::TFormCadNewOgranichenie(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormCadNewOgranichenie"));
    setWindowTitle(QStringLiteral("Создание таблиц ограничений"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox;
    auto* inner = new QVBoxLayout(group);
    layout->addWidget(group);

    inner->addWidget(new QLabel(QStringLiteral("Куда сохранить файлы:")));
    auto* fileRow = new QHBoxLayout;
    EditFileTAB = new QLineEdit;
    EditFileTAB->setObjectName(QStringLiteral("EditFileTAB"));
    BBrowseDIR = new QPushButton(QStringLiteral("..."));
    BBrowseDIR->setObjectName(QStringLiteral("BBrowseDIR"));
    fileRow->addWidget(EditFileTAB, 1);
    fileRow->addWidget(BBrowseDIR);
    inner->addLayout(fileRow);

    inner->addWidget(new QLabel(QStringLiteral("Проекция таблиц:")));
    auto* projRow = new QHBoxLayout;
    EditProj = new QLineEdit;
    EditProj->setObjectName(QStringLiteral("EditProj"));
    // Display only: the projection changes through BBrowseProj. The length limit cuts a long
    // caption, never Projection_.
    EditProj->setReadOnly(true);
    EditProj->setEnabled(false);
    EditProj->setMaxLength(100);
    BBrowseProj = new QPushButton(QStringLiteral("..."));
    BBrowseProj->setObjectName(QStringLiteral("BBrowseProj"));
    projRow->addWidget(EditProj, 1);
    projRow->addWidget(BBrowseProj);
    inner->addLayout(projRow);

    inner->addWidget(new QLabel(QStringLiteral("Создать слои:")));
    auto* boxes = new QGridLayout;
    // Five boxes to a column: kind 7 lands in row 2 of column 1. Object names count from 1, so the
    // same kind is CheckBoxTab8, while the array and TZoneTablesChoice::Kinds count from 0.
    for (int k = 0; k < OgranichenieKindCount; ++k) {
        CheckBoxTab[size_t(k)] = new QCheckBox(ZoneKindCaptions[k]);
        CheckBoxTab[size_t(k)]->setObjectName(QStringLiteral("CheckBoxTab%1").arg(k + 1));
        boxes->addWidget(CheckBoxTab[size_t(k)], k % 5, k / 5);
    }
    inner->addLayout(boxes);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Supplies BOk and BCancel, so it has to run before they are laid out and connected below.
    okCancelButtons(this, QStringLiteral("Сохранить"), BOk, BCancel);
    buttons->addWidget(BOk);
    buttons->addWidget(BCancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BBrowseDIR, &QPushButton::clicked, this, [this] { BBrowseDIRClick(); });
    connect(BBrowseProj, &QPushButton::clicked, this, [this] { BBrowseProjClick(); });
    connect(BOk, &QPushButton::clicked, this, [this] { BOkClick(); });
    connect(BCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Projection_ is set before showProjection(), which builds the caption from it.
void TFormCadNewOgranichenie::SetChoice(const TZoneTablesChoice& Choice)
{
    EditFileTAB->setText(Choice.FileName);
    Projection_ = Choice.Projection;
    showProjection();
    for (int k = 0; k < OgranichenieKindCount; ++k)
        CheckBoxTab[size_t(k)]->setChecked(Choice.Kinds[size_t(k)]);
}

// The file name is returned as typed, with its separators unchanged. The projection comes from
// Projection_, since the caption cannot be turned back into one.
TZoneTablesChoice TFormCadNewOgranichenie::Choice() const
{
    TZoneTablesChoice choice;
    choice.FileName = EditFileTAB->text();
    choice.Projection = Projection_;
    for (int k = 0; k < OgranichenieKindCount; ++k)
        choice.Kinds[size_t(k)] = CheckBoxTab[size_t(k)]->isChecked();
    return choice;
}

void TFormCadNewOgranichenie::showProjection()
{
    QString caption;
    ProjectionCaption(Projection_, false, caption);
    EditProj->setText(caption);
}

void TFormCadNewOgranichenie::BBrowseDIRClick()
{
    QFileDialog dialog(this, QStringLiteral("Сохранить ограничения как"));
    dialog.setObjectName(QStringLiteral("SaveDialogTAB"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog's own overwrite question is off because only the folder of the chosen file
    // counts; BOkClick asks about the tables that are really in it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(FileDialogNameFilters(QStringLiteral("Mapinfo table|ограничения.tab")));
    dialog.setDefaultSuffix(QStringLiteral("tab"));
    // A bare file name would resolve against the current directory, so the start folder is set
    // only when the text names one.
    const QFileInfo current(EditFileTAB->text());
    if (!FolderOf(EditFileTAB->text()).isEmpty())
        dialog.setDirectory(current.absolutePath());
    dialog.selectFile(current.fileName());
    if (engine::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    EditFileTAB->setText(dialog.selectedFiles().first());
}

void TFormCadNewOgranichenie::BBrowseProjClick()
{
    // The picker works on Projection_ directly; the caption is renewed only when it reports a
    // choice.
    if (PickProjection(Projection_, false))
        showProjection();
}

void TFormCadNewOgranichenie::BOkClick()
{
    if (EditFileTAB->text().isEmpty()) {
        Refuse(EditFileTAB, QStringLiteral("Не выбран файл для сохранения слоев."));
        return;
    }
    // A bare "zones.tab" is refused here, because the folder is what tells where the tables go.
    const QString folder = FolderOf(EditFileTAB->text());
    if (folder.isEmpty()) {
        Refuse(EditFileTAB, QStringLiteral("Не указан путь к слоям ограничений."));
        return;
    }
    // Only the line tables are looked for, of every kind, ticked or not.
    bool present = false;
    // Once one table is found, the || skips the remaining disk lookups.
    for (const QString& name : ZoneLayerNames)
        present = present ||
                  FileExistsQuiet(FindTableFile(folder + QLatin1Char('/') + name + QStringLiteral(".tab"),
                                                QStringLiteral(".tab")));
    // Any answer but "yes" returns to the form with the choices kept; with no line table present
    // nothing is asked.
    if (present &&
        AskConfirmation(QStringLiteral("В указанной папке уже есть слои ограничений. Вы хотите их заменить?"),
                        mbYes | mbCancel) != mrYes) {
        EditFileTAB->setFocus();
        return;
    }
    done(mrYes);
}
