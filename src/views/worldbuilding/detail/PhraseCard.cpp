/*
 * Fills a column with labels and pills from one phrase, then paints a rounded surface behind them.
 * The constructor does all the content work and keeps no link to the phrase, so a later change to
 * it shows only on a newly built card. Optional fields that are absent or empty add no widget,
 * while the phrase and its meaning are added whatever they hold.
 */
#include "views/worldbuilding/detail/PhraseCard.h"

#include "models/worldbuilding/Language.h"
#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/worldbuilding/WorldbuildingCategory.h"
#include "views/components/CapsuleLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

namespace {
// Present means there and not empty: an emptied field is stored as absent anyway.
bool phraseFieldShown(const std::optional<QString>& value)
{
    // The presence test must come first: the dereference after it is undefined on an absent value.
    // A field of one space still counts as shown, since nothing is trimmed.
    return value && !value->isEmpty();
}
} // namespace

QString PhraseCard::pronunciationText(const QString& pronunciation)
{
    // "karu" becomes "/karu/"; slashes already in the text are kept, so "/karu/" would get a
    // second pair.
    return QLatin1Char('/') + pronunciation + QLatin1Char('/');
}

QString PhraseCard::literalMeaningText(const QString& literalMeaning)
{
    // Only the prefix is translated; the quotes are added outside it, so a translation cannot drop
    // them.
    return tr("Literally: ") + QLatin1Char('"') + literalMeaning + QLatin1Char('"');
}

PhraseCard::PhraseCard(const CommonPhrase& phrase, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("phraseCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    // An empty phrase or meaning still takes its line, so a new, untyped phrase reads as one.
    const auto line = [this, column](const QString& text, ThemeColor color, const QFont& font, const char* name) {
        auto* label = new ThemeLabel(text, color, font, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        // One line of the label's own font is the floor, and wrapped text may grow past it.
        label->setMinimumHeight(QFontMetrics(font).height());
        column->addWidget(label);
        return label;
    };
    line(phrase.phrase, C::textPrimary, T::headlineSemibold(), "phraseText");
    if (phraseFieldShown(phrase.pronunciation)) {
        QFont italic = T::caption();
        italic.setItalic(true);
        line(pronunciationText(*phrase.pronunciation), C::textSecondary, italic, "pronunciationText");
    }
    line(phrase.actualMeaning, C::textSecondary, T::body(), "meaningText");
    if (phraseFieldShown(phrase.literalMeaning))
        line(literalMeaningText(*phrase.literalMeaning), C::textTertiary, T::captionSmall(), "literalMeaningText");

    if (phraseFieldShown(phrase.category) || phraseFieldShown(phrase.formality)) {
        auto* pills = new QHBoxLayout;
        pills->setSpacing(8);
        if (phraseFieldShown(phrase.category)) {
            auto* category = new CapsuleLabel(*phrase.category, T::captionSmall(), ThemeColor::fromColors(Qt::white, Qt::white),
                                              ThemeColor::named(storyColorName(QStringLiteral("cyan"))), this);
            category->setObjectName(QStringLiteral("categoryPill"));
            pills->addWidget(category);
        }
        if (phraseFieldShown(phrase.formality)) {
            auto* formality = new CapsuleLabel(*phrase.formality, T::captionSmall(), C::textSecondary,
                                               C::backgroundTertiary, this);
            formality->setObjectName(QStringLiteral("formalityPill"));
            pills->addWidget(formality);
        }
        // The stretch takes the spare width, so the pills keep together at the leading edge
        // instead of spreading out.
        pills->addStretch(1);
        column->addLayout(pills);
    }
}

void PhraseCard::paintEvent(QPaintEvent*)
{
    // Child widgets paint after their parent, so the surface lies under the text. The colour is
    // resolved at each paint, not stored.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    surface.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(surface, C::backgroundSecondary.resolve(this));
}

} // namespace mirefell
