#include "views/home/SeriesSheets.h"

#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "services/story/StoreRollback.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/ThemeLabel.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

SeriesDetailsForm::SeriesDetailsForm(const QString& heading, const QString& action, bool withSummary, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(heading);
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(new ThemeLabel(heading, C::textPrimary, T::headline()));
    auto* form = new QFormLayout;
    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("seriesTitle"));
    m_title->setPlaceholderText(tr("Series title"));
    m_subtitle = new QLineEdit;
    m_subtitle->setObjectName(QStringLiteral("seriesSubtitle"));
    form->addRow(tr("Title"), m_title);
    form->addRow(tr("Subtitle"), m_subtitle);
    if (withSummary) {
        m_summary = new QPlainTextEdit;
        m_summary->setObjectName(QStringLiteral("seriesSummary"));
        m_summary->setTabChangesFocus(true);
        m_summary->setFixedHeight(72);
        m_notes = new QPlainTextEdit;
        m_notes->setObjectName(QStringLiteral("seriesNotes"));
        m_notes->setTabChangesFocus(true);
        m_notes->setFixedHeight(72);
        form->addRow(tr("Summary"), m_summary);
        form->addRow(tr("Notes"), m_notes);
    }
    layout->addLayout(form);
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);
    auto* buttons = new QDialogButtonBox(this);
    auto* cancel = new StyledButton(tr("Cancel"));
    m_confirm = new StyledButton(action, PrimaryButtonStyle{});
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    buttons->addButton(m_confirm, QDialogButtonBox::AcceptRole);
    // Return confirms (set once the button is inside the dialog, or the dialog picks Cancel).
    cancel->setAutoDefault(false);
    m_confirm->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &SeriesDetailsForm::confirm);
    layout->addWidget(buttons);
    const auto enable = [this] { m_confirm->setEnabled(!m_title->text().trimmed().isEmpty()); };
    connect(m_title, &QLineEdit::textChanged, this, enable);
    enable();
    resize(440, sizeHint().height());
}

QString SeriesDetailsForm::errorText() const
{
    return m_error->isVisible() ? m_error->text() : QString();
}

std::optional<QString> SeriesDetailsForm::optionalText(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

void SeriesDetailsForm::confirm()
{
    if (m_title->text().trimmed().isEmpty())
        return;
    const QString failure = save();
    if (failure.isEmpty()) {
        accept();
        return;
    }
    m_error->setText(failure);
    m_error->show();
}

CreateSeriesSheet::CreateSeriesSheet(store::ModelContext& context, QWidget* parent)
    : SeriesDetailsForm(tr("New Series"), tr("Create Series"), false, parent), m_context(context)
{
    setObjectName(QStringLiteral("CreateSeriesSheet"));
}

QString CreateSeriesSheet::save()
{
    if (!m_created)
        m_created = m_context.create<WritingSeries>(m_title->text().trimmed());
    m_created->title = m_title->text().trimmed();
    m_created->subtitle = optionalText(m_subtitle->text());
    if (auto saved = m_context.save(); !saved)
        return tr("The series could not be saved: %1").arg(saved.error().description());
    return {};
}

EditSeriesDetailsSheet::EditSeriesDetailsSheet(store::ModelContext& context, WritingSeries& series, QWidget* parent)
    : SeriesDetailsForm(tr("Edit Series Details"), tr("Save"), true, parent), m_context(context), m_series(series)
{
    setObjectName(QStringLiteral("EditSeriesDetailsSheet"));
    m_title->setText(series.title());
    m_subtitle->setText(series.subtitle().value_or(QString()));
    m_summary->setPlainText(series.summary().value_or(QString()));
    m_notes->setPlainText(series.notes().value_or(QString()));
}

QString EditSeriesDetailsSheet::save()
{
    // A refused save puts the series back as it was: the typing stays in the fields, and
    // neither "Cancel" nor the next autosave leaves the refused values behind.
    story::StoreRollback rollback(m_context);
    rollback.keep(&m_series);
    m_series.title = m_title->text().trimmed();
    m_series.subtitle = optionalText(m_subtitle->text());
    m_series.summary = optionalText(m_summary->toPlainText());
    m_series.notes = optionalText(m_notes->toPlainText());
    m_series.touch();
    if (auto saved = rollback.save(); !saved)
        return tr("The series could not be saved: %1").arg(saved.error().description());
    return {};
}

} // namespace mirefell
