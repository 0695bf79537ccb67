/*
 * Keeps a panel of suggestion and entry rows in step with the lists held by the state object. The
 * state's `changed` signal runs `refresh`, which compares each record with what its row was built
 * from, reuses matching rows, builds the others within a budget and puts them in order. Buttons
 * never edit rows: they call the state or open the editor sheet, and the resulting signal brings
 * the new lists back. Archiving takes two steps: the menu requests it, and a confirmation box
 * opened by the state's second signal confirms or cancels. The sheet and the box are parented to
 * the window, so the destructor settles what becomes of each.
 */
#include "views/story/StoryMemorySection.h"

#include "models/story/StoryMemoryEntry.h"
#include "models/story/StoryMemorySuggestion.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/story/StoryMemoryEditorSheet.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

namespace mirefell {

namespace {

namespace MC = AppTheme::Colors;
namespace MT = AppTheme::Typography;

// Rows built in one turn of the event loop: more than a tall screen shows of the shortest rows.
constexpr int rowsPerTurn = 24;

// A rounded row of the panel: the primary background with no edge, and for a suggestion a faint
// accent border.
class MemoryRowBox : public QWidget {
public:
    MemoryRowBox(std::optional<ThemeColor> border, QWidget* parent) : QWidget(parent), m_border(border)
    {
        setAttribute(Qt::WA_StyledBackground, false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1-pixel border on pixel middles. For a 100 pixel wide
        // row the path runs from 0.5 to 99.5, so the stroke covers 0 to 1 and 99 to 100 and is
        // neither blurred nor cut off.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, 12, 12);
        p.fillPath(path, MC::backgroundPrimary.resolve(this));
        if (!m_border)
            return;
        QColor line = m_border->resolve(this);
        // Scales the colour's own alpha instead of replacing it: an alpha of 0.8 becomes 0.2.
        line.setAlphaF(line.alphaF() * 0.25);
        p.setPen(QPen(line, 1));
        p.drawPath(path);
    }

private:
    std::optional<ThemeColor> m_border;
};

// The scope badge: its tertiary background is resolved when drawn, so it follows the appearance.
class ScopeBadgeLabel : public ThemeLabel {
public:
    using ThemeLabel::ThemeLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner block ends this painter before the base class paints, because Qt allows
            // only one active painter on a widget at a time.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 4, 4);
            p.fillPath(path, MC::backgroundTertiary.resolve(this));
        }
        // The text comes after the fill, which would otherwise cover it.
        ThemeLabel::paintEvent(event);
    }
};

// Passing `parent` to the constructor installs the layout on it, so `parent` must not have a
// layout yet. `refresh` later reaches these layouts again through `layout()` of the list and group
// widgets.
QVBoxLayout* column(QWidget* parent, int spacing, int margin = 0)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

// The bordered, destructive "Dismiss": the shared bezel with its symbol and text in the error
// colour, re-resolved whenever the palette changes so that it follows light and dark.
class StoryMemoryDismissButton : public StyledButton {
public:
    StoryMemoryDismissButton(const QString& text, QWidget* parent) : StyledButton(text, SecondaryButtonStyle{}, parent)
    {
        // Needed here because a virtual call made while the base class is being constructed does
        // not reach this class's `changeEvent`.
        applyTint();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        StyledButton::changeEvent(event);
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
            applyTint();
    }

private:
    // `setPalette` sends another PaletteChange, which comes back here through `changeEvent`. The
    // comparison ends that recursion: setting Active re-enters and sets Inactive, that re-enters
    // and finds both equal, and the outer loop then has nothing left to do. `palette()` is read
    // afresh on each round so the nested changes are not overwritten. The Disabled group is left
    // alone, so a disabled button keeps its usual text colour.
    void applyTint()
    {
        const QColor tint = AppTheme::Colors::error.resolve(palette());
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            if (palette().color(group, QPalette::ButtonText) == tint)
                continue;
            QPalette tinted = palette();
            tinted.setColor(group, QPalette::ButtonText, tint);
            setPalette(tinted);
        }
    }
};

} // namespace

// The state is a child of the panel and is deleted with it unless the destructor hands it on.
// `configuration` has been moved from once the body starts, so the title and subtitle are read
// back from the state.
StoryMemorySection::StoryMemorySection(store::ModelContext& context,
                                       StoryMemorySectionState::Configuration configuration, QWidget* parent)
    : NativeSurface(20, 16, MC::backgroundPrimary, parent),
      m_state(new StoryMemorySectionState(context, std::move(configuration), this))
{
    setObjectName(QStringLiteral("storyMemorySection"));
    auto* layout = contentLayout();
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(new ThemeLabel(m_state->configuration().title, MC::textPrimary, MT::headlineSemibold(), this));
    auto* subtitle = new ThemeLabel(m_state->configuration().subtitle, MC::textSecondary, MT::bodySmall(), this);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    header->addLayout(texts, 1);
    auto* add = new StyledButton(tr("New Memory"), SecondaryButtonStyle{}, this);
    add->setObjectName(QStringLiteral("newMemoryButton"));
    add->setSymbol(QStringLiteral("plus.circle"));
    connect(add, &QPushButton::clicked, this, [this] { presentEditor(m_state->newEditorState()); });
    m_newMemory = add;
    header->addWidget(add, 0, Qt::AlignTop);
    layout->addLayout(header);

    m_error = new ThemeLabel(QString(), MC::error, MT::caption(), this);
    m_error->setObjectName(QStringLiteral("storyMemoryError"));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);

    // Extra height goes below the content, never between the header's lines.
    layout->addStretch(1);
    // `changed` covers later updates; the direct `refresh` call below fills the panel the first
    // time and creates the widgets under the header.
    connect(m_state, &StoryMemorySectionState::changed, this, &StoryMemorySection::refresh);
    connect(m_state, &StoryMemorySectionState::pendingArchiveChanged, this, &StoryMemorySection::showArchiveConfirmation);
    refresh();
}

// A later refresh may replace the widget when the record's shown content changes, so look it up
// again instead of holding on to the pointer.
QWidget* StoryMemorySection::suggestionRow(const QString& id) const
{
    const auto found = m_suggestionRows.find(id);
    return found == m_suggestionRows.end() ? nullptr : found->second.widget;
}

QWidget* StoryMemorySection::entryRow(const QString& id) const
{
    const auto found = m_entryRows.find(id);
    return found == m_entryRows.end() ? nullptr : found->second.widget;
}

// Holds a heading for every group the state lists, including one whose rows are all still queued
// and whose widget is therefore still hidden.
QStringList StoryMemorySection::groupHeadings() const
{
    return m_groupHeadings;
}

QStringList StoryMemorySection::shownEntryIds() const
{
    return m_entryOrder;
}

// The text a row is compared by. The separator keeps fields apart: without it, title "ab" with
// body "c" would equal title "a" with body "bc". A missing rationale and an empty one give the
// same text, which fits the row, since it shows no line for either.
QString StoryMemorySection::builtFrom(const StoryMemorySuggestion& suggestion)
{
    const QChar unit(0x1F);
    return suggestion.title() + unit + suggestion.body() + unit + suggestion.rationale().value_or(QString());
}

// Covers each field that `buildEntryRow` draws: pin and category choose the symbol, scope chooses
// the badge. A field newly shown in the row must be added here too, or a kept row would go on
// showing its old value.
QString StoryMemorySection::builtFrom(const StoryMemoryEntry& entry)
{
    const QChar unit(0x1F);
    return entry.title() + unit + entry.body() + unit + QString::number(int(entry.isPinned())) + unit
        + toRaw(entry.scope()) + unit + toRaw(entry.category());
}

// Runs once, from the first `refresh`, and creates the parts that stay for the panel's lifetime.
// Later refreshes only toggle their visibility and exchange the rows inside them.
void StoryMemorySection::buildSkeleton()
{
    m_content = new QWidget(this);
    m_contentLayout = column(m_content, 12);
    // Inserts before the last item, the stretch added by the constructor, so that spare height
    // stays at the bottom. With three items in the layout the index is 2.
    contentLayout()->insertWidget(contentLayout()->count() - 1, m_content);

    auto* empty = new MemoryRowBox(std::nullopt, m_content);
    empty->setObjectName(QStringLiteral("storyMemoryEmptyState"));
    auto* row = new QHBoxLayout(empty);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto* symbol = new SymbolView(QStringLiteral("brain.head.profile"), 22, MC::accent, empty);
    symbol->setSlotWidth(28);
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(new ThemeLabel(tr("No approved story memory yet"), MC::textPrimary, AppTheme::Typography::semibold(MT::bodySmall()), empty));
    auto* detail = new ThemeLabel(tr("Add canon, creative direction, constraints, open questions, or discarded ideas "
                                     "that the AI should respect."),
                                  MC::textSecondary, MT::caption(), empty);
    detail->setWordWrap(true);
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    m_contentLayout->addWidget(empty);
    m_empty = empty;

    m_suggestionsList = new QWidget(m_content);
    m_suggestionsList->setObjectName(QStringLiteral("pendingSuggestionsList"));
    m_suggestionsColumn = column(m_suggestionsList, 8);
    // This heading is item 0 of its column, which is why `refresh` passes 1 as `fixed` to
    // `arrange`. The category groups below follow the same pattern.
    m_suggestionsColumn->addWidget(
        new ThemeLabel(tr("Pending Suggestions").toUpper(), MC::textTertiary, MT::captionSemibold(), m_suggestionsList));
    m_contentLayout->addWidget(m_suggestionsList);

    m_entriesList = new QWidget(m_content);
    m_entriesList->setObjectName(QStringLiteral("memoryEntriesList"));
    m_entriesColumn = column(m_entriesList, 12);
    // Groups are created for all categories up front, in table order, because `refresh` finds a
    // group by using `caseIndex` as an index into `m_groups`.
    for (const auto& c : EnumTable<StoryMemoryCategory>::cases) {
        auto* group = new QWidget(m_entriesList);
        group->setObjectName(QStringLiteral("memoryGroup:") + toRaw(c.value));
        auto* groupColumn = column(group, 8);
        auto* heading = new QHBoxLayout;
        heading->setSpacing(6);
        heading->addWidget(new SymbolView(icon(c.value), 12, MC::textTertiary, group));
        heading->addWidget(new ThemeLabel(displayName(c.value).toUpper(), MC::textTertiary, MT::captionSemibold(), group));
        heading->addStretch(1);
        groupColumn->addLayout(heading);
        m_entriesColumn->addWidget(group);
        group->hide();
        m_groups.push_back(group);
    }
    m_contentLayout->addWidget(m_entriesList);
}

// Walks the wanted order and corrects one slot at a time. With one fixed item, a layout of
// heading, A, C and wanted rows A, B, C: A already sits at 1, B goes in at 2 and pushes C to 3,
// where C is found in place. Rows that are no longer wanted must have left the layout beforehand,
// or they would shift the positions.
void StoryMemorySection::arrange(QVBoxLayout* layout, int fixed, const std::vector<QWidget*>& rows)
{
    // Most refreshes add or remove a row or two: only the rows out of place move.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int at = fixed + int(i);
        QLayoutItem* item = layout->itemAt(at);
        if (item && item->widget() == rows[i])
            continue;
        // A row that is already in the layout sits further down, as the slots before `at` are
        // settled, so taking it out does not shift `at`. For a new row the call does nothing.
        layout->removeWidget(rows[i]);
        layout->insertWidget(at, rows[i]);
    }
}

// Brings the whole panel in line with the state and may be called at any time. Suggestions and
// entries share one budget, and kept rows cost nothing. With 10 new suggestions and 40 new
// entries, the first pass builds 10 and 14 rows, the second 24 and the third the last 2.
void StoryMemorySection::refresh()
{
    // Rows are built a screenful at a time: the first screenful at once, the rest on the next
    // turns of the event loop, so a long memory shows without waiting for rows below the fold.
    int buildable = rowsPerTurn;
    bool deferred = false;
    const auto& error = m_state->errorMessage();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    if (!m_content)
        buildSkeleton();

    // Showing a row lays out every visible ancestor at once, so a refresh that shows many rows
    // would lay out the whole section once per row. The section's own layouts wait until every
    // row is in place and then run once.
    std::vector<QLayout*> held{layout(), m_content->layout(), m_suggestionsList->layout(), m_entriesList->layout()};
    for (QWidget* group : m_groups)
        held.push_back(group->layout());
    // Each layout disabled here is enabled again near the end. An early return in between would
    // leave the panel without a working layout.
    for (QLayout* l : held)
        l->setEnabled(false);

    // Rows whose record shows the same are kept; the others are built anew, and rows of records
    // no longer listed go once their events are done (a row's own button may be what caused
    // this refresh).
    const auto retire = [](std::map<QString, Row>& rows) {
        // Kept rows have been erased from the map before this runs, so what remains is exactly
        // what has to go. Leaving the layout at once matters because deletion comes later and
        // `arrange` counts positions.
        for (auto& [id, row] : rows) {
            if (QLayout* holder = row.widget->parentWidget()->layout())
                holder->removeWidget(row.widget);
            row.widget->hide();
            row.widget->deleteLater();
        }
        rows.clear();
    };

    const auto suggestions = m_state->suggestions();
    std::map<QString, Row> suggestionRows;
    std::vector<QWidget*> suggestionOrder;
    for (StoryMemorySuggestion* suggestion : suggestions) {
        QString built = builtFrom(*suggestion);
        auto kept = m_suggestionRows.find(suggestion->id());
        Row row;
        // A kept row moves from the old map to the new one. Erasing it from the old map is what
        // protects it from `retire`.
        if (kept != m_suggestionRows.end() && kept->second.built == built) {
            row = kept->second;
            m_suggestionRows.erase(kept);
        } else if (buildable > 0) {
            --buildable;
            row = {buildSuggestionRow(*suggestion, m_suggestionsList), std::move(built)};
        } else {
            // With the budget spent, the record gets no row in this pass. If it had an outdated
            // row, that one is still in the old map and is retired now; the next pass builds its
            // replacement.
            deferred = true;
            continue;
        }
        suggestionOrder.push_back(row.widget);
        suggestionRows.emplace(suggestion->id(), std::move(row));
    }
    retire(m_suggestionRows);
    m_suggestionRows = std::move(suggestionRows);
    arrange(m_suggestionsColumn, 1, suggestionOrder);

    const auto groups = m_state->groups();
    std::map<QString, Row> entryRows;
    m_groupHeadings.clear();
    m_entryOrder.clear();
    // One list per category, shown or not, so a category the state does not list ends up with an
    // empty list and its group is hidden below.
    std::vector<std::vector<QWidget*>> groupOrder(m_groups.size());
    for (const auto& [category, entries] : groups) {
        const std::size_t index = caseIndex(category);
        QWidget* group = m_groups[index];
        m_groupHeadings << displayName(category).toUpper();
        for (StoryMemoryEntry* entry : entries) {
            QString built = builtFrom(*entry);
            auto kept = m_entryRows.find(entry->id());
            Row row;
            // A row is a child of its group's widget, so it can be reused only while its entry
            // still belongs to that group.
            if (kept != m_entryRows.end() && kept->second.built == built && kept->second.widget->parentWidget() == group) {
                row = kept->second;
                m_entryRows.erase(kept);
            } else if (buildable > 0) {
                --buildable;
                row = {buildEntryRow(*entry, group), std::move(built)};
            } else {
                // The id is recorded although the row is still to come, so `shownEntryIds` gives
                // the full order after the first pass.
                m_entryOrder << entry->id();
                deferred = true;
                continue;
            }
            groupOrder[index].push_back(row.widget);
            entryRows.emplace(entry->id(), std::move(row));
            m_entryOrder << entry->id();
        }
    }
    retire(m_entryRows);
    m_entryRows = std::move(entryRows);
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        // The cast holds because each group's layout was made by `column`, which returns a
        // QVBoxLayout.
        arrange(static_cast<QVBoxLayout*>(m_groups[i]->layout()), 1, groupOrder[i]);
        for (QWidget* row : groupOrder[i])
            row->show();
        // A group appears once at least one of its rows exists, so no heading stands alone while
        // rows are queued.
        m_groups[i]->setVisible(!groupOrder[i].empty());
    }
    for (QWidget* row : suggestionOrder)
        row->show();

    // Taken from the state's lists, not from the rows built so far. The accessors in the header
    // use these flags because Qt's `isVisible` is also false whenever an ancestor is hidden.
    m_emptyShown = suggestions.empty() && groups.empty();
    m_suggestionsShown = !suggestions.empty();
    m_entriesShown = !groups.empty();
    m_empty->setVisible(m_emptyShown);
    m_suggestionsList->setVisible(m_suggestionsShown);
    m_entriesList->setVisible(m_entriesShown);
    for (QLayout* l : held)
        l->setEnabled(true);
    // Runs the layout now instead of on a later event, so the geometry is up to date before
    // `refreshed` is emitted.
    layout()->activate();
    // `m_continuing` keeps at most one continuation queued, even if `changed` triggers more
    // refreshes before the timer fires. The callback clears it first so that the next pass can
    // queue another. With `this` as the context object, the callback is dropped if the panel is
    // destroyed.
    if (deferred && !m_continuing) {
        m_continuing = true;
        QTimer::singleShot(0, this, [this] {
            m_continuing = false;
            refresh();
        });
    }
    // Emitted after each pass, so during a long build it arrives several times, the earlier ones
    // with rows still to come.
    emit refreshed();
}

// Builds a row without placing it in a layout; `refresh` does that through `arrange`. Accept and
// Dismiss go straight to the state, while Edit Before Accept only opens the sheet.
QWidget* StoryMemorySection::buildSuggestionRow(StoryMemorySuggestion& suggestion, QWidget* parent)
{
    auto* row = new MemoryRowBox(MC::aiGradientStart, parent);
    row->setObjectName(QStringLiteral("suggestion:") + suggestion.id());
    auto* rowColumn = column(row, 8, 12);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* symbol = new SymbolView(QStringLiteral("sparkles"), 16, MC::aiGradientStart, row);
    symbol->setSlotWidth(24);
    top->addWidget(symbol, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(new ThemeLabel(suggestion.title(), MC::textPrimary, AppTheme::Typography::semibold(MT::bodySmall()), row));
    auto* body = new ThemeLabel(suggestion.body(), MC::textSecondary, MT::bodySmall(), row);
    body->setWordWrap(true);
    body->setMaximumLines(3);
    texts->addWidget(body);
    // An absent or empty rationale gets no label, which would otherwise leave a gap from the
    // spacing.
    if (const auto& rationale = suggestion.rationale(); rationale && !rationale->isEmpty()) {
        auto* why = new ThemeLabel(*rationale, MC::textTertiary, MT::caption(), row);
        why->setWordWrap(true);
        why->setMaximumLines(2);
        texts->addWidget(why);
    }
    top->addLayout(texts, 1);
    rowColumn->addLayout(top);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* accept = new StyledButton(tr("Accept"), PrimaryButtonStyle{}, row);
    accept->setObjectName(QStringLiteral("acceptButton"));
    accept->setSymbol(QStringLiteral("checkmark.circle.fill"));
    auto* edit = new StyledButton(tr("Edit Before Accept"), SecondaryButtonStyle{}, row);
    edit->setObjectName(QStringLiteral("editBeforeAcceptButton"));
    edit->setSymbol(QStringLiteral("pencil"));
    // Declared as the base type because the braced list in the loop below needs all its elements
    // to have one type.
    StyledButton* dismiss = new StoryMemoryDismissButton(tr("Dismiss"), row);
    dismiss->setObjectName(QStringLiteral("dismissButton"));
    dismiss->setSymbol(QStringLiteral("xmark.circle"));
    for (StyledButton* b : {accept, edit, dismiss}) {
        b->setFont(MT::captionSemibold());
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    rowColumn->addLayout(buttons);
    StoryMemorySuggestion* s = &suggestion;
    connect(accept, &QPushButton::clicked, this, [this, s] { m_state->accept(*s); });
    connect(edit, &QPushButton::clicked, this, [this, s] { presentEditor(StoryMemoryEditorState::editSuggestion(*s)); });
    connect(dismiss, &QPushButton::clicked, this, [this, s] { m_state->dismiss(*s); });
    return row;
}

// Like a suggestion row, this is returned unplaced. Its values are read once, at build time, so a
// changed entry gets a new row instead of an update.
QWidget* StoryMemorySection::buildEntryRow(StoryMemoryEntry& entry, QWidget* parent)
{
    auto* row = new MemoryRowBox(std::nullopt, parent);
    row->setObjectName(QStringLiteral("entry:") + entry.id());
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 12, 12, 12);
    line->setSpacing(12);
    // For a pinned entry the pin takes the place of the category symbol; the group heading still
    // tells the category.
    auto* symbol = entry.isPinned() ? new SymbolView(QStringLiteral("pin.fill"), 16, MC::warning, row)
                                    : new SymbolView(icon(entry.category()), 16, MC::accent, row);
    symbol->setObjectName(QStringLiteral("entrySymbol"));
    symbol->setSlotWidth(24);
    line->addWidget(symbol, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    titleLine->addWidget(new ThemeLabel(entry.title(), MC::textPrimary, AppTheme::Typography::semibold(MT::bodySmall()), row));
    auto* badge = new ScopeBadgeLabel(entry.scope() == StoryMemoryScope::series ? tr("Series") : tr("Manuscript"),
                                      MC::textTertiary, MT::captionSmall(), row);
    badge->setObjectName(QStringLiteral("scopeBadge"));
    badge->setContentsMargins(6, 2, 6, 2);
    titleLine->addWidget(badge);
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    auto* body = new ThemeLabel(entry.body(), MC::textSecondary, MT::bodySmall(), row);
    body->setWordWrap(true);
    body->setMaximumLines(3);
    texts->addWidget(body);
    line->addLayout(texts, 1);

    auto* more = new QToolButton(row);
    more->setObjectName(QStringLiteral("entryActionsButton"));
    more->setAutoRaise(true);
    more->setIcon(SymbolIcon::icon(QStringLiteral("ellipsis.circle"), MC::textTertiary));
    more->setIconSize(QSize(18, 18));
    more->setFixedSize(32, 32);
    // The button shows only an icon, so this name is what a screen reader can announce, and it
    // includes the title to tell the rows apart.
    more->setAccessibleName(tr("More actions for %1").arg(entry.title()));
    StoryMemoryEntry* e = &entry;
    connect(more, &QToolButton::clicked, this, [this, e, more] { showEntryMenu(*e, more); });
    line->addWidget(more, 0, Qt::AlignTop);
    return row;
}

void StoryMemorySection::showEntryMenu(StoryMemoryEntry& entry, QAbstractButton* anchor)
{
    // `m_menu` is a QPointer, so it is null once an earlier menu has closed and deleted itself;
    // one that still exists is replaced.
    if (m_menu)
        m_menu->deleteLater();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("storyMemoryEntryMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    StoryMemoryEntry* e = &entry;
    menu->addAction(SymbolIcon::icon(QStringLiteral("pencil")), tr("Edit"), this,
                    [this, e] { presentEditor(StoryMemoryEditorState::edit(*e)); });
    // Archives nothing yet: the request makes the entry pending, and the confirmation box decides.
    menu->addAction(SymbolIcon::icon(QStringLiteral("archivebox")), tr("Archive"), this,
                    [this, e] { m_state->requestArchive(e); });
    m_menu = menu;
    // Opens at the button's lower left corner, 32 pixels below its top given the fixed size.
    // `popup` returns at once, so the menu has to live on the heap and delete itself on closing.
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

StoryMemorySection::~StoryMemorySection()
{
    // Must happen in this body, before the QObject destructor deletes the panel's children. With
    // the sheet as its new parent, the state stays alive for the save handler and is deleted
    // together with the sheet.
    if (m_sheet)
        m_state->setParent(m_sheet);
    // The confirmation asks about a row of this panel: it goes with it, archiving nothing.
    if (m_archiveDialog) {
        // Disconnecting comes first because `close` finishes the dialog, and the handler would
        // otherwise run on a panel that is being destroyed.
        m_archiveDialog->disconnect(this);
        m_archiveDialog->close();
    }
}

// Opens the sheet and returns without waiting; the result arrives later through the save handler.
// A sheet that has been closed but not yet deleted does not block a new one, since visibility is
// tested as well.
void StoryMemorySection::presentEditor(const StoryMemoryEditorState& editorState)
{
    if (m_sheet && m_sheet->isVisible())
        return; // one editor at a time
    // The sheet belongs to the window, not to this panel, and may outlive it: it saves through
    // the state, which the destructor hands over to the sheet.
    QPointer<StoryMemorySectionState> target(m_state);
    // The handler captures the guarded pointer and not `this`, so a save made after the panel has
    // gone does not touch the panel. If the state is gone too, the pointer is null and the values
    // are dropped.
    auto* sheet = new StoryMemoryEditorSheet(editorState, m_state->offersScopeChoice(editorState),
                                             [target](const StoryMemoryEditedValues& values) {
                                                 if (target)
                                                     target->save(values);
                                             },
                                             window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    sheet->open();
}

void StoryMemorySection::showArchiveConfirmation()
{
    // Without a pending entry there is nothing to ask, and a box already on screen is not doubled
    // if the signal comes again.
    StoryMemoryEntry* entry = m_state->pendingArchive();
    if (!entry || (m_archiveDialog && m_archiveDialog->isVisible()))
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Archive Memory"),
                                entry->title() + tr(" will be removed from active Story Memory. It will not be sent to AI context."),
                                QMessageBox::NoButton, window());
    box->setObjectName(QStringLiteral("archiveMemoryConfirmation"));
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* archive = box->addButton(tr("Archive"), QMessageBox::DestructiveRole);
    archive->setObjectName(QStringLiteral("archiveButton"));
    QPushButton* cancel = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Cancel answers both Enter and Escape, so archiving takes a deliberate choice of the other
    // button.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // Closed by any means: the pending entry is cleared; only "Archive" writes.
    connect(box, &QMessageBox::finished, this, [this, box, archive] {
        // `archive` is only compared, never dereferenced. Closing the box with Escape counts as
        // Cancel and so takes the second branch.
        if (box->clickedButton() == archive)
            m_state->confirmArchive();
        else
            m_state->cancelArchive();
    });
    m_archiveDialog = box;
    box->open();
}

} // namespace mirefell
