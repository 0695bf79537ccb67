#pragma once
// The keys every Linux dialog and tool window closes on: Escape and the desktop's Close key
// (Ctrl+W). For windows that are not QDialogs (which close on Escape by themselves).

class QWidget;

namespace mirefell::WindowKeys {

// `window` closes (as its close button does) on Escape or Ctrl+W pressed anywhere inside it.
void closeOnEscapeOrCtrlW(QWidget* window);

} // namespace mirefell::WindowKeys
