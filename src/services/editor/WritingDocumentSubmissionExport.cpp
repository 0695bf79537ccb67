// The submission DOCX export of WritingDocument. It lives here, beside the submission formatter
// it needs, because the document value (models) may not reach up into the services.

#include "models/writing/WritingDocument.h"
#include "platform/docx/DocXSubmissionPostProcessor.h"
#include "services/editor/ManuscriptSubmissionFormatter.h"

namespace mirefell {

// Formats the text, turns it into DOCX bytes and then adds the header to those bytes. The title is
// settled first because both the formatter and the header step use it.
Expected<QByteArray, FormatError> WritingDocument::exportAsSubmissionDocX(const std::optional<AttributedString>& given,
                                                                         const ManuscriptSubmissionOptions& given_options) const
{
    // A given text wins even when it is empty; the document's content serves just when none is
    // given.
    const AttributedString& source = given ? *given : content;
    ManuscriptSubmissionOptions options = given_options;
    const QString placeholder = QStringLiteral("[Manuscript Title]");
    // A blank title and the untouched placeholder both count as no title and give way to the
    // document's own. If that is empty as well, the placeholder is printed.
    if (options.manuscriptTitle.trimmed().isEmpty() || options.manuscriptTitle == placeholder)
        options.manuscriptTitle = title.isEmpty() ? placeholder : title;

    const AttributedString formatted = ManuscriptSubmissionFormatter::makeSubmissionAttributedString(source, options);
    auto bytes = exportAsDocX(formatted);
    if (!bytes)
        return bytes;
    return DocXSubmissionPostProcessor::applySubmissionHeader(*bytes, options.authorLastName, options.manuscriptTitle,
                                                             options.includeTitlePage);
}

Expected<QByteArray, FormatError> WritingDocument::exportAsSubmissionDocX(const std::optional<AttributedString>& text,
                                                                         const QString& authorLastName,
                                                                         bool includeTitlePage, bool appendTheEnd) const
{
    ManuscriptSubmissionOptions options;
    options.authorLastName = authorLastName;
    // May be empty: the overload called below then fills in the placeholder.
    options.manuscriptTitle = title;
    options.includeTitlePage = includeTitlePage;
    options.appendTheEnd = appendTheEnd;
    return exportAsSubmissionDocX(text, options);
}

} // namespace mirefell
