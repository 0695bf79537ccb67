#pragma once

// A notice strip in the host's colours: an icon, a title and a message, and an action button
// when the host gives both a title and an action for it. One row, vertically centred, while it
// fits; in a narrow column the text wraps above the button, which moves under it at the leading
// edge, and the icon keeps to the top of the text.

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;

namespace mirefell {

class AICapsuleButton;
class SymbolView;

class AIReadinessBanner : public QWidget {
    Q_OBJECT
public:
    AIReadinessBanner(const QString& title, const QString& message, const QString& systemImage, QColor tintColor,
                      QColor backgroundColor, std::optional<QString> actionTitle, std::function<void()> action,
                      QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    // A capsule in the tint; none without both a title and an action.
    AICapsuleButton* actionButton() const { return m_action; }
    SymbolView* iconView() const { return m_icon; }
    // The stacked layout is in use (the button under the text).
    bool isStacked() const { return m_stacked; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void chooseLayout();

    QColor m_tint;
    QColor m_background;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    AICapsuleButton* m_action = nullptr;
    SymbolView* m_icon = nullptr;
    QBoxLayout* m_textRow = nullptr;
    QBoxLayout* m_outer = nullptr;
    bool m_stacked = false;
};

} // namespace mirefell
