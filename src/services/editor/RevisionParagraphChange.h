#pragma once
// The paragraphs a current text added to or removed from a revision, for the version
// history's comparison. A pure function: it may run on any thread; `isCancelled` is asked while
// the texts are split and all through the comparison, and a cancelled comparison answers an
// empty list. Its memory stays in proportion to the two texts, however different they are.

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace mirefell {

struct RevisionParagraphChange {
    enum class Kind { added, removed };

    int id = 0;
    Kind kind = Kind::added;
    QString text;

    static QString toRaw(Kind kind) { return kind == Kind::added ? QStringLiteral("Added") : QStringLiteral("Removed"); }
    static std::optional<Kind> fromRaw(const QString& raw);

    bool operator==(const RevisionParagraphChange&) const = default;

    static std::vector<RevisionParagraphChange> compare(const QString& revision, const QString& current,
                                                        const std::function<bool()>& isCancelled = {});
    // The paragraphs of a text without their terminators (LF, CR, CR LF, U+2029).
    static std::vector<QString> paragraphs(const QString& text, const std::function<bool()>& isCancelled = {});
};

} // namespace mirefell
