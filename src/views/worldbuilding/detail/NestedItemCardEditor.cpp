/*
 * Shows the JSON items of one list as cards, either for reading or as an editor that writes each
 * change straight into shared edit buffers. readCard() turns one item and a CardSpec into widgets
 * and keeps no link to the data. The editor tags each card with its item's id and later finds both
 * by that id, so positions may shift freely. Long lists are built in batches: ids wait in a queue
 * that timer turns work off, and methods that need all cards empty it first. A field's signal runs
 * through setField() into the buffers and ends in itemsChanged().
 */
#include "views/worldbuilding/detail/NestedItemCardEditor.h"

#include "models/worldbuilding/CommaList.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "views/components/DividerLine.h"
#include "views/worldbuilding/detail/DetailBlocks.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace mirefell::detailsheet {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

namespace {

// A card's surface: the secondary background with rounded corners; a plain block draws none.
class CardSurface : public QWidget {
public:
    CardSurface(bool plain, int radius, QWidget* parent = nullptr) : QWidget(parent), m_plain(plain), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A plain block leaves whatever lies behind it visible.
        if (m_plain)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The painter's default pen would otherwise draw an outline around the card.
        painter.setPen(Qt::NoPen);
        painter.setBrush(C::backgroundSecondary.resolve(this));
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    bool m_plain;
    int m_radius;
};

// The surface of one item: a card, or a plain block with its lines 8 points apart.
CardSurface* itemSurface(const CardSpec& blueprint, const char* name, int spacing, QWidget* parent,
                         QVBoxLayout** column)
{
    // The caller gets two results: the surface as return value and its layout through `column`,
    // which must not be null. The surface owns the layout.
    auto* surface = new CardSurface(blueprint.plainBlocks, blueprint.surfaceRadius, parent);
    surface->setObjectName(QLatin1String(name));
    *column = new QVBoxLayout(surface);
    // Plain blocks ignore both the blueprint's inset and the caller's spacing: with an inset of 12
    // the content still starts at 0.
    const int inset = blueprint.plainBlocks ? 0 : blueprint.surfaceInset;
    (*column)->setContentsMargins(inset, inset, inset, inset);
    (*column)->setSpacing(blueprint.plainBlocks ? 8 : spacing);
    return surface;
}

// A plain block ends with a divider under its last line.
void closeBlock(const CardSpec& blueprint, QVBoxLayout* column, QWidget* surface)
{
    // Must be called after all other lines are in, because the divider is appended wherever the
    // column ends at that moment.
    if (!blueprint.plainBlocks)
        return;
    auto* rule = new DividerLine(Qt::Horizontal, surface);
    rule->setObjectName(QStringLiteral("blockDivider"));
    column->addWidget(rule);
}

// Keys are looked up as UTF-8 std::string, the same encoding that the text conversions in this
// code use in both directions.
std::string stdKey(const QString& key)
{
    return key.toStdString();
}

} // namespace

// A missing key, a value that is no string and a stored empty string all give an empty result.
// Callers for whom the difference matters look the key up in the item themselves.
QString itemText(const json::OrderedJson& item, const QString& key)
{
    const auto it = item.find(stdKey(key));
    if (it == item.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

// Nullopt means the key is missing or holds no array; an empty array gives an empty list.
std::optional<QStringList> itemList(const json::OrderedJson& item, const QString& key)
{
    const auto it = item.find(stdKey(key));
    if (it == item.end() || !it->is_array())
        return std::nullopt;
    QStringList list;
    // Elements that are no strings are dropped: ["ash", 3, "oak"] gives ash and oak.
    for (const auto& element : *it)
        if (element.is_string())
            list << QString::fromStdString(element.get<std::string>());
    return list;
}

// Builds the title row, then the parts in blueprint order, then the closing divider. Labels get
// the card as parent at once, but inner layouts start without an owner and must either be added to
// the column or deleted, which is why branches that turn out empty delete theirs.
QWidget* readCard(const CardSpec& blueprint, const json::OrderedJson& item, QWidget* parent)
{
    QVBoxLayout* column = nullptr;
    CardSurface* card = itemSurface(blueprint, "readCard", blueprint.readSpacing, parent, &column);
    auto* titleRow = new QHBoxLayout;
    auto* title = new ThemeLabel(itemText(item, blueprint.titleKey), C::textPrimary,
                                 blueprint.lineTitle ? T::body() : T::headlineSemibold(), card);
    title->setObjectName(QStringLiteral("cardTitle"));
    // By default a label guesses whether its text is rich text, so a name such as "<b>Oak</b>"
    // would lose its tags. Plain format shows it as typed.
    title->setTextFormat(Qt::PlainText);
    // A subtitle stands under the title, 4 points below it, and the row's end is centred on both.
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    names->addWidget(title);
    // Subtitles are collected in a pass of their own because they belong to the title's stack; the
    // switch further down skips them. An item without that text still gets an empty label here.
    for (const CardReadPart& part : blueprint.readParts)
        if (part.kind == CardReadPart::Kind::subtitle) {
            auto* subtitle = new ThemeLabel(itemText(item, part.key), C::textSecondary, T::caption(), card);
            subtitle->setObjectName(QStringLiteral("cardSubtitle"));
            subtitle->setTextFormat(Qt::PlainText);
            names->addWidget(subtitle);
        }
    titleRow->addLayout(names);
    // The caption takes one of three places, tested in this order: beside the title through a
    // format, in a capsule at the row's end, or as a plain label at the row's end. A blueprint
    // that sets both a format and the capsule flag gets the format.
    if (!blueprint.trailingFormat.isEmpty()) {
        // Beside the title rather than at the row's end: "Dwarf — Wary allies", "Hill (Uplands)".
        if (const QString caption = itemText(item, blueprint.trailingCaptionKey); !caption.isEmpty()) {
            // The format wraps the caption: "(%1)" with "Uplands" gives "(Uplands)".
            auto* trailing = new ThemeLabel(blueprint.trailingFormat.arg(caption), C::textSecondary,
                                            blueprint.trailingBody ? T::body() : T::caption(), card);
            trailing->setObjectName(QStringLiteral("cardCaption"));
            trailing->setTextFormat(Qt::PlainText);
            titleRow->addWidget(trailing);
        }
        titleRow->addStretch(1);
    } else if (blueprint.trailingCapsule) {
        titleRow->addStretch(1);
        // Tests for presence, so a stored empty string still makes a capsule, whereas the format
        // branch above requires some text.
        if (const auto it = item.find(stdKey(blueprint.trailingCaptionKey)); it != item.end() && it->is_string()) {
            auto* capsule = new PillBadge(itemText(item, blueprint.trailingCaptionKey), QString(), false, card);
            capsule->setObjectName(QStringLiteral("cardCapsule"));
            capsule->setFont(T::captionSmall());
            capsule->setPadding(8, 4);
            titleRow->addWidget(capsule);
        }
    } else {
        titleRow->addStretch(1);
        // Whenever the item holds the text: an empty one keeps its (empty) place at the row's end.
        if (const auto it = blueprint.trailingCaptionKey.isEmpty() ? item.end() : item.find(stdKey(blueprint.trailingCaptionKey));
            it != item.end() && it->is_string()) {
            auto* trailing = new ThemeLabel(itemText(item, blueprint.trailingCaptionKey),
                                            blueprint.lineTitle ? C::textSecondary : C::textTertiary, T::caption(), card);
            trailing->setObjectName(QStringLiteral("cardCaption"));
            trailing->setTextFormat(Qt::PlainText);
            titleRow->addWidget(trailing, 0, Qt::AlignVCenter);
        }
    }
    column->addLayout(titleRow);
    for (const CardReadPart& part : blueprint.readParts) {
        switch (part.kind) {
        case CardReadPart::Kind::text:
            if (const QString text = itemText(item, part.key); !text.isEmpty())
                column->addWidget(detailText(text, card));
            break;
        case CardReadPart::Kind::row:
            if (!part.pairedKey.isEmpty()) {
                // Two rows side by side, each when filled.
                auto* pair = new QHBoxLayout;
                pair->setSpacing(12);
                // Both halves have the same stretch, so two filled values share the width equally
                // and a single one takes all of it.
                for (const auto& [key, label] : {std::pair(part.key, part.label), std::pair(part.pairedKey, part.pairedLabel)})
                    if (const QString text = itemText(item, key); !text.isEmpty())
                        pair->addWidget(detailRow(label, text, card), 1);
                if (pair->isEmpty())
                    delete pair;
                else
                    column->addLayout(pair);
            } else if (const QString text = itemText(item, part.key); !text.isEmpty()) {
                column->addWidget(detailRow(part.label, text, card));
            }
            break;
        case CardReadPart::Kind::cells: {
            // A missing value leaves no gap: the later cell moves up.
            auto* box = new QWidget(card);
            box->setObjectName(QStringLiteral("cardCells"));
            QGridLayout* grid = twoColumnGrid(box);
            int index = 0;
            for (const auto& [key, label] : {std::pair(part.key, part.label), std::pair(part.pairedKey, part.pairedLabel)})
                if (const QString text = key.isEmpty() ? QString() : itemText(item, key); !text.isEmpty()) {
                    // The index counts filled cells, not keys: two values land in row 0, columns 0
                    // and 1, while a lone second value lands in row 0, column 0.
                    grid->addWidget(detailCell(label, text, box), index / 2, index % 2);
                    ++index;
                }
            // The box is already a child of the card, so leaving it out of the column without
            // deleting it would keep an unplaced widget on the card.
            if (index == 0)
                delete box;
            else
                column->addWidget(box);
            break;
        }
        case CardReadPart::Kind::cell:
            if (const QString text = itemText(item, part.key); !text.isEmpty())
                column->addWidget(detailCell(part.label, text, card));
            break;
        // Unlike `row`, this line stays when the value is missing and then shows the label with an
        // empty text.
        case CardReadPart::Kind::rowAlways:
            column->addWidget(detailRow(part.label, itemText(item, part.key), card));
            break;
        case CardReadPart::Kind::subtitle: // in the title's stack
            break;
        case CardReadPart::Kind::joined:
            // itemList() has already dropped elements that are no strings, so an array of numbers
            // alone counts as empty here.
            if (const auto list = itemList(item, part.key); list && !list->isEmpty()) {
                auto* joined = new ThemeLabel(list->join(QStringLiteral(", ")), ThemeColor::named(part.color), T::caption(), card);
                joined->setWordWrap(true);
                joined->setTextFormat(Qt::PlainText);
                column->addWidget(joined);
            }
            break;
        case CardReadPart::Kind::tags:
            if (const auto list = itemList(item, part.key); list && !list->isEmpty()) {
                auto* tags = new TagsFlow(*list, part.color, card);
                tags->setLook(blueprint.look.readTags);
                column->addWidget(tags);
            }
            break;
        case CardReadPart::Kind::captionTags:
            if (const auto list = itemList(item, part.key); list && !list->isEmpty()) {
                // The caption stays close over its tags (at most 8 apart) however far apart the
                // card's lines stand.
                auto* captioned = new QVBoxLayout;
                // A card spacing of 20 becomes 8 here, while one of 4 stays 4.
                captioned->setSpacing(std::min(blueprint.readSpacing, 8));
                // A quiet sheet captions its lists in the small secondary caption, as its labels.
                if (blueprint.look.quietFieldLabels)
                    captioned->addWidget(new ThemeLabel(part.label, C::textSecondary, T::captionSmall(), card));
                else
                    captioned->addWidget(detailCaption(part.label, card));
                auto* tags = new TagsFlow(*list, part.color, card);
                tags->setLook(blueprint.look.captionTags);
                captioned->addWidget(tags);
                column->addLayout(captioned);
            }
            break;
        case CardReadPart::Kind::italic:
        case CardReadPart::Kind::note:
            // The label serves as a format around the value. Since only presence is tested, a
            // stored empty string still produces a line with the words around its %1.
            if (const auto it = item.find(stdKey(part.key)); it != item.end() && it->is_string()) {
                const bool italic = part.kind == CardReadPart::Kind::italic;
                auto* line = new ThemeLabel(part.label.arg(itemText(item, part.key)), italic ? C::textSecondary : C::textTertiary,
                                            italic ? T::caption() : T::captionSmall(), card);
                if (italic) {
                    // Starts from the font the label already has, so the italic flag comes on top
                    // of its size and weight.
                    QFont font = line->font();
                    font.setItalic(true);
                    line->setFont(font);
                }
                line->setObjectName(italic ? QStringLiteral("cardItalic") : QStringLiteral("cardNote"));
                line->setTextFormat(Qt::PlainText);
                line->setWordWrap(true);
                column->addWidget(line);
            }
            break;
        case CardReadPart::Kind::pills: {
            auto* pills = new QHBoxLayout;
            // The second pill gets no fill colour of its own, because `color` belongs to the first
            // key.
            for (const auto& [key, fill] : {std::pair(part.key, part.color), std::pair(part.pairedKey, QString())}) {
                const auto it = item.find(stdKey(key));
                if (key.isEmpty() || it == item.end() || !it->is_string())
                    continue;
                auto* pill = new PillBadge(itemText(item, key), fill, true, card);
                pill->setObjectName(QStringLiteral("cardPill"));
                pill->setFont(T::captionSmall());
                pill->setPadding(8, 4);
                pills->addWidget(pill);
            }
            // Counted before the stretch goes in: the stretch is a layout item too, so afterwards
            // even a row without pills would count 1.
            if (pills->count() == 0) {
                delete pills;
                break;
            }
            pills->addStretch(1);
            column->addLayout(pills);
            break;
        }
        case CardReadPart::Kind::columns: {
            auto* row = new QHBoxLayout;
            row->setSpacing(16);
            for (const auto& [key, label] : {std::pair(part.key, part.label), std::pair(part.pairedKey, part.pairedLabel)}) {
                // A side without entries is left out entirely, caption included, and the other
                // side moves to the left edge.
                const auto list = key.isEmpty() ? std::nullopt : itemList(item, key);
                if (!list || list->isEmpty())
                    continue;
                auto* stack = new QVBoxLayout;
                stack->setSpacing(4);
                stack->addWidget(new ThemeLabel(label, C::textSecondary, T::captionSmall(), card));
                auto* joined = new ThemeLabel(list->join(QStringLiteral(", ")), C::textPrimary, T::caption(), card);
                joined->setObjectName(QStringLiteral("cardColumn"));
                joined->setTextFormat(Qt::PlainText);
                stack->addWidget(joined);
                row->addLayout(stack);
            }
            // As with the pills, this test has to come before the stretch is added.
            if (row->count() == 0) {
                delete row;
                break;
            }
            row->addStretch(1);
            column->addLayout(row);
            break;
        }
        case CardReadPart::Kind::captionJoined:
            if (const auto list = itemList(item, part.key); list && !list->isEmpty()) {
                auto* stack = new QVBoxLayout;
                stack->setSpacing(4);
                stack->addWidget(new ThemeLabel(part.label, C::textSecondary, T::captionSmall(), card));
                auto* joined = new ThemeLabel(list->join(QStringLiteral(", ")), C::textPrimary, T::body(), card);
                joined->setObjectName(QStringLiteral("cardJoined"));
                joined->setTextFormat(Qt::PlainText);
                joined->setWordWrap(true);
                stack->addWidget(joined);
                column->addLayout(stack);
            }
            break;
        case CardReadPart::Kind::symbolText:
            if (const auto it = item.find(stdKey(part.key)); it != item.end() && it->is_string()) {
                auto* line = symbolLabel(part.symbol, part.label.arg(itemText(item, part.key)), QString(), card);
                line->setObjectName(QStringLiteral("cardSymbolText"));
                // The stretch keeps the symbol line at its own width on the left instead of
                // letting it span the card.
                auto* wrap = new QHBoxLayout;
                wrap->addWidget(line);
                wrap->addStretch(1);
                column->addLayout(wrap);
            }
            break;
        }
    }
    closeBlock(blueprint, column, card);
    return card;
}

// The order of the steps matters. The add button comes first because either of two places may take
// it: beside the section heading or below the cards. m_cards must exist before buildCard() runs,
// which reads its count, and refreshPlaces() comes last because it touches both the empty text and
// the cards.
NestedItemCardEditor::NestedItemCardEditor(const CardSpec& blueprint, worldbuilding::EditBufferSet& buffers,
                                           const QString& key, QWidget* parent)
    : QWidget(parent), m_spec(blueprint), m_buffers(buffers), m_key(key)
{
    setObjectName(QStringLiteral("nestedItems"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    // Worked out once, from the buffers as they are at construction.
    const QString addColor = blueprint.addColorOf ? blueprint.addColorOf(m_buffers) : blueprint.addColor;
    // prominentAdd is tested first and wins over plainAdd; with neither set, the button is a
    // symbol with text in the add colour.
    if (blueprint.prominentAdd) {
        auto* add = new StyledButton(blueprint.addTitle, PrimaryButtonStyle{.tint = ThemeColor::named(addColor)}, this);
        add->setSymbol(QStringLiteral("plus.circle.fill"));
        add->setFont(T::caption());
        add->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_add = add;
    } else if (blueprint.plainAdd) {
        auto* add = new QPushButton(SymbolIcon::icon(u"plus.circle.fill", C::textPrimary), blueprint.addTitle, this);
        add->setFont(T::caption());
        add->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_add = add;
    } else {
        m_add = new SymbolTextButton(QStringLiteral("plus.circle.fill"), blueprint.addTitle, addColor, this);
    }
    m_add->setObjectName(QStringLiteral("addItemButton"));
    connect(m_add, &QAbstractButton::clicked, this, [this] { addItem(); });
    // Only an editor with a section title gets an empty text. Without one, m_empty is not created
    // here and refreshPlaces() passes over it.
    if (!blueprint.sectionTitle.isEmpty()) {
        auto* header = new QHBoxLayout;
        header->setContentsMargins(0, 0, 0, 0);
        header->addWidget(asHeading(detailHeading(blueprint.sectionTitle, this), blueprint.look), 0, Qt::AlignVCenter);
        header->addStretch(1);
        header->addWidget(m_add, 0, Qt::AlignVCenter);
        column->addLayout(header);
        m_empty = emptyStateText(blueprint.emptyText, this);
        m_empty->setObjectName(QStringLiteral("editEmptyText"));
        m_empty->setAlignment(Qt::AlignCenter);
        // A negative inset means none was chosen and gives 20 above and below. Zero is a real
        // choice and removes the margins; 12 puts 12 on all four sides.
        if (blueprint.emptyTextInset >= 0)
            m_empty->setContentsMargins(QMargins() + blueprint.emptyTextInset);
        else
            m_empty->setContentsMargins(0, 20, 0, 20);
        column->addWidget(m_empty);
    }
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(20);
    column->addLayout(m_cards);
    // A long list shows its first cards at once and builds the rest in later turns of the event
    // loop, so the sheet answers while hundreds of cards are made.
    const auto& items = m_buffers.items(m_key);
    // Items beyond the first batch leave only their id behind. A reference would not do, because
    // the list can be changed before the card's turn comes.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i < kCardsPerTurn)
            m_cards->addWidget(buildCard(items[i]));
        else
            m_pending.push_back(itemText(items[i], QStringLiteral("id")));
    }
    // A zero timer fires when the event loop next gets round to it. With `this` as its context, it
    // is dropped if the editor is destroyed first.
    if (!m_pending.empty())
        QTimer::singleShot(0, this, [this] { buildPending(kCardsPerTurn); });
    if (blueprint.sectionTitle.isEmpty())
        column->addWidget(m_add, 0, Qt::AlignLeft);
    refreshPlaces();
}

// Positions count from 0 and titles from 1: "Variant %1" at position 0 gives "Variant 1". A title
// without the placeholder is returned as it is, since arg() would print a warning for it.
QString NestedItemCardEditor::editTitle(int position) const
{
    return m_spec.editTitle.contains(QLatin1String("%1")) ? m_spec.editTitle.arg(position + 1) : m_spec.editTitle;
}

// Needed after each change to the number of items. Emptiness is asked of the buffers rather than
// of the cards, because cards may still be waiting in the queue.
void NestedItemCardEditor::refreshPlaces()
{
    if (m_empty)
        m_empty->setVisible(m_buffers.items(m_key).empty());
    if (!m_spec.editTitle.contains(QLatin1String("%1")))
        return;
    // The layout holds nothing but cards, so the layout index is the position. Removing the second
    // of three cards turns "Variant 3" into "Variant 2".
    for (int i = 0; i < m_cards->count(); ++i)
        if (QWidget* card = m_cards->itemAt(i)->widget())
            if (auto* title = card->findChild<QLabel*>(QStringLiteral("cardTitle")))
                title->setText(editTitle(i));
}

// Makes up to `count` waiting cards and books another turn if ids remain. If the queue was emptied
// in the meantime, a turn booked earlier finds nothing to do and ends the chain.
void NestedItemCardEditor::buildPending(std::size_t count)
{
    showTogether(takePending(count));
    if (!m_pending.empty())
        QTimer::singleShot(0, this, [this] { buildPending(kCardsPerTurn); });
}

// Works from the front of the queue, so cards keep the order of the items. On a shown editor the
// returned cards are still hidden, and the caller has to pass them to showTogether().
std::vector<QWidget*> NestedItemCardEditor::takePending(std::size_t count)
{
    std::vector<QWidget*> built;
    // The limit counts cards built, not ids taken: ids whose item has gone use up no place in the
    // batch.
    while (!m_pending.empty() && built.size() < count) {
        // Copied, because pop_front() destroys the element it came from.
        const QString id = m_pending.front();
        m_pending.pop_front();
        const auto& items = m_buffers.items(m_key);
        const auto it = std::find_if(items.begin(), items.end(),
                                     [&](const json::OrderedJson& item) { return itemText(item, QStringLiteral("id")) == id; });
        if (it == items.end())
            continue; // removed before its card was made
        built.push_back(addCard(*it));
    }
    return built;
}

QWidget* NestedItemCardEditor::addCard(const json::OrderedJson& item)
{
    // Built before it joins the layout, so the count buildCard() reads is the position this card
    // will take: with three cards present it is 3, and a numbered title shows 4.
    QWidget* card = buildCard(item);
    // On a shown editor, the card waits hidden for showTogether; otherwise it shows with the
    // editor.
    if (isVisible())
        card->hide();
    m_cards->addWidget(card);
    return card;
}

void NestedItemCardEditor::showTogether(const std::vector<QWidget*>& cards)
{
    // On an editor that is not visible, addCard() has hidden nothing, so the cards appear with the
    // editor and need no help here.
    if (cards.empty() || !isVisible())
        return;
    // A card added to a shown editor would show by itself in a later turn, and every card that
    // shows lays out the column of cards and the page around it again: cards made by the dozen
    // would cost a layout of every card per card. They are shown with the column's layout held,
    // and the column and the page above it are laid out once.
    // Each card is given its place's width before it shows, so it lays out its fields once at
    // the size it keeps rather than first at a new widget's size.
    const int width = m_cards->contentsRect().width() > 0 ? m_cards->contentsRect().width() : this->width();
    // This is the editor's outer column. The column of cards is nested in it, so one switch holds
    // both.
    QLayout* column = layout();
    column->setEnabled(false);
    for (QWidget* card : cards) {
        // The minimum size wins over the preferred height: a preferred 120 with a minimum of 150
        // gives 150.
        const int height = card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
        card->resize(width, std::max(height, card->minimumSizeHint().height()));
        card->show();
    }
    column->setEnabled(true);
    // Drops the cached sizes, so the heights asked for below include the new cards.
    column->invalidate();
    // The editor and the widgets around it first take the height their layouts now need, so
    // the layout passes below place every card at the size it keeps instead of first squeezing
    // the column into the height it had.
    for (QWidget* w = this; w && !w->isWindow(); w = w->parentWidget()) {
        QLayout* l = w->layout();
        // Stops at the first widget whose height does not follow from its width; from there
        // outwards the sizes are left to the layout passes.
        if (!l || !l->hasHeightForWidth())
            break;
        // Widgets only grow here: needing 900 at a height of 600 resizes to 900, needing 400
        // changes nothing.
        if (const int needed = l->totalHeightForWidth(w->width()); needed > w->height())
            w->resize(w->width(), needed);
    }
    // Runs from the inside out, so an outer layout works with inner sizes that have settled. The
    // window test comes after activate() so that the window's own layout is included, while the
    // loop above stops short of the window.
    for (QWidget* w = this; w && w->isVisible(); w = w->parentWidget()) {
        if (QLayout* l = w->layout())
            l->activate();
        if (w->isWindow())
            break;
    }
}

// Empties the queue in one go, whatever its length. Methods that count or search cards call it
// first, since a waiting card would otherwise be missed.
void NestedItemCardEditor::finishCards()
{
    buildPending(std::numeric_limits<std::size_t>::max());
}

// Const for the caller, yet it may create widgets: the result is the number of cards once all are
// built, not the number made so far.
int NestedItemCardEditor::cardCount() const
{
    const_cast<NestedItemCardEditor*>(this)->finishCards();
    return m_cards->count();
}

// Matches the "itemId" property set in buildCard(). Gives null for an id without a card, after
// building all waiting ones, so the first call on a long list can be slow.
QWidget* NestedItemCardEditor::card(const QString& id) const
{
    const_cast<NestedItemCardEditor*>(this)->finishCards();
    for (int i = 0; i < m_cards->count(); ++i)
        if (QWidget* w = m_cards->itemAt(i)->widget(); w && w->property("itemId").toString() == id)
            return w;
    return nullptr;
}

QString NestedItemCardEditor::addItem()
{
    // The new card goes after every earlier one, and shows with those still waiting.
    std::vector<QWidget*> shown = takePending(std::numeric_limits<std::size_t>::max());
    // Fetched after takePending(), which reads the same list through items().
    auto& items = m_buffers.itemsForEdit(m_key);
    items.push_back(worldbuilding::newItem(m_spec.titleKey));
    // Written after newItem(), so a title set in the blueprint replaces whatever stood under that
    // key.
    if (!m_spec.newTitle.isEmpty())
        items.back()[stdKey(m_spec.titleKey)] = m_spec.newTitle.toStdString();
    // Read back from the stored item, so the caller, the card and the buffers share one id.
    const QString id = itemText(items.back(), QStringLiteral("id"));
    shown.push_back(addCard(items.back()));
    // Comes before showTogether() so that the empty text is already hidden and the titles are
    // final when the sizes are measured.
    refreshPlaces();
    showTogether(shown);
    // Sent last, when buffers and cards agree again.
    emit itemsChanged();
    return id;
}

// The item leaves the buffers before card() is called. card() works off the queue, and an id whose
// item has gone is skipped there, so a card still waiting is never made. The signal goes out even
// if no item had the id.
void NestedItemCardEditor::removeItem(const QString& id)
{
    std::erase_if(m_buffers.itemsForEdit(m_key),
                  [&](const json::OrderedJson& item) { return itemText(item, QStringLiteral("id")) == id; });
    if (QWidget* w = card(id)) {
        m_cards->removeWidget(w);
        // The request can come from the card's own remove button, whose click is still being
        // handled; deleting the card at once would destroy the sender in the middle of its signal.
        // Hiding it takes it off the screen until the event loop deletes it.
        w->hide();
        w->deleteLater();
    }
    refreshPlaces();
    emit itemsChanged();
}

// All field kinds arrive as text, and the kind decides how it is stored. It touches the buffers
// only: titles and tag previews are updated by the handlers in buildCard().
void NestedItemCardEditor::setField(const QString& id, const CardField& field, const QString& text)
{
    for (json::OrderedJson& item : m_buffers.itemsForEdit(m_key)) {
        if (itemText(item, QStringLiteral("id")) != id)
            continue;
        const std::string key = stdKey(field.key);
        switch (field.kind) {
        case CardField::Kind::plain:
            // A plain field keeps its key even when emptied, with an empty string as value.
            item[key] = text.toStdString();
            break;
        case CardField::Kind::optionalText:
        case CardField::Kind::multiLine:
            // An emptied optional field loses its key, so a presence test such as the trailing
            // caption's in readCard() no longer finds it.
            if (text.isEmpty())
                item.erase(key);
            else
                item[key] = text.toStdString();
            break;
        case CardField::Kind::toggle:
            // The text is just a flag here: "1" from the check box means true, an empty text
            // false.
            item[key] = !text.isEmpty();
            break;
        case CardField::Kind::commaList: {
            // A text that gives no item (empty, or only commas and blanks) stores no list.
            const QStringList pieces = worldbuilding::commaListItems(text);
            if (pieces.isEmpty()) {
                item.erase(key);
            } else {
                // A new array replaces the old one: "fire, ice" is stored as two strings, and
                // elements of another type that the old list held are gone after the edit.
                json::OrderedJson list = json::OrderedJson::array();
                for (const QString& piece : pieces)
                    list.push_back(piece.toStdString());
                item[key] = std::move(list);
            }
            break;
        }
        }
        // Leaves the loop after the first item with this id; the breaks above only leave the
        // switch.
        break;
    }
    emit itemsChanged();
}

// Reads the item while building and keeps no reference to it. The handlers capture the id by value
// instead, because the list may move or drop its items while the card lives.
QWidget* NestedItemCardEditor::buildCard(const json::OrderedJson& item)
{
    const QString id = itemText(item, QStringLiteral("id"));
    QVBoxLayout* column = nullptr;
    CardSurface* card = itemSurface(m_spec, "editCard", 8, this, &column);
    card->setProperty("itemId", id);

    auto* header = new QHBoxLayout;
    const QString name = itemText(item, m_spec.titleKey);
    // A set editTitle wins, then the item's own name, then the fallback. The card is not in the
    // layout yet, so the count equals its position.
    const QString shownTitle = !m_spec.editTitle.isEmpty() ? editTitle(m_cards->count())
                               : name.isEmpty()             ? m_spec.fallbackTitle
                                                            : name;
    auto* title = new ThemeLabel(shownTitle, C::textPrimary, m_spec.headlineEditTitle ? T::headline() : T::headlineSemibold(), card);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setTextFormat(Qt::PlainText);
    if (m_spec.nameInHeader) {
        // The name is typed where the title would stand; nothing else shows the name.
        title->hide();
        // The header edit borrows the title's field description so that its label and storage rule
        // stay those of the blueprint. If no field has the title key, a default field with just
        // that key takes its place.
        const auto nameField = std::find_if(m_spec.fields.begin(), m_spec.fields.end(),
                                            [this](const CardField& f) { return f.key == m_spec.titleKey; });
        auto* edit = new QLineEdit(name, card);
        edit->setObjectName(m_spec.titleKey);
        edit->setFont(T::headlineSemibold());
        const QString label = nameField != m_spec.fields.end() ? nameField->label : QString();
        edit->setPlaceholderText(label);
        edit->setAccessibleName(label);
        CardField field;
        if (nameField != m_spec.fields.end())
            field = *nameField;
        else
            field.key = m_spec.titleKey;
        // Connected after the name was filled in, so building a card neither writes to the buffers
        // nor sends itemsChanged(). The fields below keep the same order.
        connect(edit, &QLineEdit::textChanged, this, [this, id, field](const QString& text) { setField(id, field, text); });
        header->addWidget(edit, 1);
    } else {
        header->addWidget(title);
        header->addStretch(1);
    }
    auto* remove = new QPushButton(SymbolIcon::icon(u"trash", ThemeColor::named(u"red")), QString(), card);
    remove->setObjectName(QStringLiteral("removeItemButton"));
    remove->setFlat(!m_spec.defaultRemove);
    remove->setAccessibleName(tr("Remove"));
    remove->setToolTip(tr("Remove"));
    remove->setCursor(Qt::PointingHandCursor);
    connect(remove, &QPushButton::clicked, this, [this, id] { removeItem(id); });
    header->addWidget(remove);
    column->addLayout(header);

    QGridLayout* grid = nullptr;
    int gridCell = 0;
    // Short fields sit two to a row in one grid, made with the first of them.
    const auto ensureGrid = [&] {
        if (grid)
            return;
        grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(8);
        // Equal stretch keeps both columns equally wide, whatever the fields ask for.
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        // The grid takes its place in the card where the first short field occurs. A short field
        // listed later joins it there, above any full-width fields that stand between them in the
        // blueprint.
        column->addLayout(grid);
    };
    for (const CardField& field : m_spec.fields) {
        // Already in the header; a second field would give one value two editors that do not
        // follow each other.
        if (m_spec.nameInHeader && field.key == m_spec.titleKey)
            continue;
        QString shown;
        // Lists are shown as one line joined with ", ", and a missing list as an empty field.
        if (field.kind == CardField::Kind::commaList)
            shown = itemList(item, field.key).value_or(QStringList()).join(QStringLiteral(", "));
        else
            shown = itemText(item, field.key);

        // Must be tested before the general grid branch, which would make a single-line field of
        // it.
        if (field.inGrid && field.kind == CardField::Kind::multiLine) {
            // A growing field of a pair: its label over it, in the next cell of the grid.
            ensureGrid();
            auto* cell = new QWidget(card);
            auto* cellColumn = new QVBoxLayout(cell);
            cellColumn->setContentsMargins(0, 0, 0, 0);
            cellColumn->setSpacing(4);
            auto* caption = fieldLabel(field.label, m_spec.look.quietFieldLabels, cell);
            cellColumn->addWidget(caption);
            auto* edit = new GrowingTextEdit(field.minLines, field.maxLines, cell);
            edit->setObjectName(field.key);
            edit->setPlaceholderText(field.placeholder);
            edit->setAccessibleName(field.label);
            edit->setPlainText(shown);
            // This signal carries no text, so the handler asks the edit for it.
            connect(edit, &QPlainTextEdit::textChanged, this, [this, id, field, edit] { setField(id, field, edit->toPlainText()); });
            cellColumn->addWidget(edit);
            // Aligned to the top so that the cell stays level with its neighbour when one of them
            // grows taller.
            grid->addWidget(cell, gridCell / 2, gridCell % 2, Qt::AlignTop);
            ++gridCell;
            continue;
        }
        if (field.inGrid) {
            ensureGrid();
            QLineEdit* edit = nullptr;
            QWidget* box = labelledField(field.label, shown, &edit, card, m_spec.look.quietFieldLabels);
            edit->setObjectName(field.key);
            if (!field.placeholder.isEmpty())
                edit->setPlaceholderText(field.placeholder);
            // Cells fill row by row: numbers 0, 1 and 2 go to row 0 left, row 0 right and row 1
            // left.
            grid->addWidget(box, gridCell / 2, gridCell % 2);
            ++gridCell;
            connect(edit, &QLineEdit::textChanged, this, [this, id, field, title](const QString& text) {
                setField(id, field, text);
                // The title follows the typing only where it shows the name; a fixed or numbered
                // editTitle stays. Clearing the name brings the fallback back.
                if (field.key == m_spec.titleKey && m_spec.editTitle.isEmpty())
                    title->setText(text.isEmpty() ? m_spec.fallbackTitle : text);
            });
            continue;
        }
        if (field.kind == CardField::Kind::toggle) {
            const auto it = item.find(stdKey(field.key));
            auto* toggle = new QCheckBox(field.label, card);
            toggle->setObjectName(field.key);
            // The type is tested before get<bool>(), which would throw on a string. A missing key
            // or a value of another type shows as off.
            toggle->setChecked(it != item.end() && it->is_boolean() && it->get<bool>());
            connect(toggle, &QCheckBox::toggled, this,
                    [this, id, field](bool on) { setField(id, field, on ? QStringLiteral("1") : QString()); });
            column->addWidget(toggle);
            continue;
        }
        auto* box = new QVBoxLayout;
        box->setSpacing(4);
        auto* caption = fieldLabel(field.label, m_spec.look.quietFieldLabels, card);
        box->addWidget(caption);
        if (field.kind == CardField::Kind::multiLine) {
            auto* edit = new GrowingTextEdit(field.minLines, field.maxLines, card);
            edit->setObjectName(field.key);
            edit->setPlaceholderText(field.placeholder);
            edit->setAccessibleName(field.label);
            edit->setPlainText(shown);
            connect(edit, &QPlainTextEdit::textChanged, this, [this, id, field, edit] { setField(id, field, edit->toPlainText()); });
            box->addWidget(edit);
        } else {
            auto* edit = new QLineEdit(shown, card);
            edit->setObjectName(field.key);
            edit->setPlaceholderText(field.placeholder);
            edit->setAccessibleName(field.label);
            box->addWidget(edit);
            // Stays null for a field without a preview colour, which the handler below tests
            // before each use.
            TagsFlow* preview = nullptr;
            if (!field.previewColor.isEmpty()) {
                // Starts from the stored list; from the first change on, it follows the typed
                // text.
                preview = new TagsFlow(itemList(item, field.key).value_or(QStringList()), field.previewColor, card);
                preview->setLook(m_spec.look.editTags);
                preview->setObjectName(field.key + QStringLiteral("Preview"));
                box->addWidget(preview);
            }
            connect(edit, &QLineEdit::textChanged, this, [this, id, field, preview](const QString& text) {
                setField(id, field, text);
                if (preview)
                    preview->setItems(text.isEmpty() ? QStringList() : worldbuilding::commaListItems(text));
            });
            if (field.kind == CardField::Kind::commaList) {
                // The field shows its items joined with ", " once the author leaves it (or
                // presses Return); rejoining on every keystroke would swallow the comma and
                // space typed before the next item.
                connect(edit, &QLineEdit::editingFinished, edit, [edit] {
                    const QString joined = worldbuilding::commaListItems(edit->text()).join(QStringLiteral(", "));
                    // Typing "fire,ice" and leaving the field shows "fire, ice". Setting the text
                    // triggers textChanged and stores the list again, so it is done only when the
                    // text really differs.
                    if (edit->text() != joined)
                        edit->setText(joined);
                });
            }
        }
        column->addLayout(box);
    }
    // Comes after the last field so that a plain block's divider ends up below everything else.
    closeBlock(m_spec, column, card);
    return card;
}

} // namespace mirefell::detailsheet
