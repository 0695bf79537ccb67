/*
 * Offers back the words kept as recovery copies. start() lists the copies on a worker thread, and
 * a non-empty list leads to a question whose answer restores them, discards them or leaves them
 * alone. Restoring works through the copies one after another and gathers a message for those that
 * did not simply go back into their document. The steps are coroutines and dialog signals, so the
 * window can close between them and is checked before a box is shown.
 */
#include "app/RecoveryOffer.h"

#include "services/library/DocumentManager.h"
#include "services/library/OpenDocumentRegistry.h"
#include "services/story/ManuscriptLinkingService.h"
#include "platform/Uuid.h"

#include <QLoggingCategory>

#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace mirefell {

RecoveryOffer::RecoveryOffer(DocumentManager& library, QWidget& window, store::ModelContext* context,
                             RecoveryCopies copies)
    : QObject(&window), m_library(library), m_window(&window), m_context(context), m_copies(std::move(copies))
{
}

void RecoveryOffer::start()
{
    // The returned task is not kept: a QCoro task starts at once and runs on without its handle.
    lookAndAsk();
}

QCoro::Task<void> RecoveryOffer::lookAndAsk()
{
    // The worker gets its own copy, so it does not reach into this object from another thread.
    const RecoveryCopies copies = m_copies;
    // Awaited as a named value: g++ mishandles a temporary in a co_await.
    QFuture<std::vector<RecoveryCopies::Copy>> listing = QtConcurrent::run([copies] { return copies.list(); });
    auto found = co_await m_scope(std::move(listing));
    if (!found.empty())
        ask(std::move(found));
}

void RecoveryOffer::ask(std::vector<RecoveryCopies::Copy> copies)
{
    // The window may have gone while the copies were being listed.
    if (!m_window)
        return;
    QStringList names;
    const QLocale locale;
    // Both values go into one arg() call, which fills the places in a single pass: a title such as
    // "Plan %2" keeps its "%2" instead of taking the date.
    for (const RecoveryCopies::Copy& copy : copies)
        names << tr("“%1”, kept %2")
                     .arg(copy.title.isEmpty() ? tr("Untitled") : copy.title,
                          locale.toString(copy.keptAt.toLocalTime(), QLocale::ShortFormat));
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Recover Unsaved Words"),
                                tr("Mirefell could not save the latest words of these documents when it last closed, "
                                   "and kept them aside:"),
                                QMessageBox::NoButton, m_window);
    box->setObjectName(QStringLiteral("recoveryCopiesAlert"));
    box->setInformativeText(names.join(u'\n')
                            + tr("\n\nRestore puts the words back into each document, or into a new document when "
                                 "the document has changed since. Discard deletes the kept words."));
    QPushButton* restore = box->addButton(tr("Restore"), QMessageBox::AcceptRole);
    QPushButton* discard = box->addButton(tr("Discard"), QMessageBox::DestructiveRole);
    box->addButton(tr("Later"), QMessageBox::RejectRole);
    box->setDefaultButton(restore);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Escape counts as Later, the one button with the reject role, so neither branch runs and
    // nothing is deleted. The box deletes itself after closing, and its captured list with it;
    // restoreAll therefore takes its list by value, as it is still running by then.
    connect(box, &QMessageBox::finished, this, [this, box, restore, discard, copies = std::move(copies)] {
        if (box->clickedButton() == restore)
            restoreAll(copies);
        else if (box->clickedButton() == discard)
            discardAll(copies);
        // Later: the copies stay and are offered at the next start.
    });
    box->open();
}

QCoro::Task<void> RecoveryOffer::restoreAll(std::vector<RecoveryCopies::Copy> copies)
{
    // A document a pop-out window edits gets its words as a new document, not into that window's text.
    DocumentManager* library = &m_library;
    // Asks whether anyone other than the library itself holds the document; the main window's own
    // hold does not count.
    const auto editedInWindow = [library](const QUuid& id) { return library->openDocuments().isHeldBesides(id, library); };
    QStringList told;
    bool failed = false;
    for (RecoveryCopies::Copy& copy : copies) {
        // The title and ID are read before the copy is moved into restore() below, since the
        // messages and the record update need them afterwards.
        const QString title = copy.title.isEmpty() ? tr("Untitled") : copy.title;
        const QString id = Uuid::canonical(copy.documentID);
        auto restoring = m_copies.restore(std::move(copy), m_library, editedInWindow);
        // Awaited inside the loop, so one restore has ended before the next begins.
        const RecoveryCopies::Restored restored = co_await m_scope(std::move(restoring));
        switch (restored.outcome) {
        case RecoveryCopies::Outcome::replaced:
            // The draft's book record takes the restored words and date, so every list gives
            // the draft the same date and count.
            if (const auto document = m_library.document(id); document && m_context) {
                // A failure here is only logged: the words are already back in the document, so
                // the author is not told that the restore failed.
                if (auto synced = story::ManuscriptLinkingService::syncLinkedManuscriptMetadata(*document, *m_context);
                    !synced)
                    qWarning().noquote() << "the book record of a restored draft was not updated:"
                                         << synced.error().description();
            }
            break;
        case RecoveryCopies::Outcome::savedAsNew:
            told << tr("The words of “%1” were saved as the new document “%2”. %3").arg(title, restored.title, restored.reason);
            break;
        case RecoveryCopies::Outcome::failed:
            failed = true;
            told << tr("The words of “%1” could not be restored and stay kept for the next start. %2")
                        .arg(title, restored.reason);
            break;
        }
    }
    // Copies that went back into their own documents add no message, so a fully plain restore ends
    // silently. With three copies, two replaced and one saved as new, the box lists one entry as
    // information; had that one failed, the box would be a warning.
    if (told.isEmpty() || !m_window)
        co_return;
    auto* box = new QMessageBox(failed ? QMessageBox::Warning : QMessageBox::Information, tr("Recover Unsaved Words"),
                                failed ? tr("Not every document could be restored.")
                                       : tr("Some words were restored into new documents."),
                                QMessageBox::Ok, m_window);
    box->setObjectName(QStringLiteral("recoveryResultAlert"));
    box->setInformativeText(told.join(QStringLiteral("\n\n")));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void RecoveryOffer::discardAll(const std::vector<RecoveryCopies::Copy>& copies)
{
    // Removes just the copies named in the question, not whatever the folder holds by now.
    for (const RecoveryCopies::Copy& copy : copies)
        m_copies.remove(copy);
}

} // namespace mirefell
