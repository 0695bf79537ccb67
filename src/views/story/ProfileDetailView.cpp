/*
 * Shows one profile as a scrolling dialog that switches between a reading page and an edit form.
 * The flag m_editing picks the form, and rebuild makes the page anew from the record when that
 * flag or the appearance changes, or when a save arrives while reading. Each input writes straight
 * into the record as the user types, so there is no separate draft; Save only recomputes the
 * completeness and stores the context. Saves reach the page through the context's didSave signal,
 * which in edit mode replaces just the relationships section, so the fields keep their text and
 * cursor.
 */
#include "views/story/ProfileDetailView.h"

#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationship.h"
#include "platform/store/ModelContext.h"
#include "theme/AppTheme.h"
#include "theme/Appearance.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/story/StoryBibleSaves.h"
#include "views/components/DividerLine.h"
#include "views/components/StoryBibleColors.h"
#include "views/story/AddRelationshipFromProfileSheet.h"
#include "views/story/CircularProgressView.h"
#include "views/story/ProfileDetailParts.h"
#include "views/story/RelationshipTypePicker.h"
#include "views/story/StorySheetSupport.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// The type avatar of the header: a tinted circle with the profile's symbol.
class DetailAvatar : public QWidget {
public:
    DetailAvatar(QString typeRaw, QString icon, QWidget* parent) : QWidget(parent), m_type(std::move(typeRaw)), m_icon(std::move(icon))
    {
        setFixedSize(80, 80);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The tint is looked up on every paint, unlike that of the labels made by `tinted`, which
        // keep the colour they were given.
        const QColor tint = StoryBibleColors::entityType(m_type).resolve(this);
        QLinearGradient gradient(QPointF(0, 0), QPointF(80, 80));
        QColor a = tint, b = tint;
        a.setAlphaF(0.2);
        b.setAlphaF(0.1);
        gradient.setColorAt(0, a);
        gradient.setColorAt(1, b);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(QRectF(0, 0, 80, 80));
        // The 36-point symbol is centred in the 80-point circle: (80 - 36) / 2 = 22.
        SymbolIcon::paint(painter, QRectF(22, 22, 36, 36), m_icon, tint);
    }

private:
    QString m_type;
    QString m_icon;
};

QLabel* sectionHeader(const QString& title, QWidget* parent)
{
    auto* label = new QLabel(title, parent);
    label->setFont(AppTheme::Typography::headline());
    label->setContentsMargins(0, 8, 0, 0);
    label->setAccessibleName(title);
    return label;
}

// Wrapping is on by default so that long names and descriptions break inside the page; the badges
// and the ring's caption switch it off to stay on one line. The colour is resolved once, against
// `parent`, and fixed in the label's palette.
QLabel* tinted(const QString& text, const QFont& font, const ThemeColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.resolve(parent));
    label->setPalette(palette);
    label->setWordWrap(true);
    return label;
}

// Turns a cleared field into no value, so the record does not tell an empty text from a missing
// one. Only a text of length zero counts: a single blank is kept as typed.
std::optional<QString> emptyIsAbsent(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The list form of the same rule: removing the last entry leaves the member absent, not present
// and empty.
std::optional<QStringList> emptyListIsAbsent(const QStringList& list)
{
    return list.isEmpty() ? std::nullopt : std::optional<QStringList>(list);
}

// The character grids' two flexible columns share the width equally (each at least 10 points),
// so a lone cell keeps its half instead of spanning the row.
void shareTwoColumns(QGridLayout* grid)
{
    for (int column = 0; column < 2; ++column) {
        grid->setColumnStretch(column, 1);
        grid->setColumnMinimumWidth(column, 10);
    }
}

// Adds a captioned line edit as cell number `index` of a two-column grid, counted row by row:
// index 5 lands in row 2, column 1. `onChange` gets the whole text on every change. The starting
// text is set before the signal is connected, so filling the form writes nothing into the record.
QLineEdit* editableField(const QString& label, const std::optional<QString>& value,
                         std::function<void(const QString&)> onChange, QWidget* parent, QGridLayout* grid, int index)
{
    auto* cell = new QWidget(parent);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new ThemeLabel(label, AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), cell);
    caption->setObjectName(QStringLiteral("fieldLabel:") + label);
    auto* field = new QLineEdit(value.value_or(QString()), cell);
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    field->setObjectName(QStringLiteral("field:") + label);
    // The cell is the connection's context, so the callback ends with the cell when the page is
    // replaced.
    QObject::connect(field, &QLineEdit::textChanged, cell, std::move(onChange));
    column->addWidget(caption);
    column->addWidget(field);
    grid->addWidget(cell, index / 2, index % 2);
    return field;
}

} // namespace

// Both references are kept, so the context and the profile have to outlive the dialog. The toolbar
// is built here, once, outside the scroll area; rebuild replaces only what is inside it. The
// scroll area and the primary button must exist before the first rebuild at the end, which uses
// both.
ProfileDetailView::ProfileDetailView(store::ModelContext& context, EntityProfile& profile, QWidget* parent)
    : QDialog(parent), m_context(context), m_profile(profile)
{
    setObjectName(QStringLiteral("profileDetailView"));
    setWindowModality(Qt::WindowModal);
    resize(640, 720);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(16, 10, 16, 10);
    m_done = new QPushButton(tr("Done"), this);
    m_done->setObjectName(QStringLiteral("doneButton"));
    m_primary = new QPushButton(tr("Edit"), this);
    m_primary->setObjectName(QStringLiteral("editSaveButton"));
    // As the default button it also answers Return, so in edit mode Return in a line edit saves.
    m_primary->setDefault(true);
    toolbar->addWidget(m_done);
    toolbar->addStretch(1);
    toolbar->addWidget(m_primary);
    column->addLayout(toolbar);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(m_scroll, 1);
    // Done only closes the dialog; it does not roll back edits, which are already in the record.
    connect(m_done, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_primary, &QPushButton::clicked, this, &ProfileDetailView::togglePrimary);
    // Another window's save (a relationship added, the record changed) redraws the page. In edit
    // mode the fields being typed into stay: only the relationships are drawn again (every edit
    // is already in the record, so nothing else on the page is out of date).
    connect(&m_context, &store::ModelContext::didSave, this, [this] {
        // Once the profile itself is deleted there is nothing left to draw, so the dialog closes
        // before any builder reads the record.
        if (m_profile.isDeleted()) {
            reject();
            return;
        }
        if (!m_editing)
            rebuild();
        else if (auto* relationships = m_scroll->widget()->findChild<QWidget*>(QStringLiteral("relationshipsSection"))) {
            // The cast relies on rebuild, which gives each page a QVBoxLayout. The new section
            // goes in at the old one's index, so it keeps its place among the sections around it.
            auto* page = static_cast<QVBoxLayout*>(m_scroll->widget()->layout());
            const int at = page->indexOf(relationships);
            QWidget* fresh = buildRelationships();
            page->insertWidget(at, fresh);
            // The old section cannot be deleted at once: the save may come from a click on one of
            // its own remove buttons, whose signal is still being delivered. Taking its parent
            // away removes it from the layout straight away, and keeps findChild from meeting it
            // again if another save arrives before the deferred deletion.
            relationships->deleteLater();
            relationships->setParent(nullptr);
        }
    });
    // The page's labels and badges hold colours resolved when they were made: a change of
    // appearance builds it again (what was typed is in the record and comes back). Queued, so
    // the widgets have taken the new palette first.
    connect(
        &Appearance::shared(), &Appearance::appearanceChanged, this,
        [this] {
            // A new page starts at the top of the scroll area, so the position is read before the
            // rebuild and put back after it.
            const int scrolled = m_scroll->verticalScrollBar()->value();
            rebuild();
            m_scroll->verticalScrollBar()->setValue(scrolled);
        },
        Qt::QueuedConnection);
    rebuild();
}

ProfileDetailView::~ProfileDetailView() = default;

// Runs at the end of each rebuild and on each change of the name field, which keeps the window
// title in step with the name as it is typed.
void ProfileDetailView::refreshPrimary()
{
    m_primary->setText(m_editing ? tr("Save") : tr("Edit"));
    setWindowTitle(m_profile.name());
}

void ProfileDetailView::togglePrimary()
{
    if (!m_editing) {
        // The flag is set before the rebuild because the builders read it to choose between labels
        // and inputs.
        m_editing = true;
        rebuild();
        return;
    }
    // Every edit is already in the record: Save recomputes completeness and saves the context.
    const auto failed = StoryBibleSaves::change(m_context, m_profile, [this] { m_profile.calculateCompleteness(); });
    if (failed) {
        // A failed save leaves m_editing set and the form untouched, so what was typed stays on
        // screen and Save can be pressed again.
        StorySheetSupport::showSaveError(this, *failed);
        return;
    }
    m_editing = false;
    rebuild();
}

// Shows the error and also returns it; an empty result means the relationship was removed. The
// page is not redrawn here: that is left to the didSave handler, which replaces the relationships
// section.
std::optional<QString> ProfileDetailView::removeRelationship(EntityRelationship& relationship)
{
    // The save is the whole context's: the profile's edits made so far are stored with it.
    const auto failed = StoryBibleSaves::remove(m_context, relationship);
    if (failed)
        StorySheetSupport::showSaveError(this, *failed);
    return failed;
}

// Builds a full page and puts it in place of the old one. The sections come in a fixed order:
// header, character sections, attributes, relationships, description, tags. Attributes and tags
// are drawn read-only in both modes. Some builders return widgets without a parent; adding them to
// the page's layout gives them one, and with it an owner.
void ProfileDetailView::rebuild()
{
    auto* content = new QWidget;
    auto* page = new QVBoxLayout(content);
    page->setContentsMargins(20, 20, 20, 20);
    page->setSpacing(20);
    page->addWidget(buildHeader());
    page->addWidget(new DividerLine(Qt::Horizontal, content));
    const EntityProfile& shown = m_profile;
    if (m_profile.type() == EntityType::character)
        buildCharacterSections(page);
    const auto attributes = m_profile.attributes();
    if (!attributes.empty()) {
        auto* section = new QWidget(content);
        auto* column = new QVBoxLayout(section);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(sectionHeader(tr("Attributes"), section));
        for (const TrackedAttribute& attribute : attributes) {
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 4, 0, 4);
            row->addWidget(tinted(attribute.displayName, AppTheme::Typography::bodySmall(), AppTheme::Colors::textSecondary, section));
            row->addStretch(1);
            row->addWidget(new QLabel(attribute.value, section));
            if (attribute.isVerified) {
                auto* seal = new QLabel(section);
                SymbolIcon::showOnLabel(seal, u"checkmark.seal.fill", 12, AppTheme::Colors::success);
                row->addWidget(seal);
            }
            column->addLayout(row);
        }
        page->addWidget(section);
    }
    // While reading, a profile with no relationships has no such section. In edit mode it must be
    // there even when empty, as it holds the add button and is the widget the didSave handler
    // looks up.
    if (!m_profile.displayedEntityRelationships().empty() || m_editing)
        page->addWidget(buildRelationships());
    page->addWidget(buildDescription());
    const QStringList tags = shown.tags();
    if (!tags.isEmpty()) {
        auto* section = new QWidget(content);
        auto* column = new QVBoxLayout(section);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(sectionHeader(tr("Tags"), section));
        column->addWidget(FlowLayout::chips(tags, ThemeColor::named(u"gray"), 0.1, section, QStringLiteral("#")));
        page->addWidget(section);
    }
    // Takes the spare height of a short page, so the sections stay at the top at their own
    // heights.
    page->addStretch(1);
    // QScrollArea deletes its previous widget here at once, along with every field and button on
    // it. So rebuild must not be called from a signal of a widget on the page; the Edit and Save
    // button is in the toolbar, outside it.
    m_scroll->setWidget(content);
    refreshPrimary();
}

// Lays out the avatar, the identity column and the completeness ring side by side. The identity
// column takes the stretch, so while reading a long name wraps beside the ring instead of pushing
// it out. For a character the column also has room for a role and a sex or gender line.
QWidget* ProfileDetailView::buildHeader()
{
    EntityProfile& shown = m_profile;
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(new DetailAvatar(m_profile.typeRaw(), m_profile.displayIcon(), header), 0, Qt::AlignVCenter);
    auto* identity = new QVBoxLayout;
    identity->setSpacing(6);
    const bool character = m_profile.type() == EntityType::character;
    if (m_editing) {
        auto* name = new QLineEdit(shown.name(), header);
        name->setObjectName(QStringLiteral("detailNameField"));
        name->setPlaceholderText(tr("Name"));
        name->setAccessibleName(tr("Name"));
        name->setFont(AppTheme::Typography::displaySmall());
        // Typing a name refreshes only the toolbar button and the title; a rebuild here would
        // delete the field being typed in.
        connect(name, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_profile.name = text;
            refreshPrimary();
        });
        identity->addWidget(name);
    } else {
        auto* name = tinted(shown.name(), AppTheme::Typography::displaySmall(), AppTheme::Colors::textPrimary, header);
        name->setObjectName(QStringLiteral("detailName"));
        identity->addWidget(name);
    }
    const ThemeColor typeColor = StoryBibleColors::entityType(m_profile.typeRaw());
    auto* typeLine = new QHBoxLayout;
    typeLine->setSpacing(6);
    typeLine->addWidget(tinted(displayName(m_profile.type()), AppTheme::Typography::bodySmall(), typeColor, header));
    typeLine->addWidget(tinted(QStringLiteral("•"), AppTheme::Typography::bodySmall(), AppTheme::Colors::textTertiary, header));
    if (m_editing) {
        auto* status = new QComboBox(header);
        status->setObjectName(QStringLiteral("statusPicker"));
        status->setAccessibleName(tr("Status"));
        // Each entry carries the raw value as its data and the display name as its text, so what
        // is stored does not depend on the wording shown.
        for (EntityStatus s : allCases<EntityStatus>())
            status->addItem(displayName(s), toRaw(s));
        status->setCurrentIndex(status->findData(toRaw(shown.status())));
        // Connected last: adding the first item and choosing the starting index both change the
        // current index, and would otherwise be written to the record as if the user had picked
        // them.
        connect(status, &QComboBox::currentIndexChanged, this,
                [this, status] { m_profile.statusRaw = status->currentData().toString(); });
        typeLine->addWidget(status);
    } else {
        typeLine->addWidget(tinted(displayName(shown.status()), AppTheme::Typography::bodySmall(), AppTheme::Colors::textSecondary, header));
    }
    typeLine->addStretch(1);
    identity->addLayout(typeLine);
    if (character) {
        if (m_editing) {
            auto* roleLine = new QHBoxLayout;
            roleLine->addWidget(tinted(tr("Role"), AppTheme::Typography::captionSmall(), AppTheme::Colors::textSecondary, header));
            auto* role = new QComboBox(header);
            role->setObjectName(QStringLiteral("rolePicker"));
            role->setAccessibleName(tr("Role"));
            for (CharacterRole r : allCases<CharacterRole>())
                role->addItem(displayName(r), toRaw(r));
            // A character without a role shows as supporting in the picker. This is a starting
            // choice on screen only; the record gets a role when the index changes.
            role->setCurrentIndex(role->findData(toRaw(shown.role().value_or(CharacterRole::supporting))));
            connect(role, &QComboBox::currentIndexChanged, this,
                    [this, role] { m_profile.roleRaw = std::optional<QString>(role->currentData().toString()); });
            roleLine->addWidget(role);
            roleLine->addStretch(1);
            identity->addLayout(roleLine);
        } else if (const auto role = shown.role()) {
            auto* badge = tinted(displayName(*role), AppTheme::Typography::captionSmall(), typeColor, header);
            QColor fill = typeColor.resolve(header);
            fill.setAlphaF(0.15);
            // HexArgb keeps the alpha in the style sheet's colour: 0.15 becomes 26 in hexadecimal
            // (38 of 255) in front of the red, green and blue digits. The plain form of the colour
            // name would drop it and paint the badge solid.
            badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 4px 8px;").arg(fill.name(QColor::HexArgb)));
            badge->setWordWrap(false);
            identity->addWidget(badge, 0, Qt::AlignLeft);
        }
        if (shown.sexGender() && !shown.sexGender()->isEmpty())
            identity->addWidget(tinted(*shown.sexGender(), AppTheme::Typography::captionSmall(), AppTheme::Colors::textSecondary, header));
    }
    row->addLayout(identity, 1);
    auto* ringColumn = new QVBoxLayout;
    ringColumn->setSpacing(3);
    // A new score (after Save) moves the arc on from where the page last drew it.
    const double score = double(m_profile.completenessScore()) / 100.0;
    // With no earlier value the ring starts at its own score and stays still. After a Save that
    // lifts the score from 40 to 55 it is made at 0.40, told to go to 0.55, and 0.55 is kept for
    // the next page. m_ringProgress has to be overwritten after the ring is made, or the starting
    // point would be lost.
    auto* ring = new CircularProgressView(m_ringProgress.value_or(score), header);
    ring->setObjectName(QStringLiteral("completenessRing"));
    ring->setProgress(score);
    m_ringProgress = score;
    ring->setFixedSize(44, 44);
    ringColumn->addWidget(ring, 0, Qt::AlignHCenter);
    auto* caption = tinted(tr("Completeness"), AppTheme::Typography::system(8, QFont::Medium), AppTheme::Colors::textTertiary, header);
    caption->setWordWrap(false);
    ringColumn->addWidget(caption, 0, Qt::AlignHCenter);
    row->addLayout(ringColumn);
    return header;
}

// Adds the physical, personality and background sections. The page's layout must already be
// installed on its widget, since the new widgets take their parent from it. In edit mode all three
// sections are present, so that a bare profile can be filled in; while reading, a section appears
// only if the record holds that part.
void ProfileDetailView::buildCharacterSections(QVBoxLayout* page)
{
    QWidget* parent = page->parentWidget();
    const EntityProfile& shown = m_profile;
    // Physical.
    if (m_editing) {
        page->addWidget(sectionHeader(tr("Physical"), parent));
        auto* grid = new QWidget(parent);
        auto* layout = new QGridLayout(grid);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setVerticalSpacing(8);
        shareTwoColumns(layout);
        const CharacterPhysical physical = shown.physical().value_or(CharacterPhysical{});
        // Makes the callback for one member, named by a member pointer. The callback reads the
        // whole group from the record again each time, changes that member and writes the group
        // back. A copy taken when the form was built would undo edits in the other fields: after
        // typing an age and then a height, it would store the old age again. Members without a
        // field here, such as the appearance, are kept the same way.
        const auto setPhysical = [this](std::optional<QString> CharacterPhysical::*member) {
            return [this, member](const QString& text) {
                CharacterPhysical value = m_profile.physical().value_or(CharacterPhysical{});
                value.*member = emptyIsAbsent(text);
                m_profile.setPhysical(value);
            };
        };
        // This value belongs to the profile itself and not to the physical group, so it gets its
        // own callback.
        editableField(tr("Sex/Gender"), shown.sexGender(),
                      [this](const QString& text) { m_profile.sexGender = emptyIsAbsent(text); }, grid, layout, 0);
        editableField(tr("Age"), physical.age, setPhysical(&CharacterPhysical::age), grid, layout, 1);
        editableField(tr("Height"), physical.height, setPhysical(&CharacterPhysical::height), grid, layout, 2);
        editableField(tr("Build"), physical.build, setPhysical(&CharacterPhysical::build), grid, layout, 3);
        editableField(tr("Eyes"), physical.eyeColor, setPhysical(&CharacterPhysical::eyeColor), grid, layout, 4);
        editableField(tr("Hair"), physical.hairColor, setPhysical(&CharacterPhysical::hairColor), grid, layout, 5);
        editableField(tr("Skin Tone"), physical.skinTone, setPhysical(&CharacterPhysical::skinTone), grid, layout, 6);
        page->addWidget(grid);
    } else if (const auto physical = shown.physical()) {
        page->addWidget(sectionHeader(tr("Physical"), parent));
        auto* grid = new QWidget(parent);
        auto* layout = new QGridLayout(grid);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setVerticalSpacing(8);
        shareTwoColumns(layout);
        // Counts only the cells that are shown, so blanks leave no holes: with just the appearance
        // and the hair filled in, they take indexes 0 and 1 and share the first row.
        int index = 0;
        const std::pair<QString, std::optional<QString>> cells[] = {
            {tr("Appearance"), physical->appearance}, {tr("Eyes"), physical->eyeColor}, {tr("Hair"), physical->hairColor},
            {tr("Height"), physical->height},         {tr("Age"), physical->age},       {tr("Sex/Gender"), shown.sexGender()},
            {tr("Build"), physical->build}};
        for (const auto& [label, value] : cells)
            if (value && !value->isEmpty()) {
                layout->addWidget(new AttributeCell(label, *value, grid), index / 2, index % 2);
                ++index;
            }
        page->addWidget(grid);
    }
    // Personality.
    const auto personality = shown.personality();
    if (m_editing) {
        page->addWidget(sectionHeader(tr("Personality"), parent));
        auto* body = new QWidget(parent);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        const CharacterPersonality value = personality.value_or(CharacterPersonality{});
        const std::pair<QString, std::optional<QStringList> CharacterPersonality::*> lists[] = {
            {tr("Traits"), &CharacterPersonality::traits},
            {tr("Motivations"), &CharacterPersonality::motivations},
            {tr("Strengths"), &CharacterPersonality::strengths},
            {tr("Weaknesses"), &CharacterPersonality::weaknesses}};
        for (const auto& [label, member] : lists)
            column->addWidget(new EditableDelimitedTagField(
                label, (value.*member).value_or(QStringList()),
                [this, member = member](const QStringList& items) {
                    // The form offers four of the lists. Starting from the stored personality lets
                    // the fears, speech patterns, habits and mannerisms come through an edit
                    // unchanged.
                    CharacterPersonality next = m_profile.personality().value_or(CharacterPersonality{});
                    next.*member = emptyListIsAbsent(items);
                    m_profile.setPersonality(next);
                },
                body));
        page->addWidget(body);
    } else if (personality) {
        const std::tuple<QString, std::optional<QStringList>, ThemeColor> groups[] = {
            {tr("Traits"), personality->traits, ThemeColor::named(u"blue")},
            {tr("Motivations"), personality->motivations, ThemeColor::named(u"purple")},
            {tr("Strengths"), personality->strengths, ThemeColor::named(u"green")},
            {tr("Weaknesses"), personality->weaknesses, ThemeColor::named(u"orange")},
            {tr("Fears"), personality->fears, ThemeColor::named(u"red")},
            {tr("Speech"), personality->speechPatterns, ThemeColor::named(u"teal")},
            {tr("Habits"), personality->habits, ThemeColor::named(u"indigo")},
            {tr("Mannerisms"), personality->mannerisms, ThemeColor::named(u"brown")}};
        // Looks through the groups first, so the heading is not left standing over nothing when
        // every list is missing or empty.
        bool any = false;
        for (const auto& [title, items, color] : groups)
            any = any || (items && !items->isEmpty());
        if (any) {
            page->addWidget(sectionHeader(tr("Personality"), parent));
            auto* body = new QWidget(parent);
            auto* column = new QVBoxLayout(body);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(4);
            for (const auto& [title, items, color] : groups) {
                if (!items || items->isEmpty())
                    continue;
                // A group is its title over its chips, 6 points apart; the groups stand 4 apart.
                auto* group = new QWidget(body);
                group->setObjectName(QStringLiteral("personalityGroup:") + title);
                auto* groupColumn = new QVBoxLayout(group);
                groupColumn->setContentsMargins(0, 0, 0, 0);
                groupColumn->setSpacing(6);
                groupColumn->addWidget(tinted(title, AppTheme::Typography::caption(), AppTheme::Colors::textSecondary, group));
                groupColumn->addWidget(FlowLayout::chips(*items, color, 0.12, group));
                column->addWidget(group);
            }
            page->addWidget(body);
        }
    }
    // Background.
    const auto background = shown.background();
    if (m_editing) {
        page->addWidget(sectionHeader(tr("Background"), parent));
        auto* body = new QWidget(parent);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        // This grid is used as a single column: the indexes 0, 2 and 4 are rows 0, 1 and 2 at
        // column 0. Without the shared stretch of the physical grid, the fields can take the full
        // width.
        auto* fields = new QGridLayout;
        const CharacterBackground value = background.value_or(CharacterBackground{});
        // Same pattern as for the physical group: read again, change one member, write back. The
        // backstory and skills callbacks below do it too, as all of them share one background
        // value.
        const auto setText = [this](std::optional<QString> CharacterBackground::*member) {
            return [this, member](const QString& text) {
                CharacterBackground next = m_profile.background().value_or(CharacterBackground{});
                next.*member = emptyIsAbsent(text);
                m_profile.setBackground(next);
            };
        };
        editableField(tr("Occupation"), value.occupation, setText(&CharacterBackground::occupation), body, fields, 0);
        editableField(tr("Birthplace"), value.birthplace, setText(&CharacterBackground::birthplace), body, fields, 2);
        editableField(tr("Education"), value.education, setText(&CharacterBackground::education), body, fields, 4);
        column->addLayout(fields);
        column->addWidget(tinted(tr("Backstory"), AppTheme::Typography::caption(), AppTheme::Colors::textSecondary, body));
        auto* backstory = new QPlainTextEdit(value.backstory.value_or(QString()), body);
        backstory->setObjectName(QStringLiteral("backstoryField"));
        backstory->setPlaceholderText(tr("Character backstory..."));
        backstory->setAccessibleName(tr("Backstory"));
        // Tab moves on to the next input instead of typing a tab character.
        backstory->setTabChangesFocus(true);
        growBetweenLines(backstory, 3, 6);
        // The signal of QPlainTextEdit carries no text, so the handler reads it from the widget.
        connect(backstory, &QPlainTextEdit::textChanged, this, [this, backstory] {
            CharacterBackground next = m_profile.background().value_or(CharacterBackground{});
            next.backstory = emptyIsAbsent(backstory->toPlainText());
            m_profile.setBackground(next);
        });
        column->addWidget(backstory);
        column->addWidget(new EditableDelimitedTagField(tr("Skills"), value.skills.value_or(QStringList()),
                                                        [this](const QStringList& items) {
                                                            CharacterBackground next = m_profile.background().value_or(CharacterBackground{});
                                                            next.skills = emptyListIsAbsent(items);
                                                            m_profile.setBackground(next);
                                                        },
                                                        body));
        page->addWidget(body);
    } else if (background
               && (background->birthplace || background->occupation || background->backstory
                   || (background->skills && !background->skills->isEmpty()))) {
        page->addWidget(sectionHeader(tr("Background"), parent));
        auto* body = new QWidget(parent);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        // While reading, occupation and birthplace get a labelled box each, the backstory is plain
        // text and the skills are chips; a value with no content gets no row.
        if (background->occupation && !background->occupation->isEmpty())
            column->addWidget(new AttributeCell(tr("Occupation"), *background->occupation, body));
        if (background->birthplace && !background->birthplace->isEmpty())
            column->addWidget(new AttributeCell(tr("Birthplace"), *background->birthplace, body));
        if (background->backstory && !background->backstory->isEmpty())
            column->addWidget(tinted(*background->backstory, AppTheme::Typography::body(), AppTheme::Colors::textSecondary, body));
        if (background->skills && !background->skills->isEmpty())
            column->addWidget(FlowLayout::chips(*background->skills, ThemeColor::named(u"green"), 0.1, body));
        page->addWidget(body);
    }
}

// Builds the section as a free-standing widget, because it is needed in two places: as a part of a
// new page, and as the replacement the didSave handler puts into a page being edited.
QWidget* ProfileDetailView::buildRelationships()
{
    auto* section = new QWidget;
    // The didSave handler finds the section by this name, so the two texts have to match.
    section->setObjectName(QStringLiteral("relationshipsSection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(sectionHeader(tr("Relationships"), section));
    header->addStretch(1);
    if (m_editing) {
        auto* add = new QToolButton(section);
        add->setObjectName(QStringLiteral("addRelationshipButton"));
        add->setIcon(SymbolIcon::icon(u"plus.circle.fill", AppTheme::Colors::accent));
        add->setIconSize(QSize(16, 16));
        add->setAutoRaise(true);
        add->setToolTip(tr("Add Relationship"));
        add->setAccessibleName(tr("Add Relationship"));
        connect(add, &QToolButton::clicked, this, &ProfileDetailView::openAddRelationship);
        header->addWidget(add);
    }
    column->addLayout(header);
    const auto relationships = m_profile.displayedEntityRelationships();
    if (relationships.empty())
        column->addWidget(tinted(tr("No relationships"), AppTheme::Typography::bodySmall(), AppTheme::Colors::textTertiary, section));
    for (EntityRelationship* relationship : relationships) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 2, 0, 2);
        const ThemeColor typeColor = StoryBibleColors::relationshipType(relationship->relationshipTypeRaw());
        // The label, like the other profile below, is asked for relative to this profile, as it
        // may stand at either end of the relationship.
        auto* chip = tinted(relationship->typeLabel(m_profile), AppTheme::Typography::caption(), typeColor, section);
        QColor fill = typeColor.resolve(section);
        fill.setAlphaF(0.15);
        chip->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 2px 8px;").arg(fill.name(QColor::HexArgb)));
        chip->setWordWrap(false);
        row->addWidget(chip);
        // The other end can be missing; the row then says Unknown and still gets its remove button
        // in edit mode.
        if (EntityProfile* other = relationship->otherProfile(m_profile)) {
            auto* icon = new QLabel(section);
            SymbolIcon::showOnLabel(icon, symbolName(other->type()), 11, StoryBibleColors::entityType(other->typeRaw()));
            row->addWidget(icon);
            row->addWidget(new QLabel(other->name(), section));
        } else {
            row->addWidget(tinted(tr("Unknown"), AppTheme::Typography::bodySmall(), AppTheme::Colors::textTertiary, section));
        }
        row->addStretch(1);
        if (relationship->bidirectional()) {
            auto* both = new QLabel(section);
            SymbolIcon::showOnLabel(both, u"arrow.left.arrow.right", 11, AppTheme::Colors::textSecondary);
            row->addWidget(both);
        }
        if (relationship->isVerified()) {
            auto* seal = new QLabel(section);
            SymbolIcon::showOnLabel(seal, u"checkmark.seal.fill", 12, AppTheme::Colors::success);
            row->addWidget(seal);
        }
        if (m_editing) {
            auto* remove = new QToolButton(section);
            // The id in the object name sets the buttons of the rows apart.
            remove->setObjectName(QStringLiteral("removeRelationship:") + relationship->id());
            remove->setIcon(SymbolIcon::icon(u"minus.circle.fill", QColor(0xFF, 0x3B, 0x30)));
            remove->setAutoRaise(true);
            remove->setAccessibleName(tr("Remove Relationship"));
            remove->setToolTip(tr("Remove Relationship"));
            // The handler keeps the address of the relationship, not a copy. It ignores the
            // returned error because removeRelationship has already shown it.
            connect(remove, &QToolButton::clicked, this, [this, relationship] { removeRelationship(*relationship); });
            row->addWidget(remove);
        }
        column->addLayout(row);
        if (relationship->relationshipDescription() && !relationship->relationshipDescription()->isEmpty()) {
            auto* description = tinted(*relationship->relationshipDescription(), AppTheme::Typography::caption(),
                                       AppTheme::Colors::textSecondary, section);
            // Indented by 8 points, so it reads as belonging to the row above.
            description->setContentsMargins(8, 0, 0, 0);
            column->addWidget(description);
        }
    }
    return section;
}

// Shows or edits the text kept in manualDescription. Clearing the field stores no value, and the
// reading page then says "No description" in the tertiary colour, the same as for a profile that
// never had one.
QWidget* ProfileDetailView::buildDescription()
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(sectionHeader(tr("Description"), section));
    if (m_editing) {
        auto* field = new QPlainTextEdit(m_profile.manualDescription().value_or(QString()), section);
        field->setObjectName(QStringLiteral("descriptionField"));
        field->setPlaceholderText(tr("Add description..."));
        field->setAccessibleName(tr("Description"));
        field->setTabChangesFocus(true);
        growBetweenLines(field, 3, 6);
        connect(field, &QPlainTextEdit::textChanged, this,
                [this, field] { m_profile.manualDescription = emptyIsAbsent(field->toPlainText()); });
        column->addWidget(field);
    } else if (m_profile.manualDescription() && !m_profile.manualDescription()->isEmpty()) {
        column->addWidget(tinted(*m_profile.manualDescription(), AppTheme::Typography::body(), AppTheme::Colors::textPrimary, section));
    } else {
        column->addWidget(tinted(tr("No description"), AppTheme::Typography::body(), AppTheme::Colors::textTertiary, section));
    }
    return section;
}

// Opens the sheet without blocking: `open` returns at once, and the sheet deletes itself when
// closed. Nothing is passed back from it here; a relationship saved in the context brings the page
// up to date through didSave.
void ProfileDetailView::openAddRelationship()
{
    auto* sheet = new AddRelationshipFromProfileSheet(m_context, m_profile, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

} // namespace mirefell
