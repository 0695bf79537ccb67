#pragma once
// What an EPUB export puts in its title page and package metadata, and how it finds chapters.

#include "platform/Uuid.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell {

struct EPUBMetadata {
    QString title;
    QString author;
    QString language = QStringLiteral("en");
    QString publisher;
    QString description;
    QString subject;
    QString rights;
    std::optional<QByteArray> coverImageData;
    QString identifier = Uuid::make();
    QDateTime date = QDateTime::currentDateTimeUtc();
    // Paragraph numbers (from 0) at which a new chapter starts.
    std::vector<int> chapterBreaks;
    bool useHeadingsAsChapters = true;

    static EPUBMetadata defaultFor(const QString& title)
    {
        EPUBMetadata metadata;
        metadata.title = title;
        return metadata;
    }
};

} // namespace mirefell
