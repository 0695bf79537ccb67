#pragma once

// A change to the library (open, create, rename, move or reorder a document or series) that
// the library assistant proposes at the end of a reply, inside one block:
//
//     ...prose...<library_actions>[{"kind":"renameDocument","targetID":"D","title":"Homecoming"}]</library_actions>
//
// Nothing is changed until the author has reviewed and applied the action. The block is text
// that a model wrote: reading it never trusts its size, shape or nesting.

#include "platform/RawEnum.h"
#include "platform/Expected.h"
#include "platform/KeyedJson.h"
#include "platform/Uuid.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace mirefell {

enum class LibraryActionError {
    invalidResponse,
    chooseTarget,
    chooseSeries,
    missingTitle,
    invalidPosition,
    unavailable,
    readOnly,
    staleReview,
};

// The text shown to the author for the failure.
QString errorDescription(LibraryActionError error);

struct LibraryAction {
    enum class Kind {
        openDocument,
        openSeries,
        createDocument,
        createSeries,
        renameDocument,
        renameSeries,
        moveDocument,
        reorderDocument,
    };

    enum class State {
        pending,
        applied,
        dismissed,
    };

    static constexpr QStringView startMarker = u"<library_actions>";
    static constexpr QStringView endMarker = u"</library_actions>";
    // The payload between the markers may hold at most this many UTF-8 bytes.
    static constexpr qsizetype maximumPayloadBytes = 512000;
    static constexpr std::size_t maximumActions = 20;

    QString id = Uuid::make();
    Kind kind = Kind::openDocument;
    std::optional<QString> targetID;
    std::optional<QString> targetTitle;
    std::optional<QString> seriesID;
    std::optional<QString> seriesTitle;
    std::optional<QString> title;
    std::optional<QString> content;
    std::optional<std::int64_t> position; // one-based final reading position in the series
    State state = State::pending;
    std::optional<QString> outcome;
    std::optional<QString> reviewedFingerprint;
    QString createdID = Uuid::make();
    std::int64_t version = 1;

    friend bool operator==(const LibraryAction&, const LibraryAction&) = default;

    struct Parsed {
        QString visibleText;
        std::vector<LibraryAction> actions;
    };

    // Reads the block out of a finished reply. A reply that did not complete normally never
    // yields actions and never fails. Every problem with the block of a completed reply is
    // invalidResponse; no partial list is returned.
    static Expected<Parsed, LibraryActionError> parse(const QString& text, bool normallyCompleted);

    // The reply as the author sees it: the first block removed, or, while a reply streams, the
    // block (or the start of its marker) and everything after it hidden.
    static QString visibleText(const QString& text);

    // The stored form of one action: an object keyed by the field names, absent optionals left
    // out. Reading requires id, kind, state, createdID and version. (Defined out of line: the
    // raw tables of Kind and State follow this type.)
    MIREFELL_JSON_FIELD_LIST(LibraryAction, id, kind, targetID, targetTitle, seriesID, seriesTitle, title, content,
                             position, state, outcome, reviewedFingerprint, createdID, version)
    static LibraryAction fromJson(const json::Json& j);
    json::OrderedJson toJson() const;

    // The JSON array kept on a message. Reading fails as a whole (nullopt) when any element is
    // malformed.
    static std::optional<std::vector<LibraryAction>> decodeList(const QByteArray& bytes);
    static QByteArray encodeList(const std::vector<LibraryAction>& actions);
};

template <>
struct EnumTable<LibraryAction::Kind> {
    static constexpr EnumCase<LibraryAction::Kind> cases[] = {
        {LibraryAction::Kind::openDocument, "openDocument", "Open Document"},
        {LibraryAction::Kind::openSeries, "openSeries", "Open Series"},
        {LibraryAction::Kind::createDocument, "createDocument", "Create Document"},
        {LibraryAction::Kind::createSeries, "createSeries", "Create Series"},
        {LibraryAction::Kind::renameDocument, "renameDocument", "Rename Document"},
        {LibraryAction::Kind::renameSeries, "renameSeries", "Rename Series"},
        {LibraryAction::Kind::moveDocument, "moveDocument", "Move Document"},
        {LibraryAction::Kind::reorderDocument, "reorderDocument", "Reorder Book"},
    };
};

template <>
struct EnumTable<LibraryAction::State> {
    static constexpr EnumCase<LibraryAction::State> cases[] = {
        {LibraryAction::State::pending, "pending"},
        {LibraryAction::State::applied, "applied"},
        {LibraryAction::State::dismissed, "dismissed"},
    };
};

// The kind's display name.
QString label(LibraryAction::Kind kind);
// The two opening kinds: carried out by opening the target, not by applying a change.
bool isNavigation(LibraryAction::Kind kind);
// Kinds whose target is an existing series.
bool targetsSeries(LibraryAction::Kind kind);
bool isCreation(LibraryAction::Kind kind);

} // namespace mirefell
