#pragma once

// Small painted pieces that the chat surfaces share (the AI panel and the editor's assistant
// sheet): the round send / stop button, the suggestions box and its pills, the gradient capsule
// of "New Chat", the empty state's emblem and the notice rows under the message field.

#include "theme/ThemeColor.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QWidget>

namespace mirefell {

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

// The round button beside the message field: the gradient arrow while there is text, a grey
// one while there is none, the red stop square while a reply streams.
class AIChatSendButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    bool streaming = false;
    bool hasText = false;

protected:
    void paintEvent(QPaintEvent*) override;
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

} // namespace mirefell
