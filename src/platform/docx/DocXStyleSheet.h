#pragma once
// The styles of a DOCX package ("word/styles.xml") and the fonts of its theme
// ("word/theme/theme1.xml"), resolved the way Word and LibreOffice show them:
//
//   document defaults (w:docDefaults) < paragraph style and its w:basedOn chain
//                                     < character style (w:rStyle) and its chain < the run itself
//
// Within one chain the derived style wins. The toggle properties (bold, italic, strikethrough)
// do not override across the levels but flip: a paragraph style that is italic and a character
// style that is italic give upright text, as in Word. What a paragraph or a run says itself is
// absolute and is applied by the document parser on top of what this sheet resolves.
//
// A paragraph that names no style takes the default paragraph style (w:default="1", or the
// style with the id "Normal" when no style is marked). A style that is missing, of the wrong
// type, or part of a basedOn loop contributes only what lies before the loop; nothing fails.
// Every chain is resolved once, when the part is read (each style on top of its base's resolved
// chain), so a package of tens of thousands of chained styles costs time linear in its styles
// however many paragraphs name them.
// Only the complex-script variants of bold, italic and size (w:bCs, w:iCs, w:szCs) are left out
// of styles: they format right-to-left and Asian text, which the editors show with the Latin
// properties. A styles or theme part that is not well-formed XML, or declares entities, is read
// as absent: the text still imports, without the look.

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

class QXmlStreamAttributes;

namespace mirefell {

class DocXStyleSheet {
public:
    enum class Alignment { left, right, center, justified };

    // Run properties as one level states them; none is "not said here".
    struct RunProperties {
        std::optional<bool> bold;
        std::optional<bool> italic;
        std::optional<bool> strikethrough;
        std::optional<bool> underline;
        std::optional<double> fontSize;   // points
        std::optional<QString> fontName;
        // Set when the level names a colour; the colour itself is none for "auto".
        std::optional<std::optional<QColor>> textColor;
    };

    // Paragraph properties as one level states them, lengths in points.
    struct ParagraphProperties {
        std::optional<double> spacingBefore;
        std::optional<double> spacingAfter;
        std::optional<double> line;          // twentieths of a point, or 240ths of a line
        std::optional<QString> lineRule;     // lower-cased
        std::optional<double> indentLeft;
        std::optional<double> indentRight;
        std::optional<double> indentFirstLine;   // negative for a hanging indent
        std::optional<Alignment> alignment;
        std::optional<bool> keepWithNext;
        std::optional<bool> pageBreakBefore;
        std::optional<int> outlineLevel;     // 0 to 9 as written (9 is body text)
    };

    // Run properties with every toggle resolved to a value.
    struct ResolvedRun {
        bool bold = false;
        bool italic = false;
        bool strikethrough = false;
        bool underline = false;
        std::optional<double> fontSize;
        std::optional<QString> fontName;
        std::optional<QColor> textColor;
    };

    DocXStyleSheet() = default;
    // Either part may be empty.
    static DocXStyleSheet parse(const QByteArray& styles, const QByteArray& theme = {});

    // The paragraph style a paragraph without w:pStyle takes; empty when there is none.
    QString defaultParagraphStyle() const { return m_defaultParagraphStyle; }
    bool hasParagraphStyle(const QString& id) const;
    bool hasCharacterStyle(const QString& id) const;
    // The display name (w:name) of a style, empty when it has none or does not exist.
    QString styleName(const QString& id) const;

    // Document defaults and the paragraph style's chain.
    ParagraphProperties paragraphProperties(const QString& paragraphStyle) const;
    // Document defaults, the paragraph style's chain, then the character style's chain (either
    // id may be empty or unknown).
    ResolvedRun runProperties(const QString& paragraphStyle, const QString& characterStyle = {}) const;

    // The face a w:rFonts element names for Latin text: a theme font (w:asciiTheme, w:hAnsiTheme)
    // when the theme defines it, otherwise the first of w:ascii, w:hAnsi, w:cs and w:eastAsia.
    std::optional<QString> fontName(const QXmlStreamAttributes& attributes) const;
    // A theme font by its WordprocessingML name ("minorHAnsi", "majorAscii", ...).
    std::optional<QString> themeFont(QStringView name) const;

    // Reading one property element into a level's properties (shared by styles and defaults).
    void readRunProperty(QStringView name, const QXmlStreamAttributes& attributes, RunProperties& into) const;
    static void readParagraphProperty(QStringView name, const QXmlStreamAttributes& attributes,
                                      ParagraphProperties& into);

    // How many times one style's properties were merged into a chain since the sheet was read:
    // the work of resolving the chains, which grows with the styles alone.
    qint64 chainMerges() const { return m_chainMerges; }

private:
    enum class Kind { paragraph, character, other };
    struct Style {
        Kind kind = Kind::other;
        QString name;
        QString basedOn;
        ParagraphProperties paragraph;
        RunProperties run;
        // The style's own properties merged with its chain, derived first (resolveChains).
        ParagraphProperties chainedParagraph;
        RunProperties chainedRun;
        bool resolved = false;
        int pathIndex = -1;   // its place on the walk that is resolving it
    };

    ParagraphProperties chainParagraph(const QString& id) const;
    RunProperties chainRun(const QString& id, Kind kind) const;
    const Style* find(const QString& id, Kind kind) const;
    Style* findMutable(const QString& id, Kind kind);
    void resolveChains();

    QHash<QString, Style> m_styles;
    QString m_defaultParagraphStyle;
    ParagraphProperties m_defaultParagraph;
    RunProperties m_defaultRun;
    QString m_minorLatin;
    QString m_majorLatin;
    qint64 m_chainMerges = 0;
};

} // namespace mirefell
