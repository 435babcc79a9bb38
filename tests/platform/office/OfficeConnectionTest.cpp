// The connection to the office when the UNO bridge goes down while it is being made: a pipe in the
// office's place whose listener hangs up on its first callers (as a starting, ending or overloaded
// office does) must be tried again until the wait is over, not end the connection at the first
// attempt, and must not start another office; a listener that takes the call and never answers
// must not hold the connection past its wait; and which exceptions count as a passing fault.
#include "common/OfficeTestServer.h"
#include "platform/office/OfficeConnection.h"
#include "platform/office/UnoSupport.h"

#include <QUuid>
#include <atomic>
#include <cerrno>
#include <com/sun/star/connection/ConnectionSetupException.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/uno/DeploymentException.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The socket of a named office pipe of this user.
QByteArray pipeSocket(const QString& Pipe)
{
    return QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::getuid()).arg(Pipe).toLocal8Bit();
}

sockaddr_un socketAddress(const QByteArray& Path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, Path.constData(), sizeof(address.sun_path) - 1);
    return address;
}

bool writeAll(int Fd, const char* Data, ssize_t Size)
{
    while (Size > 0) {
        const ssize_t n = ::write(Fd, Data, size_t(Size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        Data += n;
        Size -= n;
    }
    return true;
}

// A pipe named Name in the office's place. Its listener hangs up on the first Drops callers as
// soon as they come and joins every later one to the pipe Target; without a Target it hangs up on
// them too, or with Silent keeps them on the line and never says a word.
class HangingUpPipe {
public:
    HangingUpPipe(const QString& Name, const QString& Target, int Drops, bool Silent = false)
        : Path_(pipeSocket(Name)), Target_(Target.isEmpty() ? QByteArray() : pipeSocket(Target)),
          Drops_(Drops), Silent_(Silent)
    {
        ::unlink(Path_.constData());
        Listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = socketAddress(Path_);
        Ready_ = Listener_ >= 0 &&
                 ::bind(Listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                 ::listen(Listener_, 16) == 0 && ::pipe2(Stop_, O_CLOEXEC) == 0;
        if (Ready_)
            Thread_ = std::thread([this] { serve(); });
    }
    ~HangingUpPipe()
    {
        if (Thread_.joinable()) {
            // Never read: it wakes every thread of the pipe for good.
            writeAll(Stop_[1], "x", 1);
            Thread_.join();
        }
        for (auto& link : Links_)
            link.join();
        for (int fd : Held_)
            ::close(fd);
        for (int fd : {Listener_, Stop_[0], Stop_[1]})
            if (fd >= 0)
                ::close(fd);
        ::unlink(Path_.constData());
    }
    HangingUpPipe(const HangingUpPipe&) = delete;
    HangingUpPipe& operator=(const HangingUpPipe&) = delete;

    bool Ready() const { return Ready_; }
    // The callers taken so far.
    int Accepted() const { return Accepted_.load(); }

private:
    void serve()
    {
        for (;;) {
            pollfd fds[2] = {{Listener_, POLLIN, 0}, {Stop_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents != 0)
                return;
            const int caller = ::accept4(Listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (caller < 0)
                continue;
            if (++Accepted_ > Drops_ && Target_.isEmpty() && Silent_) {
                Held_.push_back(caller);
                continue;
            }
            if (Accepted_ <= Drops_ || Target_.isEmpty()) {
                ::close(caller);
                continue;
            }
            const int office = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_un address = socketAddress(Target_);
            if (office < 0 ||
                ::connect(office, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
                if (office >= 0)
                    ::close(office);
                ::close(caller);
                continue;
            }
            Links_.emplace_back([this, caller, office] { relay(caller, office); });
        }
    }

    // Passes bytes both ways until a side closes or the pipe is stopped.
    void relay(int A, int B)
    {
        std::vector<char> buffer(1 << 16);
        for (bool open = true; open;) {
            pollfd fds[3] = {{A, POLLIN, 0}, {B, POLLIN, 0}, {Stop_[0], POLLIN, 0}};
            if (::poll(fds, 3, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (fds[2].revents != 0)
                break;
            for (int i = 0; i < 2 && open; ++i) {
                if (fds[i].revents == 0)
                    continue;
                const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
                open = n > 0 && writeAll(fds[1 - i].fd, buffer.data(), n);
            }
        }
        ::close(A);
        ::close(B);
    }

    QByteArray Path_;
    QByteArray Target_;
    int Drops_;
    bool Silent_;
    std::vector<int> Held_; // the callers kept on the line
    int Listener_ = -1;
    int Stop_[2] = {-1, -1};
    bool Ready_ = false;
    std::atomic<int> Accepted_{0};
    std::thread Thread_;
    std::vector<std::thread> Links_;
};

} // namespace

TEST(ConnectFault, OnlyAnOfficeNotAnsweringYetIsWorthAnotherAttempt)
{
    const struct {
        const char* Kind;
        std::function<void()> Raise;
        bool Passing;
    } cases[] = {
        {"nothing listens on the pipe", [] { throw css::connection::NoConnectException("no pipe"); }, true},
        {"bridge disposed during the call",
         [] { throw css::lang::DisposedException("Binary URP bridge disposed during call"); }, true},
        {"bridge torn down", [] { throw css::uno::RuntimeException("Binary URP bridge already disposed"); },
         true},
        {"own UNO set-up lacks the resolver",
         [] { throw css::uno::DeploymentException("component context fails to supply service"); }, false},
        {"office answers with no bridge of its kind",
         [] { throw css::connection::ConnectionSetupException("no urp"); }, false},
        {"malformed address", [] { throw css::lang::IllegalArgumentException(); }, false},
        {"no UNO exception", [] { throw std::runtime_error("out of handles"); }, false},
        {"anything else", [] { throw 7; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        try {
            c.Raise();
            FAIL() << "nothing was thrown";
        } catch (...) {
            EXPECT_EQ(platform::office::IsPassingConnectionFault(), c.Passing);
        }
    }
}

TEST(OfficeConnection, BridgeGoneWhileConnectingIsTriedAgainUntilTheWaitEnds)
{
    const QString office = testsupport::OfficeTestSettings().PipeName;
    const struct {
        const char* Kind;
        int Drops;
        bool JoinsOffice;
        int TimeoutMs;
        bool Reached;
    } cases[] = {
        // Hung up on twice while the office answers behind the pipe: the third attempt reaches it.
        {"passing", 2, true, 60000, true},
        // Hung up on every time: the wait ends with no office, not with the first attempt.
        {"lasting", 0, false, 1500, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        const QString pipe = QStringLiteral("veldmark_hangup_") + QUuid::createUuid().toString(QUuid::Id128);
        HangingUpPipe listener(pipe, c.JoinsOffice ? office : QString(), c.Drops);
        ASSERT_TRUE(listener.Ready());
        platform::office::OfficeSettings settings = testsupport::OfficeTestSettings();
        settings.PipeName = pipe;
        EXPECT_EQ(platform::office::WaitForOffice(settings, c.TimeoutMs), c.Reached);
        if (c.Reached)
            EXPECT_EQ(listener.Accepted(), c.Drops + 1) << "hung up on, tried again, reached";
        else
            EXPECT_GE(listener.Accepted(), 2) << "tried again after the bridge went down";
    }
}

TEST(OfficeConnection, PipeThatNeverAnswersGivesUpAtTheEndOfTheWait)
{
    const QString pipe = QStringLiteral("veldmark_silent_") + QUuid::createUuid().toString(QUuid::Id128);
    HangingUpPipe listener(pipe, QString(), 0, true);
    ASSERT_TRUE(listener.Ready());
    platform::office::OfficeSettings settings = testsupport::OfficeTestSettings();
    settings.PipeName = pipe;
    settings.Program = QStringLiteral("/nonexistent/soffice");
    settings.StartTimeoutMs = 1500;

    EXPECT_FALSE(platform::office::WaitForOffice(settings, settings.StartTimeoutMs));
    EXPECT_GE(listener.Accepted(), 1) << "the call was taken on the pipe";
    // Something holds the pipe: no office is started beside it (this one could not be), the
    // connection ends when the wait does.
    QString error;
    EXPECT_FALSE(platform::office::ConnectOffice(settings, &error).is());
    EXPECT_EQ(error.toStdString(), "Office does not answer on pipe " + pipe.toStdString());
}

TEST(OfficeConnection, OfficeStartsOnlyWhenNothingListensOnThePipe)
{
    const QString office = testsupport::OfficeTestSettings().PipeName;
    const struct {
        const char* Kind;
        bool Listens;
        bool Reached;
        const char* Error;
    } cases[] = {
        // An office holding the pipe hangs up twice and then answers: it is waited for, and the
        // office program (which cannot start here) is not started.
        {"office busy on the pipe", true, true, ""},
        // Nothing there: the office program is started, and this one cannot be.
        {"nothing on the pipe", false, false, "Office program not started: /nonexistent/soffice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        const QString pipe = QStringLiteral("veldmark_busy_") + QUuid::createUuid().toString(QUuid::Id128);
        std::optional<HangingUpPipe> listener;
        if (c.Listens) {
            listener.emplace(pipe, office, 2);
            ASSERT_TRUE(listener->Ready());
        }
        platform::office::OfficeSettings settings = testsupport::OfficeTestSettings();
        settings.PipeName = pipe;
        settings.Program = QStringLiteral("/nonexistent/soffice");
        QString error;
        EXPECT_EQ(platform::office::ConnectOffice(settings, &error).is(), c.Reached);
        EXPECT_EQ(error.toStdString(), c.Error);
        if (listener)
            EXPECT_EQ(listener->Accepted(), 3);
    }
}
