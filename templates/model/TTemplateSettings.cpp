/*
 * Passes a template's settings through a modal dialog. The fields are copied into the form, and
 * they are written back only after an accept, so a cancel returns false before any of them is
 * assigned. After an accept the objects hear of the new page first, and then the orientation and
 * the rulers are brought in line.
 */
#include "templates/model/TTemplate.h"

#include "engine/view/EngineDialog.h"
#include "templates/dialogs/TFormTemplSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

bool TTemplate::EditSettings()
{
    TFormTemplSettings form(FHost);
    form.EDesc->setText(FDescription);
    form.clThems->setEnabled(false);
    form.resize(form.width(), form.minimumHeight());
    form.EPageWidth->setText(QString::number(FPageWidth));
    form.EPageHeight->setText(QString::number(FPageHeight));
    form.EMarginLeft->setText(QString::number(FMarginLeft));
    form.EMarginTop->setText(QString::number(FMarginTop));
    form.EMarginRight->setText(QString::number(FMarginRight));
    form.EMarginBottom->setText(QString::number(FMarginBottom));
    form.CBShowCopyrights->setChecked(FShowCopyrights);
    form.BProtectionSet->setEnabled(!FProtection);
    form.BProtectionRemove->setEnabled(FProtection);
    // The list index is the reverse of the field: 0 selects index 1 and any other value index 0,
    // so a stored 2 would come back as 1.
    form.cbLang->setCurrentIndex(FAmountLanguage == 0 ? 1 : 0);
    if (engine::RunDialog(form) != QDialog::Accepted)
        return false;

    FDescription = form.EDesc->text();
    FPageWidth = TFormTemplSettings::FieldValue(form.EPageWidth);
    FPageHeight = TFormTemplSettings::FieldValue(form.EPageHeight);
    FMarginLeft = TFormTemplSettings::FieldValue(form.EMarginLeft);
    FMarginTop = TFormTemplSettings::FieldValue(form.EMarginTop);
    FMarginBottom = TFormTemplSettings::FieldValue(form.EMarginBottom);
    FMarginRight = TFormTemplSettings::FieldValue(form.EMarginRight);
    FShowCopyrights = form.CBShowCopyrights->isChecked();
    // The form holds protection only as the state of its two buttons, so the flag is read back
    // from the remove button.
    FProtection = form.BProtectionRemove->isEnabled();
    FAmountLanguage = form.cbLang->currentIndex() == 0 ? 1 : 0;

    // FTables holds bare pointers into FObjects; it is emptied first so that no table stands in it
    // twice.
    FTables.clear();
    for (const TTemplObjectPtr& o : FObjects) {
        o->PageSetupChanged();
        if (o->FClassKey == QStringLiteral("TTable"))
            FTables << o.get();
    }
    ApplyPageOrientation();
    BuildRulers();
    return true;
}
