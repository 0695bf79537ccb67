#pragma once
// Each document's own page setup: page size, orientation, margins, page numbers and the texts
// of its running header and footer. The setups live in the settings under
// "documentPageConfigurationData", one JSON-encoded PageConfiguration per document id, so a
// running header made for one book never shows on another book's pages or PDF, and Page Setup
// on one document leaves every other document as it was.
//
// Earlier versions kept a single setup for every document under "pageConfigurationData". That
// value is never dropped: a document without a setup of its own starts from it, except for a
// generated submission header that names another title, which belongs to that other book. The
// oldest versions' "pageConfiguration" is read by nobody and removed whenever pages are set up.
//
// Page numbers once could sit in the header. Once per installation ("pageNumberFooterMigration
// 20260504") every stored setup, the shared one included, moves its generated page numbers to
// the footer; afterwards a submission header that lost its page number gets " / {page}" back.

#include "models/writing/PageConfiguration.h"

#include <QString>

#include <optional>

namespace mirefell {

class Settings;

class DocumentPageConfigurationStore {
public:
    explicit DocumentPageConfigurationStore(Settings& settings) : m_settings(settings) {}

    // The document's stored setup; none when it has none or the stored one does not read.
    std::optional<PageConfiguration> storedConfiguration(const QString& documentID) const;
    // The setup the document's pages use: its own, else the one it starts from.
    PageConfiguration configuration(const QString& documentID, const QString& documentTitle) const;
    // Keeps the setup for this document only. An empty id (no document) stores nothing.
    void store(const QString& documentID, const PageConfiguration& configuration);

    // The one-time move of generated page numbers to the footer, over every stored setup; the
    // flag is set first, so it never runs twice. False when it had run before.
    bool migrateStoredConfigurationsOnce();
    // A submission header that lost its page number gets " / {page}" back; others unchanged.
    static PageConfiguration repairedConfiguration(const PageConfiguration& configuration);
    void removeObsoleteKey();

    // The setup a document without its own starts from: the earlier application-wide setup
    // (when it reads) or the defaults, without a generated submission header naming another title.
    static PageConfiguration startingConfiguration(const std::optional<PageConfiguration>& legacy,
                                                   const QString& documentTitle);

private:
    Settings& m_settings;
};

} // namespace mirefell
