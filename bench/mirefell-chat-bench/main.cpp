// Chat surface figures (offscreen): Markdown parse and layout of a 100 KB reply with every
// block kind, its copy text, the GUI time per chunk of a streamed 50,000-character reply in
// 2,000 chunks (99th percentile), and opening a panel's worth of bubbles (40 of a long chat).

#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "support/AppearanceShots.h"
#include "support/BenchFigures.h"
#include "views/ai/AIActionOutcomeBanner.h"
#include "views/ai/SessionRow.h"
#include "views/ai/MarkdownMessageView.h"
#include "views/ai/MessageBubble.h"
#include "views/ai/StreamingBubble.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace mirefell;

namespace {

QString sampleMarkdown(qsizetype characters)
{
    const QString unit = QStringLiteral(
        "## Chapter notes\n\nMara walks the **harbor** at dawn, *listening* for the `bell` and the ***tide***.\n"
        "- The lighthouse keeper owes her a favour\n1. Find the ledger\n2. Burn the map\n"
        "> Salt keeps what the sea forgets.\n> Old saying\n\n"
        "| Name | Role |\n|---|---|\n| Mara | Pilot |\n| Ivo | Cook |\n\n"
        "```text\n  indented code line\n```\n\n---\n\n");
    QString text;
    while (text.size() < characters)
        text += unit;
    return text.left(characters);
}

double seconds(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e9; }

} // namespace

// With MIREFELL_CHAT_SHOTS set to a folder: pictures of the chat pieces in light and dark.
int writeShots(const QString& folder)
{
    test::useStandardLook();
    auto question = ChatMessage::userMessage(QStringLiteral("Can you sum up the harbor chapter as notes?"));
    auto reply = ChatMessage::assistantMessage(QStringLiteral(
        "# Harbor notes\n\nMara walks the **harbor** at dawn, *listening* for the `bell`.\n\n"
        "- The keeper owes her a favour\n- ***Nobody*** trusts the tide tables\n1. Find the ledger\n2. Burn the map\n\n"
        "> Salt keeps what the sea forgets.\n\n| Name | Role |\n|---|---|\n| Mara | Pilot |\n| Ivo | Cook |\n\n"
        "```\nlet tide = \"high\"\n```\n\n---\n\nThat is all for now."));
    reply->setUsage(812, 240, 0.0123);
    auto stopped = ChatMessage::assistantMessage(QStringLiteral("The lighthouse keeper"));
    stopped->markCancelled();
    ChatSession session(QStringLiteral("Harbor chapter notes"));
    session.isPinned = true;
    const auto build = [&]() -> QWidget* {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setSpacing(16);
        layout->addWidget(new AIActionOutcomeBanner(
            {QStringLiteral("Suggestion added"), QStringLiteral("Mara was added to your story notes."),
             QStringLiteral("checkmark.circle.fill"), AIActionOutcomeTone::success},
            [] {}));
        layout->addWidget(new SessionRow(&session, true, {}, {}, {}));
        layout->addWidget(new MessageBubble(question.get(), false, {}, {}));
        layout->addWidget(new MessageBubble(reply.get(), false, [](const QString&) {}, {}));
        layout->addWidget(new MessageBubble(stopped.get(), false, {}, {}));
        layout->addWidget(new StreamingBubble(QStringLiteral("Looking through the **draft**"), true));
        return column;
    };
    for (const auto& [name, scheme] : {std::pair{"light", ColorScheme::light}, std::pair{"dark", ColorScheme::dark}}) {
        const QImage image = test::shootIn(scheme, build, QSize(400, 1500));
        if (!image.save(folder + QStringLiteral("/chat-bubbles-%1.png").arg(QLatin1String(name))))
            return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const QString shots = qEnvironmentVariable("MIREFELL_CHAT_SHOTS"); !shots.isEmpty())
        return writeShots(shots);

    const QString big = sampleMarkdown(100'000);
    {
        // As in a chat: inside a scroll area, so only what is in view is painted.
        QScrollArea host;
        host.resize(380, 800);
        host.setWidgetResizable(true);
        host.show();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        auto* view = new MarkdownMessageView(big, false);
        host.setWidget(view);
        QApplication::processEvents();
        bench::print("markdown-100kb", seconds(timer));
    }
    {
        QElapsedTimer timer;
        timer.start();
        const QString copy = MarkdownMessageView::plainText(big);
        bench::print("copy-text-100kb", seconds(timer));
        if (copy.isEmpty())
            return 1;
    }
    {
        QScrollArea area;
        area.resize(380, 800);
        area.setWidgetResizable(true);
        auto* bubble = new StreamingBubble;
        area.setWidget(bubble);
        area.show();
        QApplication::processEvents();
        const QString reply = sampleMarkdown(50'000);
        const qsizetype chunk = reply.size() / 2000;
        std::vector<double> times;
        for (int index = 1; index <= 2000; ++index) {
            QElapsedTimer timer;
            timer.start();
            bubble->setContent(reply.left(chunk * index));
            QApplication::processEvents();
            times.push_back(seconds(timer));
        }
        bench::print("stream-chunk-p99", bench::percentile(times, 0.99));
    }
    {
        std::vector<std::unique_ptr<ChatMessage>> messages;
        for (int index = 0; index < 40; ++index)
            messages.push_back(index % 2 ? ChatMessage::assistantMessage(sampleMarkdown(1200))
                                         : ChatMessage::userMessage(QStringLiteral("Question %1 about the harbor").arg(index)));
        QElapsedTimer timer;
        timer.start();
        QScrollArea area;
        area.resize(380, 800);
        area.setWidgetResizable(true);
        auto* list = new QWidget;
        auto* layout = new QVBoxLayout(list);
        for (auto& message : messages)
            layout->addWidget(new MessageBubble(message.get(), false, {}, {}));
        area.setWidget(list);
        area.show();
        QApplication::processEvents();
        bench::print("panel-open", seconds(timer));
    }
    return 0;
}
