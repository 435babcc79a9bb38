/*
 * Handles file names, folder listing and deletion, and a blocking download. A name may come in a
 * coded form, "*" and the hex digits of its bytes; the title and extension helpers decode it first
 * and so take either form. Listing and deleting share one folder reader that includes hidden
 * entries, and links to folders are told from real folders, so a walk does not leave the given
 * tree through them. The recursive search handles pending events as it goes and stops when
 * AbortSearch is set. The download leaves its error text in LastMessage and replaces the target
 * file only on success.
 */
#include "core/base/Files.h"

#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "engine/support/Cp1251.h"
#include "engine/support/NativeFileName.h"
#include "platform/MessageService.h"
#include "platform/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>

// Polled by the recursive search and not reset there: a search started while it is still true
// stops at its first match or subfolder.
bool AbortSearch = false;

namespace {

bool IsSeparator(QChar C)
{
    return C == QLatin1Char('/') || C == QLatin1Char('\\');
}

// Position of the first character of the file name (after the last separator).
qsizetype NameStart(const QString& Path)
{
    for (qsizetype i = Path.size() - 1; i >= 0; --i)
        if (IsSeparator(Path[i]))
            return i + 1;
    return 0;
}

// Position of the extension's dot inside the file name, or -1.
qsizetype ExtDot(const QString& Path)
{
    const qsizetype dot = Path.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name does not count: in "a.b/c" the last dot is at 1 but the name starts
    // at 4, so the result is -1.
    return dot >= NameStart(Path) ? dot : -1;
}

void ProcessPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// A Windows file mask ("*" any run, "?" one character, "*.*" every name) without regard to case.
QRegularExpression MaskExpression(const QString& Mask)
{
    // Taken literally, "*.*" would demand a dot and miss a name such as "Makefile".
    const QString mask = Mask == QStringLiteral("*.*") ? QStringLiteral("*") : Mask;
    QString rx;
    for (QChar c : mask) {
        if (c == QLatin1Char('*'))
            rx += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    // Anchoring makes the mask cover the whole name: "*.txt" matches "a.TXT" but not "a.txt.bak".
    return QRegularExpression(QRegularExpression::anchoredPattern(rx),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

QStringList SplitMasks(const QString& Masks)
{
    QStringList out;
    for (const QString& m : Masks.split(QLatin1Char(';')))
        if (!m.trimmed().isEmpty())
            out.append(m.trimmed());
    return out;
}

bool IsDotEntry(const QString& Name)
{
    return Name == QStringLiteral(".") || Name == QStringLiteral("..");
}

// Every entry of a folder except "." and ".." (skipped by name), hidden ones included, by name.
QFileInfoList FolderEntries(const QString& Dir)
{
    QFileInfoList out;
    // On Unix, QDir::System adds broken links and special files. DeleteFolderTree needs them
    // listed, as one entry left behind keeps the folder from being removed.
    const QFileInfoList all = QDir(Dir).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : all)
        if (!IsDotEntry(fi.fileName()))
            out.append(fi);
    return out;
}

// A real folder, not a link to one.
bool IsRealFolder(const QFileInfo& Fi)
{
    // isDir follows links, so the link test is needed too; without it a link to a parent folder
    // would make the recursion run in a circle.
    return Fi.isDir() && !Fi.isSymLink();
}

QString JoinPath(const QString& Dir, const QString& Name)
{
    return RemoveTrailingBackslash(Dir) + QLatin1Char('/') + Name;
}

} // namespace

// ---- Tests and names ----

bool DirectoryExistsQuiet(const QString& Dir)
{
    return NativeIsDir(Dir);
}

bool FileExistsQuiet(const QString& FileName)
{
    return NativeExists(FileName) && !NativeIsDir(FileName);
}

qint64 FileSizeOf(const QString& FileName)
{
    // 0 stands for an empty file and for one that can't be opened alike.
    QFile f;
    if (!NativeOpen(f, FileName, QIODevice::ReadOnly))
        return 0;
    return f.size();
}

QString RemoveTrailingBackslash(const QString& Path)
{
    qsizetype n = Path.size();
    while (n > 0 && IsSeparator(Path[n - 1]))
        --n;
    // A path of separators alone that starts with "/" is the root and keeps one of them; "a//"
    // becomes "a".
    if (n == 0 && !Path.isEmpty() && Path[0] == QLatin1Char('/'))
        return QStringLiteral("/");
    return Path.left(n);
}

QString AddTrailingBackslash(const QString& Path)
{
    if (Path.isEmpty() || IsSeparator(Path.back()))
        return Path;
    return Path + QLatin1Char('/');
}

QString BytesToHex(const QByteArray& Bytes)
{
    return QString::fromLatin1(Bytes.toHex().toUpper());
}

QByteArray HexToBytes(const QString& Hex)
{
    QByteArray out;
    out.reserve(Hex.size() / 2);
    // An odd last digit is dropped, and a bad pair is skipped without ending the loop: "41zz42"
    // gives the two bytes 0x41 and 0x42.
    for (qsizetype i = 0; i + 1 < Hex.size(); i += 2) {
        bool ok = false;
        const int byte = Hex.mid(i, 2).toInt(&ok, 16);
        // toInt accepts a sign or blanks; only two real digits make a byte.
        if (ok && isxdigit(Hex[i].toLatin1()) && isxdigit(Hex[i + 1].toLatin1()))
            out.append(char(byte));
    }
    return out;
}

namespace {

QString BytesToText(const QByteArray& Bytes)
{
    // UTF-8 goes first because it can report bad input. One error sends the whole array, not just
    // the bad part, to Windows-1251.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(Bytes);
    if (!utf8.hasError())
        return text;
    return engine::Cp1251Decode(Bytes);
}

} // namespace

QString HexConvert(const QString& S, bool ToHex)
{
    if (ToHex)
        return BytesToHex(S.toUtf8());
    return BytesToText(HexToBytes(S));
}

QString DecodeFileName(const QString& S)
{
    // The "*" marks the coded form: "*612E74" holds the bytes of "a.t". A text without it comes
    // back unchanged.
    if (!S.startsWith(QLatin1Char('*')))
        return S;
    const QByteArray bytes = HexToBytes(S.mid(1));
    // Ours hold the file system's bytes. Names stored on Windows hold ANSI bytes, and a share
    // shows the file to us under the Unicode name those bytes stand for; a file named by the very
    // bytes (a name that is not UTF-8 on this machine) is that file itself.
    const QString native = FileNameFromNative(bytes);
    // The disk is asked only when raw bytes remain, so any other name decodes the same whether or
    // not its file exists.
    if (!HoldsRawBytes(native) || NativeExists(native))
        return native;
    return engine::Cp1251Decode(bytes);
}

QString EncodeFileName(const QString& Path)
{
    // Works on the file system's bytes and adds the mark that DecodeFileName looks for.
    return QLatin1Char('*') + BytesToHex(NativeFileName(Path));
}

QString ReadableFileName(const QString& Text)
{
    if (!HoldsRawBytes(Text))
        return Text;
    QString out;
    QByteArray raw; // a run of raw bytes reads as one piece of Windows-1251 text
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        // Raw bytes 0x80..0xFF are held as lone low surrogates, U+DCC0 for 0xC0, which reads as
        // "А" in Windows-1251. A low surrogate after a high one is half of a real character and
        // stays text.
        const bool isRaw =
            c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF && !(i > 0 && Text.at(i - 1).isHighSurrogate());
        if (isRaw) {
            raw += char(c.unicode() - 0xDC00);
            continue;
        }
        // The collected run goes out before the ordinary character, which keeps the order; the
        // return does the same for a run at the end.
        out += engine::Cp1251Decode(raw);
        raw.clear();
        out += c;
    }
    return out + engine::Cp1251Decode(raw);
}

bool SameFileName(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

QString RemoveFileExt(const QString& FileName)
{
    const QString name = DecodeFileName(FileName);
    const qsizetype dot = ExtDot(name);
    return dot < 0 ? name : name.left(dot);
}

QString ExtractFileTitle(const QString& FileName, bool KeepCase)
{
    const QString name = DecodeFileName(FileName);
    // With the folder cut off first, a dot in its name can't be mistaken for the extension's:
    // "v1.0/Roads" gives "roads", or "Roads" with KeepCase.
    QString title = name.mid(NameStart(name));
    const qsizetype dot = title.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        title.truncate(dot);
    return KeepCase ? title : title.toLower();
}

QString FileExtLower(const QString& FileName)
{
    const QString name = DecodeFileName(FileName);
    const qsizetype dot = ExtDot(name);
    // The dot is part of the result: "A.TAB" gives ".tab".
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

QString MakeSafeFileName(const QString& S)
{
    QString out = S;
    for (QChar& c : out) {
        // One character replaces one, so different inputs can meet: "a:b" and "a?b" both become
        // "a_b".
        if (QStringLiteral("*/:?\\|").contains(c))
            c = QLatin1Char('_');
        else if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            c = QLatin1Char('`');
    }
    return out;
}

QString NextFreeFileName(const QString& FileName, const QString& Sep)
{
    const qsizetype start = NameStart(FileName);
    const QString folder = RemoveTrailingBackslash(FileName.left(start));
    const QString name = FileName.mid(start);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    // The root is used as it is, since adding a separator would double it; a bare name gets no
    // folder at all.
    const QString prefix = (folder.isEmpty() && start == 0) ? QString()
                           : folder == QStringLiteral("/")  ? folder
                                                            : folder + QLatin1Char('/');
    // Numbering starts at 2 and the given name itself is not tried: "a.tab" with Sep "_" leads to
    // "a_2.tab", then "a_3.tab".
    for (int n = 2;; ++n) {
        const QString candidate = prefix + base + Sep + QString::number(n) + ext;
        // exists() follows links and is false for a broken one, so the link itself is tested as
        // well.
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

// ---- Listing and deleting ----

QStringList ListFolderFiles(const QString& Dir, const QString& Masks, bool WithPath)
{
    QStringList out;
    if (!DirectoryExistsQuiet(Dir))
        return out;
    QStringList names;
    for (const QFileInfo& fi : FolderEntries(Dir))
        if (!fi.isDir())
            names << fi.fileName();
    for (int i : MatchFileNames(names, Masks))
        out.append(WithPath ? JoinPath(Dir, names[i]) : names[i]);
    // The matches arrive grouped by mask; sorting makes one alphabetical list of them.
    std::stable_sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return out;
}

QList<int> MatchFileNames(const QStringList& Names, const QString& Masks)
{
    // Indexes are collected mask by mask, so a name that fits two masks is reported twice: for
    // "a.txt" alone, "*.txt;a*" gives 0, 0.
    QList<int> out;
    for (const QString& mask : SplitMasks(Masks)) {
        const QRegularExpression rx = MaskExpression(mask);
        for (int i = 0; i < Names.size(); ++i)
            if (rx.match(Names[i]).hasMatch())
                out.append(i);
    }
    return out;
}

bool MakeSubFolder(const QString& Dir, const QString& Name)
{
    // A "/" or a dot entry is refused because mkdir would take it as a path and not as the name of
    // a direct child. An existing folder gives false too, from mkdir itself.
    if (Name.isEmpty() || Name.contains(QLatin1Char('/')) || IsDotEntry(Name) || !DirectoryExistsQuiet(Dir))
        return false;
    return QDir(Dir).mkdir(Name);
}

void DeleteFolderFiles(const QString& Dir)
{
    if (!DirectoryExistsQuiet(Dir))
        return;
    for (const QFileInfo& fi : FolderEntries(Dir))
        if (!fi.isDir()) // a link to a folder counts as a folder and stays
            QFile::remove(fi.filePath());
}

bool DeleteFolderTree(const QString& Dir)
{
    const QFileInfo root(Dir);
    // Nothing to delete counts as success, and so does a path to a plain file, which is left
    // alone.
    if (Dir.isEmpty() || !root.exists() || !root.isDir())
        return true;
    // Must come before the rights are changed and the entries listed, as both would follow the
    // link into its target.
    if (root.isSymLink()) // a link to a folder: the link goes, its target stays
        return QFile::remove(Dir);
    // Deleting entries needs write access to the folder itself.
    QFile::setPermissions(Dir, QFile::permissions(Dir) | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                   QFileDevice::ReadOwner);
    for (const QFileInfo& fi : FolderEntries(Dir)) {
        if (IsRealFolder(fi)) {
            DeleteFolderTree(fi.filePath());
        } else {
            // setPermissions follows links and would change the rights of the target, so a link is
            // just removed.
            if (!fi.isSymLink())
                QFile::setPermissions(fi.filePath(), fi.permissions() | QFileDevice::WriteOwner);
            QFile::remove(fi.filePath());
        }
    }
    // Results of the single removals are not collected: rmdir removes only an empty folder, so
    // anything left behind makes the whole call return false.
    return QDir().rmdir(Dir);
}

namespace {

// Adds the files of this folder first, mask by mask, then goes into the subfolders. Prefix grows
// with each level, "sub/" then "sub/deep/", and is used only when WithPath is false.
void FindFilesIn(const QString& Dir, const QList<QRegularExpression>& Masks, const QString& Prefix,
                 bool WithPath, QStringList& Out)
{
    const QFileInfoList entries = FolderEntries(Dir);
    for (const QRegularExpression& rx : Masks) {
        for (const QFileInfo& fi : entries) {
            if (fi.isDir() || !rx.match(fi.fileName()).hasMatch())
                continue;
            Out.append(WithPath ? JoinPath(Dir, fi.fileName()) : Prefix + fi.fileName());
            // Gives an event handler the chance to set AbortSearch. The matches found so far stay
            // in Out.
            ProcessPendingEvents();
            if (AbortSearch)
                return;
        }
    }
    for (const QFileInfo& fi : entries) {
        if (!IsRealFolder(fi))
            continue;
        FindFilesIn(JoinPath(Dir, fi.fileName()), Masks, Prefix + fi.fileName() + QLatin1Char('/'), WithPath,
                    Out);
        ProcessPendingEvents();
        // Checked after the inner call too, so that one abort unwinds every level of the
        // recursion.
        if (AbortSearch)
            return;
    }
}

} // namespace

QStringList FindFilesRecursive(const QString& Dir, const QString& Masks, const QString& Prefix, bool WithPath)
{
    QStringList out;
    if (!DirectoryExistsQuiet(Dir))
        return out;
    QList<QRegularExpression> masks;
    for (const QString& m : SplitMasks(Masks))
        masks.append(MaskExpression(m));
    FindFilesIn(RemoveTrailingBackslash(Dir), masks, Prefix, WithPath, out);
    return out;
}

// ---- Downloading ----

namespace {

// The system's proxy settings, except for addresses on this machine.
class DownloadProxyFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        const QString host = query.peerHostName();
        if (host == QStringLiteral("localhost") || host == QStringLiteral("127.0.0.1") ||
            host == QStringLiteral("::1"))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

// An exception of the download shown as the class library shows it: always, with the program's title.
void ShowDownloadFailure(const QString& Text)
{
    LastMessage = Text;
    const QString caption = GlobalVar.Title.isEmpty() ? QCoreApplication::applicationName() : GlobalVar.Title;
    platform::CurrentMessageService().ShowMessage(platform::MessageKind::Error, caption, Text);
}

} // namespace

// QSaveFile writes to a temporary file and puts it in place at commit, so a failed write leaves an
// earlier file as it was.
bool WriteWholeFile(const QString& FileName, const QByteArray& Bytes)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(Bytes) != Bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Waits until the reply has finished; true means the file is complete. A bad address, a failed
// request or a status of 300 and above only fills LastMessage, while file errors and a transfer
// broken off midway are also shown to the user.
bool DownloadUrlToFile(const QString& Url, const QString& FileName)
{
    LastMessage.clear();
    const QUrl url(Url);
    if (!url.isValid() || url.isRelative()) {
        LastMessage = QStringLiteral("Не удалось открыть адрес \"%1\".").arg(Url);
        return false;
    }

    QNetworkAccessManager manager;
    manager.setProxyFactory(new DownloadProxyFactory);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Milliseconds without any data arriving, not a limit on the whole download.
    request.setTransferTimeout(60000);

    QSaveFile file(FileName);
    bool opened = false; // the address answered with a body to keep
    bool failed = false;
    QString failure;

    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    // Runs on each readyRead and once more after the loop. The file is opened at the first good
    // answer, so the body of an error page is not saved. abort() makes the reply finish, which
    // ends the loop, and the failed flag turns any further call into nothing.
    auto takeBody = [&]() {
        if (failed)
            return;
        if (!opened) {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // A scheme without HTTP has no status, which reads as 0 and passes; the error test
            // covers it.
            if (status >= 300 || reply->error() != QNetworkReply::NoError)
                return;
            opened = true;
            if (!file.open(QIODevice::WriteOnly)) {
                failed = true;
                failure = QStringLiteral("Не удалось создать файл \"%1\".").arg(FileName);
                reply->abort();
                return;
            }
        }
        const QByteArray chunk = reply->readAll();
        if (!chunk.isEmpty() && file.write(chunk) != chunk.size()) {
            failed = true;
            failure = QStringLiteral("Ошибка записи в файл \"%1\".").arg(FileName);
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, takeBody);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has finished already would not signal again, and the loop would never end.
    // Holding back user input keeps a click from starting something else during the wait.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!failed && reply->error() == QNetworkReply::NoError)
        takeBody(); // the rest of the body, and the file of an empty body

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    reply->deleteLater();

    // Tested first, because the abort() after a file error also leaves an error in the reply,
    // which would hide the real cause.
    if (failed) {
        file.cancelWriting();
        ShowDownloadFailure(failure);
        return false;
    }
    if (!opened) {
        LastMessage =
            status >= 300
                ? QStringLiteral("Не удалось открыть адрес \"%1\": ответ сервера %2.").arg(Url).arg(status)
                : QStringLiteral("Не удалось открыть адрес \"%1\": %2").arg(Url, errorText);
        return false;
    }
    if (error != QNetworkReply::NoError) {
        file.cancelWriting();
        ShowDownloadFailure(QStringLiteral("Ошибка загрузки \"%1\": %2").arg(Url, errorText));
        return false;
    }
    if (!file.commit()) {
        ShowDownloadFailure(QStringLiteral("Ошибка записи в файл \"%1\".").arg(FileName));
        return false;
    }
    return true;
}

void OpenInTextEditor(QWidget* Parent, const QString& Path)
{
    // Without a settings file or a TextEditor entry the path goes to ShellOpenFile. An editor that
    // is set but can't be started gives a warning, with no second attempt through the shell.
    const QString editor = GlobalVar.Settings.IniFile.isEmpty()
                               ? QString()
                               : IniReadString(GlobalVar.Settings.IniFile, QStringLiteral("INTERFACE"),
                                               QStringLiteral("TextEditor"), {})
                                     .trimmed();
    if (editor.isEmpty()) {
        ShellOpenFile(Parent, Path);
        return;
    }
    if (!RunProgram(editor, {Path}, false, false))
        ShowWarning(QStringLiteral("Невозможно запустить программу \"%1\".").arg(editor));
}
