/*
 * Draws one language as a list row from the record and four display settings fixed at
 * construction. populate() lays out, from left to right, the optional tick, the symbol, the texts
 * and a chevron, while the tint of a ticked row is painted separately: paintEvent() asks
 * resolvedBackground() for the colour. Both parts read the same two batch flags, so tick and tint
 * agree.
 */
#include "views/worldbuilding/LanguageRow.h"

#include "models/worldbuilding/Language.h"
#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/worldbuilding/WorldbuildingCategory.h"
#include "views/components/CapsuleLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

// The settings have no setters, so a change of batch mode, tick or scope label needs a new row.
// The language is held by reference and has to outlive the row.
LanguageRow::LanguageRow(const Language& language, bool showsSeriesContext, const QString& scopeLabel,
                         bool isBatchSelecting, bool isSelectedForBatchTransfer, QWidget* parent)
    : RecordView(language, parent)
    , m_language(language)
    , m_showsSeriesContext(showsSeriesContext)
    , m_scopeLabel(scopeLabel)
    , m_isBatchSelecting(isBatchSelecting)
    , m_isSelectedForBatchTransfer(isSelectedForBatchTransfer)
{
    setObjectName(QStringLiteral("languageRow"));
    // Comes last because populate() reads the members set above.
    redraw();
}

void LanguageRow::populate(QWidget* body)
{
    const ThemeColor cyan = ThemeColor::named(storyColorName(QStringLiteral("cyan")));
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);

    // Outside batch mode no tick is made at all, so the symbol moves to the left edge and takes up
    // no room for it.
    if (m_isBatchSelecting) {
        auto* tick = m_isSelectedForBatchTransfer ? new SymbolView(QStringLiteral("checkmark.circle.fill"), 18, C::accent, body)
                                                  : new SymbolView(QStringLiteral("circle"), 18, C::textTertiary, body);
        tick->setObjectName(QStringLiteral("batchTick"));
        row->addWidget(tick, 0, Qt::AlignVCenter);
    }

    const LanguageFamily family = m_language.family();
    // The symbol at the body size on a 36-point circle.
    auto* symbol = new SymbolTile(icon(family), 18, cyan, 0.1, 36, -1, body);
    symbol->setObjectName(QStringLiteral("familySymbol"));
    row->addWidget(symbol, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* name = new ThemeLabel(m_language.name(), C::textPrimary, T::headlineSemibold(), body);
    name->setObjectName(QStringLiteral("nameText"));
    name->setMaximumLines(1);
    texts->addWidget(name);
    auto* kinds = new QHBoxLayout;
    kinds->setSpacing(8);
    auto* familyText = new ThemeLabel(displayName(family), cyan, T::caption(), body);
    familyText->setObjectName(QStringLiteral("familyText"));
    familyText->setMaximumLines(1);
    kinds->addWidget(familyText);
    kinds->addWidget(new ThemeLabel(tr("•"), C::textTertiary, T::caption(), body));
    auto* statusText = new ThemeLabel(displayName(m_language.status()), C::textSecondary, T::caption(), body);
    statusText->setObjectName(QStringLiteral("statusText"));
    statusText->setMaximumLines(1);
    kinds->addWidget(statusText);
    // Takes the spare width, so family, dot and status stay together at the left.
    kinds->addStretch(1);
    texts->addLayout(kinds);
    if (m_showsSeriesContext) {
        // Cyan for a series-bible language, secondary for a book's.
        const ThemeColor tint = m_language.series() ? cyan : C::textSecondary;
        auto* badge = new CapsuleLabel(m_scopeLabel, T::caption(), tint, tint.withOpacity(0.12), body);
        badge->setObjectName(QStringLiteral("scopeBadge"));
        // The left alignment keeps the capsule at its own width; without it the column would
        // stretch it across the row.
        texts->addWidget(badge, 0, Qt::AlignLeft);
    }
    // The stretch gives the texts the free width and puts the chevron at the right edge.
    row->addLayout(texts, 1);
    row->addWidget(new SymbolView(QStringLiteral("chevron.right"), worldbuildingcards::symbolSizeOf(T::caption()),
                                  C::textTertiary, body),
                   0, Qt::AlignVCenter);
}

// Needs both flags: a row marked as selected while batch mode is off is still transparent.
QColor LanguageRow::resolvedBackground() const
{
    if (m_isBatchSelecting && m_isSelectedForBatchTransfer)
        return C::accent.withOpacity(0.12).resolve(this);
    return Qt::transparent;
}

void LanguageRow::paintEvent(QPaintEvent*)
{
    const QColor fill = resolvedBackground();
    // A transparent fill paints nothing, which leaves the list's own background showing.
    if (fill.alpha() > 0)
        paintSurface(8, fill);
}

} // namespace mirefell
