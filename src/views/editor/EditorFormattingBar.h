#pragma once
// The formatting strip at the top of a document editor screen: bold, italic, underline, the
// "Paragraph", "Insert" and "Font Size" menus (folded into one "Format" menu when narrow) and
// the help button. It never edits text: every control posts a command addressed to the
// screen's editor scope id, so a press reaches only the editor of its own screen.

#include <QString>
#include <QWidget>

#include <optional>

class QToolButton;

namespace mirefell {

class CommandCenter;
enum class FrontBackMatterKind;

enum class FormattingAction {
    toggleBold, toggleItalic, applyUnderline, applyStrikethrough, applyHeading, applyBody,
    applyNoIndentParagraph, applyBlockQuote, applyPoetry, cleanImportedText, insertSceneBreak,
    insertPageBreak, alignLeft, alignCenter, alignRight, alignJustify, bulletList, numberedList,
    increaseIndent, decreaseIndent,
};

namespace FormattingActions {
QString toRaw(FormattingAction action);
std::optional<FormattingAction> fromRaw(const QString& raw);
// The command notification an action posts ("formatBold" for toggleBold).
QString notificationName(FormattingAction action);
} // namespace FormattingActions

// A small raised tool button with a symbol, its label as tooltip and accessible name.
QToolButton* editorIconButton(const QString& icon, const QString& label, QWidget* parent);

class EditorFormattingBar : public QWidget {
    Q_OBJECT
public:
    static inline const QString helpURL = QStringLiteral("https://mirefell.app/help");
    // Below this width the three menus fold into "Format".
    static constexpr int compactWidth = 520;

    explicit EditorFormattingBar(const QString& editorScopeID = QStringLiteral("main-document-editor"),
                                 QWidget* parent = nullptr, CommandCenter* commands = nullptr);

    const QString& editorScopeID() const { return m_scopeID; }
    void setEditorScopeID(const QString& scopeID) { m_scopeID = scopeID; }
    bool isCompact() const;
    // Inside a host's tool row the bar draws no strip of its own (no background, no divider,
    // no padding) and the host decides when the menus fold, from the room the whole row has.
    void setEmbedded(bool embedded);
    void setCompact(bool compact);
    // The bar's width with its three menus side by side, and folded into "Format".
    int preferredWidth(bool compact) const;

    void postFormattingAction(FormattingAction action);
    void postFrontBackMatter(FrontBackMatterKind kind);
    void postFontSize(double size);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* menuButton(const QString& title, const QString& icon, const QString& help, QMenu* menu);
    QMenu* paragraphMenu();
    QMenu* insertionMenu();
    QMenu* fontSizeMenu();

    QString m_scopeID;
    CommandCenter* m_commands;
    QToolButton* m_paragraph = nullptr;
    QToolButton* m_insert = nullptr;
    QToolButton* m_fontSize = nullptr;
    QToolButton* m_format = nullptr;
    QToolButton* m_help = nullptr;
    bool m_embedded = false;
    bool m_compact = false;
};

} // namespace mirefell
