/*
 * Builds a window-modal dialog around one text field and keeps its confirm button in step with
 * what the field would yield. Each edit runs refresh(), which asks confirmedName() whether there
 * is a name to give. Clicking confirm or pressing Enter in the field runs submit(), which bars
 * further submission, calls the callback and then accepts the dialog. Cancel rejects it without
 * the callback.
 */
#include "views/export/DocumentNameSheet.h"

#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "views/components/AccessibleLabels.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace mirefell {

DocumentNameSheet::DocumentNameSheet(Purpose purpose, const QString& initialName,
                                     std::function<void(const QString&)> onConfirm, QWidget* parent)
    : QDialog(parent), m_purpose(std::move(purpose)), m_onConfirm(std::move(onConfirm))
{
    setObjectName(QStringLiteral("DocumentNameSheet"));
    setWindowTitle(m_purpose.title());
    setWindowModality(Qt::WindowModal);
    setFixedWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(20);
    auto* heading = new QLabel(m_purpose.title(), this);
    markAccessibleHeading(heading);
    heading->setFont(AppTheme::Typography::displaySmall());
    heading->setAccessibleName(m_purpose.title());
    layout->addWidget(heading);
    auto* fieldBox = new QVBoxLayout();
    fieldBox->setSpacing(6);
    auto* label = new QLabel(m_purpose.fieldLabel(), this);
    hideLabelFromAccessibility(label);
    label->setFont(AppTheme::Typography::headline());
    fieldBox->addWidget(label);
    m_field = new QLineEdit(initialName, this);
    m_field->setObjectName(QStringLiteral("nameField"));
    m_field->setAccessibleName(m_purpose.fieldLabel());
    if (const auto prompt = m_purpose.defaultName())
        m_field->setPlaceholderText(*prompt);
    fieldBox->addWidget(m_field);
    layout->addLayout(fieldBox);
    // Cancel, then the confirming button, at the trailing edge.
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new StyledButton(tr("Cancel"), SecondaryButtonStyle{}, this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Otherwise a focused Cancel would become the dialog's default button and Enter would reject.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_confirm = new StyledButton(m_purpose.action(), PrimaryButtonStyle{}, this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, &DocumentNameSheet::submit);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);
    connect(m_field, &QLineEdit::textChanged, this, &DocumentNameSheet::refresh);
    // One press of Enter can reach submit() twice, from the field and from the default button;
    // m_isSubmitting turns the second call away.
    connect(m_field, &QLineEdit::returnPressed, this, &DocumentNameSheet::submit);
    refresh();
    // The name shown is selected, so typing replaces it.
    QTimer::singleShot(0, m_field, [field = m_field] {
        field->setFocus();
        field->selectAll();
    });
}

// Spaces around the typed text are dropped: "  Marsh " gives "Marsh". Blank text falls back to the
// purpose's default name; where there is none, the result is empty and the confirm button stays
// disabled.
std::optional<QString> DocumentNameSheet::confirmedName() const
{
    const QString trimmed = m_field->text().trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    return m_purpose.defaultName();
}

void DocumentNameSheet::refresh()
{
    m_confirm->setEnabled(confirmedName().has_value() && !m_isSubmitting);
}

void DocumentNameSheet::submit()
{
    if (m_isSubmitting)
        return;
    const auto name = confirmedName();
    if (!name)
        return;
    // Set before the callback, so a submit arriving while the callback runs returns at the top.
    // Nothing resets it afterwards.
    m_isSubmitting = true;
    refresh();
    if (m_onConfirm)
        m_onConfirm(*name);
    accept();
}

} // namespace mirefell
