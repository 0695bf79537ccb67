/*
 * Builds a scene from its order and line span, and derives the length of that span.
 */
#include "models/writing/ManuscriptScene.h"

#include "models/writing/Chapter.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(ManuscriptScene)

ManuscriptScene::ManuscriptScene(qint64 order, qint64 startLine, qint64 endLine)
{
    this->order = order;
    this->startLine = startLine;
    this->endLine = endLine;
    createdAt = QDateTime::currentDateTimeUtc();
    updatedAt = QDateTime::currentDateTimeUtc();
}

qint64 ManuscriptScene::lineCount() const
{
    const qint64 count = endLine() - startLine() + 1;
    return count < 0 ? 0 : count;
}

} // namespace mirefell
