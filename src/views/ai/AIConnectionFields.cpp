/*
 * Builds the widgets of a connection form: one row with a titled address field and one with a
 * titled key field, each its own widget so a host can place or hide it separately. Filling in
 * values, connecting signals and placing the rows are left to the caller.
 */
#include "views/ai/AIConnectionFields.h"

#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// The struct has no tr() of its own, so the translation context is spelled out here and must match
// the one in the translation files.
QString connectionText(const char* text)
{
    return QCoreApplication::translate("mirefell::AIConnectionFields", text);
}

} // namespace

ThemeLabel* aiCaption(const QString& text, QWidget* parent)
{
    auto* label = new ThemeLabel(text, AppTheme::Colors::textSecondary, AppTheme::Typography::caption, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Neither row is added to a layout of the parent here; the caller does that. Copying the returned
// struct copies pointers, not widgets.
AIConnectionFields AIConnectionFields::make(QWidget* parent)
{
    AIConnectionFields fields;
    fields.endpointRow = new QWidget(parent);
    auto* endpointColumn = new QVBoxLayout(fields.endpointRow);
    endpointColumn->setContentsMargins(0, 0, 0, 0);
    endpointColumn->addWidget(new QLabel(connectionText("Server address"), fields.endpointRow));
    fields.endpoint = new QLineEdit(fields.endpointRow);
    fields.endpoint->setAccessibleName(connectionText("Server address"));
    endpointColumn->addWidget(fields.endpoint);

    fields.keyRow = new QWidget(parent);
    fields.keyColumn = new QVBoxLayout(fields.keyRow);
    fields.keyColumn->setContentsMargins(0, 0, 0, 0);
    fields.keyTitle = new QLabel(connectionText("API key"), fields.keyRow);
    fields.keyColumn->addWidget(fields.keyTitle);
    fields.key = new QLineEdit(fields.keyRow);
    fields.key->setAccessibleName(connectionText("API key"));
    fields.key->setEchoMode(QLineEdit::Password);
    fields.key->setPlaceholderText(connectionText("Paste your API key"));
    fields.keyColumn->addWidget(fields.key);
    return fields;
}

} // namespace mirefell
