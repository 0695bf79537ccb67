#pragma once

#include "theme/ThemeColor.h"

#include <QPlainTextEdit>
#include <QPointer>

#include <functional>

namespace mirefell {

// The message field of a chat surface, on a rounded plate of its own. Return asks to send;
// Shift-Return adds a line break at the end of the text wherever the caret is. By default the field handles every
// Return itself, so the editor never inserts a line break on its own; a surface that gives a
// send condition leaves a Return it cannot send to the editor. The field is as tall as its text
// within its minimum and maximum heights and scrolls beyond.
class AIChatInputField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit AIChatInputField(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void setSendCondition(std::function<bool()> canSend) { m_canSend = std::move(canSend); }
    // While a reply streams the field is disabled and the keys it had wait at `keysHolder`; they
    // come back to the field when the reply ends, unless the author has moved them meanwhile.
    void setStreaming(bool streaming, QWidget* keysHolder = nullptr);
    // The plate: `padding` around the text on every side, corners of `radius`.
    void setPlate(int padding, double radius);

signals:
    void submitRequested();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int textHeight() const;
    void updateScrollBar();

    std::function<bool()> m_canSend;
    bool m_streaming = false;
    bool m_refocus = false;
    QPointer<QWidget> m_focusWhileStreaming;
    int m_padding = 8;
    double m_radius = 16;
    ThemeColor m_background;
};

} // namespace mirefell
