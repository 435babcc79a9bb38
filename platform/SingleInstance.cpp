#include "platform/SingleInstance.h"

#include "engine/support/NativeFileName.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {

QString CanonicalProgram(const QString& ProgramFile)
{
    const QFileInfo info(ProgramFile);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

SingleInstance::SingleInstance(const QString& ProgramFile, QObject* Parent)
    : QObject(Parent), Name_(ChannelName(ProgramFile)),
      Lock_(QDir::tempPath() + QLatin1Char('/') + ChannelName(ProgramFile) + QStringLiteral(".lock"))
{
}

SingleInstance::~SingleInstance()
{
    if (Server_)
        Server_->close();
}

QString SingleInstance::ChannelName(const QString& ProgramFile)
{
    // Socket names cannot hold the path itself ("/" and length limits); a digest of it can.
    const QByteArray digest =
        QCryptographicHash::hash(CanonicalProgram(ProgramFile).toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("veldmark-") + QString::fromLatin1(digest.left(20));
}

bool SingleInstance::Acquire()
{
    if (Server_)
        return true;
    if (!Lock_.tryLock(0))
        return false;
    // The lock is ours, so a socket left by a copy that died is stale.
    QLocalServer::removeServer(Name_);
    Server_ = new QLocalServer(this);
    Server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!Server_->listen(Name_))
        return true; // still the only copy; files simply cannot be handed over
    connect(Server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = Server_->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            auto readLines = [this, socket, buffer] {
                buffer->append(socket->readAll());
                for (const QString& line : TakeLines(*buffer))
                    emit MacroReceived(line);
            };
            connect(socket, &QLocalSocket::readyRead, this, readLines);
            connect(socket, &QLocalSocket::disconnected, this, [socket, readLines] {
                readLines();
                socket->deleteLater();
            });
            readLines();
        }
    });
    return true;
}

QByteArray SingleInstance::OpenLines(const QStringList& Paths, const QString& CurrentFolder)
{
    QByteArray bytes;
    const QDir current(CurrentFolder);
    for (const QString& path : Paths) {
        const QByteArray name = NativeFileName(QDir::cleanPath(current.absoluteFilePath(path)));
        // A line break would end the line early: such a name travels in the stored form
        // "*" + hexadecimal bytes, which the program decodes wherever it takes a file name.
        if (name.contains('\n') || name.contains('\r'))
            bytes += "Open:*" + name.toHex().toUpper() + '\n';
        else
            bytes += "Open:" + name + '\n';
    }
    return bytes;
}

QStringList SingleInstance::TakeLines(QByteArray& Buffer)
{
    QStringList lines;
    qsizetype end;
    while ((end = Buffer.indexOf('\n')) >= 0) {
        const QString line = FileNameFromNative(Buffer.left(end)).remove(QLatin1Char('\r'));
        Buffer.remove(0, end + 1);
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

bool SingleInstance::SendOpen(const QStringList& Paths, int TimeoutMs)
{
    QLocalSocket socket;
    const QDeadlineTimer deadline(TimeoutMs);
    // The running copy may still be starting and not listen yet.
    for (;;) {
        socket.connectToServer(Name_);
        if (socket.waitForConnected(200))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    const QByteArray bytes = OpenLines(Paths, QDir::currentPath());
    socket.write(bytes);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(std::max<qint64>(1, deadline.remainingTime())))
            return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return true;
}
