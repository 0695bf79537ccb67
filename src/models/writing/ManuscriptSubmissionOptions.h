#pragma once
// The settings of a submission manuscript: the author's contact details for the title page, the
// title, and the layout choices. Passed by value between the export sheet, the submission
// preview, the formatter, the submission DOCX export and the editors. Every text field defaults
// to a bracketed placeholder, which the title page also prints for a field left blank.

#include "platform/RawEnum.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace mirefell {

enum class ManuscriptSubmissionWordCountMode { approximate, exact };

template <>
struct EnumTable<ManuscriptSubmissionWordCountMode> {
    static constexpr EnumCase<ManuscriptSubmissionWordCountMode> cases[] = {
        {ManuscriptSubmissionWordCountMode::approximate, "approximate"},
        {ManuscriptSubmissionWordCountMode::exact, "exact"},
    };
};

struct ManuscriptSubmissionOptions {
    QString authorLastName = QStringLiteral("[Last Name]");
    QString authorName = QStringLiteral("[Your Name]");
    QString streetAddress = QStringLiteral("[Street Address]");
    QString cityStatePostal = QStringLiteral("[City, State ZIP]");
    QString emailAddress = QStringLiteral("[Email Address]");
    QString phoneNumber = QStringLiteral("[Phone Number]");
    QString manuscriptTitle = QStringLiteral("[Manuscript Title]");
    bool includeTitlePage = true;
    bool appendTheEnd = false;
    ManuscriptSubmissionWordCountMode wordCountMode = ManuscriptSubmissionWordCountMode::approximate;

    // The ten "submission..." keys of a notification's user info.
    QVariantMap notificationUserInfo() const;
    // Options from a user info holding all ten keys with the right types; none otherwise.
    static std::optional<ManuscriptSubmissionOptions> fromNotificationUserInfo(const QVariantMap& userInfo);

    bool operator==(const ManuscriptSubmissionOptions&) const = default;
};

} // namespace mirefell
