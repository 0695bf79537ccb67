#pragma once
// The submission settings the author keeps between exports: the contact details of the title
// page, the last name of the running header, and the layout choices. The export sheet edits
// them; the editor's submission layout and the submission DOCX export read them.
//
// Three readers apply three rules on top of what is stored, so each rule stays where it belongs:
// - the export sheet shows and passes on the values as they are (stored()), empty texts included;
// - the submission export completes options it was given: a given field wins unless it is blank
//   or its placeholder, else the stored value (resolved()), else the placeholder;
// - the editor's layout command takes resolved() but always makes the title page and never the
//   end marker, since that command is what lays out the first-page title sheet.

#include "models/writing/ManuscriptSubmissionOptions.h"
#include "platform/Preference.h"

namespace mirefell {

struct SubmissionPreferences {
    // The last name of the running header; also the author of PDF exports.
    static inline const Preference<QString> authorLastName{"authorLastName", QString()};
    static inline const Preference<QString> authorName{"submissionAuthorName", QString()};
    static inline const Preference<QString> streetAddress{"submissionStreetAddress", QString()};
    static inline const Preference<QString> cityStatePostal{"submissionCityStatePostal", QString()};
    static inline const Preference<QString> emailAddress{"submissionEmailAddress", QString()};
    static inline const Preference<QString> phoneNumber{"submissionPhoneNumber", QString()};
    static inline const Preference<bool> includeTitlePage{"submissionIncludeTitlePage", true};
    static inline const Preference<bool> appendTheEnd{"submissionAppendTheEnd", false};
    // The raw value of the word count mode.
    static inline const Preference<QString> wordCountModeRaw{"submissionWordCountMode", QStringLiteral("approximate")};

    // Exactly "exact" gives `exact`; every other stored text, an unknown one included, `approximate`.
    static ManuscriptSubmissionWordCountMode wordCountMode(const Settings& settings);
    static void setWordCountMode(Settings& settings, ManuscriptSubmissionWordCountMode mode);

    // The nine stored values as they are (texts untrimmed, empty ones kept) with the given title.
    static ManuscriptSubmissionOptions stored(const Settings& settings, const QString& manuscriptTitle);

    // The stored values completed: each contact text trimmed of white space and line breaks, its
    // placeholder when that leaves nothing; the choices as stored; the title its placeholder.
    static ManuscriptSubmissionOptions resolved(const Settings& settings);

    // `value` trimmed of white space and line breaks, or the placeholder when that leaves nothing.
    static QString resolvedField(const QString& value, const QString& placeholder);
};

} // namespace mirefell
