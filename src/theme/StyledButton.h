#pragma once

#include "theme/AppTheme.h"
#include "theme/ControlStyle.h"

#include <QPushButton>

#include <optional>
#include <variant>

class QVariantAnimation;

namespace mirefell {

// The prominent button: filled with the accent colour, or with the error colour when
// destructive.
struct PrimaryButtonStyle {
    bool isDestructive = false;
    // A tint of its own instead of the accent (a screen's "tinted" prominent button).
    std::optional<ThemeColor> tint = std::nullopt;
    static const PrimaryButtonStyle destructive;
    friend constexpr bool operator==(const PrimaryButtonStyle&, const PrimaryButtonStyle&) = default;
};
inline constexpr PrimaryButtonStyle PrimaryButtonStyle::destructive{true};

// The ordinary bordered button: the shared control bezel.
struct SecondaryButtonStyle {
    friend constexpr bool operator==(const SecondaryButtonStyle&, const SecondaryButtonStyle&) = default;
};

// A borderless button: a bezel shows only under the pointer.
struct GhostButtonStyle {
    friend constexpr bool operator==(const GhostButtonStyle&, const GhostButtonStyle&) = default;
};

// A selectable capsule: the primary-action pair when selected, otherwise `color` text on the
// control background. Drawn at 80 % opacity while pressed (animated unless reduce motion).
struct ChipButtonStyle {
    bool isSelected = false;
    ThemeColor color = AppTheme::Colors::accent;
    friend constexpr bool operator==(const ChipButtonStyle&, const ChipButtonStyle&) = default;
};

using ButtonStyle = std::variant<PrimaryButtonStyle, SecondaryButtonStyle, GhostButtonStyle, ChipButtonStyle>;

// A push button drawn in one of the shared button styles. Every style but the chip is the shared
// control height and radius; every style draws its symbol before the text, in the text colour,
// and elides the text when the button is narrower than it.
class StyledButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(double pressOpacity READ pressOpacity WRITE setPressOpacity)
public:
    explicit StyledButton(const QString& text, ButtonStyle style = SecondaryButtonStyle{}, QWidget* parent = nullptr);

    ButtonStyle buttonStyle() const { return m_style; }
    // A symbol drawn before the text, in the text colour.
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    // The symbol after the text instead of before it ("Next →").
    void setSymbolTrailing(bool trailing);
    bool isSymbolTrailing() const { return m_symbolTrailing; }
    void setButtonStyle(ButtonStyle style);

    // The tint of a primary button (accent, or error when destructive), or the fill of a chip.
    ThemeColor fillColor() const;
    // The text colour of a primary button or chip.
    ThemeColor textColor() const;

    double pressOpacity() const { return m_pressOpacity; }
    void setPressOpacity(double opacity);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyStyle();
    double symbolSide() const;
    ControlStyle::State controlState() const;
    void animatePress(bool pressed);

    ButtonStyle m_style;
    QString m_symbol;
    bool m_symbolTrailing = false;
    double m_pressOpacity = 1.0;
    QVariantAnimation* m_pressAnimation = nullptr;
};

} // namespace mirefell
