#pragma once
// A selected passage summarised on this computer, two to four sentences per section:
//  - SceneSummarySource: a snapshot of the selection cut into sections at the chapter-level
//    headings, which later tells whether the document is still the one it was taken from;
//  - OnDeviceSceneSummary::summarize: one request to the on-device model for one text, with the
//    availability and length checks and the fixed texts of each failure;
//  - SceneSummaryRun::perform: the sections one after another, progress after each, and then
//    exactly one of the joined summaries, one error text, or nothing (cancelled or stale).
//
// Everything runs on the main thread and suspends only while the model counts or generates.
// No screen starts a summary yet; the pieces are complete on their own.

#include "platform/TaskScope.h"
#include "platform/text/AttributedString.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mirefell {

class OnDeviceModel;

class SceneSummarySource {
public:
    struct Section {
        std::optional<QString> title;
        // Exactly as it stands in the document (a section opened by a heading starts with the
        // heading's line).
        QString text;
        bool operator==(const Section&) const = default;
    };
    static QString changedMessage();
    static QString defaultTitle();

    // No source for an empty selection, one off the text or one of white space only.
    static std::optional<SceneSummarySource> make(const QString& documentID, const QDateTime& revision,
                                                  const AttributedString& content, TextRange range,
                                                  const QString& title = defaultTitle());

    const QString& id() const { return m_id; }
    TextRange range() const { return m_range; }
    const std::vector<Section>& sections() const { return m_sections; }
    const QString& title() const { return m_title; }

    bool matches(const QString& documentID, const QDateTime& revision, const QString& manuscript) const;
    // Calls `open` with the range while `ifCurrent` says the source is current, else `onStale`
    // with changedMessage(); exactly one of the two.
    void navigate(const std::function<bool(const SceneSummarySource&)>& ifCurrent,
                  const std::function<void(TextRange)>& open, const std::function<void(const QString&)>& onStale) const;

private:
    SceneSummarySource() = default;
    QString m_id;
    TextRange m_range;
    std::vector<Section> m_sections;
    QString m_title;
    QString m_documentID;
    QDateTime m_revision;
    QString m_manuscript;
};

namespace ManuscriptSummaryPrompt {
const QString& instructions();
constexpr int responseBudget = 256;
} // namespace ManuscriptSummaryPrompt

namespace OnDeviceSceneSummary {

// A summary that could not be made; the message is what the author reads.
class Error final : public std::exception {
public:
    explicit Error(QString message) : m_message(std::move(message)), m_what(m_message.toStdString()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

QString notEnabledText();
QString notReadyText();
QString unavailableText();
QString tooLongText();
QString emptySummaryText();

// Where the model cannot count tokens: UTF-8 bytes of 0x80 and above count one each, the other
// bytes one per two (rounded up).
int estimatedTokens(const QString& text);

// One summary of `text`; fails with Error, CancellationError or the model's own error. Counted
// tokens (or, where the model cannot count, the byte estimate) of instructions and text + 256 +
// 64 must fit the context before anything is generated, so a server never cuts the passage.
QCoro::Task<QString> summarize(OnDeviceModel& model, QString text,
                               QString instructions = ManuscriptSummaryPrompt::instructions(),
                               std::function<QCoro::Task<void>()> onGenerationStart = {}, CancelToken cancel = {});

// The text an error shows the author.
QString describe(const std::exception_ptr& error);

} // namespace OnDeviceSceneSummary

namespace SceneSummaryRun {

using Summarizer = std::function<QCoro::Task<QString>(QString)>;

QCoro::Task<void> perform(std::vector<SceneSummarySource::Section> sections, std::function<bool()> isSourceCurrent,
                          std::function<Summarizer()> makeSummarizer, std::function<void(int)> onProgress,
                          std::function<void(const QString&)> onResult, std::function<void(const QString&)> onError,
                          CancelToken cancel = {});

} // namespace SceneSummaryRun

} // namespace mirefell
