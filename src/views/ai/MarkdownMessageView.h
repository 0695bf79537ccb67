#pragma once

// One chat message shown as formatted blocks (headings, paragraphs, bullet and numbered items,
// quotes, tables as cards, fenced code, rules) with bold, italic, bold-italic and code spans.
// It reads a small line-based Markdown dialect of its own: list items are never nested, tables
// become one card per row, and unbalanced markup is shown as typed. plainText() turns the same
// text into the plain text that Copy, Insert and Replace hand on.
//
// The whole message is one widget laying out all its blocks in one QTextDocument: the text of
// every block is a run of text blocks with margins, and the shapes around them (card fills,
// quote bars, list markers, rules) are painted from the laid-out lines. A long reply is laid
// out once per width and painted only where it is in view; a paint lays it out no further
// than that (its height, when asked, needs all of it). The parsing functions are pure;
// setContent() re-parses and keeps the laid-out text of every leading block that did not
// change, so a streamed reply only lays out its tail.

#include "theme/AIChatTextSize.h"
#include "theme/ThemeColor.h"

#include <QFont>
#include <QStringList>
#include <QTextCursor>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QTextBlock;
class QTextDocument;

namespace mirefell {

struct MarkdownInlineRun {
    enum class Kind { plain, bold, italic, boldItalic, code };
    Kind kind = Kind::plain;
    QString text;
    friend bool operator==(const MarkdownInlineRun&, const MarkdownInlineRun&) = default;
};

struct MarkdownBlock {
    enum class Kind { heading, paragraph, bulletItem, numberedItem, blockquote, table, codeBlock, horizontalRule };
    Kind kind = Kind::paragraph;
    int level = 0;        // heading
    qint64 number = 0;    // numberedItem
    QString text;         // heading, paragraph, items, quote; the code of a code block
    std::optional<QString> language; // codeBlock
    QStringList headers;             // table
    std::vector<QStringList> rows;   // table

    // "h2-Plot", "p-…", "ul-…", "ol3-…", "bq-…", "tbl-…", "code-…", "hr-<random>" (at most 30
    // characters of the text).
    QString identity() const;
    friend bool operator==(const MarkdownBlock&, const MarkdownBlock&) = default;
};

class MarkdownMessageView : public QWidget {
    Q_OBJECT
public:
    explicit MarkdownMessageView(const QString& content = QString(), bool isUserMessage = false,
                                 QWidget* parent = nullptr);
    ~MarkdownMessageView() override;

    const QString& content() const { return m_content; }
    void setContent(const QString& content);
    bool isUserMessage() const { return m_isUserMessage; }

    // The host's font (paragraphs, list items, quotes) and foreground colour (paragraphs,
    // headings, list items, table values, code).
    void setHostStyle(const QFont& font, ThemeColor foreground);
    void setChatTextSize(AIChatTextSize size);
    // A new chat text size together with the host's font at that size, laid out once.
    void setChatTextSize(AIChatTextSize size, const QFont& hostFont);
    // Whether the author can select the text with the mouse (default true).
    void setTextSelectable(bool selectable);

    int blockCount() const { return int(m_blocks.size()); }
    const std::vector<MarkdownBlock>& blocks() const { return m_blocks; }
    // The laid-out text (tests and benchmarks).
    const QTextDocument* document() const { return m_document.get(); }
    // The text blocks a Markdown block was laid out as (first and last number; -1 for none).
    std::pair<int, int> textBlocksOf(int index) const;

    // The selection, as plain text with line breaks; Ctrl+C and the context menu copy it.
    QString selectedText() const;
    bool hasSelectedText() const { return m_selection.hasSelection(); }
    void selectAll();
    void copySelection() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static std::vector<MarkdownBlock> parse(const QString& text);
    static QStringList parseTableRow(const QString& line);
    static std::vector<MarkdownInlineRun> parseInlineMarkdown(const QString& text);
    static QString stripInlineMarkdown(const QString& text);
    static QString plainText(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // A shape painted from the laid-out lines of one or more text blocks.
    struct Decoration {
        enum class Kind { card, bar, rule, marker };
        Kind kind = Kind::card;
        int firstBlock = 0;
        int lastBlock = 0;
        double above = 0;         // card: reaches this far above the first line; rule: offset
        double below = 0;         // card: reaches this far below the last line
        bool fromBottom = false;  // rule: measured from the last line's bottom, else the first's top
        double left = 0;          // from the leading edge
        double inset = 0;         // from the trailing edge (rules and cards); marker: its width
        ThemeColor color;
        double radius = 0;
        QString text;             // marker
        QFont font;               // marker
        bool alignTrailing = false; // marker
    };
    struct RenderedBlock {
        int startPosition = 0; // where its text begins (the end of what came before)
        int firstBlock = -1;
        int lastBlock = -1;
        int trailing = 0;      // space that belongs to it below its last line
        std::vector<Decoration> decorations;
    };
    struct Styles;
    // Where parsing may start again: the start of a line after a complete blank line outside
    // code, and how many blocks come before it (offset 0: none known).
    struct ParseRestart {
        qsizetype offset = 0;
        size_t blocks = 0;
    };
    static std::vector<MarkdownBlock> parseFrom(const QString& text, qsizetype from, ParseRestart* restart);

    void appendBlock(const MarkdownBlock& block, const Styles& styles, QTextCursor& cursor);
    void truncateTo(size_t count);
    void rebuildAll();
    bool hasText() const;
    void layoutAt(double width) const;
    int measureNaturalWidth() const;
    void settleNaturalWidth() const;
    int guessedHeight() const;
    double contentHeight() const;
    QRectF decorationRect(const Decoration& decoration, const QTextBlock& first, const QTextBlock& last) const;
    int positionAt(const QPointF& point) const;
    void setSelectionEnd(int position, bool keepAnchor);
    ThemeColor secondaryColor() const;

    QString m_content;
    bool m_isUserMessage = false;
    bool m_selectable = true;
    bool m_hasHostFont = false;
    QFont m_hostFont;
    ThemeColor m_foreground;
    AIChatTextSize m_textSize = AIChatTextSize::standard;
    std::vector<MarkdownBlock> m_blocks;
    ParseRestart m_restart; // of m_content
    std::vector<RenderedBlock> m_rendered;
    std::unique_ptr<QTextDocument> m_document;
    QTextCursor m_selection;
    bool m_selecting = false;
    mutable int m_naturalWidth = -1; // -1: not measured since the last change; -2: guessed to fill its row
    mutable bool m_laidOutForHost = false; // laid out at a width its host gave
    mutable double m_wrappedBelowFirst = 0; // the width it wrapped at, when below the first width
    mutable std::vector<std::pair<int, int>> m_heights; // (width, height) asked since the last change
};

} // namespace mirefell
