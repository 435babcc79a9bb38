// Writing a template file (".pet"): the fourteen header lines in the order the reader's table gives
// them (model/TemplateFileReader.h), then for every object an empty line and its block. The file
// is replaced whole: a temporary file beside it renamed over the old one (format/TemplLineWriter.h).
#pragma once

#include <QString>

class TTemplate;

class TemplateFileWriter {
public:
    // Writes Template to FileName (relative to the Objs folder; its folder is made when missing, one
    // level); Backup goes to every object's block writer. False with "Ошибка доступа к файлу:
    // "<name>"" in LastMessage when the file cannot be written, the old file then unchanged. A file
    // that was read in part (TTemplate::IsReadInPart) is written over only when the user says so
    // ("Перезаписать файл?"); a refusal is false with an empty LastMessage.
    static bool Save(TTemplate& Template, const QString& FileName, bool Backup);
};
