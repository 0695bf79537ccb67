/*
 * Remakes the size items from the owner's stored value each time the menu is about to open, so it
 * keeps no selection of its own: a pick goes out through the writer, and the checkmark follows at
 * the next opening.
 */
#include "views/ai/AIChatTextSizeMenu.h"

#include "theme/AIChatTextSize.h"
#include "theme/SymbolIcon.h"

namespace mirefell {

AIChatTextSizeMenu::AIChatTextSizeMenu(Reader selectedRawValue, Writer setSelectedRawValue, QWidget* parent)
    : QMenu(tr("Text Size"), parent)
    , m_read(std::move(selectedRawValue))
    , m_write(std::move(setSelectedRawValue))
{
    setIcon(SymbolIcon::icon(u"textformat.size"));
    menuAction()->setProperty("symbol", QStringLiteral("textformat.size"));
    rebuild();
    connect(this, &QMenu::aboutToShow, this, &AIChatTextSizeMenu::rebuild);
}

QString AIChatTextSizeMenu::itemSymbol(const QString& itemRawValue, const QString& selectedRawValue)
{
    // Parsed and turned back to raw before comparing, so an unknown value still checks the
    // standard size rather than nothing.
    const AIChatTextSize current = fromRaw<AIChatTextSize>(selectedRawValue).value_or(AIChatTextSize::standard);
    return itemRawValue == toRaw(current) ? QStringLiteral("checkmark") : QStringLiteral("textformat.size");
}

void AIChatTextSizeMenu::rebuild()
{
    // Deletes the old actions along with their connections; without it each opening would add
    // another set of sizes.
    clear();
    const QString selected = m_read ? m_read() : QString();
    for (AIChatTextSize size : allAIChatTextSizes) {
        const QString raw = toRaw(size);
        const QString symbol = itemSymbol(raw, selected);
        // The display names are the sizes' own names, shown as they are.
        QAction* item = addAction(SymbolIcon::icon(symbol), displayName(size));
        item->setData(raw);
        item->setProperty("symbol", symbol);
        connect(item, &QAction::triggered, this, [this, raw] {
            if (m_write)
                m_write(raw);
        });
    }
}

} // namespace mirefell
