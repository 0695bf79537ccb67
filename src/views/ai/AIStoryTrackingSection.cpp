/*
 * Turns an ExtractionType into the sentence shown to the author and into the prompt for the model,
 * and builds the buttons that choose one. A click runs a closure that passes the button's type to
 * m_onExtract; the section itself neither reads the draft nor builds a prompt. A new type
 * therefore needs a case in both functions as well as a button. The constructor settles the layout
 * once from row.tileWidth: tiles straight in the column, or tiles of a set width inside a scroll
 * area.
 */
#include "views/ai/AIStoryTrackingSection.h"

#include "services/ai/prompts/ExtractionPrompts.h"
#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "views/ai/MirefellActionButton.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mirefell {

// A free function has no tr(), so the translation context is written out; translations are looked
// up under that exact name. The switch has no default, which lets compilers warn about a type
// without a case, and the return after it covers values outside the enum.
QString extractionDisplayText(ExtractionType type)
{
    switch (type) {
    case ExtractionType::characters:
        return QCoreApplication::translate("AIStoryTrackingSection", "Track characters from this draft");
    case ExtractionType::timeline:
        return QCoreApplication::translate("AIStoryTrackingSection", "Build a timeline from this draft");
    case ExtractionType::relationships:
        return QCoreApplication::translate("AIStoryTrackingSection", "Map relationships from this draft");
    case ExtractionType::all:
        return QCoreApplication::translate("AIStoryTrackingSection",
                                           "Track characters, timeline, and relationships from this draft");
    }
    return QString();
}

// The draft is passed on as it is, an empty one too, so a caller that wants no request for an
// empty draft must check beforehand.
QString extractionPrompt(ExtractionType type, const QString& documentText)
{
    switch (type) {
    case ExtractionType::characters: return ai::MirefellPrompts::extractCharactersPrompt(documentText);
    case ExtractionType::timeline: return ai::MirefellPrompts::extractTimelinePrompt(documentText);
    case ExtractionType::relationships: return ai::MirefellPrompts::extractRelationshipsPrompt(documentText);
    case ExtractionType::all: return ai::MirefellPrompts::extractAllPrompt(documentText);
    }
    return QString();
}

AIStoryTrackingSection::AIStoryTrackingSection(std::function<void(ExtractionType)> onExtract, const TileRow& row,
                                               AIChatTextSize size, QWidget* parent)
    : QWidget(parent)
    , m_onExtract(std::move(onExtract))
{
    setObjectName(QStringLiteral("aiStoryTrackingSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // A chat text: it follows the chat text size, unlike the theme's fonts below.
    auto* title = new ThemeLabel(tr("Track Story Details"), AppTheme::Colors::textSecondary);
    setAIChatFont(title, AIChatFont::captionSemibold, size);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    // Makes one click handler per type. The type is captured by value because the handler runs
    // long after the loop's entry is gone. With an empty m_onExtract a click does nothing.
    const auto extract = [this](ExtractionType type) {
        return [this, type] {
            if (m_onExtract)
                m_onExtract(type);
        };
    };
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(row.spacing);
    tiles->setContentsMargins(row.inset, 0, row.inset, 0);
    const struct {
        QString title;
        QString icon;
        ThemeColor color;
        ExtractionType type;
    } entries[] = {
        {tr("Characters"), QStringLiteral("person.3.fill"), AppTheme::Colors::character, ExtractionType::characters},
        {tr("Timeline"), QStringLiteral("calendar.day.timeline.left"), AppTheme::Colors::event, ExtractionType::timeline},
        {tr("Relationships"), QStringLiteral("point.3.connected.trianglepath.dotted"), AppTheme::Colors::organization,
         ExtractionType::relationships},
    };
    for (const auto& entry : entries) {
        auto* tile = new MirefellActionButton(entry.title, entry.icon, entry.color, extract(entry.type));
        if (row.tileWidth > 0)
            tile->setFixedWidth(row.tileWidth);
        tiles->addWidget(tile);
        m_buttons.push_back(tile);
    }
    // For example, tiles of 100 with spacing 8 and inset 12 need 3 * 100 + 2 * 8 + 2 * 12 = 340.
    // In a space of 400 the two stretches take 30 each and centre them; in a space of 300 the
    // strip scrolls by 40.
    if (row.tileWidth > 0) {
        // Tiles of a set width: centred while they fit, scrolled sideways (no bar) when not.
        tiles->insertStretch(0);
        tiles->addStretch();
        auto* strip = new QWidget;
        strip->setObjectName(QStringLiteral("aiTrackingTiles"));
        strip->setAutoFillBackground(false);
        // The layout must be in place before setWidget, and before the size hint is read for the
        // height below.
        strip->setLayout(tiles);
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("aiTrackingScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The strip is widened to the viewport, which gives the stretches room to centre the
        // tiles, but it is not made narrower than its minimum, and that is what makes it scroll.
        scroll->setWidgetResizable(true);
        scroll->setAlignment(Qt::AlignHCenter);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setAutoFillBackground(false);
        scroll->setWidget(strip);
        // Vertical scrolling has no bar, so the area is made as tall as the tiles need. The height
        // is measured once, here, with the tiles already in the strip.
        scroll->setFixedHeight(strip->sizeHint().height());
        scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addWidget(scroll);
    } else {
        column->addLayout(tiles);
    }
    auto* everything = new QPushButton(SymbolIcon::icon(u"sparkle.magnifyingglass", AppTheme::Colors::accent),
                                       tr("Track Everything"));
    everything->setObjectName(QStringLiteral("aiTrackEverything"));
    everything->setFlat(true);
    everything->setCursor(Qt::PointingHandCursor);
    setTextStyleFont(everything, AppTheme::Typography::caption);
    QPalette palette = everything->palette();
    // The palette holds a concrete colour, resolved for the button as it is now, and not the theme
    // colour itself.
    palette.setColor(QPalette::ButtonText, AppTheme::Colors::accent.resolve(everything));
    everything->setPalette(palette);
    connect(everything, &QPushButton::clicked, this, extract(ExtractionType::all));
    column->addWidget(everything, 0, Qt::AlignHCenter);
    // Added last, so buttons() holds characters, timeline and relationships at 0 to 2 and this
    // button at 3.
    m_buttons.push_back(everything);
}

} // namespace mirefell
