#include "views/worldbuilding/SpeciesCard.h"

#include "models/worldbuilding/Species.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "views/components/CapsuleLabel.h"
#include "views/components/DividerLine.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

namespace {

// A caption with its symbol in front, as the card's facts and footer show them.
QWidget* speciesCardFact(const QString& symbol, const QString& text, ThemeColor symbolColor, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* icon = new QLabel(box);
    SymbolIcon::showOnLabel(icon, symbol, 12, symbolColor);
    row->addWidget(icon);
    auto* label = new ThemeLabel(text, C::textSecondary, T::captionSmall(), box);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("factText"));
    row->addWidget(label);
    return box;
}

} // namespace

QString SpeciesCard::variantsText(qsizetype count)
{
    if (count <= 0)
        return {};
    return count == 1 ? tr("1 variant") : tr("%1 variants").arg(count);
}

SpeciesCard::SpeciesCard(const Species& species, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("speciesCard"));
    const ThemeColor brown = ThemeColor::named(u"brown");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* tile = new QLabel(this);
    tile->setFixedSize(50, 50);
    tile->setAlignment(Qt::AlignCenter);
    tile->setObjectName(QStringLiteral("typeTile"));
    SymbolIcon::showOnLabel(tile, icon(species.type()), 26, brown);
    header->addWidget(tile);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new ThemeLabel(species.name(), C::textPrimary, T::headlineSemibold(), this);
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(QStringLiteral("nameText"));
    names->addWidget(name);
    if (const auto formal = species.formalName(); formal && !formal->isEmpty()) {
        QFont italic = T::caption();
        italic.setItalic(true);
        auto* formalLabel = new ThemeLabel(*formal, C::textSecondary, italic, this);
        formalLabel->setTextFormat(Qt::PlainText);
        formalLabel->setObjectName(QStringLiteral("formalNameText"));
        names->addWidget(formalLabel);
    }
    header->addLayout(names);
    header->addStretch(1);
    auto* rarity = new CapsuleLabel(displayName(species.rarity()), T::captionSmall(), ThemeColor::fromColors(Qt::white, Qt::white),
                                    ThemeColor::named(colorName(species.rarity())), this);
    rarity->setObjectName(QStringLiteral("rarityBadge"));
    header->addWidget(rarity, 0, Qt::AlignVCenter);
    column->addLayout(header);

    if (const auto description = species.speciesDescription(); description && !description->isEmpty()) {
        auto* text = new ThemeLabel(*description, C::textSecondary, T::body(), this);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setObjectName(QStringLiteral("descriptionText"));
        // Two lines at most.
        text->setMaximumHeight(QFontMetrics(T::body()).lineSpacing() * 2);
        column->addWidget(text);
    }

    auto* facts = new QHBoxLayout;
    facts->setSpacing(12);
    facts->addWidget(speciesCardFact(icon(species.type()), displayName(species.type()), C::textSecondary, this));
    auto* first = new DividerLine(Qt::Vertical, this);
    first->setFixedHeight(12);
    facts->addWidget(first);
    facts->addWidget(speciesCardFact(icon(species.origin()), displayName(species.origin()), C::textSecondary, this));
    auto* second = new DividerLine(Qt::Vertical, this);
    second->setFixedHeight(12);
    facts->addWidget(second);
    facts->addWidget(speciesCardFact(QStringLiteral("brain.head.profile"), displayName(species.intelligence()),
                                     C::textSecondary, this));
    facts->addStretch(1);
    column->addLayout(facts);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(16);
    if (species.isPlayable()) {
        QWidget* playable = speciesCardFact(QStringLiteral("checkmark.circle.fill"), tr("Playable"), ThemeColor::named(u"green"), this);
        playable->setObjectName(QStringLiteral("playableMark"));
        footer->addWidget(playable);
    }
    footer->addStretch(1);
    if (const QString variants = variantsText(qsizetype(species.subspeciesList().size())); !variants.isEmpty()) {
        QWidget* count = speciesCardFact(QStringLiteral("arrow.triangle.branch"), variants, C::textSecondary, this);
        count->setObjectName(QStringLiteral("variantsCount"));
        footer->addWidget(count);
    }
    column->addLayout(footer);
}

void SpeciesCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    surface.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(surface, C::backgroundSecondary.resolve(palette()));
    // The type tile behind its symbol: brown at 20 %.
    if (auto* tile = findChild<QLabel*>(QStringLiteral("typeTile"))) {
        QColor fill = ThemeColor::named(u"brown").resolve(palette());
        fill.setAlphaF(0.2);
        QPainterPath path;
        path.addRoundedRect(QRectF(tile->geometry()), 12, 12);
        painter.fillPath(path, fill);
    }
}

} // namespace mirefell
