/*
 * Links a given source profile to a target the user searches for, and saves the link as a
 * relationship record. m_target drives the sheet: setTargetProfile() switches between the search
 * view and the chosen row, enables "Add" and calls refreshTargets(), which rebuilds the candidate
 * buttons from availableTargets(). Clicking a candidate leads back into setTargetProfile(), and so
 * does clearing the choice, with null. saveRelationship() needs a target and closes the sheet only
 * once the insert has succeeded.
 */
#include "views/story/AddRelationshipFromProfileSheet.h"

#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationship.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "viewmodels/story/StoryBibleSaves.h"
#include "views/components/StoryBibleColors.h"
#include "views/story/RelationshipTypePicker.h"
#include "views/story/StorySheetSupport.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

AddRelationshipFromProfileSheet::AddRelationshipFromProfileSheet(store::ModelContext& context, EntityProfile& source,
                                                                 QWidget* parent)
    : QDialog(parent), m_context(context), m_source(source)
{
    setObjectName(QStringLiteral("addRelationshipFromProfileSheet"));
    setWindowTitle(tr("Add Relationship"));
    setWindowModality(Qt::WindowModal);
    StorySheetSupport::resizeWithinScreen(this, QSize(520, 600));
    // Read once, when the sheet opens. The name order carries through availableTargets() to the
    // buttons, so the candidates shown are the first matches by name. If the fetch fails, m_all
    // stays empty and there is nothing to pick.
    if (auto all = context.fetch<EntityProfile>({}, {store::sortBy(&EntityProfile::name)}))
        m_all = *all;

    const StorySheetSupport::ScrollingSheet sheet = StorySheetSupport::scrollingColumn(this, 12);
    QVBoxLayout* column = sheet.column;

    auto* from = new QGroupBox(tr("From"), this);
    auto* fromRow = new QHBoxLayout(from);
    fromRow->addWidget(StorySheetSupport::profileTypeIcon(source, from));
    fromRow->addWidget(new QLabel(source.name(), from), 1);
    column->addWidget(from);

    auto* to = new QGroupBox(tr("To"), this);
    auto* toColumn = new QVBoxLayout(to);
    // Left without a layout here: setTargetProfile() creates it on its first call.
    m_chosen = new QWidget(to);
    toColumn->addWidget(m_chosen);
    m_search = new QLineEdit(to);
    m_search->setObjectName(QStringLiteral("targetSearchField"));
    m_search->setPlaceholderText(tr("Search entities..."));
    m_search->setAccessibleName(tr("Search entities..."));
    m_search->setClearButtonEnabled(true);
    toColumn->addWidget(m_search);
    m_candidates = new QWidget(to);
    m_candidateList = new QVBoxLayout(m_candidates);
    m_candidateList->setContentsMargins(0, 0, 0, 0);
    m_candidateList->setSpacing(2);
    toColumn->addWidget(m_candidates);
    column->addWidget(to);

    const NewRelationshipFields fields = NewRelationshipFields::build(this);
    m_type = fields.type;
    m_customType = fields.customType;
    m_bidirectional = fields.bidirectional;
    m_description = fields.description;
    column->addWidget(fields.group);
    column->addStretch(1);

    m_add = StorySheetSupport::addClosingButtons(this, sheet.footer, tr("Add"), QStringLiteral("addButton"));
    connect(m_add, &QPushButton::clicked, this, &AddRelationshipFromProfileSheet::saveRelationship);
    connect(m_search, &QLineEdit::textChanged, this, &AddRelationshipFromProfileSheet::refreshTargets);
    // Puts the sheet into its searching state, with "Add" disabled and the first candidates
    // listed. It has to come last because it touches m_chosen, m_search, m_candidates and m_add.
    setTargetProfile(nullptr);
}

std::vector<EntityProfile*> AddRelationshipFromProfileSheet::availableTargets() const
{
    const WritingSeries* sourceSeries = m_source.series();
    const std::optional<QString> sourceSeriesId = sourceSeries ? std::optional<QString>(sourceSeries->id()) : std::nullopt;
    const std::optional<QString> documentId = m_source.documentId();
    const QString needle = m_search->text().toLower();
    std::vector<EntityProfile*> targets;
    for (EntityProfile* p : m_all) {
        // m_all can hold profiles deleted since it was read, so each one is checked on every pass.
        // The source is left out by id, which prevents linking a profile to itself.
        if (p->isDeleted() || p->id() == m_source.id())
            continue;
        bool inScope = false;
        if (sourceSeriesId) {
            const WritingSeries* series = p->series();
            inScope = (series && series->id() == *sourceSeriesId) || p->documentId() == documentId;
        } else {
            // Without a series, the source's document decides: the other profile must carry the
            // same document id. A source with neither a series nor a document limits nothing, and
            // every remaining profile is in scope.
            inScope = !documentId || (p->documentId() && *p->documentId() == *documentId);
        }
        if (!inScope)
            continue;
        // Both sides are lower-cased and the match may fall anywhere in the name, so "AN" finds
        // both "Anna" and "Hannah". An empty search keeps all profiles in scope.
        if (!needle.isEmpty() && !p->name().toLower().contains(needle))
            continue;
        targets.push_back(p);
    }
    return targets;
}

void AddRelationshipFromProfileSheet::setTargetProfile(EntityProfile* target)
{
    // Set before refreshTargets() runs at the end, which reads it to decide whether to list
    // candidates at all.
    m_target = target;
    // The clicked button may be among the widgets replaced: they go once its click is over.
    for (QWidget* old : m_chosen->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Deletion waits for the event loop, so the old row is hidden now; otherwise it would show
        // beside the new one until then. Only direct children are handled, as their own children
        // go with them.
        old->hide();
        old->deleteLater();
    }
    // The layout is made once and reused, because a widget accepts only one. Deleted widgets drop
    // out of it by themselves.
    if (!m_chosen->layout()) {
        auto* row = new QHBoxLayout(m_chosen);
        row->setContentsMargins(0, 0, 0, 0);
    }
    if (target) {
        auto* row = static_cast<QHBoxLayout*>(m_chosen->layout());
        row->addWidget(StorySheetSupport::profileTypeIcon(*target, m_chosen));
        auto* name = new QLabel(target->name(), m_chosen);
        name->setObjectName(QStringLiteral("chosenTarget"));
        row->addWidget(name, 1);
        auto* clear = new QToolButton(m_chosen);
        clear->setObjectName(QStringLiteral("clearTargetButton"));
        clear->setIcon(SymbolIcon::icon(u"xmark.circle.fill", AppTheme::Colors::textSecondary));
        clear->setAutoRaise(true);
        clear->setAccessibleName(tr("Clear"));
        connect(clear, &QToolButton::clicked, this, [this] { setTargetProfile(nullptr); });
        row->addWidget(clear);
    }
    // Exactly one of the two views is visible: the chosen row with a target, the search field and
    // candidates without one.
    m_chosen->setVisible(target != nullptr);
    m_search->setVisible(target == nullptr);
    m_candidates->setVisible(target == nullptr);
    m_add->setEnabled(target != nullptr);
    refreshTargets();
}

void AddRelationshipFromProfileSheet::refreshTargets()
{
    // The old buttons go even when a target is set, so the hidden list holds no stale candidates.
    StorySheetSupport::clearLater(m_candidateList);
    if (m_target)
        return;
    const auto targets = availableTargets();
    // With 20 matches only the first 8 get a button; typing more of the name brings the others
    // within reach.
    for (std::size_t i = 0; i < targets.size() && i < std::size_t(shownCandidates); ++i) {
        EntityProfile* profile = targets[i];
        auto* button = new QPushButton(m_candidates);
        button->setObjectName(QStringLiteral("candidate:") + profile->name());
        button->setFlat(true);
        button->setAccessibleName(profile->name());
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(6, 2, 6, 2);
        row->addWidget(StorySheetSupport::profileTypeIcon(*profile, button));
        row->addWidget(
            StorySheetSupport::rowText(profile->name(), button->font(), AppTheme::Colors::textPrimary, button), 1);
        row->addWidget(StorySheetSupport::rowText(displayName(profile->type()), AppTheme::Typography::caption(),
                                                  AppTheme::Colors::textTertiary, button));
        // A push button sizes itself from its own text and icon, both empty here, and not from the
        // layout placed inside it, so the row height is set by hand.
        button->setMinimumHeight(28);
        // Clearing a non-empty search emits textChanged, so refreshTargets() rebuilds the list
        // once while m_target is still null; setTargetProfile() then empties it. Clearing the
        // choice later therefore starts from an unfiltered list.
        connect(button, &QPushButton::clicked, this, [this, profile] {
            m_search->clear();
            setTargetProfile(profile);
        });
        m_candidateList->addWidget(button);
    }
}

void AddRelationshipFromProfileSheet::saveRelationship()
{
    if (!m_target)
        return;
    // The custom name is passed on only for the custom type, so text left in that field after
    // switching to another type is not saved.
    const RelationshipType type = m_type->type();
    const std::optional<QString> custom =
        type == RelationshipType::custom ? std::optional<QString>(m_customType->text()) : std::nullopt;
    const QString text = m_description->toPlainText();
    // The link takes the source's document id even when the target lives elsewhere, and an empty
    // description is stored as no value, not as an empty string.
    auto relationship = std::make_unique<EntityRelationship>(&m_source, m_target, type, custom,
                                                             text.isEmpty() ? std::nullopt : std::optional<QString>(text),
                                                             m_bidirectional->isChecked(), 1.0, m_source.documentId());
    // A link between series-bible profiles belongs to that series' bible, where the scoped
    // screens look for it.
    if (!m_source.documentId())
        relationship->series = m_source.series();
    store::Record* inserted = nullptr;
    // After a failed insert the target and the fields are still in place, and the next click
    // builds a new relationship from them.
    if (const auto failed = StoryBibleSaves::insert(m_context, std::move(relationship), &inserted)) {
        StorySheetSupport::showSaveError(this, *failed);
        return;
    }
    accept();
}

} // namespace mirefell
