/*
 * Moves page setup values between a PageConfiguration and the sheet's editable fields, and
 * describes them in words. from() fills the form, the other methods change or read it, and
 * applied() checks the result and returns a new configuration. The margins are held twice, as a
 * preset and as custom values, and effectiveMargins() decides which of them counts. The form never
 * changes the configuration it came from.
 */
#include "services/pages/PageSettingsForm.h"

namespace mirefell {

PageSettingsForm PageSettingsForm::from(const PageConfiguration& configuration)
{
    PageSettingsForm form;
    form.pageSize = configuration.pageSize;
    form.orientation = configuration.orientation;
    // The preset is worked out from the configuration, while the actual margins are kept beside
    // it, so a custom setup comes back with its exact values.
    form.marginPreset = configuration.marginPreset();
    form.customMargins = configuration.margins;
    form.showPageNumbers = configuration.showPageNumbers;
    form.pageNumberFormat = configuration.pageNumberFormat;
    form.pageNumberPosition = configuration.pageNumberPosition;
    form.startingPageNumber = configuration.startingPageNumber;
    return form;
}

PageMargins PageSettingsForm::effectiveMargins() const
{
    return marginPreset == MarginPreset::custom ? customMargins : margins(marginPreset);
}

void PageSettingsForm::choosePreset(MarginPreset preset)
{
    marginPreset = preset;
    if (preset != MarginPreset::custom)
        customMargins = margins(preset);
}

void PageSettingsForm::resetToDefaults()
{
    // These repeat the initial values of the form's members and have to be kept in step with them.
    pageSize = PageSize::letter;
    orientation = PageOrientation::portrait;
    marginPreset = MarginPreset::normal;
    customMargins = PageMargins::defaults();
    showPageNumbers = true;
    pageNumberFormat = PageNumberFormat::number;
    pageNumberPosition = PageNumberPosition::bottomCenter;
    startingPageNumber = 1;
}

void PageSettingsForm::applyManuscriptDefaults()
{
    // Only the fields the form has are taken over. The submission layout's header and footer are
    // not among them, so applied() still keeps those of the current configuration.
    const PageConfiguration submission = PageConfiguration::submissionManuscript();
    pageSize = submission.pageSize;
    orientation = submission.orientation;
    marginPreset = submission.marginPreset();
    customMargins = submission.margins;
    showPageNumbers = submission.showPageNumbers;
    pageNumberFormat = submission.pageNumberFormat;
    pageNumberPosition = submission.pageNumberPosition;
    startingPageNumber = submission.startingPageNumber;
}

QString PageSettingsForm::summaryDescription() const
{
    const QString numbers = showPageNumbers
        ? QStringLiteral("Page numbers appear in the %1 and start at %2.")
              .arg(toRaw(pageNumberPosition).toLower())
              .arg(startingPageNumber)
        : QStringLiteral("Page numbers are turned off.");
    const QString marginPhrase = marginPreset == MarginPreset::custom
        ? QStringLiteral("custom margins")
        : QStringLiteral("the %1 margin preset").arg(toRaw(marginPreset).toLower());
    // One arg() call with all four texts fills the places in a single pass, so a percent sign
    // inside an inserted text is not taken for another place.
    return QStringLiteral("Your document is set to %1 in %2 with %3. %4")
        .arg(shortName(pageSize), toRaw(orientation).toLower(), marginPhrase, numbers);
}

QString PageSettingsForm::pageNumberPreview() const
{
    // Starting at 5, the sample shows page 5 with a total of 14.
    return format(pageNumberFormat, startingPageNumber, startingPageNumber + 9);
}

QSizeF PageSettingsForm::effectivePreviewSize(double scale) const
{
    const QSizeF portrait = dimensions(pageSize);
    // dimensions() knows nothing of the orientation, so landscape is applied here: 612 by 792 at a
    // scale of 0.5 becomes 396 by 306.
    const QSizeF size = orientation == PageOrientation::landscape ? portrait.transposed() : portrait;
    return size * scale;
}

Expected<PageConfiguration, QString> PageSettingsForm::applied(const PageConfiguration& current) const
{
    // Starting from a copy keeps everything the sheet does not edit.
    PageConfiguration next = current;
    next.pageSize = pageSize;
    next.orientation = orientation;
    next.margins = effectiveMargins();
    next.showPageNumbers = showPageNumbers;
    next.pageNumberFormat = pageNumberFormat;
    next.pageNumberPosition = pageNumberPosition;
    next.startingPageNumber = startingPageNumber;
    const PageMargins& m = next.margins;
    for (double side : {m.top, m.bottom, m.left, m.right}) {
        // NaN is not less than 0, so isfinite is what stops it; infinite margins end here as well,
        // with the same message.
        if (!std::isfinite(side) || side < 0)
            return Unexpected(QStringLiteral("Margins cannot be negative."));
    }
    // Tested on `next` after all fields are set, so the newly chosen size and orientation count:
    // margins that fit in portrait may leave no height in landscape. An area of exactly 0 is
    // refused too.
    if (!(next.textAreaWidth() > 0) || !(next.textAreaHeight() > 0))
        return Unexpected(QStringLiteral("These margins leave no room for text. Choose margins that leave some "
                                         "text area across and down the page."));
    return next;
}

} // namespace mirefell
