#pragma once

// A compact message field with a round send/stop button. The text belongs to the caller (read
// through text(), changed by typing or setText()). Return sends when there is text and nothing
// streams; while a reply streams the button stops it. The bar never clears the text itself.

#include <QPlainTextEdit>
#include <QWidget>

#include <functional>

class QToolButton;

namespace mirefell {

class ImprovedAIInputField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ImprovedAIInputField(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void returnPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applySurface();
    bool m_applying = false;
};

class ImprovedAIInputBar : public QWidget {
    Q_OBJECT
public:
    ImprovedAIInputBar(const QString& text, bool isStreaming, std::function<void()> onSend, std::function<void()> onStop,
                       QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setStreaming(bool streaming);
    bool isStreaming() const { return m_streaming; }
    ImprovedAIInputField* field() const { return m_field; }
    QToolButton* sendButton() const { return m_button; }
    // The button's circle colour now (error, accent or tertiary text).
    QColor buttonColor() const;
    // Whether the button is fading to a new look now, and how long a fade takes (ms).
    bool isButtonChanging() const;
    int buttonChangeDuration() const;

signals:
    void textChanged(const QString& text);

private:
    void submit();
    void refreshButton();

    ImprovedAIInputField* m_field = nullptr;
    QToolButton* m_button = nullptr;
    bool m_streaming = false;
    std::function<void()> m_onSend;
    std::function<void()> m_onStop;
};

} // namespace mirefell
