// The question "Открыть сразу" offered at start when no file was given: reopen the last
// session, open a table or create one.
#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;

class TFormProposeOpen : public QDialog {
    Q_OBJECT
public:
    explicit TFormProposeOpen(QWidget* Parent = nullptr);

    // The chosen item of RadioGroupPropose: 0 previous session, 1 open a table, 2 create one.
    int ItemIndex() const;
    void SetItemIndex(int Index);
    void SetItemEnabled(int Index, bool Enabled);
    bool IsItemEnabled(int Index) const;

    void BOkClick() { done(QDialog::Accepted); }
    void BCancelClick() { done(QDialog::Rejected); }

private:
    QButtonGroup* Items_ = nullptr;
};
