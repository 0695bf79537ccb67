#pragma once
// The fields the AI tab and the setup wizard both ask a provider's connection with: the server
// address of a local provider and the API key of a cloud one (shown masked, never echoed).

#include <QString>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace mirefell {

class ThemeLabel;

// A small secondary caption that wraps and never reads its text as markup.
ThemeLabel* aiCaption(const QString& text, QWidget* parent);

struct AIConnectionFields {
    QWidget* endpointRow = nullptr;
    QLineEdit* endpoint = nullptr;
    QWidget* keyRow = nullptr;
    QLabel* keyTitle = nullptr;
    QLineEdit* key = nullptr;
    // The key row's column, for the caller's caption under the field.
    QVBoxLayout* keyColumn = nullptr;

    static AIConnectionFields make(QWidget* parent);
};

} // namespace mirefell
