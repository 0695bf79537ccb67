/*
 * Draws one language as a card by building a fresh set of labels and capsules into the body it is
 * given. The constructor binds the record and asks for the first drawing; populate() then reads
 * the language's current values and keeps no pointer to what it makes, so a later redraw starts
 * from the record alone. Optional texts and zero counts add no widget, and paintEvent() lays the
 * surface under it all.
 */
#include "views/worldbuilding/LanguageCard.h"

#include "models/worldbuilding/Language.h"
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

LanguageCard::LanguageCard(const Language& language, QWidget* parent)
    : RecordView(language, parent)
    , m_language(language)
{
    setObjectName(QStringLiteral("languageCard"));
    // Has to be called here: while the base constructor runs, m_language is not yet bound and a
    // virtual call would not reach this class's populate().
    redraw();
}

void LanguageCard::populate(QWidget* body)
{
    using worldbuildingcards::symbolCaption;
    const ThemeColor cyan = ThemeColor::named(storyColorName(QStringLiteral("cyan")));
    const LanguageFamily family = m_language.family();
    const LanguageStatus status = m_language.status();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    // The symbol at the title-3 size on a 44-point circle.
    auto* symbol = new SymbolTile(icon(family), 22, cyan, 0.2, 44, -1, body);
    symbol->setObjectName(QStringLiteral("familySymbol"));
    header->addWidget(symbol, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new ThemeLabel(m_language.name(), C::textPrimary, T::headlineSemibold(), body);
    name->setObjectName(QStringLiteral("nameText"));
    name->setMaximumLines(1);
    names->addWidget(name);
    // A native name that is missing and one that is stored but empty are treated alike: no label,
    // so no blank second line under the name.
    if (const auto native = m_language.nativeName(); native && !native->isEmpty()) {
        QFont italic = T::caption();
        italic.setItalic(true);
        auto* nativeLabel = new ThemeLabel(*native, C::textSecondary, italic, body);
        nativeLabel->setObjectName(QStringLiteral("nativeNameText"));
        nativeLabel->setMaximumLines(1);
        names->addWidget(nativeLabel);
    }
    // The stretch gives the names the free width, which holds the status capsule at the right
    // edge.
    header->addLayout(names, 1);
    auto* badge = new CapsuleLabel(displayName(status), T::captionSmall(), ThemeColor::fromColors(Qt::white, Qt::white),
                                   ThemeColor::named(storyColorName(colorName(status))), body);
    badge->setObjectName(QStringLiteral("statusBadge"));
    header->addWidget(badge, 0, Qt::AlignVCenter);
    column->addLayout(header);

    if (const auto description = m_language.languageDescription(); description && !description->isEmpty()) {
        auto* text = new ThemeLabel(*description, C::textSecondary, T::body(), body);
        text->setObjectName(QStringLiteral("descriptionText"));
        text->setMaximumLines(2);
        column->addWidget(text);
    }

    auto* facts = new QHBoxLayout;
    facts->setSpacing(8);
    facts->addWidget(symbolCaption(icon(family), displayName(family), T::captionSmall(), C::textSecondary,
                                   C::textSecondary, 4, body));
    auto* divider = new DividerLine(Qt::Vertical, body);
    // Without a fixed height a vertical line would take the full height of the row.
    divider->setFixedHeight(12);
    facts->addWidget(divider);
    facts->addWidget(symbolCaption(QStringLiteral("pencil.line"), displayName(m_language.writingSystem()),
                                   T::captionSmall(), C::textSecondary, C::textSecondary, 4, body));
    // Splits the row: family and writing system stay left, the counts added after it go right.
    facts->addStretch(1);
    // Adds a count to the right end of the row, or nothing for zero. With 3 naming conventions and
    // no phrases the row ends in a single "3", and no widget named "phrasesCount" exists. It
    // captures locals by reference, so it must not be kept beyond populate().
    const auto count = [&](const char* symbolName, qsizetype n, const char* objectName) {
        if (n <= 0)
            return;
        QWidget* stack = symbolCaption(QString::fromLatin1(symbolName), QString::number(n), T::captionSmall(),
                                       C::textSecondary, C::textSecondary, 2, body);
        stack->setObjectName(QString::fromLatin1(objectName));
        facts->addWidget(stack);
    };
    count("textformat.abc", qsizetype(m_language.namingConventions().size()), "namingCount");
    count("text.bubble", qsizetype(m_language.commonPhrases().size()), "phrasesCount");
    column->addLayout(facts);
}

void LanguageCard::paintEvent(QPaintEvent*)
{
    paintSurface(16, C::backgroundSecondary.resolve(this));
}

} // namespace mirefell
