#pragma once

// The one-click story-tracking requests offered while a draft is attached: three tiles
// (characters, timeline, relationships) and "Track Everything". Each names an extraction; the
// host builds the request from the whole draft and sends it.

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
    explicit AIStoryTrackingSection(std::function<void(ExtractionType)> onExtract, QWidget* parent = nullptr);

    // The tiles in order, then "Track Everything".
    const std::vector<QAbstractButton*>& buttons() const { return m_buttons; }

private:
    std::function<void(ExtractionType)> m_onExtract;
    std::vector<QAbstractButton*> m_buttons;
};

} // namespace mirefell
