#pragma once

// Small painted pieces that the chat surfaces share (the AI panel and the editor's assistant
// sheet): the round send / stop button, the suggestions box and its pills, the gradient capsule
// of "New Chat", the empty state's emblem and the notice rows under the message field.

#include "services/ai/chat/ChatExportService.h"
#include "theme/AppTheme.h"
#include "theme/ThemeColor.h"

#include <functional>
#include <optional>
#include <vector>

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVariantAnimation>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QMessageBox;
class QVBoxLayout;

namespace mirefell {

struct AIProposal;
class AIChatAvatar;
class AIProposalCardView;
class ChatMessage;
class DataExportShareSheet;
class MarkdownMessageView;
class RoundedCornerFrame;
struct RectCorner;
enum class AIChatTextSize;

// Suggestions and the notices about them settle with a slight, quick swing.
inline constexpr AnimationCurve aiProposalSpring = AnimationCurve::spring(0.3, 0.825);

// Sets the text colours of `widget`'s palette to `color`, resolved against `reference` (or the
// widget itself): when the appearance changes the surface hears of it before its children, whose
// own palettes would still read as the old appearance.
void setAIChatTextColor(QWidget* widget, ThemeColor color, const QWidget* reference = nullptr);

// A widget that joins a chat surface (a notice, a new suggestion) fades in with the spring; with
// reduce motion it is simply there. (Capping its height instead would squeeze its contents.)
void aiSpringIn(QWidget* widget);

// Shows or hides `widget` with a fade over `curve`: shown, it is in the layout at once and fades
// in; hidden, it fades out and then leaves the layout. Off screen or with reduce motion it simply
// shows or hides.
void aiFadeVisible(QWidget* widget, bool shown, AnimationCurve curve);

// Whether a motion-aware animation of `property` on `target` is running: a part that slides
// into place is left where its animation puts it.
bool aiChatIsAnimating(QObject* target, const char* property);

// Keeps the keyboard focus in a chat card while its buttons are replaced. Deleting or hiding the
// focused button would hand the focus down the window's tab chain (to the sidebar, say), so a
// card that rebuilds under the focus first parks it on `area` itself; afterwards settle() gives it
// to the first of the candidates that can take it, else to the chat's message field.
class ChatFocusKeeper {
public:
    explicit ChatFocusKeeper(QWidget* area);
    // Whether the focus was in the area (on it or on a child) when the keeper was made.
    bool held() const { return m_held; }
    QWidget* previous() const { return m_previous; }
    void settle(const std::vector<QWidget*>& candidates) const;

private:
    QPointer<QWidget> m_area;
    QPointer<QWidget> m_previous;
    bool m_held = false;
};

// The suggestion cards in `cards`, rebuilt when the pending list differs from `shownIDs` (which it
// then updates): `makeCard` makes each card, and with `fadeNew` the cards that were not shown
// before fade in. Returns whether it rebuilt.
bool rebuildProposalCards(QVBoxLayout* cards, QStringList& shownIDs, const std::vector<AIProposal>& pending,
                          bool fadeNew, const std::function<AIProposalCardView*(const AIProposal&)>& makeCard);
std::vector<AIProposalCardView*> proposalCardsIn(QVBoxLayout* cards);

// The suggestions section's line for blocks of the latest reply that could not be read, such as
// "2 suggestions could not be read."; empty for none.
QString unreadableProposalsText(qint64 count);
// That line, in the section's secondary caption style, hidden until it has something to say.
QLabel* makeUnreadableProposalsLine(const QString& objectName);
void showUnreadableProposals(QLabel* line, qint64 count);

// After a rebuild: a section that has just appeared fades in; one that lost cards closes up from
// `heightBefore` with the spring rather than jumping.
void settleProposalSection(QWidget* section, bool shownBefore, int heightBefore);

// The "AI Assistant" title of the AI column and the chat window: one line in the semibold
// headline font, its letters filled with the AI gradient from the leading to the trailing edge.
// With a symbol, the symbol leads the text and the one gradient runs across both.
class AIGradientTitle : public QLabel {
    Q_OBJECT
public:
    explicit AIGradientTitle(const QString& text, QWidget* parent = nullptr);
    // The two ends of the fill, in the appearance in force.
    QColor startColor() const;
    QColor endColor() const;
    // A symbol `size` wide before the text, `gap` from it; an empty name shows none.
    void setSymbol(const QString& symbol, double size, int gap);
    QString symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    double m_symbolSize = 0;
};

// The session header's title: the session's title, then a chevron, hugging the leading edge.
// A title longer than the room it is given ends in an ellipsis; the whole title stays the
// button's text (its accessible name) and its tooltip.
class SessionTitleButton : public QPushButton {
    Q_OBJECT
public:
    explicit SessionTitleButton(QWidget* parent = nullptr);
    // The title as drawn at the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int chevronSide = 10;
    static constexpr int chevronGap = 6;
    static constexpr int inset = 4;
};

// The scroll area of a chat's messages. Its vertical bar shows when the messages are taller
// than the view, as Qt::ScrollBarAsNeeded does, but the need is settled before the messages are
// laid out, from the newest message up, stopping as soon as they fill the view. The messages
// are then laid out once, at the width they are shown at, instead of first at the full width
// and again at the width the bar leaves.
class AIChatScrollArea : public QScrollArea {
public:
    explicit AIChatScrollArea(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void settleScrollBar();
    bool m_settling = false;
};

// Gives a message row about to join a shown message list the width the list will give it. A
// widget added to a shown layout shows itself later and first lays itself out at the size it
// has; for a new message bubble that is a few pixels wide, and its text would be laid out
// there before it is laid out at its real width.
void aiChatSizeNewRow(QWidget* row, const QLayout* list);

// The two stored-message bubbles (the sheet's and the panel's) are put together alike:
// `column` joins `row` with the message's avatar on its sender's side, a reply's leading and
// the author's trailing (a message of neither has none, which is returned as null),
AIChatAvatar* placeChatMessageAvatar(QHBoxLayout* row, QVBoxLayout* column, const ChatMessage& message, int diameter,
                                     int symbolSize);
// and the text is Markdown on a rounded fill: the author's on the primary action colour fading
// slightly toward the trailing corner, a reply's on the secondary background.
RoundedCornerFrame* makeChatMessageTextBubble(const ChatMessage& message, double radius, RectCorner corners,
                                              const QMargins& margins, const QFont& body, AIChatTextSize size,
                                              MarkdownMessageView*& markdown);

// The round button beside the message field: the gradient arrow while there is text, a grey
// one while there is none, the red stop square while a reply streams.
// A change of look cross-fades over 0.2 s (at once under reduce motion).
class AIChatSendButton : public QToolButton {
public:
    explicit AIChatSendButton(QWidget* parent = nullptr);
    void setLook(bool streaming, bool hasText);
    bool streaming() const { return m_streaming; }
    bool hasText() const { return m_hasText; }
    // The point sizes of the stop symbol and of the send arrow (12 and 14 unless set).
    void setSymbolSizes(double stop, double send);
    double stopSymbolSize() const { return m_stopSymbolSize; }
    double sendSymbolSize() const { return m_sendSymbolSize; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void paintLook(QPainter& painter, bool streaming, bool hasText);

    bool m_streaming = false;
    bool m_hasText = false;
    bool m_fromStreaming = false;
    bool m_fromHasText = false;
    double m_blend = 1.0; // how far the look has come from the previous one
    double m_stopSymbolSize = 12;
    double m_sendSymbolSize = 14;
    QVariantAnimation* m_fade = nullptr;
};

// The suggestions box: a warm tint with a thin outline.
class AISuggestionsBox : public QWidget {
public:
    explicit AISuggestionsBox(double cornerRadius = 12, QWidget* parent = nullptr)
        : QWidget(parent), m_cornerRadius(cornerRadius)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_cornerRadius;
};

// A count or summary on a capsule.
class AISuggestionsPill : public QLabel {
public:
    AISuggestionsPill(ThemeColor foreground, ThemeColor background, int horizontal, int vertical);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ThemeColor m_foreground;
    ThemeColor m_background;
};

// A white label and symbol on a capsule filled with the assistant's gradient.
class AIGradientCapsuleButton : public QPushButton {
public:
    AIGradientCapsuleButton(const QString& symbol, const QString& text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_symbol;
};

// The empty state's emblem: a softly tinted circle with the assistant's sparkles.
class AIEmptyStateEmblem : public QWidget {
public:
    AIEmptyStateEmblem(int diameter, int symbolSize);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_symbolSize;
};

// A notice under the message field: a symbol and up to three lines of text (`label` is set to
// the text label).
QWidget* aiChatNoticeRow(const QString& symbol, ThemeColor color, QLabel*& label);

// "Export Chat": Markdown, JSON or Cancel, window-modal over `parent`. `finished` runs once when
// it closes, with the format chosen (none for Cancel); the box deletes itself afterwards.
QMessageBox* openChatExportOptions(QWidget* parent, const QString& objectName,
                                   std::function<void(std::optional<ai::ChatExportService::ExportFormat>)> finished);

// Shows the exported chat file in a share sheet, replacing the one in `sheet`: the assistant
// sheet's "Share" sheet (AIShareSheet) or the library's "Export Ready" sheet.
void showExportedChat(QWidget* parent, const QString& path, bool assistantShareSheet, QPointer<QDialog>& sheet);

// The note at the head of a freshly compacted chat: "Chat compressed" and what it means, on the
// accent's background with a faint accent outline.
class AIChatCompactionCard : public QWidget {
    Q_OBJECT
public:
    explicit AIChatCompactionCard(QWidget* parent = nullptr);
    // Shown while a compacted chat is young: its summary is kept, no older messages are hidden
    // and the window holds at most four messages.
    static bool applies(const std::optional<QString>& carryForwardSummary, bool hasOlderMessages, std::size_t shown);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace mirefell
