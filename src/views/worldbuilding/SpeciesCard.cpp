/*
 * Builds the summary card of one species as a column: a header with tile, names and rarity badge,
 * an optional two-line description, a row of facts and a footer. The constructor stores the
 * species and then calls redraw(); populate() reads the stored species and creates the child
 * widgets, while paintEvent() draws only the surface behind them. Optional texts that are absent
 * or empty get no widget at all.
 */
#include "views/worldbuilding/SpeciesCard.h"

#include "models/worldbuilding/Species.h"
#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/worldbuilding/WorldbuildingCategory.h"
#include "views/components/CapsuleLabel.h"
#include "views/components/DividerLine.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

// Gives the footer's wording for a number of variants: 1 gives "1 variant" and 3 gives "3
// variants". Zero or less gives an empty string, which populate() takes as the sign to leave the
// label out.
QString SpeciesCard::variantsText(qsizetype count)
{
    if (count <= 0)
        return {};
    return count == 1 ? tr("1 variant") : tr("%1 variants").arg(count);
}

SpeciesCard::SpeciesCard(const Species& species, QWidget* parent)
    : RecordView(species, parent)
    , m_species(species)
{
    setObjectName(QStringLiteral("speciesCard"));
    // Comes last because populate() reads m_species, which the initialiser list has set by now.
    redraw();
}

// Fills `body` from scratch. The column is installed as the layout of `body`, so `body` must
// arrive without one; the widgets are created with `body` as parent, which therefore deletes them.
void SpeciesCard::populate(QWidget* body)
{
    using worldbuildingcards::symbolCaption;
    const Species& species = m_species;
    const ThemeColor brown = ThemeColor::named(storyColorName(QStringLiteral("brown")));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    // The symbol at the size of the title-2 font on a 50-point tile.
    auto* tile = new SymbolTile(icon(species.type()), worldbuildingcards::symbolSizeOf(T::font(T::TextStyle::title2, QFont::Normal)),
                                brown, 0.2, 50, 12, body);
    tile->setObjectName(QStringLiteral("typeTile"));
    header->addWidget(tile, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new ThemeLabel(species.name(), C::textPrimary, T::headlineSemibold(), body);
    name->setObjectName(QStringLiteral("nameText"));
    name->setWordWrap(true);
    names->addWidget(name);
    // A missing and an empty formal name are treated alike, so the common name then stands alone
    // beside the tile.
    if (const auto formal = species.formalName(); formal && !formal->isEmpty()) {
        // A local copy of the caption font, so turning it italic leaves other captions upright.
        QFont italic = T::caption();
        italic.setItalic(true);
        auto* formalLabel = new ThemeLabel(*formal, C::textSecondary, italic, body);
        formalLabel->setObjectName(QStringLiteral("formalNameText"));
        formalLabel->setWordWrap(true);
        names->addWidget(formalLabel);
    }
    // The stretch of 1 gives the names the spare width, which keeps the rarity badge at the right
    // edge and lets long names wrap between tile and badge.
    header->addLayout(names, 1);
    // Rarity colours go through the nine story colours: "gold" (unique) reads as gray.
    auto* rarity = new CapsuleLabel(displayName(species.rarity()), T::captionSmall(), ThemeColor::fromColors(Qt::white, Qt::white),
                                    ThemeColor::named(storyColorName(colorName(species.rarity()))), body);
    rarity->setObjectName(QStringLiteral("rarityBadge"));
    header->addWidget(rarity, 0, Qt::AlignVCenter);
    column->addLayout(header);

    if (const auto description = species.speciesDescription(); description && !description->isEmpty()) {
        auto* text = new ThemeLabel(*description, C::textSecondary, T::body(), body);
        text->setObjectName(QStringLiteral("descriptionText"));
        text->setMaximumLines(2);
        column->addWidget(text);
    }

    auto* facts = new QHBoxLayout;
    facts->setSpacing(12);
    facts->addWidget(symbolCaption(icon(species.type()), displayName(species.type()), T::captionSmall(), C::textSecondary,
                                   C::textSecondary, 4, body));
    auto* first = new DividerLine(Qt::Vertical, body);
    first->setFixedHeight(12);
    facts->addWidget(first);
    facts->addWidget(symbolCaption(icon(species.origin()), displayName(species.origin()), T::captionSmall(),
                                   C::textSecondary, C::textSecondary, 4, body));
    auto* second = new DividerLine(Qt::Vertical, body);
    second->setFixedHeight(12);
    facts->addWidget(second);
    facts->addWidget(symbolCaption(QStringLiteral("brain.head.profile"), displayName(species.intelligence()),
                                   T::captionSmall(), C::textSecondary, C::textSecondary, 4, body));
    // Takes up the spare width so that the three facts and their dividers stay together on the
    // left.
    facts->addStretch(1);
    column->addLayout(facts);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(16);
    if (species.isPlayable()) {
        QWidget* playable = symbolCaption(QStringLiteral("checkmark.circle.fill"), tr("Playable"), T::captionSmall(),
                                          ThemeColor::named(storyColorName(QStringLiteral("green"))), C::textSecondary, 4, body);
        playable->setObjectName(QStringLiteral("playableMark"));
        footer->addWidget(playable);
    }
    // Added whether or not the playable mark is there, so the variants count sits at the right
    // edge in both cases.
    footer->addStretch(1);
    if (const QString variants = variantsText(qsizetype(species.subspeciesList().size())); !variants.isEmpty()) {
        QWidget* count = symbolCaption(QStringLiteral("arrow.triangle.branch"), variants, T::captionSmall(), C::textSecondary,
                                       C::textSecondary, 2, body);
        count->setObjectName(QStringLiteral("variantsCount"));
        footer->addWidget(count);
    }
    column->addLayout(footer);
}

void SpeciesCard::paintEvent(QPaintEvent*)
{
    // The colour is resolved at each paint instead of being stored, so a repaint uses whatever it
    // resolves to for this widget at that moment.
    paintSurface(16, C::backgroundSecondary.resolve(this));
}

} // namespace mirefell
