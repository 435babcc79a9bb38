// Reading a template file (".pet"): its header lines set the page, the margins and the template's
// description; each "Object = <class key>" line makes an object that reads its own block
// (TTemplate::ReadObject). Lines are "key = value" in Windows-1251 with CR LF (format/TemplLineReader.h).
//
// Header keys and what a missing one gives: Description (kept from the template before), Thematic
// (""), PageWidth 210, PageHeight 297, MarginTop, MarginLeft, MarginBottom, MarginRight 25 each,
// NumPages 1, NumPagesNames (""), ShowCopyrights and Protection "Да"/"Нет" (kept), CustomFields (kept
// unchanged, "" when missing), Background (a picture of the Objs folder; "Background = " names none;
// without the line the picture named like the template with ".bmp" is taken when it exists).
//
// Decisions:
// - A number or boolean that does not parse keeps the value before it; lengths are held within
//   ±MaxTemplateLength (names/TemplateValues.h).
// - An object that cannot be made is skipped with its message and the rest of the file loads; every
//   such message is kept (TTemplate::FLoadMessages) and the load still succeeds.
// - The file's blocks are found first (format/TemplateBlocks.h), so that a damaged end line never lets
//   one object read the next one's lines. Lines that belong to no block, blocks without their end line
//   and members a group cannot hold are named in the load messages under "Файл шаблона "<name>"
//   поврежден, прочитан не полностью:". A file of which no line reads as a template's is refused with
//   DamagedTemplateMessage.
// - A template read in part (any load message) is marked so (TTemplate::MarkReadInPart): writing it
//   over that file asks the user first (model/TemplateFileWriter.h).
// - The background picture resolves only inside the Objs folder (format/ObjsFiles.h). A picture taken
//   without a Background line is named in FBackgroundFile, so that saving keeps it.
#pragma once

#include <QString>

class TTemplate;
struct TFileTemplInfo;

// "Файл шаблона "<name>" поврежден.": the message of a template file that cannot be read as one.
QString DamagedTemplateMessage(const QString& FileName);

class TemplateFileReader {
public:
    // Loads FileName (relative to the Objs folder) into Template, which the caller has cleared; false
    // with "Ошибка доступа к файлу: "<name>"" in LastMessage when the file cannot be read, with
    // DamagedTemplateMessage when no line of it is a template's.
    static bool Load(TTemplate& Template, const QString& FileName);
    // The template list's entry of Info.FileName: the description of a first line "Description", the
    // category of a second line "Thematic" (each "" otherwise) and the kind; false when it cannot be read.
    static bool ReadInfo(TFileTemplInfo& Info);
};
