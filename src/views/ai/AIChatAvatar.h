#pragma once

#include "theme/ThemeColor.h"

#include <QWidget>

namespace mirefell {

// A round avatar beside a chat bubble: the assistant's gradient circle with "sparkles" (full or
// faint), or the author's grey circle with "person.fill".
class AIChatAvatar : public QWidget {
    Q_OBJECT
public:
    enum class Kind { assistant, author };
    AIChatAvatar(Kind kind, int diameter, int symbolSize, QWidget* parent = nullptr);
    Kind kind() const { return m_kind; }
    // The assistant's circle at 20 % of its gradient, its symbol in the gradient's first colour.
    void setFaint(bool faint);
    bool isFaint() const { return m_faint; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    int m_symbolSize;
    bool m_faint = false;
};

} // namespace mirefell
