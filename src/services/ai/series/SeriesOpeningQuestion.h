#pragma once
// Series questions answered from the book list and the books' stored text, without a search:
// a fixed-form request for the opening (or the first words) of book N, the freer request about
// a book's opening that the on-device model classifies, and whether the assistant can see the
// series' books, how many there are, or which they are.

#include <QString>
#include <QStringList>

#include <optional>

namespace mirefell::ai {

struct SeriesOpeningQuestion {
    qint64 bookNumber = 1; // reading order, from 1
    bool asksForFirstWords = false;

    static std::optional<SeriesOpeningQuestion> parse(const QString& question);
    // The opening cut to its first 12 words (first words) and at most 600 characters, with
    // "…" when it stops before the end.
    QString excerpt(const QString& opening) const;
    bool operator==(const SeriesOpeningQuestion&) const = default;
};

struct SeriesOpeningIntent {
    enum class Kind { opening, analysis, unclear };
    Kind kind = Kind::unclear;
    QString reference;      // with `opening`: the book reference as typed
    bool firstWords = false; // with `opening`

    static SeriesOpeningIntent opening(QString reference, bool firstWords) { return {Kind::opening, std::move(reference), firstWords}; }
    static SeriesOpeningIntent analysis() { return {Kind::analysis, {}, false}; }
    static SeriesOpeningIntent unclear() { return {Kind::unclear, {}, false}; }
    bool operator==(const SeriesOpeningIntent&) const = default;

    static const QString& instructions();
    static bool isCandidate(const QString& question, const QStringList& titles, bool inSeriesChat);
    static bool explicitlyRequestsAnalysis(const QString& question);
    // The book the model's reference names, checked against the question and the titles.
    std::optional<SeriesOpeningQuestion> lookup(const QString& question, const QStringList& titles) const;
};

enum class SeriesMembershipQuestion { access, count, titles };
std::optional<SeriesMembershipQuestion> seriesMembershipQuestion(const QString& question);

} // namespace mirefell::ai
