/*
 * Builds a small dialog from a two-column grid with a close button under it, and leaves its edits
 * public so that callers write the texts in directly. Nothing is fetched or checked here:
 * clearform wipes what an earlier showing left, and showEvent settles the focus once the window
 * appears.
 */
#include "webmaps/wms/TFormWMSServerDescr.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TFormWMSServerDescr::TFormWMSServerDescr(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormWMSServerDescr"));
    setWindowTitle(QStringLiteral("Описание WMS-сервера"));
    auto* grid = new QGridLayout;
    // Adds one caption and edit pair as a grid row and returns the edit for its member pointer.
    // Captions are Cyrillic and need fromUtf8, while the object names are plain ASCII, for which
    // Latin-1 is enough.
    const auto field = [this, grid](int Row, const char* Label, const char* LabelName, const char* Name) {
        auto* label = new QLabel(QString::fromUtf8(Label), this);
        label->setObjectName(QLatin1String(LabelName));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(Name));
        edit->setReadOnly(true);
        edit->setBackgroundRole(QPalette::Button);
        grid->addWidget(label, Row, 0);
        grid->addWidget(edit, Row, 1);
        return edit;
    };
    EUrl = field(0, "URL сервера:", "Label1", "EUrl");
    EName = field(1, "Имя сервера:", "Label2", "EName");
    EVersion = field(2, "Версия:", "Label3", "EVersion");
    auto* label4 = new QLabel(QStringLiteral("Описание:"), this);
    label4->setObjectName(QStringLiteral("Label4"));
    grid->addWidget(label4, 3, 0, Qt::AlignTop);
    RDescription = new QTextEdit(this);
    RDescription->setObjectName(QStringLiteral("RDescription"));
    RDescription->setReadOnly(true);
    RDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->addWidget(RDescription, 3, 1);
    BCancel = new QPushButton(QStringLiteral("Закрыть"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(BCancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addLayout(row);
    resize(480, 320);
}

void TFormWMSServerDescr::clearform()
{
    EUrl->clear();
    EName->clear();
    EVersion->clear();
    RDescription->clear();
}

void TFormWMSServerDescr::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Focus starts on the close button, so the keyboard can dismiss the dialog at once instead of
    // landing in a read-only edit.
    BCancel->setFocus();
    activateWindow();
}
