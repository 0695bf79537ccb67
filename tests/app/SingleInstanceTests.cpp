/*
 * Checks how command-line arguments become a request, and how a second launch hands that request
 * over a local socket to the instance already running. Requests travel as JSON: the forwarding
 * side runs on a pool thread or in a separate process, while a listening instance in the test
 * thread answers from its event loop, so tests must keep that loop turning until the forward ends.
 * A forked helper plays a listener owned by another user and reports through a pipe what reached
 * it. The tests that need this helper, or a folder given to another user, skip those checks unless
 * run as root.
 */
#include "app/CommandLineRequest.h"
#include "app/SingleInstance.h"
#include "platform/AppIdentity.h"
#include "support/AppProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mirefell;

namespace {

template <class Future>
void pumpUntilFinished(Future& future)
{
    // Calling result() straight away would block this thread, and the instance listening here
    // could then neither receive the request nor reply. Turning the event loop in short slices
    // lets both ends progress.
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Used as both user id and group id, in the child's switch of identity and in the chown calls
// below.
constexpr uid_t nobody = 65534;

// A listener of another user on socket paths of the test's choosing, as someone else on the
// computer could set up: it binds the paths, becomes the user "nobody" before it listens (so a
// connecting launch sees that user as its peer), records every byte it receives and answers
// each request as a running instance would, "Note saved.". Needs root to change user.
class ForeignListener {
public:
    // Any early return leaves m_pid at -1, which isListening() reports as false, so a test must
    // assert isListening() before relying on the listener.
    explicit ForeignListener(const QStringList& paths)
    {
        // Built before the fork so that the Qt string and file name work stays in the parent.
        std::vector<sockaddr_un> addresses;
        for (const QString& path : paths) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray encoded = QFile::encodeName(path);
            // The comparison keeps one byte for the terminating zero, which the zeroed struct
            // already supplies: with a 108-byte sun_path, 107 bytes fit and 108 are refused.
            if (encoded.size() >= qsizetype(sizeof address.sun_path))
                return;
            std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
            addresses.push_back(address);
            // bind() fails on a path that already exists, so whatever is there goes first.
            QFile::remove(path);
        }
        // The pipe has to exist before the fork for both processes to share it: the child writes
        // what it receives, the parent reads it.
        int channel[2];
        if (::pipe(channel) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only system calls from here on: the parent has other threads.
            ::close(channel[0]);
            std::vector<int> sockets;
            // Binding happens while still root, because the socket files go into folders that the
            // later user may not be able to write to.
            for (const sockaddr_un& address : addresses) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                    ::_exit(2);
                ::chmod(address.sun_path, 0777);
                sockets.push_back(fd);
            }
            // The order matters: after setuid() the process no longer has the right to change its
            // groups, so groups and group id go first.
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(3);
            std::vector<pollfd> waiting;
            for (int fd : sockets) {
                ::listen(fd, 8);
                waiting.push_back(pollfd{fd, POLLIN, 0});
            }
            static const char answer[] = "{\"ok\":true,\"message\":\"Note saved.\"}\n";
            for (;;) {
                // Waits without a time limit; the loop has no exit of its own and ends when the
                // destructor kills the child.
                if (::poll(waiting.data(), nfds_t(waiting.size()), -1) <= 0)
                    continue;
                for (const pollfd& p : waiting) {
                    if (!(p.revents & POLLIN))
                        continue;
                    const int client = ::accept(p.fd, nullptr, nullptr);
                    if (client < 0)
                        continue;
                    char buffer[4096];
                    ssize_t n;
                    // Clients are served one at a time. A client that connects and leaves without
                    // sending, as the probes in isListening() do, gives a read of 0 and records
                    // nothing.
                    while ((n = ::read(client, buffer, sizeof buffer)) > 0) {
                        (void)!::write(channel[1], buffer, size_t(n));
                        // A newline ends a request, so the answer goes out once one arrives, even
                        // if the request came in several reads. The answer's length leaves out the
                        // string's closing zero.
                        if (std::memchr(buffer, '\n', size_t(n))) {
                            (void)!::write(client, answer, sizeof answer - 1);
                            break;
                        }
                    }
                    ::close(client);
                }
            }
        }
        ::close(channel[1]);
        // Non-blocking, so that received() returns when the pipe is empty instead of waiting for a
        // child that may never write again.
        m_output = channel[0];
        ::fcntl(m_output, F_SETFL, O_NONBLOCK);
        m_paths = paths;
    }
    ~ForeignListener()
    {
        // The check is needed because kill() with -1 would signal every process the caller may
        // signal, and -1 is what a failed fork leaves here. Waiting afterwards reaps the child.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            ::close(m_output);
        // A bound socket file outlives its process, so the paths are cleared by hand.
        for (const QString& path : m_paths)
            QFile::remove(path);
    }
    // Waits until every path answers (the child listens a moment after it starts).
    bool isListening()
    {
        if (m_pid <= 0)
            return false;
        for (const QString& path : m_paths) {
            bool connected = false;
            // Until the child listens, connections are refused at once, hence the retries: 100
            // pauses of 50 ms give each path about 5 seconds. A child that exited early ends up as
            // false here too.
            for (int attempt = 0; attempt < 100 && !connected; ++attempt) {
                QLocalSocket probe;
                probe.connectToServer(path);
                connected = probe.waitForConnected(2000);
                if (!connected)
                    ::usleep(50000);
            }
            if (!connected)
                return false;
        }
        return true;
    }
    // What it has received so far.
    QByteArray received()
    {
        char buffer[4096];
        ssize_t n;
        // Stops at -1 when the pipe is empty for now, or at 0 once the child is gone. Bytes add up
        // in m_received, so each call returns everything since the start, not just the news.
        while ((n = ::read(m_output, buffer, sizeof buffer)) > 0)
            m_received.append(buffer, n);
        return m_received;
    }

private:
    pid_t m_pid = -1;
    int m_output = -1;
    QStringList m_paths;
    QByteArray m_received;
};

bool canActAsAnotherUser()
{
    return ::geteuid() == 0;
}

// Looks at the path itself without following a symbolic link. The mask drops the file type and
// keeps the permission and sticky bits: a folder's 040700 becomes 0700. A path that cannot be read
// gives 0, since the struct starts zeroed.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

std::optional<QJsonObject> forwardInBackground(const QString& path, const QJsonObject& request)
{
    // The lambda holds references to this function's parameters, which is sound because the
    // function does not return before the future has finished.
    auto future = QtConcurrent::run([&] { return SingleInstance::forward(path, request, 3000); });
    pumpUntilFinished(future);
    return future.result();
}

} // namespace

TEST(CommandLineRequest, ParsesFilesManuscriptsNotesAndNewDocuments)
{
    struct Case {
        QStringList arguments;
        CommandLineRequest expected;
    };
    CommandLineRequest files;
    // Expected against the working folder /work: the relative a.docx gains that prefix, the
    // absolute path stays, and the file URL loses its scheme and has %20 turned into a space.
    files.files = {QStringLiteral("/work/a.docx"), QStringLiteral("/abs/b.md"), QStringLiteral("/work/c d.txt")};
    CommandLineRequest open;
    open.openManuscript = QStringLiteral("Winter Road");
    CommandLineRequest chooser;
    // The option comes last with no name after it, and the request then carries an empty one.
    chooser.openManuscript = QString();
    CommandLineRequest capture;
    capture.captureNote = QStringLiteral("An idea");
    capture.manuscript = QStringLiteral("Winter Road");
    capture.noteTitle = QStringLiteral("Idea");
    CommandLineRequest captureDialog;
    captureDialog.captureNote = QString();
    const std::vector<Case> cases{
        {{QStringLiteral("a.docx"), QStringLiteral("/abs/b.md"), QStringLiteral("file:///work/c%20d.txt")}, files},
        {{QStringLiteral("--open-manuscript"), QStringLiteral("Winter Road")}, open},
        {{QStringLiteral("--open-manuscript=Winter Road")}, open},
        {{QStringLiteral("--open-manuscript")}, chooser},
        {{QStringLiteral("--capture-note"), QStringLiteral("An idea"), QStringLiteral("--manuscript"),
          QStringLiteral("Winter Road"), QStringLiteral("--note-title"), QStringLiteral("Idea")},
         capture},
        {{QStringLiteral("--capture-note")}, captureDialog},
        {{}, CommandLineRequest{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const auto parsed = CommandLineRequest::parse(c.arguments, QStringLiteral("/work"));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, c.expected);
        // What a second launch sends arrives unchanged.
        EXPECT_EQ(CommandLineRequest::fromJson(parsed->toJson()), c.expected);
    }
    QString error;
    // An unknown option fails and explains itself through the error argument. Below, --manuscript
    // without a note to capture fails as well, and there the error argument is left out.
    EXPECT_FALSE(CommandLineRequest::parse({QStringLiteral("--frobnicate")}, QStringLiteral("/"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(CommandLineRequest::parse({QStringLiteral("--manuscript"), QStringLiteral("X")}, QStringLiteral("/")));
}

TEST(SingleInstance, ASecondLaunchHandsItsRequestToTheRunningOneAndGetsTheAnswer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance"));
    EXPECT_FALSE(SingleInstance::forward(path, {})); // nobody listens yet

    SingleInstance running(path);
    ASSERT_TRUE(running.listen());
    QJsonObject received;
    // The handler runs on this thread while pumpUntilFinished() turns the loop, so received is
    // filled without locking before the answer is read.
    running.setHandler([&](const QJsonObject& request, std::function<void(const QJsonObject&)> reply) {
        received = request;
        reply(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("message"), QStringLiteral("Note saved.")}});
    });
    CommandLineRequest request;
    request.captureNote = QStringLiteral("An idea");
    auto future = QtConcurrent::run([&] { return SingleInstance::forward(path, request.toJson()); });
    pumpUntilFinished(future);
    const auto answer = future.result();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value(QStringLiteral("message")).toString(), QStringLiteral("Note saved."));
    EXPECT_EQ(CommandLineRequest::fromJson(received), request);

    // A second instance on the same path does not take over.
    SingleInstance second(path);
    // The first instance is still alive and listening at this point, which is what makes the
    // second one give way.
    EXPECT_FALSE(second.listen());
}

TEST(SingleInstance, TakesOverASocketLeftBehindAndRefusesGarbage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance"));
    // A stale socket file from an instance that ended abruptly.
    {
        // An ordinary file stands in for the leftover: the path exists, but nobody accepts
        // connections on it.
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance running(path);
    ASSERT_TRUE(running.listen());
    int handled = 0;
    running.setHandler([&](const QJsonObject&, std::function<void(const QJsonObject&)> reply) {
        ++handled;
        reply({});
    });
    // A line that is not a JSON object gets a refusal, and the handler never sees it.
    auto future = QtConcurrent::run([&] {
        // Created inside the lambda so that the socket belongs to the pool thread that makes the
        // blocking calls on it.
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(2000))
            return QByteArray();
        socket.write("not json\n");
        socket.waitForBytesWritten(2000);
        QByteArray answer;
        // The answer may arrive in pieces, so reading goes on to the newline or until 2 seconds
        // pass without data. An incomplete answer then fails the comparison instead of hanging the
        // test.
        while (!answer.contains('\n') && socket.waitForReadyRead(2000))
            answer += socket.readAll();
        return answer;
    });
    pumpUntilFinished(future);
    EXPECT_EQ(future.result().trimmed(), QByteArray("{\"ok\":false}"));
    EXPECT_EQ(handled, 0);
}

TEST(SingleInstance, ALaunchHandsItsRequestOnlyToAListenerOfTheSameUser)
{
    if (!canActAsAnotherUser())
        GTEST_SKIP() << "needs root to run a listener as another user";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance"));
    CommandLineRequest request;
    request.captureNote = QStringLiteral("The vault code is 4471");
    {
        // The socket's folder is ours, but the listener on it is someone else's.
        ForeignListener impostor({path});
        ASSERT_TRUE(impostor.isListening());
        // The listener would answer with success, so an empty result shows that forward() turned
        // it down rather than failing to connect.
        EXPECT_FALSE(forwardInBackground(path, request.toJson()));
        EXPECT_FALSE(impostor.received().contains("4471"));

        // A launch that finds it takes the socket over rather than deferring to it.
        SingleInstance running(path);
        ASSERT_TRUE(running.listen());
        QJsonObject received;
        running.setHandler([&](const QJsonObject& message, std::function<void(const QJsonObject&)> reply) {
            received = message;
            reply(QJsonObject{{QStringLiteral("ok"), true}});
        });
        EXPECT_TRUE(forwardInBackground(path, request.toJson()));
        EXPECT_EQ(CommandLineRequest::fromJson(received), request);
        // Covers the whole life of the listener, the first forward included, because received()
        // accumulates.
        EXPECT_TRUE(impostor.received().isEmpty());
    }
}

TEST(SingleInstance, TheSocketFolderMustBeTheUsersAlone)
{
    QTemporaryDir dir;
    CommandLineRequest request;
    request.captureNote = QStringLiteral("note");

    // A missing folder is made, closed to everyone else.
    const QString made = dir.filePath(QStringLiteral("made/instance"));
    SingleInstance first(made);
    ASSERT_TRUE(first.listen());
    EXPECT_EQ(modeOf(QFileInfo(made).absolutePath()), mode_t(0700));
    int handled = 0;
    first.setHandler([&](const QJsonObject&, std::function<void(const QJsonObject&)> reply) {
        ++handled;
        reply(QJsonObject{{QStringLiteral("ok"), true}});
    });
    EXPECT_TRUE(forwardInBackground(made, request.toJson()));
    EXPECT_EQ(handled, 1);

    // Opened to others, the folder is no longer trusted with a request ...
    ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(made).absolutePath()).constData(), 0777), 0);
    // The same instance still listens on the same path and only the folder's mode has changed, so
    // the refusal comes from the forwarding side. The unchanged count below confirms that the
    // handler was not reached.
    EXPECT_FALSE(forwardInBackground(made, request.toJson()));
    EXPECT_EQ(handled, 1);
    // ... until a listening launch closes it again.
    const QString open = dir.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open));
    // World-writable with the sticky bit, as a shared temporary folder usually is; listen() has to
    // narrow it from 01777 to 0700.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 01777), 0);
    SingleInstance repaired(open + QStringLiteral("/instance"));
    EXPECT_TRUE(repaired.listen());
    EXPECT_EQ(modeOf(open), mode_t(0700));

    // A folder of another user is never used.
    if (!canActAsAnotherUser())
        GTEST_SKIP() << "needs root to give a folder to another user";
    const QString foreign = dir.filePath(QStringLiteral("foreign"));
    ASSERT_TRUE(QDir().mkpath(foreign));
    // The mode is already the one a usable folder has, so the owner is the only thing left to
    // refuse it for. Root could write there regardless, which means the refusal cannot come from a
    // permission error.
    ASSERT_EQ(::chmod(QFile::encodeName(foreign).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), nobody, nobody), 0);
    SingleInstance refused(foreign + QStringLiteral("/instance"));
    EXPECT_FALSE(refused.listen());
    EXPECT_FALSE(QFileInfo::exists(foreign + QStringLiteral("/instance")));
    EXPECT_FALSE(forwardInBackground(foreign + QStringLiteral("/instance"), request.toJson()));
}

// The built program without a runtime folder, where another user prepared the temporary folder
// first: the runtime folder Qt would fall back to, the program's own folder and the socket
// names, all theirs. The captured note must not reach them.
TEST(SingleInstance, ALaunchWithoutARuntimeFolderKeepsItsNoteFromAnotherUsersSocket)
{
    if (!canActAsAnotherUser())
        GTEST_SKIP() << "needs root to run a listener as another user";
    test::IsolatedAppHome app;
    app.env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    ASSERT_EQ(::chmod(QFile::encodeName(app.tmp).constData(), 01777), 0);
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_TRUE(me);
    // This part runs only as root, so the id is 0: the program's own folder ends in "-0" and the
    // first socket name below in ".instance-0".
    const QString uid = QString::number(::geteuid());
    const QString domain = QString::fromLatin1(AppIdentity::organizationDomain);
    const QString qtRuntime = app.tmp + QStringLiteral("/runtime-") + QString::fromLocal8Bit(me->pw_name);
    const QString ownFolder = app.tmp + u'/' + domain + u'-' + uid;
    for (const QString& folder : {qtRuntime, ownFolder}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        // Ownership changes last, after the folder exists with its open mode. The listener can
        // still bind inside because it does so before giving up root.
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), nobody, nobody), 0);
    }
    ForeignListener impostor({app.tmp + u'/' + domain + QStringLiteral(".instance-") + uid,
                              ownFolder + u'/' + domain + QStringLiteral(".instance"),
                              qtRuntime + u'/' + domain + QStringLiteral(".instance")});
    ASSERT_TRUE(impostor.isListening());

    QProcess process;
    app.start(process, {QStringLiteral("--capture-note"), QStringLiteral("The vault code is 4471")});
    // Blocking is fine here, unlike in the tests above: the listener is a separate process and
    // needs nothing from this thread's event loop.
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString output = QString::fromUtf8(process.readAll());
    EXPECT_FALSE(impostor.received().contains("4471")) << impostor.received().toStdString();
    // "Note saved." is the reply the foreign listener gives, so finding it in the output would
    // mean the program had accepted that listener's answer.
    EXPECT_FALSE(output.contains(QLatin1String("Note saved."))) << output.toStdString();
}
