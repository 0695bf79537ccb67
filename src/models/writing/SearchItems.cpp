/*
 * Builds the two-line texts of chapter and scene hits and gives commands their identity. The
 * chapter and scene constructors compose the texts first and hand them to the shared record base,
 * which only stores them.
 */
#include "models/writing/SearchItems.h"

#include "platform/Uuid.h"

#include <QCoreApplication>

namespace mirefell {

namespace {
// A space, the bullet U+2022 and a space.
const QString separator = QStringLiteral(" \u2022 ");
} // namespace

// The number is filled into the translated label before the part name is joined on, so a "%1"
// inside a part name stays as typed. Part "Part One" and number 3 give "Part One • Chapter 3".
ChapterSearchItem::ChapterSearchItem(const QString& title, const QString& partName, qint64 chapterNumber,
                                     const QString& id, const std::optional<QString>& documentId,
                                     const std::optional<QString>& documentName)
    : RecordSearchHit(id, title, partName + separator + QCoreApplication::translate("mirefell::SearchItems", "Chapter %1").arg(chapterNumber),
                      documentId, documentName)
{
}

// Only a zero-length summary gets the substitute; one made of spaces is shown unchanged.
SceneSearchItem::SceneSearchItem(const QString& summary, const QString& chapterTitle, const QString& sceneType,
                                 const QString& id, const std::optional<QString>& documentId,
                                 const std::optional<QString>& documentName)
    : RecordSearchHit(id, summary.isEmpty() ? QCoreApplication::translate("mirefell::SearchItems", "(No summary)") : summary,
                      chapterTitle + separator + sceneType, documentId, documentName)
{
}

CommandSearchItem::CommandSearchItem(const QString& title, const QString& subtitle, const QString& icon,
                                     std::function<void()> action, const std::optional<QString>& navigationId)
    : m_id(Uuid::make()), m_title(title), m_subtitle(subtitle), m_icon(icon), m_action(std::move(action)),
      m_navigationId(navigationId)
{
}

} // namespace mirefell
