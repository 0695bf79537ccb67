#pragma once

#include <QWidget>

#include <functional>

namespace mirefell {

class PlainTextButton;
class SymbolView;
class ThemeLabel;

// A section title row: an optional symbol, the title in the headline font, and — only when both
// an action and its label are given — a small accent-coloured text button at the trailing end.
// No padding or background: the screen places it.
class StyledSectionHeader : public QWidget {
    Q_OBJECT
public:
    explicit StyledSectionHeader(const QString& title, const QString& icon = QString(),
                                 std::function<void()> action = {}, const QString& actionLabel = QString(),
                                 QWidget* parent = nullptr);

    ThemeLabel* titleLabel() const { return m_title; }
    SymbolView* iconView() const { return m_icon; }
    PlainTextButton* actionButton() const { return m_action; }

private:
    ThemeLabel* m_title = nullptr;
    SymbolView* m_icon = nullptr;
    PlainTextButton* m_action = nullptr;
};

} // namespace mirefell
