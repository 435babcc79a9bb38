// The code chooser: a modal tree of one code list of the program folder ("Выбрать код"), opened by
// the browse buttons and the Insert key of the attribute editors through PickCodeFromList.
//
// Decisions:
// - A file name without a folder is taken from the program folder (GlobalVar.Settings.AppDir); a
//   missing list shows only "(нет)".
// - The preselection compares the code before the first "=" of each node exactly (case matters),
//   nodes in tree order; an unknown code is warned about and the first node ("(нет)") selected.
// - Only "OK" confirms; "Отменить", Esc and the close box leave Code as it was.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTreeWidget;
class QWidget;

class TFormDlgEditCode : public QDialog {
public:
    explicit TFormDlgEditCode(QWidget* Owner = nullptr);

    QLabel* LabelCaption = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* BSave = nullptr;
    QPushButton* BCancel = nullptr;

    void BSaveClick();
    void BCancelClick();
    void reject() override;

private:
    void FormCreate();
};

// True when the user confirmed a node: Code is then its code, empty for "(нет)". False on cancel,
// Code unchanged. Owner (may be nullptr) is the form the chooser is centred on. NodeText, when
// given, receives the confirmed node's whole text (lists of free values, where "=" is no separator).
bool PickCodeFromList(const QString& FileName, const QString& Caption, bool Flat, QString& Code,
                      QWidget* Owner = nullptr, QString* NodeText = nullptr);
// The code of a node's text: the text before the first "=", the whole text without one.
QString CodeOfNodeText(const QString& Text);
// FileName, or the file of that name in the program folder when it names no folder.
QString ProgramFolderFile(const QString& FileName);
