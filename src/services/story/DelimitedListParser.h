#pragma once

// A list typed into one text field (traits, fears, skills, tags) and back. No quoting: every
// separator splits, so a formatted list reads back item for item while no item holds a comma.

#include <QString>
#include <QStringList>

namespace mirefell::story {

class DelimitedListParser {
public:
    DelimitedListParser() = delete;

    // Splits at every separator (a whole user-perceived character), trims each piece and drops
    // the empty ones.
    static QStringList parse(const QString& text, const QString& separator = QStringLiteral(","));
    static QString format(const QStringList& items, const QString& separator = QStringLiteral(", "));
};

} // namespace mirefell::story
