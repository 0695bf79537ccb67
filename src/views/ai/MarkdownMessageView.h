#pragma once

// One chat message shown as formatted blocks (headings, paragraphs, bullet and numbered items,
// quotes, tables as cards, fenced code, rules) with bold, italic, bold-italic and code spans.
// It reads a small line-based Markdown dialect of its own: list items are never nested, tables
// become one card per row, and unbalanced markup is shown as typed. plainText() turns the same
// text into the plain text that Copy, Insert and Replace hand on.
//
// The parsing functions are pure; the widget re-parses on every setContent() and keeps each
// block widget whose block did not change, so a streamed reply only rebuilds its tail.

#include "theme/AIChatTextSize.h"
#include "theme/ThemeColor.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QVBoxLayout;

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

    const QString& content() const { return m_content; }
    void setContent(const QString& content);
    bool isUserMessage() const { return m_isUserMessage; }

    // The host's font (paragraphs, list items, quotes) and foreground colour (paragraphs,
    // headings, list items, table values, code).
    void setHostStyle(const QFont& font, ThemeColor foreground);
    void setChatTextSize(AIChatTextSize size);
    AIChatTextSize chatTextSize() const { return m_textSize; }
    // Whether the author can select the text with the mouse (default true).
    void setTextSelectable(bool selectable);

    int blockCount() const { return int(m_blocks.size()); }
    const std::vector<MarkdownBlock>& blocks() const { return m_blocks; }
    // The block widgets in order (tests).
    QWidget* blockWidget(int index) const;

    static std::vector<MarkdownBlock> parse(const QString& text);
    static QStringList parseTableRow(const QString& line);
    static std::vector<MarkdownInlineRun> parseInlineMarkdown(const QString& text);
    static QString stripInlineMarkdown(const QString& text);
    static QString plainText(const QString& text);
    // The rich text a block's runs are shown as (escaped, line breaks kept).
    static QString styledHtml(const std::vector<MarkdownInlineRun>& runs, const QFont& codeFont,
                              const QColor& codeColor);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeBlockWidget(const MarkdownBlock& block);
    QWidget* makeTextLabel(const QString& text, const QFont& font, ThemeColor color);
    QWidget* makeTableCard(const MarkdownBlock& block);
    void rebuildAll();
    ThemeColor secondaryColor() const;

    QString m_content;
    bool m_isUserMessage = false;
    bool m_selectable = true;
    bool m_hasHostFont = false;
    QFont m_hostFont;
    ThemeColor m_foreground;
    AIChatTextSize m_textSize = AIChatTextSize::standard;
    std::vector<MarkdownBlock> m_blocks;
    std::vector<QWidget*> m_blockWidgets;
    QVBoxLayout* m_layout = nullptr;
};

} // namespace mirefell
