/*
 * Splits a model's reply into the prose the author sees and a list of proposed actions, and
 * converts such lists to and from their stored JSON. For a completed reply, parse finds the block,
 * bounds its size, decodes it and takes the prose from visibleText, which also works alone on text
 * still arriving. Actions from a reply go through actionFromRequest, which reads a few keys, while
 * stored ones go through fromJson, which reads the whole field list. In both cases an exception
 * from one entry rejects the entire list.
 */
#include "models/ai/LibraryAction.h"

#include "platform/JsonLimits.h"

#include <QCoreApplication>

#include <exception>

namespace mirefell {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("LibraryAction", text);
}

// Bytes of the UTF-8 form; a lone surrogate counts as the replacement character it becomes.
qsizetype utf8Length(QStringView text)
{
    // Counts without building the encoded text: "aé€" gives 1 + 2 + 3 = 6.
    qsizetype bytes = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            bytes += 1;
        } else if (u < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            // Steps over the low surrogate, since the 4 bytes already cover both units of the
            // pair.
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

// One entry of the block. Only these keys are read; id, state, version and the rest are the
// application's to set and are ignored.
LibraryAction actionFromRequest(const json::Json& j)
{
    // Starts with a fresh id and createdID, state pending and version 1. An entry that brings
    // "state":"applied" is therefore still pending.
    LibraryAction action;
    action.kind = json::requireRaw<LibraryAction::Kind>(j, "kind");
    action.targetID = json::optional<QString>(j, "targetID");
    action.targetTitle = json::optional<QString>(j, "targetTitle");
    action.seriesID = json::optional<QString>(j, "seriesID");
    action.seriesTitle = json::optional<QString>(j, "seriesTitle");
    action.title = json::optional<QString>(j, "title");
    action.content = json::optional<QString>(j, "content");
    action.position = json::optional<std::int64_t>(j, "position");
    return action;
}

} // namespace

QString errorDescription(LibraryActionError error)
{
    switch (error) {
    case LibraryActionError::invalidResponse:
        return tr("The assistant returned an incomplete or invalid action. Please try again.");
    case LibraryActionError::chooseTarget:
        return tr("Choose the document or series you mean before continuing.");
    case LibraryActionError::chooseSeries:
        return tr("Choose the destination series, or create it first.");
    case LibraryActionError::missingTitle:
        return tr("Enter a name before applying this change.");
    case LibraryActionError::invalidPosition:
        return tr("Choose a reading position within this series.");
    case LibraryActionError::unavailable:
        return tr("This document is unavailable. Wait for Cloud Folder to download it and try again.");
    case LibraryActionError::readOnly:
        return tr("Library changes are unavailable while a document is being restored. Try again when "
                  "the restore has finished.");
    case LibraryActionError::staleReview:
        return tr("The library changed. Review the refreshed action and apply it again.");
    }
    // The switch has no default label, so a compiler can warn when a new error lacks a text. This
    // line is left for values outside the enumerators.
    return {};
}

QString label(LibraryAction::Kind kind)
{
    return displayName(kind);
}

bool isNavigation(LibraryAction::Kind kind)
{
    return kind == LibraryAction::Kind::openDocument || kind == LibraryAction::Kind::openSeries;
}

bool targetsSeries(LibraryAction::Kind kind)
{
    // createSeries is left out because its series does not exist yet, and moveDocument because its
    // target is a document.
    return kind == LibraryAction::Kind::openSeries || kind == LibraryAction::Kind::renameSeries;
}

bool isCreation(LibraryAction::Kind kind)
{
    return kind == LibraryAction::Kind::createDocument || kind == LibraryAction::Kind::createSeries;
}

Expected<LibraryAction::Parsed, LibraryActionError> LibraryAction::parse(const QString& text,
                                                                         bool normallyCompleted)
{
    // A reply that was cut off may hold half a block, so its text is cleaned for display and the
    // block is not decoded.
    if (!normallyCompleted)
        return Parsed{visibleText(text), {}};
    const qsizetype start = text.indexOf(startMarker);
    if (start < 0)
        return Parsed{text, {}};
    const qsizetype payloadStart = start + startMarker.size();
    // The search begins after the start marker, so an end marker quoted in earlier prose is not
    // taken for the end of the block.
    const qsizetype end = text.indexOf(endMarker, payloadStart);
    if (end < 0)
        return Unexpected(LibraryActionError::invalidResponse);
    if (text.indexOf(startMarker, end + endMarker.size()) >= 0)
        return Unexpected(LibraryActionError::invalidResponse); // one block per reply

    // The size is checked before anything is decoded; every UTF-16 unit is at least one byte.
    const QStringView payload = QStringView(text).sliced(payloadStart, end - payloadStart);
    // The unit count is the cheap test and spares the loop for a huge payload. The byte count
    // catches the rest: 300000 letters "é" pass the first test but make 600000 bytes.
    if (payload.size() > maximumPayloadBytes || utf8Length(payload) > maximumPayloadBytes)
        return Unexpected(LibraryActionError::invalidResponse);

    const auto document = json::parseUntrusted(payload.toUtf8());
    if (!document || !document->is_array())
        return Unexpected(LibraryActionError::invalidResponse);
    // An empty array is an error here, while decodeList accepts it as an empty list. Twenty
    // entries pass and twenty-one fail.
    if (document->empty() || document->size() > maximumActions)
        return Unexpected(LibraryActionError::invalidResponse);

    std::vector<LibraryAction> actions;
    actions.reserve(document->size());
    try {
        for (const auto& entry : *document)
            actions.push_back(actionFromRequest(entry));
    } catch (const std::exception&) {
        // Entries read before the bad one are dropped with the local list.
        return Unexpected(LibraryActionError::invalidResponse);
    }
    return Parsed{visibleText(text), std::move(actions)};
}

QString LibraryAction::visibleText(const QString& text)
{
    const qsizetype start = text.indexOf(startMarker);
    if (start < 0) {
        // A marker still arriving: hide it from its first nine characters on.
        const qsizetype partial = text.indexOf(startMarker.first(9));
        // The nine characters are "<library_", so "Done. <library_act" shows as "Done. " with its
        // space kept. A shorter piece such as "<libra" stays visible until more text arrives.
        return partial >= 0 ? text.first(partial) : text;
    }
    const qsizetype end = text.indexOf(endMarker, start + startMarker.size());
    // The block has begun but not ended, so its JSON stays hidden while it streams in.
    if (end < 0)
        return QStringView(text).first(start).trimmed().toString();
    QString visible = text.first(start);
    // Prose after the block is kept. Trimming affects the outer ends alone, so the spaces on both
    // sides of a removed block remain.
    visible += QStringView(text).sliced(end + endMarker.size());
    return visible.trimmed();
}

LibraryAction LibraryAction::fromJson(const json::Json& j)
{
    return json::decodeFields<LibraryAction>(j);
}

json::OrderedJson LibraryAction::toJson() const
{
    return json::encodeFields(*this);
}

std::optional<std::vector<LibraryAction>> LibraryAction::decodeList(const QByteArray& bytes)
{
    const auto document = json::parseUntrusted(bytes);
    if (!document || !document->is_array())
        return std::nullopt;
    // Stays empty for a stored "[]", which is a valid result and differs from the nullopt of
    // unreadable bytes.
    std::vector<LibraryAction> actions;
    actions.reserve(document->size());
    try {
        for (const auto& element : *document)
            actions.push_back(fromJson(element));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return actions;
}

QByteArray LibraryAction::encodeList(const std::vector<LibraryAction>& actions)
{
    // Created as an array so that no actions are written as "[]" and not as null.
    json::OrderedJson array = json::OrderedJson::array();
    for (const auto& action : actions)
        array.push_back(action.toJson());
    return json::dump(array);
}

} // namespace mirefell
