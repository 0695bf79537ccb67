#pragma once
// Sources for the proofreading rule tests: a selection of a manuscript, located by its text.

#include "services/proofreading/LocalProofreadingSource.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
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

// A Hunspell dictionary `language` of exactly `words` (UTF-8) in `folder`.
inline void writeDictionary(const QString& folder, const QString& language, const QStringList& words)
{
    QFile aff(QDir(folder).filePath(language + QStringLiteral(".aff")));
    ASSERT_TRUE(aff.open(QIODevice::WriteOnly));
    aff.write("SET UTF-8\nTRY abcdefghijklmnopqrstuvwxyz\n");
    aff.close();
    QFile dic(QDir(folder).filePath(language + QStringLiteral(".dic")));
    ASSERT_TRUE(dic.open(QIODevice::WriteOnly));
    dic.write(QByteArray::number(words.size()) + '\n' + words.join(u'\n').toUtf8() + '\n');
    dic.close();
}

} // namespace mirefell::test
