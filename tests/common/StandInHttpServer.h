// A stand-in web server on 127.0.0.1 for tests of what the program and its loaders ask of web
// services: each path (without its query) answers with a body given by the test, or never answers
// when the test made it silent; every request is kept with its target and headers. Given a TLS
// configuration it answers over HTTPS instead.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSslConfiguration>
#include <QSslServer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

namespace testsupport {

class StandInHttpServer : public QObject {
public:
    StandInHttpServer() : Server_(std::make_unique<QTcpServer>()) { Listen(); }
    explicit StandInHttpServer(const QSslConfiguration& Tls) : Tls_(true)
    {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(Tls);
        Server_ = std::move(server);
        Listen();
    }

    QString Url(const QString& Path = QString()) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3")
            .arg(Tls_ ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(Server_->serverPort())
            .arg(Path);
    }
    QString Origin() const { return Url(); }

    // A body for a path (the query is not part of the path), with its content type.
    void Serve(const QString& Path, const QByteArray& Body,
               const QByteArray& ContentType = QByteArrayLiteral("text/html; charset=utf-8"))
    {
        Responses[Path] = Response(200, Body, ContentType);
    }
    static QByteArray Response(int Status, const QByteArray& Body,
                               const QByteArray& ContentType = QByteArrayLiteral("text/plain"),
                               qint64 Length = -1)
    {
        return "HTTP/1.1 " + QByteArray::number(Status) + " X\r\nContent-Type: " + ContentType +
               "\r\nContent-Length: " + QByteArray::number(Length < 0 ? Body.size() : Length) +
               "\r\nConnection: close\r\n\r\n" + Body;
    }

    // Whole responses by path; a path without one answers 404.
    QMap<QString, QByteArray> Responses;
    // Paths whose requests are kept but never answered (the connection stays open).
    QSet<QString> Silent;
    // The value of a header (name without regard to case) of request Index; empty when absent.
    QByteArray Header(int Index, const QByteArray& Name) const
    {
        const QList<QByteArray> lines = Requests.value(Index).split('\n');
        for (const QByteArray& line : lines.mid(1)) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == Name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
    // Every request as it arrived, and the targets ("/path?query") in order.
    QList<QByteArray> Requests;
    QStringList Targets;

protected:
    std::unique_ptr<QTcpServer> Server_;
    bool Tls_ = false;

    void Listen()
    {
        Server_->listen(QHostAddress::LocalHost, 0);
        connect(Server_.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* s = Server_->nextPendingConnection())
                Accept(s);
        });
    }
    void Accept(QTcpSocket* S)
    {
        // The request read so far belongs to the connection and goes with it: a later connection
        // may get the same address and must not inherit an old request.
        auto request = std::make_shared<QByteArray>();
        connect(S, &QTcpSocket::readyRead, this, [this, S, request] { Answer(S, *request); });
        connect(S, &QTcpSocket::disconnected, S, &QObject::deleteLater);
        if (S->bytesAvailable() > 0)
            Answer(S, *request);
    }
    void Answer(QTcpSocket* S, QByteArray& Request)
    {
        const bool answered = Request.contains("\r\n\r\n");
        Request += S->readAll();
        if (answered || !Request.contains("\r\n\r\n"))
            return;
        Requests << Request;
        const QString target = QString::fromLatin1(Request.split(' ').value(1));
        Targets << target;
        const QString path = target.section(QLatin1Char('?'), 0, 0);
        if (Silent.contains(path))
            return;
        S->write(Responses.value(path, Response(404, "not found")));
        S->disconnectFromHost();
    }
};

} // namespace testsupport
