/*
 * Fills a form from one asset and hands the edited values back through a callback. The constructor
 * reads the asset once, so later changes to the record do not show in an open sheet. Cancel goes
 * to reject(), while Save goes to save(), which reads the fields, closes the sheet and then calls
 * the handler with the asset the sheet was opened on.
 */
#include "views/workspace/WorkspaceAssetEditorSheet.h"

#include "models/workspace/WorkspaceAsset.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

// Keeps a reference to `asset`, not a copy, so the asset has to outlive the sheet: save() passes
// the same reference on.
WorkspaceAssetEditorSheet::WorkspaceAssetEditorSheet(WorkspaceAsset& asset, SaveHandler onSave, QWidget* parent)
    : QDialog(parent), m_asset(asset), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("WorkspaceAssetEditorSheet"));
    setWindowTitle(tr("Asset Details"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(420, 360);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(new ThemeLabel(tr("Asset Details"), C::textPrimary, T::headlineSemibold(), this));

    auto* details = new QGroupBox(tr("Details"), this);
    auto* form = new QFormLayout(details);
    m_title = new QLineEdit(asset.title(), details);
    m_title->setObjectName(QStringLiteral("assetTitle"));
    form->addRow(tr("Title"), m_title);
    m_kind = new QComboBox(details);
    m_kind->setObjectName(QStringLiteral("assetKind"));
    // Each row carries its enum value as an int in the item data. The choice is set and read back
    // through that data, so the order of the table does not matter.
    for (const auto& entry : EnumTable<WorkspaceAssetKind>::cases)
        m_kind->addItem(SymbolIcon::icon(QString::fromLatin1(entry.symbol)), tr(entry.display), QVariant(int(entry.value)));
    m_kind->setCurrentIndex(m_kind->findData(int(asset.kind())));
    form->addRow(tr("Kind"), m_kind);
    m_file = new ThemeLabel(asset.originalFilename(), C::textSecondary, T::body(), details);
    m_file->setObjectName(QStringLiteral("assetFile"));
    m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(tr("File"), m_file);
    layout->addWidget(details);

    auto* notesBox = new QGroupBox(tr("Notes"), this);
    auto* notesLayout = new QVBoxLayout(notesBox);
    m_notes = new QPlainTextEdit(notesBox);
    m_notes->setObjectName(QStringLiteral("assetNotes"));
    m_notes->setPlainText(asset.notes());
    m_notes->setMinimumHeight(120);
    m_notes->setTabChangesFocus(true);
    notesLayout->addWidget(m_notes);
    // The stretch of 1 gives the notes whatever height the sheet gains; the details keep their
    // own.
    layout->addWidget(notesBox, 1);
    auto* footer = new ThemeLabel(tr("Asset notes stay in workspace metadata. Asset files sync through the Cloud Folder "
                                     "when available and are not added to AI context or manuscript export."),
                                  C::textSecondary, T::caption(), this);
    footer->setWordWrap(true);
    layout->addWidget(footer);

    auto* buttons = new QDialogButtonBox(this);
    m_cancel = new StyledButton(tr("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_save = new StyledButton(tr("Save"), PrimaryButtonStyle{});
    m_save->setObjectName(QStringLiteral("saveButton"));
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    buttons->addButton(m_save, QDialogButtonBox::AcceptRole);
    // A push button in a dialog is auto-default and would take Enter while focused. With that off,
    // Enter on Cancel goes to the default button, Save.
    m_cancel->setAutoDefault(false);
    m_save->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &WorkspaceAssetEditorSheet::save);
    layout->addWidget(buttons);
    resize(460, sizeHint().height());
}

QString WorkspaceAssetEditorSheet::fileText() const
{
    return m_file->text();
}

void WorkspaceAssetEditorSheet::save()
{
    // The values exactly as left; the record's own update trims them and falls back on a blank
    // title. The sheet closes whatever the save's outcome: a failure shows in the browser.
    const auto kind = static_cast<WorkspaceAssetKind>(m_kind->currentData().toInt());
    // Title and notes are copied before the sheet closes, so the handler does not depend on the
    // fields.
    const QString title = m_title->text();
    const QString notes = m_notes->toPlainText();
    accept();
    // An empty handler is allowed: Save then just closes the sheet.
    if (m_onSave)
        m_onSave(m_asset, kind, title, notes);
}

} // namespace mirefell
