#include "services/editor/ManuscriptParagraphIndex.h"

#include "models/writing/WritingDocument.h"

namespace mirefell {

bool ManuscriptParagraphIndex::Passage::matches(const WritingDocument& document) const
{
    if (document.id != documentID || document.lastModified != revision)
        return false;
    const QString& text = document.content.string();
    if (paragraph.location < 0 || paragraph.length < 0 || paragraph.location > text.size()
        || paragraph.length > text.size() - paragraph.location)
        return false;
    return QStringView(text).mid(paragraph.location, paragraph.length) == paragraph.text;
}

} // namespace mirefell
