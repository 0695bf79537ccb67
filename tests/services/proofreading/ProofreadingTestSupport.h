#pragma once
// Sources for the proofreading rule tests: a selection of a manuscript, located by its text.

#include "services/proofreading/LocalProofreadingSource.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

namespace mirefell::test {

inline const QDateTime& proofreadingRevision()
{
    static const QDateTime revision = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    return revision;
}

// The whole text as the selection, one chapter.
inline LocalProofreadingSource wholeSource(const QString& text)
{
    return LocalProofreadingSource::make(QStringLiteral("DOC"), proofreadingRevision(), text, {0, int(text.size())}).value();
}

// `selected` (its first occurrence) as the selection of `text`.
inline LocalProofreadingSource selectionSource(const QString& text, const QString& selected,
                                               std::optional<std::vector<TextRange>> chapters = std::nullopt)
{
    const int at = int(text.indexOf(selected));
    EXPECT_GE(at, 0) << selected.toStdString();
    return LocalProofreadingSource::make(QStringLiteral("DOC"), proofreadingRevision(), text, {at, int(selected.size())},
                                         std::move(chapters))
        .value();
}

inline QString u16(const char16_t* s)
{
    return QString::fromUtf16(s);
}

} // namespace mirefell::test
