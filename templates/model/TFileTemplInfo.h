// One entry of the template list of the reports window: a template file of the Objs folder with the
// description and category of its first two lines and its kind (TTemplate::KindOfTemplate).
#pragma once

#include <QString>

struct TFileTemplInfo {
    QString FileName; // relative to the Objs folder
    QString Description;
    QString Thematic;
    quint8 Kind = 2;
};
