#pragma once
// The failures a window's banner shows, in the order that tells the cause first. A failure is
// often the first of several with one cause (a full disk fails the store, then the version
// history). Within `followUpSeconds` of a failure shown, a follow-up (a later step of the same
// background work failing, as the history after a save) waits behind it, and so does a failure
// to save words while another such failure is shown; each waits once, and the next shows when
// the author closes the banner or when the save it tells of goes through. Any other failure
// takes the banner (an answer to what the author just asked for, a save failing where the shown
// failure lost no words, news after that time); a notice overtakes a notice, and a shown
// failure of another kind waits behind it. At most `maximumWaiting` wait, those next in turn.
//
// The main window's library and each pop-out document window keep one each.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

namespace mirefell {

class FailureQueue {
public:
    // `information`: no failure at all, news of something done the author should know of; it
    // takes its turn like a notice.
    enum class Kind { notice, unsavedChanges, followUp, information };
    static constexpr int followUpSeconds = 10;
    static constexpr size_t maximumWaiting = 8;

    explicit FailureQueue(std::function<QDateTime()> now);

    // Answers whether what the banner shows changed (the message, or shown at all).
    bool report(const QString& message, Kind kind);
    // Closed by the author: the next waiting failure comes forward, or the banner hides.
    void close();
    // Shows the last message again after the banner was closed (nothing when there was none).
    void reopen();
    // A save that went through: its failure goes, shown or waiting.
    void withdraw(const QString& message);

    bool isShown() const { return m_shown; }
    // The failure shown, or the last one shown once the banner is closed.
    const QString& message() const { return m_message; }
    Kind kind() const { return m_kind; }
    // The failures waiting behind the one shown, the next first.
    QStringList waiting() const;

private:
    struct Waiting {
        QString message;
        Kind kind;
    };
    void showNext();

    std::function<QDateTime()> m_now;
    QString m_message;
    Kind m_kind = Kind::notice;
    bool m_shown = false;
    QDateTime m_shownAt;
    std::deque<Waiting> m_waiting;
};

} // namespace mirefell
