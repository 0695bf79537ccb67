#pragma once
// The keys every Linux dialog and tool window closes on: Escape and the desktop's Close key
// (Ctrl+W). For windows that are not QDialogs (which close on Escape by themselves).

class QWidget;

namespace mirefell::WindowKeys {

// `window` closes (as its close button does) on Escape or Ctrl+W pressed anywhere inside it.
void closeOnEscapeOrCtrlW(QWidget* window);

// `window` closes (as its close button does) on Ctrl+W alone: a window whose contents give
// Escape a meaning of their own (an editor's find bar, focus mode).
void closeOnCtrlW(QWidget* window);

} // namespace mirefell::WindowKeys
