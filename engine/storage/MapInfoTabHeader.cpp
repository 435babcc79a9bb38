/*
 * Reads facts straight from the headers of MapInfo files and edits the .tab and .dat files of a
 * new table in place. The text readers take the first part of a header and walk its lines; the
 * binary readers check size and a marker or record length, then pick numbers from fixed
 * little-endian offsets. Nothing is kept between calls, as each method opens the files it needs.
 * Readers answer a file they cannot use with an empty value or nullopt, whereas SetCharset and
 * PatchNewTable throw MapEngineError. Both of these find the field lines by position after the
 * "Fields n" line, so the names or fields passed in must be in the table's order.
 */
#include "engine/storage/MapInfoTabHeader.h"

#include "engine/MapEngineError.h"
#include "engine/support/Cp1251.h"
#include "engine/support/FileNoCase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {

// A file that cannot be opened gives empty bytes, which the callers handle like a header that is
// too short or declares nothing.
QByteArray readHead(const QString& path, qint64 max)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(max);
}

// The header declares its texts in UTF-8 (else they are Windows-1251).
bool declaresUtf8(const QByteArray& header)
{
    const QByteArray l = header.toLower();
    return l.contains("charset \"utf-8\"") || l.contains("charset \"utf8\"");
}

// "name Type (w,d) Index n ;" -> the name and the parts after it.
bool parseFieldLine(QByteArray line, MapInfoTabHeader::NativeField& out, bool utf8)
{
    line = line.trimmed();
    if (line.isEmpty())
        return false;
    qsizetype i = 0;
    QByteArray name;
    // A quoted name may contain blanks, so it ends at the matching quote; an unquoted one ends at
    // the first blank.
    if (line[0] == '"' || line[0] == '`') {
        const char q = line[0];
        i = line.indexOf(q, 1);
        if (i < 0)
            return false;
        name = line.mid(1, i - 1);
        ++i;
    } else {
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        name = line.left(i);
    }
    out.Name = utf8 ? QString::fromUtf8(name) : Cp1251Decode(name);
    QByteArray rest = line.mid(i).trimmed();
    qsizetype j = 0;
    // The type word stops at the first character that is not a letter, so "Integer;" and
    // "Char(10)" are split correctly without a blank.
    while (j < rest.size() && std::isalpha(static_cast<unsigned char>(rest[j])))
        ++j;
    if (j == 0)
        return false;
    out.TypeWord = QString::fromLatin1(rest.left(j));
    rest = rest.mid(j).trimmed();
    if (rest.startsWith('(')) {
        const qsizetype close = rest.indexOf(')');
        if (close < 0)
            return false;
        // For "Decimal (10,2) Index 1 ;" the brackets hold "10,2", giving Width 10 and Decimals 2,
        // and "Index 1 ;" is left for the test below. "Char (20)" has one number, so Decimals is
        // 0.
        const QList<QByteArray> nums = rest.mid(1, close - 1).split(',');
        out.Width = nums.value(0).trimmed().toInt();
        out.Decimals = nums.size() > 1 ? nums[1].trimmed().toInt() : 0;
        rest = rest.mid(close + 1).trimmed();
    }
    out.Indexed = rest.toLower().startsWith("index");
    return true;
}

} // namespace

QList<MapInfoTabHeader::NativeField> MapInfoTabHeader::ParseFields(const QByteArray& header)
{
    QList<NativeField> out;
    const bool utf8 = declaresUtf8(header);
    const QList<QByteArray> lines = header.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray l = lines[i].trimmed().toLower();
        QByteArray count;
        if (l.startsWith("fields "))
            count = l.mid(7);
        else if (l.startsWith("columns "))
            count = l.mid(8);
        else
            continue;
        bool ok = false;
        const int n = count.trimmed().toInt(&ok);
        // The limit keeps a damaged count from driving the loop; a count of 0 is valid and gives
        // an empty list.
        if (!ok || n < 0 || n > 4096)
            return {};
        // Blank lines are passed over without counting towards n, and reading stops once n fields
        // are found.
        for (qsizetype k = i + 1; k < lines.size() && out.size() < n; ++k) {
            if (lines[k].trimmed().isEmpty())
                continue;
            NativeField f;
            if (!parseFieldLine(lines[k], f, utf8))
                return {};
            out.append(f);
        }
        // A header that ends early gives no fields at all, since a partial list could be mistaken
        // for the whole table.
        if (out.size() != n)
            return {};
        return out;
    }
    return out;
}

QList<MapInfoTabHeader::NativeField> MapInfoTabHeader::ReadFields(const QString& path)
{
    // At most 1 MiB is read, so a large .mif is not loaded whole for the sake of its header.
    QByteArray head = readHead(path, 1 << 20);
    // A .mif header ends where the objects begin.
    const qsizetype data = head.toLower().indexOf("\ndata");
    if (data >= 0)
        head.truncate(data);
    return ParseFields(head);
}

QByteArray MapInfoTabHeader::ReadCharset(const QString& path)
{
    QByteArray head = readHead(path, 1 << 20);
    const qsizetype data = head.toLower().indexOf("\ndata");
    if (data >= 0)
        head.truncate(data);
    for (const QByteArray& raw : head.split('\n')) {
        const QByteArray l = raw.trimmed();
        // "Charset "X"" in a .mif, "Type NATIVE Charset "X"" in a .tab ("!charset X" is a comment).
        if (l.startsWith('!'))
            continue;
        // The word must start the line or follow a blank, so a longer word that merely ends in
        // "charset" does not match.
        const qsizetype at = l.toLower().indexOf("charset");
        if (at < 0 || (at > 0 && l[at - 1] != ' ' && l[at - 1] != '\t'))
            continue;
        // Skips the 7 letters of "charset". In Type NATIVE Charset "WindowsCyrillic" the word is
        // found at 12 and the text between the quotes is returned.
        QByteArray value = l.mid(at + 7).trimmed();
        if (value.startsWith('"')) {
            const qsizetype end = value.indexOf('"', 1);
            // With no closing quote, the rest of the line is taken as the value.
            value = end > 0 ? value.mid(1, end - 1) : value.mid(1);
        } else {
            const qsizetype end = value.indexOf(' ');
            if (end >= 0)
                value.truncate(end);
        }
        return value.trimmed();
    }
    return {};
}

void MapInfoTabHeader::SetCharset(const QString& tabPath, const QByteArray& charset,
                                  const QList<QByteArray>& names)
{
    const QString fail = QStringLiteral("Не удается задать кодировку таблицы \"%1\"").arg(tabPath);
    QFile tab(tabPath);
    if (!tab.open(QIODevice::ReadOnly))
        throw MapEngineError(fail);
    QList<QByteArray> lines = tab.readAll().split('\n');
    tab.close();
    bool declared = false;
    qsizetype first = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray& line = lines[i];
        const QByteArray l = line.trimmed().toLower();
        if (l.startsWith("!charset")) {
            line = "!charset " + charset;
        } else if (const qsizetype at = line.toLower().indexOf(" charset \""); at >= 0 && !declared) {
            // The searched text, from its leading blank to the opening quote, is 10 characters
            // long, so at + 10 is where the old charset name begins.
            const qsizetype end = line.indexOf('"', at + 10);
            if (end < 0)
                throw MapEngineError(fail);
            line.replace(at + 10, end - (at + 10), charset);
            declared = true;
        } else if (first < 0 && l.startsWith("fields ")) {
            first = i + 1;
        }
    }
    // Checked before anything is replaced by name: the header must have declared a charset, and
    // when names are given there must be enough lines after "Fields n" to take them.
    if (!declared || (!names.isEmpty() && (first < 0 || first + names.size() > lines.size())))
        throw MapEngineError(fail);
    for (qsizetype i = 0; i < names.size(); ++i) {
        QByteArray& line = lines[first + i];
        qsizetype start = 0;
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
            ++start;
        // The name is the first run of characters without a blank. Only that run is replaced, so
        // the indent before it and the type after it stay as they were.
        qsizetype end = start;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        if (end == start)
            throw MapEngineError(fail);
        line.replace(start, end - start, names[i]);
    }
    // Written beside and renamed: a failure leaves the header GDAL wrote.
    const QString tmp = tabPath + QStringLiteral(".vmcs");
    QFile out(tmp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(lines.join('\n')) < 0 ||
        !out.flush()) {
        // Closed before removal because Windows does not delete a file that is still open.
        out.close();
        QFile::remove(tmp);
        throw MapEngineError(fail);
    }
    out.close();
    std::error_code ec;
    // std::filesystem::rename replaces an existing target, whereas QFile::rename refuses when the
    // new name is taken.
    std::filesystem::rename(std::filesystem::path(tmp.toStdString()),
                            std::filesystem::path(tabPath.toStdString()), ec);
    if (ec) {
        QFile::remove(tmp);
        throw MapEngineError(fail);
    }
}

std::optional<Rectangle> MapInfoTabHeader::ReadMapBounds(const QString& mapPath)
{
    const QByteArray h = readHead(mapPath, 512);
    // 0x190 is the end of the last value read below, the 8-byte double at 0x188.
    if (h.size() < 0x190)
        return std::nullopt;
    const auto* b = reinterpret_cast<const uchar*>(h.constData());
    if (qFromLittleEndian<qint32>(b + 0x100) != 42424242)
        return std::nullopt;
    const int quadrant = b[0x161];
    const double xScale = qFromLittleEndian<double>(b + 0x170);
    const double yScale = qFromLittleEndian<double>(b + 0x178);
    double xDispl = qFromLittleEndian<double>(b + 0x180);
    double yDispl = qFromLittleEndian<double>(b + 0x188);
    const int version = qFromLittleEndian<qint16>(b + 0x104);
    double xs = xScale, ys = yScale;
    // In these versions the scale is a power of ten held in one byte, so a byte of 3 gives 1000
    // for both axes, and there is no displacement.
    if (version <= 100) {
        xs = ys = std::pow(10.0, b[0x160]);
        xDispl = yDispl = 0.0;
    }
    if (!(std::isfinite(xs) && std::isfinite(ys) && std::isfinite(xDispl) && std::isfinite(yDispl)) ||
        xs == 0.0 || ys == 0.0)
        return std::nullopt;
    // Turns a grid integer into a coordinate. The quadrant decides on which axes the grid runs
    // backwards: X is negated for 2, 3 and 0, Y for 3, 4 and 0.
    auto toX = [&](double n) {
        return (quadrant == 2 || quadrant == 3 || quadrant == 0) ? -(n + xDispl) / xs : (n - xDispl) / xs;
    };
    auto toY = [&](double n) {
        return (quadrant == 3 || quadrant == 4 || quadrant == 0) ? -(n + yDispl) / ys : (n - yDispl) / ys;
    };
    // The grid is taken to run from -1e9 to 1e9. With quadrant 1, a scale of 1000 and no
    // displacement, that covers -1,000,000 to 1,000,000 on each axis.
    const Rectangle r(toX(-1e9), toY(-1e9), toX(1e9), toY(1e9));
    // Written as a negated "greater than", so a NaN size is refused as well as an empty one; the
    // finite tests catch a range that overflowed because of a tiny scale.
    if (!(r.Width() > 0 && r.Height() > 0) || !std::isfinite(r.Width()) || !std::isfinite(r.Height()))
        return std::nullopt;
    return r;
}

std::optional<MapInfoTabHeader::MapGrid> MapInfoTabHeader::ReadMapGrid(const QString& mapPath)
{
    const QByteArray h = readHead(mapPath, 512);
    if (h.size() < 0x190)
        return std::nullopt;
    const auto* b = reinterpret_cast<const uchar*>(h.constData());
    // Stricter than ReadMapBounds: older versions and other quadrants are refused, because the
    // four numbers handed to MapGrid carry neither a quadrant nor a power-of-ten scale.
    if (qFromLittleEndian<qint32>(b + 0x100) != 42424242 || qFromLittleEndian<qint16>(b + 0x104) <= 100 ||
        b[0x161] != 1)
        return std::nullopt;
    const double xScale = qFromLittleEndian<double>(b + 0x170);
    const double yScale = qFromLittleEndian<double>(b + 0x178);
    const double xDispl = qFromLittleEndian<double>(b + 0x180);
    const double yDispl = qFromLittleEndian<double>(b + 0x188);
    // Scales must be above zero, as users of the grid divide by them (settleText does so with
    // YScale).
    if (!(std::isfinite(xScale) && std::isfinite(yScale) && std::isfinite(xDispl) && std::isfinite(yDispl)) ||
        xScale <= 0.0 || yScale <= 0.0)
        return std::nullopt;
    return MapGrid(xScale, yScale, xDispl, yDispl);
}

std::optional<int> MapInfoTabHeader::ReadMapProjection(const QString& mapPath)
{
    const QByteArray h = readHead(mapPath, 512);
    // A shorter header is enough here than for the bounds, since the only value needed beyond the
    // marker is the byte at 0x16D.
    if (h.size() < 0x170)
        return std::nullopt;
    const auto* b = reinterpret_cast<const uchar*>(h.constData());
    if (qFromLittleEndian<qint32>(b + 0x100) != 42424242)
        return std::nullopt;
    return int(b[0x16D]);
}

std::optional<MapInfoTabHeader::DatRecords> MapInfoTabHeader::ReadDatRecords(const QString& datPath)
{
    QFile f(datPath);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray h = f.read(32);
    if (h.size() < 12)
        return std::nullopt;
    const auto* b = reinterpret_cast<const uchar*>(h.constData());
    const qint64 headerSize = qFromLittleEndian<quint16>(b + 8);
    const qint64 recordSize = qFromLittleEndian<quint16>(b + 10);
    // The record size is the divisor below, so zero has to be refused first.
    if (recordSize <= 0)
        return std::nullopt;
    DatRecords r;
    r.Claimed = qFromLittleEndian<quint32>(b + 4);
    // Rounds up, so leftover bytes count as one more record. With a 97-byte header, 11-byte
    // records and a 120-byte file, (120 - 97 + 10) / 11 gives 3: two whole records and one cut
    // short. A file shorter than its header gives 0.
    r.Room = std::max<qint64>(0, (f.size() - headerSize + recordSize - 1) / recordSize);
    return r;
}

QString MapInfoTabHeader::Companion(const QString& tablePath, const QString& extension)
{
    const QFileInfo fi(tablePath);
    const QDir dir = fi.absoluteDir();
    const QString base = fi.completeBaseName();
    const QString wanted = base + u'.' + extension;
    // A new companion follows the case of the table's own extension.
    const bool upper = !fi.suffix().isEmpty() && fi.suffix() == fi.suffix().toUpper();
    const QString usual = dir.filePath(base + u'.' + (upper ? extension.toUpper() : extension.toLower()));
    // The usual spellings are looked at first: a table written row by row asks for its .map after
    // every row, and a shared folder can hold thousands of files to list.
    for (const QString& path : {dir.filePath(wanted), usual})
        if (QFileInfo(path).isFile())
            return path;
    // The folder is listed only when both direct lookups fail, which is the case for a mixed
    // spelling such as "Roads.Dat".
    const QString found = FileNameNoCase(dir.entryList(QDir::Files | QDir::Hidden, QDir::Name), wanted);
    // The result may name a file that does not exist yet: for "Roads.TAB" and "dat" it is then
    // "Roads.DAT".
    return found.isEmpty() ? usual : dir.filePath(found);
}

void MapInfoTabHeader::PatchNewTable(const QString& tabPath, const QList<FieldDef>& fields)
{
    bool needed = false;
    for (const FieldDef& f : fields)
        needed = needed || f.Type == FieldType::SmallInt || f.Type == FieldType::Logical;
    // A table without SmallInt or Logical fields is left untouched; its files are not even opened.
    if (!needed)
        return;
    const QString fail = QStringLiteral("Не удается задать типы полей таблицы \"%1\"").arg(tabPath);

    // .tab: the type words of the field lines.
    QFile tab(tabPath);
    if (!tab.open(QIODevice::ReadOnly))
        throw MapEngineError(fail);
    QList<QByteArray> lines = tab.readAll().split('\n');
    tab.close();
    qsizetype first = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed().toLower().startsWith("fields ")) {
            first = i + 1;
            break;
        }
    if (first < 0 || first + fields.size() > lines.size())
        throw MapEngineError(fail);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QByteArray& line = lines[first + i];
        if (fields[i].Type == FieldType::SmallInt) {
            // Searched from the end because the type follows the name, so the same word inside a
            // field name is not the one replaced.
            const qsizetype at = line.lastIndexOf(" Integer ");
            if (at < 0)
                throw MapEngineError(fail);
            line.replace(at, 9, " SmallInt ");
        } else if (fields[i].Type == FieldType::Logical) {
            const qsizetype at = line.lastIndexOf(" Char (1) ");
            if (at < 0)
                throw MapEngineError(fail);
            line.replace(at, 10, " Logical ");
        }
    }

    // .dat: the field descriptors (type letter and length) and the record size.
    const QString datPath = Companion(tabPath, QStringLiteral("dat"));
    QFile dat(datPath);
    if (!dat.open(QIODevice::ReadOnly))
        throw MapEngineError(fail);
    const QByteArray d = dat.readAll();
    dat.close();
    const auto* b = reinterpret_cast<const uchar*>(d.constData());
    if (d.size() < 12)
        throw MapEngineError(fail);
    const qint64 records = qFromLittleEndian<quint32>(b + 4);
    const int headerSize = qFromLittleEndian<quint16>(b + 8);
    const int oldRecordSize = qFromLittleEndian<quint16>(b + 10);
    // The header must be 32 bytes, 32 more for each field and one closing byte, so 129 for three
    // fields. The second test makes sure that the records the header claims are really there
    // before they are walked.
    if (headerSize != 32 + 32 * fields.size() + 1 || d.size() < headerSize + records * oldRecordSize)
        throw MapEngineError(fail);
    QByteArray out = d.left(headerSize);
    // Field offsets in the old records and the new lengths.
    QList<int> oldLength, newLength;
    // Starts at 1 for the byte that precedes the fields in a record. Integer, Logical and SmallInt
    // fields took 1 + 4 + 1 + 4 = 10 bytes and now take 1 + 4 + 1 + 2 = 8.
    int recordSize = 1;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // Points into out, the copy, so d keeps the old descriptors and records. Within a
        // descriptor, byte 11 is the type letter and byte 16 the length.
        char* desc = out.data() + 32 + 32 * i;
        // Must be taken before the length is overwritten below, as the record loop needs it to
        // step through the old layout.
        oldLength << static_cast<uchar>(desc[16]);
        if (fields[i].Type == FieldType::SmallInt) {
            if (desc[16] != 4)
                throw MapEngineError(fail);
            desc[11] = 'C';
            desc[16] = 2;
        } else if (fields[i].Type == FieldType::Logical) {
            if (desc[16] != 1)
                throw MapEngineError(fail);
            desc[11] = 'L';
        }
        newLength << static_cast<uchar>(desc[16]);
        recordSize += newLength.last();
    }
    qToLittleEndian<quint16>(quint16(recordSize), reinterpret_cast<uchar*>(out.data()) + 10);
    // Records: a SmallInt keeps the low 16 bits of the Integer written in its place (values
    // were checked against the SmallInt range before they were written); a Logical holds 1 or 0
    // where the stand-in held "T" or "F".
    for (qint64 r = 0; r < records; ++r) {
        // Steps by the old record size, since d still has the old layout; the new size in the
        // header applies to out.
        const char* rec = d.constData() + headerSize + r * oldRecordSize;
        out.append(rec[0]);
        int at = 1;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            // strchr also matches the terminating zero of its string, so without the second test a
            // zero byte would be stored as true.
            if (fields[i].Type == FieldType::Logical)
                out.append(std::strchr("TtYy1", rec[at]) != nullptr && rec[at] != 0 ? '\x01' : '\x00');
            else
                out.append(rec + at, newLength[i]);
            // Moves on by the old length although fewer bytes may have been copied. A SmallInt of
            // 300 is stored as 2C 01 00 00: the first two bytes are kept and the other two skipped
            // here.
            at += oldLength[i];
        }
    }
    // Whatever follows the last record is carried over unchanged.
    out.append(d.mid(headerSize + records * oldRecordSize));
    // Both new contents are built and checked before either file is opened for writing, so a table
    // with an unexpected layout is refused with its files intact.
    QFile outDat(datPath);
    QFile outTab(tabPath);
    if (!outDat.open(QIODevice::WriteOnly | QIODevice::Truncate) || outDat.write(out) != out.size())
        throw MapEngineError(fail);
    outDat.close();
    const QByteArray tabBytes = lines.join('\n');
    if (!outTab.open(QIODevice::WriteOnly | QIODevice::Truncate) || outTab.write(tabBytes) != tabBytes.size())
        throw MapEngineError(fail);
}

} // namespace engine
