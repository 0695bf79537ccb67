#pragma once
// The state of the export running in the background, so the author can close the export sheet
// and still see in the main window's header that an export runs, cancel it where allowed, and
// find the finished file. A completed status clears itself after five seconds, timed by the
// clock it is given.
//
// GUI thread only.

#include "platform/Clock.h"
#include "platform/TaskScope.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace mirefell {

class ExportStatusCenter : public QObject {
    Q_OBJECT
public:
    enum class ExportKind { generic, audioNarration };

    struct Status {
        enum class Phase { exporting, canceling, completed };
        Phase phase = Phase::exporting;
        QString label;
        ExportKind kind = ExportKind::generic; // exporting
        bool allowsCancel = false;             // exporting
        QString filePath;                      // completed
        std::optional<QString> warning;        // completed

        static Status exporting(QString label, ExportKind kind, bool allowsCancel)
        {
            return {Phase::exporting, std::move(label), kind, allowsCancel, {}, std::nullopt};
        }
        static Status canceling(QString label) { return {Phase::canceling, std::move(label), ExportKind::generic, false, {}, std::nullopt}; }
        static Status completed(QString label, QString filePath, std::optional<QString> warning)
        {
            return {Phase::completed, std::move(label), ExportKind::generic, false, std::move(filePath), std::move(warning)};
        }
        bool operator==(const Status&) const = default;
    };

    static ExportStatusCenter& shared();
    explicit ExportStatusCenter(QObject* parent = nullptr, Clock& clock = Clock::system());

    const std::optional<Status>& status() const { return m_status; }

    void beginExport(const QString& label, ExportKind kind, bool allowsCancel,
                     std::function<void()> cancelAction = {});
    void completeExport(const QString& label, const QString& filePath, const std::optional<QString>& warning = std::nullopt);
    void cancelCurrentExport();
    void clear();
    // Opens the file manager on the completed file's folder with the file selected (the folder
    // alone where no file manager answers); nothing for any other status.
    void revealCompletedExportInFileManager();

    // How long a completed status stays (5 s); tests shorten it.
    void setDismissDelay(int milliseconds) { m_dismissDelay = std::chrono::milliseconds(milliseconds); }

signals:
    void statusChanged();

private:
    void setStatus(std::optional<Status> status);
    // Clears the completed status `completion` once the delay has passed, unless another status
    // came meanwhile.
    QCoro::Task<void> dismissAfterDelay(quint64 completion);

    std::optional<Status> m_status;
    std::function<void()> m_cancelAction;
    Clock& m_clock;
    std::chrono::milliseconds m_dismissDelay{5000};
    // Moves on with every status set through the public calls, so a pending dismissal knows
    // whether the status it was started for is still the one shown.
    quint64 m_statusTurn = 0;
    TaskScope m_scope;
};

} // namespace mirefell
