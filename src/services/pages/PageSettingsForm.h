#pragma once

// The working copy of the page setup sheet: every control edits it, and only applied() turns it
// into the document's page configuration (keeping the configuration's header and footer).
// Margins that are negative or leave no text area either way are refused at Apply with a
// message for the author, so a layout is never asked to fill pages that hold no text.

#include "models/writing/PageConfiguration.h"
#include "platform/Expected.h"

namespace mirefell {

struct PageSettingsForm {
    PageSize pageSize = PageSize::letter;
    PageOrientation orientation = PageOrientation::portrait;
    MarginPreset marginPreset = MarginPreset::normal;
    PageMargins customMargins = PageMargins::defaults();
    bool showPageNumbers = true;
    PageNumberFormat pageNumberFormat = PageNumberFormat::number;
    PageNumberPosition pageNumberPosition = PageNumberPosition::bottomCenter;
    qint64 startingPageNumber = 1;

    static PageSettingsForm from(const PageConfiguration& configuration);

    // customMargins under Custom, else the preset's.
    PageMargins effectiveMargins() const;
    // Normal, narrow and wide also become the custom margins, so a later switch to Custom
    // starts from them; Custom keeps the custom margins.
    void choosePreset(MarginPreset preset);
    void setStartingPageNumber(qint64 value) { startingPageNumber = std::clamp<qint64>(value, 1, 999); }
    void resetToDefaults();
    void applyManuscriptDefaults();

    // "Your document is set to Letter in portrait with the normal margin preset. ..."
    QString summaryDescription() const;
    // The page-number sample: the format with page = start and total = start + 9.
    QString pageNumberPreview() const;
    // Preview size of the page at `scale` (width and height swapped in landscape).
    QSizeF effectivePreviewSize(double scale) const;

    // The new configuration built on `current` (its header and footer heights and contents are
    // kept), or the message that says why the margins cannot be used.
    Expected<PageConfiguration, QString> applied(const PageConfiguration& current) const;
};

} // namespace mirefell
