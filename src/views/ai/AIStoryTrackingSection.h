#pragma once

// The one-click story-tracking requests offered while a draft is attached: three tiles
// (characters, timeline, relationships) and "Track Everything". Each names an extraction; the
// host builds the request from the whole draft and sends it.

#include "theme/AIChatTextSize.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;

namespace mirefell {

enum class ExtractionType { characters, timeline, relationships, all };

// The text shown as the author's message for an extraction.
QString extractionDisplayText(ExtractionType type);
// The whole request sent to the model, built from the draft as it stands (no cut, no trim).
QString extractionPrompt(ExtractionType type, const QString& documentText);

class AIStoryTrackingSection : public QWidget {
    Q_OBJECT
public:
    // How the three tiles stand: by default they share the width, 8 apart; with a tile width they
    // keep it and scroll sideways when the row is wider than the space.
    struct TileRow {
        int spacing = 8;
        int inset = 0;
        int tileWidth = 0; // 0: the tiles share the width
    };

    explicit AIStoryTrackingSection(std::function<void(ExtractionType)> onExtract, QWidget* parent = nullptr)
        : AIStoryTrackingSection(std::move(onExtract), TileRow{}, AIChatTextSize::standard, parent)
    {
    }
    // `size`: the chat text size of the surface, whose chat font the heading takes.
    AIStoryTrackingSection(std::function<void(ExtractionType)> onExtract, const TileRow& row,
                           AIChatTextSize size = AIChatTextSize::standard, QWidget* parent = nullptr);

    // The tiles in order, then "Track Everything".
    const std::vector<QAbstractButton*>& buttons() const { return m_buttons; }

private:
    std::function<void(ExtractionType)> m_onExtract;
    std::vector<QAbstractButton*> m_buttons;
};

} // namespace mirefell
