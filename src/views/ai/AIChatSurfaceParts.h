#pragma once

// Small painted pieces that the chat surfaces share (the AI panel and the editor's assistant
// sheet): the round send / stop button, the suggestions box and its pills, the gradient capsule
// of "New Chat", the empty state's emblem and the notice rows under the message field.

#include "theme/ThemeColor.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWidget>

namespace mirefell {

// The round button beside the message field: the gradient arrow while there is text, a grey
// one while there is none, the red stop square while a reply streams.
// A change of look cross-fades over 0.2 s (at once under reduce motion).
class AIChatSendButton : public QToolButton {
public:
    explicit AIChatSendButton(QWidget* parent = nullptr);
    void setLook(bool streaming, bool hasText);
    bool streaming() const { return m_streaming; }
    bool hasText() const { return m_hasText; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void paintLook(QPainter& painter, bool streaming, bool hasText);

    bool m_streaming = false;
    bool m_hasText = false;
    bool m_fromStreaming = false;
    bool m_fromHasText = false;
    double m_blend = 1.0; // how far the look has come from the previous one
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

} // namespace mirefell
