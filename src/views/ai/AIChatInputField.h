#pragma once

#include <QPlainTextEdit>

namespace mirefell {

// The message field of a chat surface: Return sends, Shift-Return puts a line break at the caret
// (replacing a selection); the editor never inserts a line break on its own.
class AIChatInputField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit AIChatInputField(QWidget* parent = nullptr);
    QSize sizeHint() const override;

signals:
    void submitRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace mirefell
