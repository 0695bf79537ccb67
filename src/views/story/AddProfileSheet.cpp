/*
 * Collects the fields of a new profile in a modal form and turns them into one record that is
 * inserted and saved. The constructor resolves the series first, because the destinations on offer
 * depend on it, then builds the groups, wires them and picks a starting destination. Name and type
 * changes go through refresh(), which decides what is visible and whether "Add" is enabled, while
 * the destination picker only writes m_scope. addProfile() reads the widgets and m_scope, and the
 * dialog is accepted only after the insert has succeeded.
 */
#include "views/story/AddProfileSheet.h"

#include "models/story/EntityProfile.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "services/story/DelimitedListParser.h"
#include "services/story/ManuscriptLinkingService.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/story/StoryBibleSaves.h"
#include "views/story/StorySheetSupport.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mirefell {

using story::SeriesCreationScope;

AddProfileSheet::AddProfileSheet(store::ModelContext& context, std::optional<QString> documentId,
                                 std::optional<QString> seriesId, SeriesCreationScope defaultScope, QWidget* parent)
    : QDialog(parent), m_context(context), m_documentId(std::move(documentId))
{
    setObjectName(QStringLiteral("addProfileSheet"));
    setWindowTitle(tr("New Profile"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(560, 540);
    StorySheetSupport::resizeWithinScreen(this, QSize(600, 620));
    // A failed fetch or an id that matches no series leaves m_series null, and the sheet then
    // behaves as if no series had been passed: the book is the only destination.
    if (seriesId)
        if (auto all = context.fetch<WritingSeries>())
            for (WritingSeries* series : *all)
                if (series->id() == *seriesId) {
                    m_series = series;
                    break;
                }

    const StorySheetSupport::ScrollingSheet sheet = StorySheetSupport::scrollingColumn(this, 14);
    QVBoxLayout* column = sheet.column;

    auto* basic = new QGroupBox(tr("Basic Info"), this);
    auto* basicForm = new QFormLayout(basic);
    m_name = new QLineEdit(basic);
    m_name->setObjectName(QStringLiteral("profileNameField"));
    m_name->setAccessibleName(tr("Name"));
    basicForm->addRow(tr("Name"), m_name);
    m_type = new QComboBox(basic);
    m_type->setObjectName(QStringLiteral("profileTypePicker"));
    m_type->setAccessibleName(tr("Type"));
    // The enum value travels as item data, so refresh() and addProfile() read the type from
    // currentData() and depend on neither the row order nor the translated label.
    for (EntityType type : allCases<EntityType>())
        m_type->addItem(SymbolIcon::icon(symbolName(type)), displayName(type), int(type));
    basicForm->addRow(tr("Type"), m_type);
    column->addWidget(basic);

    auto* aliasBox = new QGroupBox(tr("Aliases"), this);
    auto* aliasColumn = new QVBoxLayout(aliasBox);
    m_aliases = new QLineEdit(aliasBox);
    m_aliases->setObjectName(QStringLiteral("profileAliasesField"));
    m_aliases->setPlaceholderText(tr("Other names"));
    m_aliases->setAccessibleName(tr("Other names"));
    aliasColumn->addWidget(m_aliases);
    auto* hint = new ThemeLabel(tr("Separate multiple names with commas."), AppTheme::Colors::textSecondary,
                                AppTheme::Typography::caption(), aliasBox);
    hint->setObjectName(QStringLiteral("aliasesHint"));
    aliasColumn->addWidget(hint);
    column->addWidget(aliasBox);

    m_saveTo = new QGroupBox(tr("Save To"), this);
    auto* saveForm = new QFormLayout(m_saveTo);
    m_destination = new QComboBox(m_saveTo);
    m_destination->setObjectName(QStringLiteral("profileDestinationPicker"));
    m_destination->setAccessibleName(tr("Destination"));
    // Needs m_series and m_documentId to be settled already. With both present the picker gets two
    // rows, otherwise a single one, and refresh() hides the group.
    for (SeriesCreationScope scope : availableScopes())
        m_destination->addItem(scope == SeriesCreationScope::thisBook ? tr("Only This Book") : tr("Series Bible"),
                               int(scope));
    saveForm->addRow(tr("Destination"), m_destination);
    column->addWidget(m_saveTo);

    m_identity = new QGroupBox(tr("Character Identity"), this);
    auto* identityColumn = new QVBoxLayout(m_identity);
    identityColumn->setSpacing(6);
    auto* identityCaption = new QLabel(tr("Sex / Gender"), m_identity);
    identityCaption->setObjectName(QStringLiteral("sexGenderCaption"));
    identityCaption->setFont(AppTheme::Typography::caption());
    identityColumn->addWidget(identityCaption);
    m_sexGender = new QLineEdit(m_identity);
    m_sexGender->setObjectName(QStringLiteral("profileSexGenderField"));
    m_sexGender->setPlaceholderText(tr("Optional"));
    m_sexGender->setAccessibleName(tr("Sex / Gender"));
    identityColumn->addWidget(m_sexGender);
    column->addWidget(m_identity);
    column->addStretch(1);

    m_add = StorySheetSupport::addClosingButtons(this, sheet.footer, tr("Add"), QStringLiteral("addButton"));
    // Enter in a text field triggers this button, and has no effect while refresh() keeps it
    // disabled.
    m_add->setDefault(true);
    connect(m_add, &QPushButton::clicked, this, &AddProfileSheet::addProfile);
    connect(m_name, &QLineEdit::textChanged, this, &AddProfileSheet::refresh);
    connect(m_type, &QComboBox::currentIndexChanged, this, &AddProfileSheet::refresh);
    connect(m_destination, &QComboBox::currentIndexChanged, this,
            [this] { m_scope = SeriesCreationScope(m_destination->currentData().toInt()); });

    // The suggested destination when it is possible here, else the first possible one.
    const auto scopes = availableScopes();
    // front() is valid because availableScopes() returns at least one entry. m_scope is assigned
    // here and not left to the picker's signal, since selecting the row that is already current
    // emits nothing. For example, a default of sharedSeries without a series ends as thisBook at
    // row 0.
    m_scope = std::find(scopes.begin(), scopes.end(), defaultScope) != scopes.end() ? defaultScope : scopes.front();
    m_destination->setCurrentIndex(m_destination->findData(int(m_scope)));
    refresh();
    // The keyboard starts in the name, not in the scroll area ahead of it in the focus chain.
    m_name->setFocus(Qt::OtherFocusReason);
}

// The result is never empty. A missing series is tested first, so with neither a series nor a
// document the answer is still thisBook.
std::vector<SeriesCreationScope> AddProfileSheet::availableScopes() const
{
    if (!m_series)
        return {SeriesCreationScope::thisBook};
    if (!m_documentId)
        return {SeriesCreationScope::sharedSeries};
    return {SeriesCreationScope::thisBook, SeriesCreationScope::sharedSeries};
}

void AddProfileSheet::refresh()
{
    m_saveTo->setVisible(availableScopes().size() >= 2);
    // Hiding the group keeps any text typed in it, so it returns if the user switches back to a
    // character. addProfile() therefore checks the type again before using that text.
    m_identity->setVisible(EntityType(m_type->currentData().toInt()) == EntityType::character);
    // A name of spaces alone counts as empty.
    m_add->setEnabled(!m_name->text().trimmed().isEmpty());
}

void AddProfileSheet::addProfile()
{
    // The same test as in refresh(), so that no unnamed profile is made however this slot is
    // reached.
    if (m_name->text().trimmed().isEmpty())
        return;
    const EntityType type = EntityType(m_type->currentData().toInt());
    auto profile = std::make_unique<EntityProfile>(type, m_name->text(), std::nullopt);
    // sharedSeries is offered only when m_series was found, so the pointer is set in this branch.
    // A profile filed in the series has its document id emptied, which keeps the two destinations
    // exclusive.
    if (m_scope == SeriesCreationScope::sharedSeries || (!m_documentId && m_series)) {
        profile->series = m_series;
        profile->documentId = std::nullopt;
    } else {
        // m_documentId can be empty here when the sheet was opened with neither a book nor a
        // usable series. If the lookup of the book yields nothing, the profile still carries the
        // document id.
        profile->documentId = m_documentId;
        // A book's profile is also linked to the book's record, which owns it.
        if (m_documentId)
            if (const auto book = story::ManuscriptLinkingService::manuscript(*m_documentId, m_context))
                profile->manuscript = *book;
    }
    if (!m_aliases->text().isEmpty())
        profile->setAliases(story::DelimitedListParser::parse(m_aliases->text(), QStringLiteral(",")));
    if (type == EntityType::character && !m_sexGender->text().trimmed().isEmpty())
        profile->sexGender = std::optional<QString>(m_sexGender->text().trimmed());
    // Comes after the assignments above so that the figure takes the aliases and the sex or gender
    // into account.
    profile->calculateCompleteness();
    store::Record* inserted = nullptr;
    // The profile is handed over with the call, so it can't be used afterwards. On failure the
    // fields stay as typed, and another click on "Add" builds a fresh profile from them.
    if (const auto failed = StoryBibleSaves::insert(m_context, std::move(profile), &inserted)) {
        StorySheetSupport::showSaveError(this, *failed);
        return;
    }
    accept();
}

} // namespace mirefell
