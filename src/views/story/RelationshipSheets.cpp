/*
 * Builds two window-modal dialogs that create or change a relationship between two story profiles
 * and write it through StoryBibleSaves. The add sheet keeps its choice in m_source and m_target;
 * the setters store a pointer and then rebuild both sides and the add button's state from it. The
 * edit sheet copies the record into its widgets once, and nothing goes back to the record until
 * saveChanges. In both, a failed save shows an error and skips accept(), so the dialog stays open
 * with what the user typed.
 */
#include "views/story/RelationshipSheets.h"

#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationship.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "viewmodels/story/RelationshipsViewState.h"
#include "viewmodels/story/StoryBibleSaves.h"
#include "views/components/SaveToSection.h"
#include "views/components/StoryBibleColors.h"
#include "views/story/RelationshipTypePicker.h"
#include "views/story/StorySheetSupport.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

using story::SeriesCreationScope;
using story::SeriesScopeSupport;

namespace {

// Maps only a truly empty string to no value; text made of spaces alone is kept and stored as it
// is.
std::optional<QString> textOrNone(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// ---- add ---------------------------------------------------------------------------------------

AddRelationshipSheet::AddRelationshipSheet(store::ModelContext& context, std::optional<QString> documentId,
                                           std::optional<QString> seriesId, std::vector<EntityProfile*> profiles,
                                           SeriesCreationScope defaultScope, QWidget* parent)
    : QDialog(parent), m_context(context), m_documentId(std::move(documentId)), m_profiles(std::move(profiles))
{
    // The sheet keeps the context by reference and the profiles as plain pointers it does not own,
    // so both must outlive it. The order below matters: the sides, the fields and m_add have to
    // exist before the closing refresh() touches them.
    setObjectName(QStringLiteral("addRelationshipSheet"));
    setWindowTitle(tr("Add Relationship"));
    setWindowModality(Qt::WindowModal);
    StorySheetSupport::resizeWithinScreen(this, QSize(560, 680));
    const auto manuscripts = context.fetch<Manuscript>();
    m_seriesId = SeriesScopeSupport::currentSeriesID(m_documentId, seriesId,
                                                     manuscripts ? *manuscripts : std::vector<Manuscript*>{});
    // Finds the series record for the id. If none matches, m_series stays null and the section for
    // choosing where to save is left out.
    if (m_seriesId)
        if (auto all = context.fetch<WritingSeries>())
            for (WritingSeries* series : *all)
                if (series->id() == *m_seriesId) {
                    m_series = series;
                    break;
                }

    const StorySheetSupport::ScrollingSheet sheet = StorySheetSupport::scrollingColumn(this, 12);
    QVBoxLayout* column = sheet.column;
    if (m_series) {
        m_saveTo = new SaveToSection(SeriesScopeSupport::availableCreationScopes(m_documentId, m_series->id()),
                                     m_seriesId, this);
        // Stores the choice straight into m_scope. Going through setCreationScope would push the
        // same value back into the section that has just reported it.
        connect(m_saveTo, &SaveToSection::scopeChosen, this, [this](SeriesCreationScope scope) { m_scope = scope; });
        column->addWidget(m_saveTo);
    }
    const QString titles[2] = {tr("From"), tr("To")};
    // Index 0 is the source side and index 1 the target side, here and in refreshSide, the two
    // filters and the object names.
    for (int i = 0; i < 2; ++i) {
        auto* box = new QGroupBox(titles[i], this);
        auto* boxColumn = new QVBoxLayout(box);
        Side& side = m_sides[i];
        side.box = box;
        side.chosen = new QWidget(box);
        new QHBoxLayout(side.chosen);
        side.chosen->layout()->setContentsMargins(0, 0, 0, 0);
        boxColumn->addWidget(side.chosen);
        side.search = new QLineEdit(box);
        side.search->setObjectName(i == 0 ? QStringLiteral("sourceSearchField") : QStringLiteral("targetSearchField"));
        side.search->setPlaceholderText(tr("Search entities..."));
        side.search->setAccessibleName(titles[i] + u' ' + tr("Search entities..."));
        boxColumn->addWidget(side.search);
        side.list = new QWidget(box);
        side.candidates = new QVBoxLayout(side.list);
        side.candidates->setContentsMargins(0, 0, 0, 0);
        side.candidates->setSpacing(2);
        boxColumn->addWidget(side.list);
        column->addWidget(box);
        // Captures i by value because the loop variable is gone when the signal fires. Typing
        // rebuilds only the side being searched, since a search text has no effect on the other
        // side or on canSave.
        connect(side.search, &QLineEdit::textChanged, this, [this, i] { refreshSide(i == 0); });
    }
    const NewRelationshipFields fields = NewRelationshipFields::build(this);
    m_type = fields.type;
    m_customType = fields.customType;
    m_bidirectional = fields.bidirectional;
    m_description = fields.description;
    column->addWidget(fields.group);
    column->addStretch(1);
    m_add = StorySheetSupport::addClosingButtons(this, sheet.footer, tr("Add"), QStringLiteral("addButton"));
    connect(m_add, &QPushButton::clicked, this, &AddRelationshipSheet::saveRelationship);
    // Comes after m_saveTo is made, so that the section shows the same starting scope that m_scope
    // holds.
    setCreationScope(SeriesScopeSupport::initialCreationScope(
        defaultScope, m_documentId, m_series ? std::optional<QString>(m_series->id()) : std::nullopt));
    // Nothing above fills the candidate lists or sets the add button's state; this first call does
    // both, and with no side chosen yet the button starts disabled.
    refresh();
}

// Keeps m_scope and the section in step. Without a section the scope is still stored, and
// saveRelationship reads it from m_scope alone.
void AddRelationshipSheet::setCreationScope(SeriesCreationScope scope)
{
    m_scope = scope;
    if (m_saveTo)
        m_saveTo->setScope(scope);
}

// Tells where a profile comes from, for the small line under its name. Without a series there is
// no label at all; a profile of this series gets the series label; for the others sourceBookTitle
// decides from the profile's document and this one.
std::optional<QString> AddRelationshipSheet::sourceLabel(const EntityProfile& profile) const
{
    if (!m_seriesId)
        return std::nullopt;
    if (profile.series() && profile.series()->id() == *m_seriesId)
        return tr("Series Bible");
    // Fetched anew on each call, so once per row drawn that gets this far. A fetch without a
    // result counts as an empty list of manuscripts.
    const auto manuscripts = m_context.fetch<Manuscript>();
    return SeriesScopeSupport::sourceBookTitle(profile.documentId(), m_documentId,
                                               manuscripts ? *manuscripts : std::vector<Manuscript*>{});
}

// Matches the typed text anywhere in the name, ignoring case: "an" finds both "Anna" and "Dan". An
// empty search matches every profile that is not deleted. The text is not trimmed, so a typed
// space has to occur in the name too.
std::vector<EntityProfile*> AddRelationshipSheet::filteredSourceProfiles() const
{
    const QString needle = m_sides[0].search->text().toLower();
    std::vector<EntityProfile*> result;
    for (EntityProfile* p : m_profiles)
        if (!p->isDeleted() && (needle.isEmpty() || p->name().toLower().contains(needle)))
            result.push_back(p);
    return result;
}

// Filters like the source side but also leaves out the chosen source, compared by id rather than
// by pointer. The source filter has no such rule for the chosen target, so picking the target
// first can put one profile on both sides; canSave covers that case.
std::vector<EntityProfile*> AddRelationshipSheet::filteredTargetProfiles() const
{
    const QString needle = m_sides[1].search->text().toLower();
    std::vector<EntityProfile*> result;
    for (EntityProfile* p : m_profiles)
        if (!p->isDeleted() && (!m_source || p->id() != m_source->id())
            && (needle.isEmpty() || p->name().toLower().contains(needle)))
            result.push_back(p);
    return result;
}

// Null removes the choice. The full refresh is needed because the target candidates depend on the
// source: a new source must vanish from that list and the former one come back.
void AddRelationshipSheet::setSourceProfile(EntityProfile* profile)
{
    m_source = profile;
    refresh();
}

void AddRelationshipSheet::setTargetProfile(EntityProfile* profile)
{
    m_target = profile;
    refresh();
}

// Needs two different profiles, compared by id. The scope, the type and the texts play no part.
bool AddRelationshipSheet::canSave() const
{
    return m_source && m_target && m_source->id() != m_target->id();
}

// Run after every change of m_source or m_target; it brings both sides and the add button in line
// with them.
void AddRelationshipSheet::refresh()
{
    refreshSide(true);
    refreshSide(false);
    m_add->setEnabled(canSave());
}

// Rebuilds one side from scratch in one of two forms: the chosen profile with a button to remove
// it, or the search field with its candidates.
void AddRelationshipSheet::refreshSide(bool source)
{
    Side& side = m_sides[source ? 0 : 1];
    EntityProfile* chosen = source ? m_source : m_target;
    // A chosen side shows its chosen row alone; the search and the candidates come back when
    // the choice is removed.
    StorySheetSupport::clearLater(side.chosen->layout());
    // A rebuild can start from a click on one of the very buttons being removed here, so they must
    // outlive the handling of that click.
    StorySheetSupport::clearLater(side.candidates);
    side.chosen->setVisible(chosen != nullptr);
    side.search->setVisible(chosen == nullptr);
    side.list->setVisible(chosen == nullptr);
    if (chosen) {
        // The cast holds because the constructor gives this widget a QHBoxLayout; a change of
        // layout there has to be matched here.
        auto* row = static_cast<QHBoxLayout*>(side.chosen->layout());
        // The row's items line up at their tops.
        row->setAlignment(Qt::AlignTop);
        row->addWidget(StorySheetSupport::profileTypeIcon(*chosen, side.chosen), 0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        auto* name = new QLabel(chosen->name(), side.chosen);
        name->setObjectName(source ? QStringLiteral("chosenSource") : QStringLiteral("chosenTarget"));
        text->addWidget(name);
        // The accent colour marks profiles that belong to a series; labels of the others use the
        // tertiary text colour.
        if (const auto label = sourceLabel(*chosen))
            text->addWidget(StorySheetSupport::rowText(
                *label, AppTheme::Typography::caption(),
                chosen->series() ? AppTheme::Colors::accent : AppTheme::Colors::textTertiary, side.chosen));
        text->addStretch(1);
        row->addLayout(text, 1);
        auto* clear = new QToolButton(side.chosen);
        clear->setObjectName(source ? QStringLiteral("clearSourceButton") : QStringLiteral("clearTargetButton"));
        clear->setIcon(SymbolIcon::icon(u"xmark.circle.fill", AppTheme::Colors::textSecondary));
        clear->setAutoRaise(true);
        clear->setAccessibleName(tr("Clear"));
        // Going through the setter with null leads back into this method, which then shows the
        // search field and the candidates again.
        connect(clear, &QToolButton::clicked, this, [this, source] {
            if (source)
                setSourceProfile(nullptr);
            else
                setTargetProfile(nullptr);
        });
        row->addWidget(clear, 0, Qt::AlignTop);
        // A chosen side needs no candidates, so the filter and its label lookups are skipped.
        return;
    }
    const auto candidates = source ? filteredSourceProfiles() : filteredTargetProfiles();
    // Shows the first eight matches in the order of m_profiles. With 20 matches the other 12 are
    // reached only by typing more of the name.
    for (std::size_t i = 0; i < candidates.size() && i < 8; ++i) {
        EntityProfile* profile = candidates[i];
        // The button itself has no text; its content is a layout of icon and labels. That is why
        // the accessible name and the minimum height are set by hand.
        auto* button = new QPushButton(side.candidates->parentWidget());
        button->setObjectName((source ? QStringLiteral("sourceCandidate:") : QStringLiteral("targetCandidate:")) + profile->name());
        button->setFlat(true);
        button->setAccessibleName(profile->name());
        button->setMinimumHeight(30);
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(6, 2, 6, 2);
        row->addWidget(StorySheetSupport::profileTypeIcon(*profile, button));
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        text->addWidget(
            StorySheetSupport::rowText(profile->name(), button->font(), AppTheme::Colors::textPrimary, button));
        if (const auto label = sourceLabel(*profile)) {
            text->addWidget(StorySheetSupport::rowText(
                *label, AppTheme::Typography::captionSmall(),
                profile->series() ? AppTheme::Colors::accent : AppTheme::Colors::textTertiary, button));
            // The second line of text needs more room than the 30 set above, and a flat button
            // does not take its height from the labels inside it.
            button->setMinimumHeight(42);
        }
        row->addLayout(text, 1);
        row->addWidget(StorySheetSupport::rowText(displayName(profile->type()), AppTheme::Typography::caption(),
                                                  AppTheme::Colors::textTertiary, button));
        connect(button, &QPushButton::clicked, this, [this, source, profile] {
            Side& s = m_sides[source ? 0 : 1];
            // Without the blocker, clearing the text would fire textChanged and rebuild this
            // side's candidates before the choice is stored, only for the setter to rebuild it
            // again. The field is emptied so that the whole list is offered if the choice is later
            // removed.
            const QSignalBlocker block(s.search);
            s.search->clear();
            if (source)
                setSourceProfile(profile);
            else
                setTargetProfile(profile);
        });
        side.candidates->addWidget(button);
    }
}

// Runs from the add button, which refresh() enables only while canSave() holds; the null check
// also covers a call made without it.
void AddRelationshipSheet::saveRelationship()
{
    if (!m_source || !m_target)
        return;
    // The custom name is taken only for the custom type, so text left in the field after switching
    // to another type is not stored.
    const RelationshipType type = m_type->type();
    const std::optional<QString> custom =
        type == RelationshipType::custom ? std::optional<QString>(m_customType->text()) : std::nullopt;
    // The scope decides which owner the record gets: a shared one takes m_series and no document
    // id, one for this book takes the document id and no series.
    const bool shared = m_scope == SeriesCreationScope::sharedSeries;
    // The fixed confidence of 1.0 keeps the confidence row out of the edit sheet, which adds it
    // only below 1.0.
    auto relationship = std::make_unique<EntityRelationship>(
        m_source, m_target, type, custom, textOrNone(m_description->toPlainText()), m_bidirectional->isChecked(), 1.0,
        shared ? std::nullopt : m_documentId);
    relationship->series = shared ? m_series : nullptr;
    store::Record* inserted = nullptr;
    // Ownership passes to insert, so the local pointer must not be used after this call. A
    // returned value is the error; none means the save went through.
    if (const auto failed = StoryBibleSaves::insert(m_context, std::move(relationship), &inserted)) {
        StorySheetSupport::showSaveError(this, *failed);
        return;
    }
    accept();
}

// ---- edit --------------------------------------------------------------------------------------

EditRelationshipSheet::EditRelationshipSheet(store::ModelContext& context, EntityRelationship& relationship,
                                             std::optional<QString> sourceLabel, QWidget* parent)
    : QDialog(parent), m_context(context), m_relationship(relationship)
{
    // The sheet works on the caller's record by reference, so the record and the context must
    // outlive it. The widgets are filled before any signal is connected, which is why refresh runs
    // by hand at the end.
    setObjectName(QStringLiteral("editRelationshipSheet"));
    setWindowTitle(tr("Edit Relationship"));
    setWindowModality(Qt::WindowModal);
    StorySheetSupport::resizeWithinScreen(this, QSize(520, 600));
    const StorySheetSupport::ScrollingSheet sheet = StorySheetSupport::scrollingColumn(this, 12);
    QVBoxLayout* column = sheet.column;

    auto* entities = new QGroupBox(tr("Entities"), this);
    auto* row = new QHBoxLayout(entities);
    // Either end may be missing from the record. That side then stays blank, while the arrow and
    // the other side are still shown.
    if (EntityProfile* source = relationship.sourceProfile()) {
        row->addWidget(StorySheetSupport::profileTypeIcon(*source, entities));
        row->addWidget(new QLabel(source->name(), entities));
    }
    row->addStretch(1);
    // Left empty here; the refresh lambda below sets its icon and its accessible name from the
    // bidirectional box.
    m_arrow = new QLabel(entities);
    m_arrow->setObjectName(QStringLiteral("directionArrow"));
    row->addWidget(m_arrow);
    row->addStretch(1);
    if (EntityProfile* target = relationship.targetProfile()) {
        row->addWidget(new QLabel(target->name(), entities));
        row->addWidget(StorySheetSupport::profileTypeIcon(*target, entities));
    }
    column->addWidget(entities);

    auto* fields = new QGroupBox(tr("Relationship"), this);
    auto* fieldColumn = new QVBoxLayout(fields);
    m_type = new RelationshipTypePicker(fields);
    m_type->setType(relationship.relationshipType());
    fieldColumn->addLayout(m_type->labelledRow());
    // The stored custom name is loaded even when the type is not custom, so it is already in the
    // field if the user switches to that type.
    m_customType = new QLineEdit(relationship.customType().value_or(QString()), fields);
    m_customType->setObjectName(QStringLiteral("customTypeField"));
    m_customType->setPlaceholderText(tr("Custom type name"));
    m_customType->setAccessibleName(tr("Custom type name"));
    fieldColumn->addWidget(m_customType);
    m_bidirectional = new QCheckBox(tr("Bidirectional"), fields);
    m_bidirectional->setObjectName(QStringLiteral("bidirectionalToggle"));
    m_bidirectional->setChecked(relationship.bidirectional());
    fieldColumn->addWidget(m_bidirectional);
    m_verified = new QCheckBox(tr("Verified"), fields);
    m_verified->setObjectName(QStringLiteral("verifiedToggle"));
    m_verified->setChecked(relationship.isVerified());
    fieldColumn->addWidget(m_verified);
    m_description = new QPlainTextEdit(relationship.relationshipDescription().value_or(QString()), fields);
    m_description->setObjectName(QStringLiteral("relationshipDescriptionField"));
    m_description->setPlaceholderText(tr("Description"));
    m_description->setAccessibleName(tr("Description"));
    // Tab moves on to the next field instead of typing a tab character into the description.
    m_description->setTabChangesFocus(true);
    growBetweenLines(m_description, 2, 6);
    fieldColumn->addWidget(m_description);
    column->addWidget(fields);

    // Without a label from the caller the whole group is left out, not shown empty.
    if (sourceLabel) {
        auto* scope = new QGroupBox(tr("Scope"), this);
        auto* form = new QFormLayout(scope);
        form->addRow(tr("Saved In"), new QLabel(*sourceLabel, scope));
        column->addWidget(scope);
    }
    auto* info = new QGroupBox(tr("Info"), this);
    auto* infoForm = new QFormLayout(info);
    // Each value at the row's trailing end, in the secondary colour.
    const auto infoValue = [info](const QString& text) {
        QLabel* value = StorySheetSupport::rowText(text, info->font(), AppTheme::Colors::textSecondary, info);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return value;
    };
    // A record at 0.85 gets this row, one at exactly 1.0 does not.
    if (relationship.confidence() < 1.0) {
        auto* confidence = infoValue(RelationshipsViewState::confidenceText(relationship.confidence()));
        confidence->setObjectName(QStringLiteral("confidenceValue"));
        infoForm->addRow(tr("AI Confidence"), confidence);
    }
    // Converts to local time before taking the date, because the day can differ: 23:30 UTC is
    // already the next day in a UTC+1 zone.
    auto* created = infoValue(QLocale().toString(relationship.createdAt().toLocalTime().date(), QLocale::ShortFormat));
    created->setObjectName(QStringLiteral("createdValue"));
    infoForm->addRow(tr("Created"), created);
    column->addWidget(info);
    column->addStretch(1);

    m_save = StorySheetSupport::addClosingButtons(this, sheet.footer, tr("Save"), QStringLiteral("saveButton"));
    connect(m_save, &QPushButton::clicked, this, [this] {
        // saveChanges returns the error, so an empty result means success and closes the sheet.
        if (!saveChanges())
            accept();
    });
    // Derives what depends on the two inputs: the custom name field shows only for the custom
    // type, and the arrow follows the bidirectional box. It changes widgets only, never the
    // record.
    const auto refresh = [this] {
        m_customType->setVisible(m_type->type() == RelationshipType::custom);
        SymbolIcon::showOnLabel(m_arrow, m_bidirectional->isChecked() ? u"arrow.left.arrow.right" : u"arrow.right", 12,
                                AppTheme::Colors::textSecondary);
        m_arrow->setAccessibleName(m_bidirectional->isChecked() ? tr("Both ways") : tr("One way"));
    };
    connect(m_type, &QComboBox::currentIndexChanged, this, refresh);
    connect(m_bidirectional, &QCheckBox::toggled, this, refresh);
    // The signals report later changes only, so this call sets the state for the values loaded
    // above.
    refresh();
}

// Writes the widgets' values into the record and returns the error, or none on success. It does
// not close the sheet; the save button's handler does that.
std::optional<QString> EditRelationshipSheet::saveChanges()
{
    const RelationshipType type = m_type->type();
    const QString description = m_description->toPlainText();
    // Every write to the record sits inside this callback, so that StoryBibleSaves handles them as
    // one change. A new field belongs in here too, not before or after the call.
    const auto failed = StoryBibleSaves::change(m_context, m_relationship, [&] {
        m_relationship.setRelationshipType(type);
        // Another type keeps the custom name stored (the label shows it for the custom type
        // only), so choosing Custom again brings it back; an emptied description is none.
        if (type == RelationshipType::custom)
            m_relationship.customType = std::optional<QString>(m_customType->text());
        m_relationship.relationshipDescription = textOrNone(description);
        m_relationship.bidirectional = m_bidirectional->isChecked();
        m_relationship.isVerified = m_verified->isChecked();
        m_relationship.updatedAt = QDateTime::currentDateTimeUtc();
    });
    if (failed)
        StorySheetSupport::showSaveError(this, *failed);
    return failed;
}

} // namespace mirefell
