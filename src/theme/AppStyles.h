#pragma once

#include "theme/AppTheme.h"

class QLabel;
class QLayout;
class QPainterPath;
class QRectF;
class QWidget;

namespace mirefell {

class NativeChrome;
class NativeSurface;

// The shared surface vocabulary. Each function wraps or styles a widget the same way
// everywhere; the wrappers return a new widget that holds `content` (which may be null, to be
// filled later through setContent()).

// Control-background card: inset `padding`, radius 12, hairline border.
NativeSurface* cardStyle(QWidget* content, double padding = 16);
// Window-background card: inset `padding`, radius 12, hairline border.
NativeSurface* elevatedCardStyle(QWidget* content, double padding = 16);
// A card with its own inset, radius and background. Cards never cast shadows: `shadow` is
// accepted for callers that name one and changes nothing.
NativeSurface* surfaceCardStyle(QWidget* content, double padding = 16, double radius = 12,
                                ThemeColor background = AppTheme::Colors::backgroundPrimary,
                                const ShadowStyle& shadow = AppTheme::Shadow::small());
// Chrome background, clipped to radius 12, no border.
NativeChrome* glassCardStyle(QWidget* content, double padding = 16);

// The corner radius of a capsule filling `bounds`: half its height, at most Radius::full.
double capsuleRadius(const QRectF& bounds);
// A capsule filling `bounds`, the shape of chips, badges and toasts.
QPainterPath capsulePath(const QRectF& bounds);

// A drop shadow of the style's colour, blur radius and offset (a graphics effect).
void applyShadow(QWidget* widget, const ShadowStyle& style);
// The content margin of sheets: 20 on every edge.
void applySheetContentPadding(QLayout* layout);
// The size of editor sheets: at least 560 × 540, 600 × 620 by preference.
void applyEditorSheetSize(QWidget* sheet);
// A section's heading: the headline text style in the primary text colour.
void sectionHeader(QLabel* label);
// The regular control size for the controls inside `widget` (and for `widget` itself when it is
// one): buttons, pickers and fields at least the shared control height.
void nativeActionSizing(QWidget* widget);
// A control's hit target: at least 24 × 24, the whole rectangle taking clicks.
void accessibleControlTarget(QWidget* widget);

} // namespace mirefell
