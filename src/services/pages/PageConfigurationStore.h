#pragma once
// The page setup of the paginated editor: page size, orientation, margins, page numbers and the
// texts of the running header and footer. It is one setting for the whole application,
// "pageConfigurationData" (the setup as JSON): every document and every window lays out on the
// same pages. The page editor reads it when it appears and writes it whenever its setup changes.
//
// What earlier versions stored is kept:
// - a setup per document under "documentPageConfigurationData" (by document id): while the
//   shared setting is absent, the entry of the document being opened is where its pages start.
//   The entries are only read.
// - the oldest "pageConfiguration", read by nobody, is removed whenever pages are set up.
// - page numbers once sat in the header: once per installation
//   ("pageNumberFooterMigration20260504") the restored setup moves them to the footer; afterwards
//   a submission header that lost its page number gets " / {page}" back.
//
// The submission layout's running header names its book ("Surname / Title / {page}"). Restored
// for a document of another title, the header names that document instead, the surname kept: one
// book's title never runs over another book's pages, PDF or DOCX.

#include "models/writing/PageConfiguration.h"

#include <QString>

#include <optional>

namespace mirefell {

class Settings;

class PageConfigurationStore {
public:
    explicit PageConfigurationStore(Settings& settings) : m_settings(settings) {}

    // The stored setup; none when it is absent or does not read.
    std::optional<PageConfiguration> stored() const;
    // The pages a document would be laid out on now (for exports), storing nothing.
    PageConfiguration configuration(const QString& documentID, const QString& documentTitle) const;
    // The page editor appears: the stored setup (or, absent, this document's entry of an earlier
    // version; else, or when the stored one does not read, `current`), migrated, named for this
    // document and stored again. The oldest key goes.
    PageConfiguration restore(const QString& documentID, const QString& documentTitle, const PageConfiguration& current);
    // Stores the setup; one that does not encode stores nothing.
    void store(const PageConfiguration& configuration);

    // The one-time move of page numbers to the footer (the flag is set first, so it runs once);
    // afterwards the repair of a submission header that lost its page number.
    PageConfiguration migrated(const PageConfiguration& configuration);
    // A generated submission header naming another title names `documentTitle`; any other
    // setup is returned as it is.
    static PageConfiguration retitled(const PageConfiguration& configuration, const QString& documentTitle);

private:
    std::optional<PageConfiguration> earlierDocumentConfiguration(const QString& documentID) const;

    Settings& m_settings;
};

} // namespace mirefell
