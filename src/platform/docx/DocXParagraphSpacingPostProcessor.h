#pragma once
// Finishes a package the DOCX writer made: every paragraph of "word/document.xml" takes the
// space before and after, the line height and the page-break-before flag of the matching source
// paragraph (by position). What the writer wrote for these is removed first, so the result
// depends on the source alone. WordprocessingML is edited as text.

#include "platform/Expected.h"
#include "platform/text/AttributedString.h"
#include "platform/text/FormatError.h"

#include <QByteArray>

#include <map>
#include <optional>
#include <vector>

namespace mirefell {

class DocXParagraphSpacingPostProcessor {
public:
    struct Spacing {
        std::optional<qint64> beforeTwips;
        std::optional<qint64> afterTwips;
        std::optional<qint64> lineTwips;
        std::optional<QString> lineRule;
        bool pageBreakBefore = false;

        // The paragraph-property elements that say this; none when it says nothing.
        std::optional<QString> elementXML() const;
        // Only the spacing element's attributes (empty when there are none).
        QString spacingAttributes() const;
    };

    enum class PostProcessError { paragraphCountMismatch, invalidArchive, missingDocumentXML, writeFailed };
    static inline const QString errorDomain = QStringLiteral("DocXParagraphSpacingPostProcessor.PostProcessError");
    static FormatError error(PostProcessError error);
    // The details of paragraphCountMismatch: source paragraphs against paragraph elements.
    struct ParagraphCountMismatch {
        int expected = 0;
        int actual = 0;
    };

    static Expected<QByteArray, FormatError> apply(const QByteArray& package, const AttributedString& source);
    // The same on the parts of a package before it is zipped (by path, as DocXWriter::parts).
    static std::optional<FormatError> applyToParts(std::map<QString, QByteArray>& parts, const AttributedString& source);
    static std::vector<Spacing> paragraphSpacings(const AttributedString& text);
    static Spacing spacing(const ParagraphStyle& style, double fontPointSize);
    static QString apply(const Spacing& spacing, const QString& paragraphXML);
    static Expected<QString, ParagraphCountMismatch> applying(const std::vector<Spacing>& spacings, const QString& documentXML,
                                                   bool appendFinalParagraph);
};

} // namespace mirefell
