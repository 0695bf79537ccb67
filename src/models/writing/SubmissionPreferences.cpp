/*
 * Moves submission settings between the preference store and an options value. Reading goes in two
 * layers: stored() copies the values, and resolved() starts from that copy and fills blank contact
 * texts from a default-constructed options object. Nothing is cached, so each call reads the
 * settings given to it.
 */
#include "models/writing/SubmissionPreferences.h"

namespace mirefell {

ManuscriptSubmissionWordCountMode SubmissionPreferences::wordCountMode(const Settings& settings)
{
    // The comparison is case-sensitive and untrimmed, so "Exact" or "exact " reads as approximate.
    // The text toRaw() yields for the exact mode must stay equal to this literal, or a saved
    // choice would not read back.
    return wordCountModeRaw.value(settings) == QLatin1String("exact") ? ManuscriptSubmissionWordCountMode::exact
                                                                       : ManuscriptSubmissionWordCountMode::approximate;
}

void SubmissionPreferences::setWordCountMode(Settings& settings, ManuscriptSubmissionWordCountMode mode)
{
    wordCountModeRaw.setValue(settings, toRaw(mode));
}

ManuscriptSubmissionOptions SubmissionPreferences::stored(const Settings& settings, const QString& manuscriptTitle)
{
    ManuscriptSubmissionOptions options;
    options.authorLastName = authorLastName.value(settings);
    options.authorName = authorName.value(settings);
    options.streetAddress = streetAddress.value(settings);
    options.cityStatePostal = cityStatePostal.value(settings);
    options.emailAddress = emailAddress.value(settings);
    options.phoneNumber = phoneNumber.value(settings);
    options.manuscriptTitle = manuscriptTitle;
    options.includeTitlePage = includeTitlePage.value(settings);
    options.appendTheEnd = appendTheEnd.value(settings);
    options.wordCountMode = wordCountMode(settings);
    return options;
}

ManuscriptSubmissionOptions SubmissionPreferences::resolved(const Settings& settings)
{
    // Default member values serve as the placeholders, so changing a default there changes what is
    // resolved here.
    const ManuscriptSubmissionOptions placeholders;
    ManuscriptSubmissionOptions options = stored(settings, placeholders.manuscriptTitle);
    // Pointers to members let one loop treat the contact texts alike; a new contact text must be
    // added to this list, or it keeps its raw stored value.
    for (QString ManuscriptSubmissionOptions::*field :
         {&ManuscriptSubmissionOptions::authorLastName, &ManuscriptSubmissionOptions::authorName,
          &ManuscriptSubmissionOptions::streetAddress, &ManuscriptSubmissionOptions::cityStatePostal,
          &ManuscriptSubmissionOptions::emailAddress, &ManuscriptSubmissionOptions::phoneNumber})
        options.*field = resolvedField(options.*field, placeholders.*field);
    return options;
}

QString SubmissionPreferences::resolvedField(const QString& value, const QString& placeholder)
{
    // Only the ends are trimmed: "  Ann  Lee " becomes "Ann  Lee", with its inner spaces kept.
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? placeholder : trimmed;
}

} // namespace mirefell
