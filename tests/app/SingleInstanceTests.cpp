#include "app/CommandLineRequest.h"
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

template <class Future>
void pumpUntilFinished(Future& future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST(CommandLineRequest, ParsesFilesManuscriptsNotesAndNewDocuments)
{
    struct Case {
        QStringList arguments;
        CommandLineRequest expected;
    };
    CommandLineRequest files;
    files.files = {QStringLiteral("/work/a.docx"), QStringLiteral("/abs/b.md"), QStringLiteral("/work/c d.txt")};
    CommandLineRequest open;
    open.openManuscript = QStringLiteral("Winter Road");
    CommandLineRequest chooser;
    chooser.openManuscript = QString();
    CommandLineRequest capture;
    capture.captureNote = QStringLiteral("An idea");
    capture.manuscript = QStringLiteral("Winter Road");
    capture.noteTitle = QStringLiteral("Idea");
    CommandLineRequest captureDialog;
    captureDialog.captureNote = QString();
    CommandLineRequest fresh;
    fresh.newDocument = true;
    const std::vector<Case> cases{
        {{QStringLiteral("a.docx"), QStringLiteral("/abs/b.md"), QStringLiteral("file:///work/c%20d.txt")}, files},
        {{QStringLiteral("--open-manuscript"), QStringLiteral("Winter Road")}, open},
        {{QStringLiteral("--open-manuscript=Winter Road")}, open},
        {{QStringLiteral("--open-manuscript")}, chooser},
        {{QStringLiteral("--capture-note"), QStringLiteral("An idea"), QStringLiteral("--manuscript"),
          QStringLiteral("Winter Road"), QStringLiteral("--note-title"), QStringLiteral("Idea")},
         capture},
        {{QStringLiteral("--capture-note")}, captureDialog},
        {{QStringLiteral("--new-document")}, fresh},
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
    EXPECT_FALSE(second.listen());
}

TEST(SingleInstance, TakesOverASocketLeftBehindAndRefusesGarbage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance"));
    // A stale socket file from an instance that ended abruptly.
    {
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
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(2000))
            return QByteArray();
        socket.write("not json\n");
        socket.waitForBytesWritten(2000);
        QByteArray answer;
        while (!answer.contains('\n') && socket.waitForReadyRead(2000))
            answer += socket.readAll();
        return answer;
    });
    pumpUntilFinished(future);
    EXPECT_EQ(future.result().trimmed(), QByteArray("{\"ok\":false}"));
    EXPECT_EQ(handled, 0);
}
