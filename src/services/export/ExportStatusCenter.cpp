/*
 * Keeps one optional status, emits statusChanged when its value really changes, and drops a
 * completed status after a delay. beginExport, completeExport and clear each advance m_statusTurn,
 * and a delayed dismissal acts only if its own number is still current. The stored cancel action
 * lasts until the export completes, is cancelled or is cleared.
 */
#include "services/export/ExportStatusCenter.h"

#include "platform/FileManagerReveal.h"

namespace mirefell {

ExportStatusCenter& ExportStatusCenter::shared()
{
    static ExportStatusCenter* center = new ExportStatusCenter();
    return *center;
}

ExportStatusCenter::ExportStatusCenter(QObject* parent, Clock& clock) : QObject(parent), m_clock(clock) {}

void ExportStatusCenter::setStatus(std::optional<Status> status)
{
    if (m_status == status)
        return;
    m_status = std::move(status);
    emit statusChanged();
}

void ExportStatusCenter::beginExport(const QString& label, ExportKind kind, bool allowsCancel,
                                     std::function<void()> cancelAction)
{
    ++m_statusTurn;
    m_cancelAction = std::move(cancelAction);
    setStatus(Status::exporting(label, kind, allowsCancel));
}

void ExportStatusCenter::completeExport(const QString& label, const QString& filePath,
                                        const std::optional<QString>& warning)
{
    const quint64 completion = ++m_statusTurn;
    m_cancelAction = nullptr;
    setStatus(Status::completed(label, filePath, warning));
    dismissAfterDelay(completion);
}

QCoro::Task<void> ExportStatusCenter::dismissAfterDelay(quint64 completion)
{
    // If an export completes as turn 2 and another begins during this wait, the turn is 3 and the
    // dismissal leaves the new status alone.
    co_await m_scope(m_clock.sleep(m_dismissDelay));
    if (completion == m_statusTurn)
        setStatus(std::nullopt);
}

void ExportStatusCenter::cancelCurrentExport()
{
    if (!m_status || m_status->phase != Status::Phase::exporting || !m_status->allowsCancel)
        return;
    // Taken out of the member first so that it can't run twice, and called last because it may
    // call back into this object.
    std::function<void()> action = std::exchange(m_cancelAction, nullptr);
    setStatus(Status::canceling(m_status->label));
    if (action)
        action();
}

void ExportStatusCenter::clear()
{
    ++m_statusTurn;
    m_cancelAction = nullptr;
    setStatus(std::nullopt);
}

void ExportStatusCenter::revealCompletedExportInFileManager()
{
    if (m_status && m_status->phase == Status::Phase::completed)
        FileManagerReveal::showItem(m_status->filePath);
}

} // namespace mirefell
