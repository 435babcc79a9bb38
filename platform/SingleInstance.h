// One running copy per program file: a lock named after the program's path, and a local channel
// through which a second start hands its files to the running copy as "Open:" + path lines.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <memory>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& ProgramFile, QObject* Parent = nullptr);
    ~SingleInstance() override;

    // The channel's name for a program file: the same for every start of that file only.
    static QString ChannelName(const QString& ProgramFile);

    // True when this process is the first copy: it keeps the lock and listens on the channel
    // (only the same user may connect). False when another copy holds the lock.
    bool Acquire();
    bool IsFirst() const { return Server_ != nullptr; }

    // Hands each path to the running copy as the line "Open:" + path, waiting up to TimeoutMs
    // for the copy to listen. The line carries the path absolute (a relative one is taken against
    // this process's current folder) in the file system's bytes. True when every line was delivered.
    bool SendOpen(const QStringList& Paths, int TimeoutMs = 5000);

    // The bytes SendOpen writes for Paths, relative ones taken against CurrentFolder.
    static QByteArray OpenLines(const QStringList& Paths, const QString& CurrentFolder);
    // The complete lines at the start of Buffer, taken out of it (empty lines dropped); a line
    // not yet ended stays for more bytes.
    static QStringList TakeLines(QByteArray& Buffer);

signals:
    // One line received from another start (a macro such as "Open:/path/file.tab"); file names
    // in it are as FileNameFromNative reads them.
    void MacroReceived(const QString& Macro);

private:
    QString Name_;
    QLockFile Lock_;
    QLocalServer* Server_ = nullptr;
};
