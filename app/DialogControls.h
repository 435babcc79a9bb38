// Controls of the program's hand-built dialogs, named so that settings code and tests find them
// by the names the dialogs have always used.
#pragma once

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

// A list that takes no typed text.
QComboBox* listBox(QWidget* Parent, const char* Name);
QLineEdit* lineEdit(QWidget* Parent, const char* Name);
// Caption is UTF-8.
QCheckBox* checkBox(QWidget* Parent, const char* Name, const char* Caption);
