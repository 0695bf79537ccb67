#pragma once
// Reads the main document part of a DOCX package ("word/document.xml") as a stream of XML
// events, collects paragraphs with their runs, links and inline pictures, and builds the
// attributed text the editors show.
//
// Names are compared as written (no namespace processing): the conventional prefixes w:, wp:,
// a: and r: are understood. Each element the parser honours has one handler in a table keyed by
// its qualified name; every other element is ignored, but the paragraphs and runs inside it are
// still read (tables come out as their cell paragraphs). Pictures are accepted only as inline
// pictures embedded in the package; any other drawing fails the whole read.
//
// What the styles part says (DocXStyleSheet) comes first: a paragraph starts from its
// paragraph style (or the default one), a run from the paragraph style and its character style
// (w:rStyle); the paragraph's and the run's own properties then set absolute values on top.
//
// The run properties of a paragraph mark (w:pPr/w:rPr) format the mark only: its list marker
// and line end, never the runs of the paragraph. Hyperlinks keep only http, https and mailto
// targets and in-document anchors; any other target imports as plain text.

#include "platform/Expected.h"
#include "platform/docx/DocXError.h"
#include "platform/docx/DocXStyleSheet.h"
#include "platform/text/AttributedString.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QSizeF>

#include <map>
#include <optional>
#include <vector>

class QXmlStreamAttributes;

namespace mirefell {

class DocXMLParser {
public:
    using Alignment = DocXStyleSheet::Alignment;

    struct TextRun {
        std::vector<std::pair<int, TextAttachment>> attachments;
        QString text;
        bool isBold = false;
        bool isItalic = false;
        bool isUnderline = false;
        bool isStrikethrough = false;
        bool isSuperscript = false;
        bool isSubscript = false;
        double fontSize = 12;
        std::optional<QString> fontName;
        std::optional<QColor> textColor;
        std::optional<QColor> highlightColor;
        std::optional<QString> linkURL;
    };

    struct Paragraph {
        std::vector<TextRun> runs;
        bool isHeading = false;
        int headingLevel = 0;
        double indentLeft = 0;
        double indentFirstLine = 0;
        double indentRight = 0;
        Alignment alignment = Alignment::left;
        double paragraphSpacingBefore = 0;
        double paragraphSpacingAfter = 0;
        double lineHeightMultiple = 0;
        double minimumLineHeight = 0;
        double maximumLineHeight = 0;
        bool hasPageBreakBefore = false;
        bool keepWithNext = false;
        // The paragraph's own tab stops (its w:tabs), in points.
        std::vector<TextTabStop> tabStops;
        bool isListItem = false;
        int listLevel = 0;
        bool isOrderedList = false;
        int numId = 0;
        bool defaultBold = false;
        bool defaultItalic = false;
        double defaultFontSize = 12;
        std::optional<QString> defaultFontName;
        // A horizontal rule stood in the paragraph (a VML rule; its place holds "***").
        bool hasRule = false;
    };

    using NumberingFormats = std::map<int, std::map<int, QString>>;

    DocXMLParser(QByteArray data, QHash<QString, QString> relationships, NumberingFormats numberingFormats,
                 std::map<QString, DocXEmbeddedImage> images, DocXStyleSheet styles = {});

    // The attributed text, or unsupportedImage / parsingFailed.
    Expected<AttributedString, FormatError> parse();

    // Paragraphs as collected (after parse()).
    const std::vector<Paragraph>& paragraphs() const { return m_paragraphs; }

    static std::optional<QColor> highlightColor(const QString& name);
    static std::optional<QColor> color(QStringView hex);
    // True for a picture name that may stand as a file name (1 to 255 UTF-8 bytes, not "." or
    // "..", no "/", "\" or ":", no control or format character).
    static bool isAcceptableFileName(const QString& name);

    // True for a link target a hyperlink may keep: http, https and mailto URLs and anchors
    // inside the document ("#name").
    static bool isAllowedLinkTarget(QStringView target);

    static constexpr int maximumDrawings = 127;

private:
    // The meaning of each element, one handler per name (DocXMLParser.cpp).
    struct Handlers;
    friend struct Handlers;

    void startElement(QStringView name, const QXmlStreamAttributes& attributes);
    void endElement(QStringView name);
    bool refusePicture();
    // Starts the current paragraph's properties, and the run properties of its mark, afresh
    // from a paragraph style.
    void applyParagraphStyle(const QString& styleId);
    // Starts the current run's properties afresh from the paragraph's style and a character style.
    void applyRunStyle(const QString& characterStyleId);
    void buildAttributedString();

    QByteArray m_data;
    QHash<QString, QString> m_relationships;
    NumberingFormats m_numberingFormats;
    std::map<QString, DocXEmbeddedImage> m_images;
    DocXStyleSheet m_styles;
    QString m_paragraphStyleId;
    // The sizes the run and the paragraph mark took from the styles: a complex-script size
    // (w:szCs) stands in only while no w:sz has changed them.
    double m_runStyleSize = 12;
    double m_markStyleSize = 12;
    // Resolved run properties by paragraph and character style: a book has many runs and few styles.
    QHash<QString, DocXStyleSheet::ResolvedRun> m_resolvedRuns;

    std::optional<QString> m_drawingID;
    std::optional<QSizeF> m_drawingSize;
    std::optional<QString> m_drawingName;
    bool m_inDrawing = false;
    // The drawing shows a linked picture (a file or an address outside the package): it is left
    // out, never fetched.
    // Inside a legacy VML picture (w:pict): only a horizontal rule is taken, as a scene break.
    bool m_imageFailure = false;
    int m_imageCount = 0;

    AttributedString m_result;
    std::vector<Paragraph> m_paragraphs;
    Paragraph m_currentParagraph;
    TextRun m_currentRun;
    QString m_currentText;

    bool m_inRun = false;
    bool m_inText = false;
    bool m_inParagraphProperties = false;
    bool m_inRunProperties = false;
    bool m_inNumberingProperties = false;
    bool m_inHyperlink = false;
    std::optional<QString> m_currentHyperlinkURL;
    bool m_abort = false;
};

} // namespace mirefell
