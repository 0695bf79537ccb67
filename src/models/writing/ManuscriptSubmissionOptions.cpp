/*
 * Turns submission options into a flat map of keyed values and back again. The two functions
 * mirror each other and must agree on every key and value type. A field added to the struct has to
 * be added to both, or it falls back to its default on the way through.
 */
#include "models/writing/ManuscriptSubmissionOptions.h"

namespace mirefell {

QVariantMap ManuscriptSubmissionOptions::notificationUserInfo() const
{
    return {
        {QStringLiteral("submissionAuthorLastName"), authorLastName},
        {QStringLiteral("submissionAuthorName"), authorName},
        {QStringLiteral("submissionStreetAddress"), streetAddress},
        {QStringLiteral("submissionCityStatePostal"), cityStatePostal},
        {QStringLiteral("submissionEmailAddress"), emailAddress},
        {QStringLiteral("submissionPhoneNumber"), phoneNumber},
        {QStringLiteral("submissionManuscriptTitle"), manuscriptTitle},
        {QStringLiteral("submissionIncludeTitlePage"), includeTitlePage},
        {QStringLiteral("submissionAppendTheEnd"), appendTheEnd},
        {QStringLiteral("submissionWordCountMode"), toRaw(wordCountMode)},
    };
}

std::optional<ManuscriptSubmissionOptions>
ManuscriptSubmissionOptions::fromNotificationUserInfo(const QVariantMap& userInfo)
{
    // A missing key yields an invalid QVariant, whose type is not QString, so absent and wrongly
    // typed values end the same way.
    const auto text = [&](const char* key) -> std::optional<QString> {
        const QVariant v = userInfo.value(QLatin1String(key));
        if (v.typeId() != QMetaType::QString)
            return std::nullopt;
        return v.toString();
    };
    // No conversion is tried: the number 1 or the text "true" is refused as a flag.
    const auto flag = [&](const char* key) -> std::optional<bool> {
        const QVariant v = userInfo.value(QLatin1String(key));
        if (v.typeId() != QMetaType::Bool)
            return std::nullopt;
        return v.toBool();
    };
    ManuscriptSubmissionOptions o;
    const auto last = text("submissionAuthorLastName");
    const auto name = text("submissionAuthorName");
    const auto street = text("submissionStreetAddress");
    const auto city = text("submissionCityStatePostal");
    const auto email = text("submissionEmailAddress");
    const auto phone = text("submissionPhoneNumber");
    const auto title = text("submissionManuscriptTitle");
    const auto titlePage = flag("submissionIncludeTitlePage");
    const auto theEnd = flag("submissionAppendTheEnd");
    const auto modeText = text("submissionWordCountMode");
    // Absent text and text that matches no raw value both leave `mode` empty.
    const auto mode = modeText ? fromRaw<ManuscriptSubmissionWordCountMode>(*modeText) : std::nullopt;
    // This tests presence, not content, so an empty string passes. The dereferences below rely on
    // this check.
    if (!last || !name || !street || !city || !email || !phone || !title || !titlePage || !theEnd || !mode)
        return std::nullopt;
    o.authorLastName = *last;
    o.authorName = *name;
    o.streetAddress = *street;
    o.cityStatePostal = *city;
    o.emailAddress = *email;
    o.phoneNumber = *phone;
    o.manuscriptTitle = *title;
    o.includeTitlePage = *titlePage;
    o.appendTheEnd = *theEnd;
    o.wordCountMode = *mode;
    return o;
}

} // namespace mirefell
